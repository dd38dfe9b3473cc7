/*
 * Saves bills through the framework's services into a demo account set, opens a viewer on them and
 * compares its widgets with expected texts, positions, colours and stored values. The viewer reads
 * the bill and builds its widgets while it is constructed, so changes to the layout, the caption
 * or an item's name are written before it is created. Messages gather in the fixture's box, which
 * a test clears between steps that each expect their own. The current user is the shared session,
 * which the fixture sets and puts back. Layout columns count from 1 and Qt's from 0, hence the
 * many minus ones.
 */
#include "bills/framework/window/viewer/billviewer.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolBar>

#include "basedata/basedatastore.h"
#include "bills/framework/billsave.h"
#include "bills/framework/billstate.h"
#include "bills/framework/window/headedit.h"
#include "bills/framework/window/linegrid.h"
#include "common/msgbox.h"
#include "common/session.h"
#include "common/testsupport/kvtest.h"
#include "ui/twips.h"

using bills::BillViewer;
using bills::ViewedBill;

namespace {

// Purchase receipts (kind 2, laid out and viewed through vCGIn) in the demo account set, saved
// through the save service by the administrator.
class BillViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The session outlives the test, so it is copied before being changed. Without the copy a
        // test that switches to user 2 would leave that user to the tests after it.
        saved = kv::session();
        set = std::make_unique<kvtest::AccountSet>(kv::AccountTemplate::Demo);
        db = set->open();
        kv::Session& s = kv::session();
        s.userId = 1;
        s.userName = QStringLiteral("管理员");
        s.isAdmin = true;
        kv::basedata::BaseDataStore store(db);
        supplier = store.addDetail(2, QStringLiteral("SV1"), QStringLiteral("看单供应商"));
        stock = store.addDetail(4, QStringLiteral("WV1"), QStringLiteral("看单仓库"));
        // The item's figures agree with the lines receipt() saves: 2 boxes at 10 pieces make 20
        // pieces, and 20 pieces at 0.5 make 10 m².
        item = store.addDetail(3, QStringLiteral("IV1"), QStringLiteral("看单地板"),
                               {{QStringLiteral("ftype"), 1},
                                {QStringLiteral("fModel"), QStringLiteral("900*90")},
                                {QStringLiteral("fzsper"), QStringLiteral("10")},
                                {QStringLiteral("fzlper"), QStringLiteral("0.5")}});
    }
    void TearDown() override {
        kv::session() = saved;
        // The connection is closed before the account set it was opened from is released.
        db.close();
        set.reset();
    }

    // A receipt of one line per amount (2 boxes, 20 pieces, 10 m² each).
    qint64 receipt(bool red, const QList<const char*>& amounts) {
        // The header gets no bill number here; the save supplies it, so a test that needs the
        // number reads it back from icstockbill.
        bills::SaveContext ctx;
        ctx.userId = 1;
        bills::BillHeaderInput h;
        h.date = QDate(2026, 1, 12);
        h.red = red;
        h.fields = {{QStringLiteral("fsupplyid"), supplier}, {QStringLiteral("fstockid1"), stock}};
        QList<bills::BillLineInput> lines;
        // A red bill is stored with negative quantities and amount but a positive price. Amount
        // 120.5 in red gives -2 boxes, -20 pieces, -10 m², price 12.05 and amount -120.5.
        const kv::Decimal sign = red ? kv::Decimal(-1) : kv::Decimal(1);
        for (const char* a : amounts) {
            bills::BillLineInput l;
            l.columns = {
                {QStringLiteral("fitemid"), item},
                {QStringLiteral("fqty"), kv::Decimal(2) * sign},
                {QStringLiteral("fzs"), kv::Decimal(20) * sign},
                {QStringLiteral("fweight"), kv::Decimal(10) * sign},
                {QStringLiteral("fprice"), kv::Decimal::parse(QString::fromLatin1(a)) / kv::Decimal(10)},
                {QStringLiteral("famount"), kv::Decimal::parse(QString::fromLatin1(a)) * sign},
                {QStringLiteral("fmemory"), QStringLiteral("备注一")}};
            lines << l;
        }
        const bills::SaveResult r =
            bills::BillSaveService(db, *bills::billKind(2), ctx).insert(h, lines, true);
        // ASSERT_TRUE cannot be used in a function that returns a value, so a failed save is
        // recorded as a test failure and the caller still goes on with r.id.
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        return r.id;
    }

    // The result counts from 1, as shown() and total() expect; a direct call on a Qt model or view
    // must subtract 1.
    int column(const BillViewer& v, int role) const { return v.bill().layout().roleColumn(role); }
    // Row and column count from 1 and are shifted to the model's 0-based index. The text is what
    // the cell displays, after the sign rule and rounding, not the stored value.
    QString shown(const BillViewer& v, int row, int col) const {
        return v.gridModel()->data(v.gridModel()->index(row - 1, col - 1), Qt::DisplayRole).toString();
    }
    // The totals model has a single row of interest, row 0. A column without an item there gives
    // an empty text, the same as an item with no text, so a column that is not summed compares
    // equal to QString().
    QString total(const BillViewer& v, int col) const {
        const QStandardItem* i = v.totalsModel()->item(0, col - 1);
        return i ? i->text() : QString();
    }

    kv::Session saved;
    std::unique_ptr<kvtest::AccountSet> set;
    kv::Database db;
    // Collects the texts of the message boxes, so a test can check both what was said and that
    // nothing was.
    kv::MsgBoxScript box;
    int supplier = 0, stock = 0, item = 0;
};

}  // namespace

// The report mode shows the bill laid out as its kind, read-only, with totals and 关闭 alone.
TEST_F(BillViewerTest, ReportModeShowsTheBillReadOnly) {
    const qint64 id = receipt(false, {"100", "50.5"});
    // The caption is changed after the save and before the viewer is built, which shows that it
    // comes from this table at opening time and not from the kind's built-in name.
    db.exec("UPDATE tblMaxBillNo SET fNewBillName = '进货单' WHERE fTypeId = 2");
    BillViewer v(id, BillViewer::Mode::Report, &db);
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
    EXPECT_EQ(v.windowTitle(), QStringLiteral("进货单查看"));
    EXPECT_EQ(v.title()->text(), QStringLiteral("进货单"));
    EXPECT_EQ(v.billNoField()->text(),
              db.scalar("SELECT fbillno FROM icstockbill WHERE finterid = ?", {id}).toString());
    EXPECT_EQ(v.headerField(1)->text(), QStringLiteral("看单供应商"));
    EXPECT_EQ(v.headerField(2)->text(), QStringLiteral("看单仓库"));
    EXPECT_EQ(v.dateField()->date(), QDate(2026, 1, 12));
    EXPECT_EQ(v.operatorField()->text(), QStringLiteral("管理员"));
    // The window has not been shown, and isVisible() is false for any child of an unshown window.
    // isVisibleTo() asks whether the stamp would appear once the window does.
    EXPECT_FALSE(v.checkStamp()->isVisibleTo(&v));
    EXPECT_FALSE(v.redStamp()->isVisibleTo(&v));

    EXPECT_EQ(shown(v, 1, column(v, bills::RoleItem)), QStringLiteral("IV1"));
    EXPECT_EQ(shown(v, 1, column(v, bills::RoleItemName)), QStringLiteral("看单地板"));
    EXPECT_EQ(shown(v, 2, column(v, bills::RoleAmount)), QStringLiteral("50.50"));
    // The two lines give 100 + 50.5 = 150.50 here and 20 + 20 = 40 pieces below.
    EXPECT_EQ(total(v, column(v, bills::RoleAmount)), QStringLiteral("150.50"));
    EXPECT_EQ(total(v, column(v, bills::RolePieces)), QStringLiteral("40"));
    EXPECT_EQ(total(v, column(v, bills::RoleUnitPrice)), QString());  // not summed
    // The grid is filled up with blank rows: the bill has two lines, the model 30 rows.
    EXPECT_EQ(v.gridModel()->rowCount(), 30);

    // nothing can be typed, and the toolbar closes only
    EXPECT_FALSE(v.gridModel()->flags(v.gridModel()->index(0, column(v, bills::RoleAmount) - 1)) &
                 Qt::ItemIsEditable);
    // The flags only keep the view from opening an editor; code can still call setData() directly,
    // so the model has to refuse that as well.
    EXPECT_FALSE(v.gridModel()->setData(v.gridModel()->index(0, 0), QStringLiteral("X"), Qt::EditRole));
    EXPECT_TRUE(v.headerField(1)->edit()->isReadOnly());
    EXPECT_EQ(v.toolbarAction(QStringLiteral("Check")), nullptr);
    ASSERT_NE(v.toolbarAction(QStringLiteral("Exit")), nullptr);
    EXPECT_EQ(v.toolbar()->actions().size(), 1);
}

// A header field, its caption and look-up button included, stands where the layout puts it and as wide
// as the layout says, as in the kind's own window.
TEST_F(BillViewerTest, HeaderFieldsStandWhereAndAsWideAsTheirLayoutSays) {
    const qint64 id = receipt(false, {"100"});
    db.exec("UPDATE tblBillInfo SET fLeft = 0, fTop = 120, fWidth = 3600 WHERE fTypeId = 2 AND fIndex = 1");
    db.exec(
        "UPDATE tblBillInfo SET fLeft = 3600, fTop = 120, fWidth = 3000 WHERE fTypeId = 2 AND fIndex = 2");
    BillViewer v(id, BillViewer::Mode::Report, &db);
    // The layout is in twips, 15 to the pixel: top 120 gives 8, width 3600 gives 240 and 3000
    // gives 200. Field 2 therefore begins at 240, exactly where field 1 ends. The height is taken
    // from the widget itself and so is not checked.
    EXPECT_EQ(v.headerField(1)->geometry(), QRect(0, 8, 240, v.headerField(1)->height()));
    EXPECT_EQ(v.headerField(2)->geometry(), QRect(240, 8, 200, v.headerField(2)->height()));
}

// Signs and stamps as the kind's window shows them: magnitudes on a red bill in red, the stamps.
TEST_F(BillViewerTest, SignsAndStampsByBillState) {
    struct Case {
        bool red;
        bool audit;
        const char* amount;
        bool redStamp, checkStamp;
    };
    // The four rows cover each pairing of red and audited, so a stamp that followed the wrong flag
    // would fail in at least one of them.
    const Case cases[] = {{false, false, "120.5", false, false},
                          {false, true, "120.5", false, true},
                          {true, false, "120.5", true, false},
                          {true, true, "120.5", true, true}};
    for (const Case& c : cases) {
        const qint64 id = receipt(c.red, {c.amount});
        if (c.audit) {
            // The audit runs through the state service as user 1 before the viewer opens, so the
            // stamp and the checker's name must come from the stored bill.
            ASSERT_TRUE(
                bills::BillStateService(db, *bills::billKind(2), 1).run(bills::BillOp::Audit, {id}).ok);
        }
        BillViewer v(id, BillViewer::Mode::Report, &db);
        const int amount = column(v, bills::RoleAmount);
        EXPECT_EQ(shown(v, 1, amount), QStringLiteral("120.50")) << c.red;
        // The red bill stores -2 boxes, yet 2.00 is expected: a receipt's sign is told by the ink
        // and the stamp.
        EXPECT_EQ(shown(v, 1, column(v, bills::RoleBoxes)), QStringLiteral("2.00")) << c.red;
        EXPECT_EQ(total(v, amount), QStringLiteral("120.50")) << c.red;
        // An unset colour is an invalid QColor and differs from QColor(0, 0, 0), so the model has
        // to return black explicitly for a bill that is not red.
        const QColor ink =
            v.gridModel()->data(v.gridModel()->index(0, amount - 1), Qt::ForegroundRole).value<QColor>();
        EXPECT_EQ(ink, c.red ? QColor(255, 0, 0) : QColor(0, 0, 0));
        EXPECT_EQ(v.redStamp()->isVisibleTo(&v), c.redStamp);
        EXPECT_EQ(v.checkStamp()->isVisibleTo(&v), c.checkStamp);
        EXPECT_EQ(v.checkerField()->text(), c.audit ? QStringLiteral("管理员") : QString());
    }
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
}

// An id that names no stock bill, a bill without lines and a view named elsewhere: the message,
// no toolbar, and the window stays for closing; only a known bill gets a layout.
TEST_F(BillViewerTest, WhatCannotBeReadIsSaidAndTheWindowStaysClosable) {
    const qint64 id = receipt(false, {"100"});
    {
        // The bill just saved has the highest id in use here, so 1000 beyond it names none.
        // Without a bill there is no kind, hence no grid model and no header fields.
        BillViewer v(id + 1000, BillViewer::Mode::Audit, &db);
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("数据读取错误!")});
        EXPECT_EQ(v.bill().state(), ViewedBill::State::NoBill);
        EXPECT_EQ(v.gridModel(), nullptr);
        EXPECT_EQ(v.headerField(1), nullptr);
        EXPECT_TRUE(v.toolbar()->isHidden());
        // audit() must cope with a viewer that loaded nothing. The messages were compared before
        // this call, so what it may say is not covered.
        EXPECT_FALSE(v.audit());
    }
    box.clear();
    // The header row stays, so the kind is still known and the window is laid out; with its lines
    // gone the bill has no row in the kind's view, which is the NoRows state.
    db.exec("DELETE FROM icstockbillentry WHERE finterid = ?", {id});
    {
        BillViewer v(id, BillViewer::Mode::Report, &db);
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("数据读取错误!")});
        EXPECT_EQ(v.bill().state(), ViewedBill::State::NoRows);
        ASSERT_NE(v.headerField(1), nullptr);  // laid out, nothing shown
        EXPECT_EQ(v.headerField(1)->text(), QString());
        EXPECT_TRUE(v.toolbar()->isHidden());
    }
    box.clear();
    const qint64 other = receipt(false, {"100"});
    // A view that is not the kind's own must be refused by name. The message carries the kind's
    // name and the view found in the table.
    db.exec("UPDATE tblFindInfo SET fView = 'vPurOrder' WHERE fTypeId = 2");
    {
        BillViewer v(other, BillViewer::Mode::Report, &db);
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("采购入库单的查询视图vPurOrder无效!")});
        EXPECT_NE(v.bill().state(), ViewedBill::State::Loaded);
    }
}

// The audit mode: 审核 (F9) needs the kind's 04 right, audits through the framework and refuses a
// second audit; the report mode has no 审核.
TEST_F(BillViewerTest, AuditModeChecksTheRightAndAuditsOnce) {
    const qint64 id = receipt(false, {"100"});
    db.exec("INSERT INTO tblUser (fuserid, fusername, fusertype, fType) VALUES (2, '仓管员', 0, 1)");
    // The receipt was saved as administrator; from here on the session is an ordinary user without
    // rights, so the first audit is refused and fstatus stays 0.
    kv::session().userId = 2;
    kv::session().userName = QStringLiteral("仓管员");
    kv::session().isAdmin = false;
    BillViewer v(id, BillViewer::Mode::Audit, &db);
    ASSERT_NE(v.toolbarAction(QStringLiteral("Check")), nullptr);
    EXPECT_FALSE(v.audit());
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("您无此权限！请与系统管理员联系")});
    EXPECT_EQ(db.scalar("SELECT fstatus FROM icstockbill WHERE finterid = ?", {id}).toInt(), 0);

    box.clear();
    // The right is granted while the viewer is already open. The audit that follows succeeds only
    // if the right is looked up at each attempt and not kept from the opening.
    db.exec(
        "INSERT INTO tblUserPrivillenge (fuserid, fPrivillengeId) SELECT 2, fitemid FROM "
        "tblSystemPrivillenge WHERE fNumber = 'B04'");
    // by its key, which its tooltip names
    EXPECT_TRUE(v.toolbarAction(QStringLiteral("Check"))->toolTip().contains(QStringLiteral("F9")));
    v.show();
    // Qt delivers a shortcut to the active window, so the key press would go unnoticed without
    // this and the wait below.
    QApplication::setActiveWindow(&v);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&v));
    QTest::keyClick(&v, Qt::Key_F9);
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("审核成功!")});
    EXPECT_TRUE(v.audited());
    // The same viewer, not a reopened one, has to show the stamp and the checker after its audit.
    EXPECT_TRUE(v.checkStamp()->isVisibleTo(&v));
    EXPECT_EQ(v.checkerField()->text(), QStringLiteral("仓管员"));
    EXPECT_EQ(db.scalar("SELECT fchecker FROM icstockbill WHERE finterid = ?", {id}).toInt(), 2);

    box.clear();
    EXPECT_FALSE(v.audit());
    // One message must exist before last() is read, so this check ends the test if there is none.
    ASSERT_EQ(box.texts().size(), 1);
    EXPECT_TRUE(box.last().contains(QStringLiteral("已经审核"))) << box.last().toStdString();
}

// The viewer shows every column its layout shows, whatever the user hid in the bill window.
TEST_F(BillViewerTest, TheUsersHiddenColumnsDoNotApply) {
    const qint64 id = receipt(false, {"100"});
    db.exec("INSERT INTO tblUser (fuserid, fusername, fusertype, fType) VALUES (2, '仓管员', 0, 1)");
    db.exec(
        "INSERT INTO tblEntryVisible (fTypeId, fBillTypeId, fUserId, fFieldName) VALUES (2, 1, 2, "
        "'fmemory')");
    // The hidden column is recorded for user 2, so the session must be that user; as user 1 the
    // column would be shown anyway and the test would prove nothing.
    kv::session().userId = 2;
    kv::session().isAdmin = false;
    BillViewer v(id, BillViewer::Mode::Report, &db);
    const int memo = v.bill().layout().fieldColumn(QStringLiteral("fmemory"));
    ASSERT_GT(memo, 0);
    EXPECT_FALSE(v.grid()->isColumnHidden(memo - 1));
    EXPECT_EQ(shown(v, 1, memo), QStringLiteral("备注一"));
}

// Each kind shows its lines as its own window does: a purchase receipt its magnitudes, an amount
// adjustment the signs its lines were typed with (a red one's stored values negated back); the ink
// and the red stamp follow the colour.
TEST_F(BillViewerTest, SignsFollowEachKindsOwnRule) {
    struct Case {
        int kind;
        bool red;
        const char* storedBoxes;
        const char* storedAmount;
        const char* boxes;
        const char* amount;
    };
    // Kind 6 not red with -3 shows that the value is left as stored, where taking the magnitude
    // would give 3.00. Kind 6 red with 2 shows a negation: -2.00, while the -3 row alone would
    // also fit a magnitude rule.
    const Case cases[] = {
        {2, false, "3", "480", "3.00", "480.00"},     {2, true, "-3", "-480", "3.00", "480.00"},
        {6, false, "-3", "-480", "-3.00", "-480.00"}, {6, false, "0", "120.5", "0.00", "120.50"},
        {6, true, "-3", "-120.5", "3.00", "120.50"},  {6, true, "2", "30", "-2.00", "-30.00"},
    };
    bills::SaveContext ctx;
    ctx.userId = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("kind %1 %2 %3").arg(c.kind).arg(c.red).arg(c.storedAmount).toStdString());
        bills::BillHeaderInput h;
        h.date = QDate(2026, 1, 12);
        h.red = c.red;
        h.fields = {{QStringLiteral("fstockid1"), stock}};
        if (c.kind == 2) h.fields << bills::ColumnValue{QStringLiteral("fsupplyid"), supplier};
        bills::BillLineInput l;
        // The stored signs are given outright instead of through receipt(), which would derive
        // them from the colour and could not produce a red line with positive values.
        l.columns = {{QStringLiteral("fitemid"), item},
                     {QStringLiteral("fqty"), kv::Decimal::parse(QString::fromLatin1(c.storedBoxes))},
                     {QStringLiteral("famount"), kv::Decimal::parse(QString::fromLatin1(c.storedAmount))}};
        const bills::SaveResult r =
            bills::BillSaveService(db, *bills::billKind(c.kind), ctx).insert(h, {l}, true);
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        BillViewer v(r.id, BillViewer::Mode::Audit, &db);
        const int amount = column(v, bills::RoleAmount), boxes = column(v, bills::RoleBoxes);
        EXPECT_EQ(shown(v, 1, boxes), QString::fromLatin1(c.boxes));
        EXPECT_EQ(shown(v, 1, amount), QString::fromLatin1(c.amount));
        // With one line the total equals that line, so the totals must apply the same sign rule as
        // the grid.
        EXPECT_EQ(total(v, amount), QString::fromLatin1(c.amount));
        const QColor ink =
            v.gridModel()->data(v.gridModel()->index(0, amount - 1), Qt::ForegroundRole).value<QColor>();
        // The ink follows the bill's colour, not the sign of the number: -480.00 on a kind 6 bill
        // that is not red stays black.
        EXPECT_EQ(ink, c.red ? QColor(255, 0, 0) : QColor(0, 0, 0));
        EXPECT_EQ(v.redStamp()->isVisibleTo(&v), c.red);
    }
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
}

// Texts of the lines show whole: a long item name opens its column, and the total's, to the name.
TEST_F(BillViewerTest, LongTextsOpenTheirColumns) {
    // The name is kept in both tables, so both are updated. A table name cannot be a bound
    // parameter, which is why it is put into the text from this fixed list.
    for (const char* table : {"tblItem", "ICItem"})
        db.exec(
            QStringLiteral("UPDATE %1 SET fName = '强化复合地板 橡木纹 锁扣 E0级 防水耐磨' WHERE fitemid = ?")
                .arg(QLatin1String(table)),
            {item});
    const qint64 id = receipt(false, {"100"});
    BillViewer v(id, BillViewer::Mode::Report, &db);
    const int name = column(v, bills::RoleItemName) - 1;
    QTableView* grid = v.grid();
    ASSERT_EQ(shown(v, 1, name + 1), QStringLiteral("强化复合地板 橡木纹 锁扣 E0级 防水耐磨"));
    // QTableView declares sizeHintForColumn() protected while its base class has it public, hence
    // the cast; the call is virtual and still reaches the table's own version.
    const int needed = static_cast<const QAbstractItemView*>(grid)->sizeHintForColumn(name);
    // Makes sure the name really is wider than the layout's column; otherwise the next check would
    // pass without any widening.
    EXPECT_GT(needed, int(v.bill().layout().columns[name].width * kvui::kColumnWidthUnit));
    EXPECT_GE(grid->columnWidth(name), needed);
    EXPECT_EQ(v.totalsGrid()->columnWidth(name), grid->columnWidth(name));
}

// 合计 shows whole, and scrolled to the last column the totals stay under their columns.
TEST_F(BillViewerTest, TotalsRowShowsWholeAndStaysUnderItsColumns) {
    const qint64 id = receipt(false, {"100"});
    BillViewer v(id, BillViewer::Mode::Report, &db);
    v.resize(640, 420);
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v));
    const QHeaderView* rows = v.totalsGrid()->verticalHeader();
    EXPECT_GE(rows->width(), rows->sizeHint().width());
    // Equal row header widths let the columns of both tables begin at the same place.
    EXPECT_EQ(rows->width(), v.grid()->verticalHeader()->width());

    QTableView* grid = v.grid();
    // The small window forces a vertical scroll bar, which narrows the grid's viewport and
    // lengthens its horizontal range. At the far right the totals would drift from their columns
    // if they did not allow for it.
    ASSERT_TRUE(grid->verticalScrollBar()->isVisible());
    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
    QCoreApplication::processEvents();
    // Hidden columns have no width to compare, so the search steps back from the last column to
    // one that is shown, stopping at 0.
    int c = grid->model()->columnCount() - 1;
    while (c > 0 && grid->isColumnHidden(c)) --c;
    // Each position is relative to its own table's viewport, so both are mapped to the window
    // before they are compared.
    const auto left = [&](QTableView* t) {
        return t->viewport()->mapTo(&v, QPoint(t->columnViewportPosition(c), 0)).x();
    };
    EXPECT_EQ(left(v.totalsGrid()), left(grid));
    v.close();
}
