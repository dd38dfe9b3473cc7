/*
 * Tests the month's list of unaudited bills against a database built from the demo template. The
 * tests save receipts through the save service, put them into the wanted state by SQL, by the
 * state service or in the viewer, and compare the ids in the grid with those expected. The viewer
 * is modal and blocks the test, so a polling timer armed beforehand acts on it from inside its
 * event loop. Session, connection settings and library registry are global, and the fixture sets
 * them up and puts them back or clears them around each test.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include "basedata/basedatastore.h"
#include "bills/framework/billsave.h"
#include "bills/framework/billstate.h"
#include "bills/framework/window/headedit.h"
#include "bills/framework/window/linegrid.h"
#include "bills/framework/window/viewer/billviewer.h"
#include "common/connection.h"
#include "common/msgbox.h"
#include "common/session.h"
#include "common/testsupport/kvtest.h"
#include "main/shell/commands.h"
#include "main/shell/libraryregistry.h"
#include "main/viewer/frmuncheckbill.h"
#include "main/viewer/uncheckedbills.h"

using vusk::FrmUnCheckBill;

namespace {

// Runs `fn` on the modal window named `name` once it is shown.
void whenModal(const QString& name, std::function<void(QWidget*)> fn) {
    // Must be called before the step that opens the window: that step does not return until the
    // window closes. The timer is on the heap because it outlives this function.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, name, fn] {
        QWidget* w = QApplication::activeModalWidget();
        // No modal window yet, or another one: keep polling, the next tick looks again.
        if (!w || w->objectName() != name) return;
        // Stopped before `fn` runs, since `fn` may itself enter an event loop where a further tick
        // would call it again. The timer is inside its own signal here, hence deleteLater instead
        // of delete.
        timer->stop();
        timer->deleteLater();
        fn(w);
    });
    timer->start();
}

// Purchase receipts of the demo account set, saved by the administrator through the save service.
class UnCheckBillTest : public ::testing::Test {
protected:
    // The session is copied before anything changes it, so that TearDown can put it back.
    void SetUp() override {
        saved = kv::session();
        set = std::make_unique<kvtest::AccountSet>(kv::AccountTemplate::Demo);
        db = set->open();
        // Set for code that uses the shared connection; the menu entry gets no connection from its
        // test, unlike the forms that are handed `db`.
        kv::setConnectionString(set->uri());
        kv::setConnectionPassword(set->password());
        kv::Session& s = kv::session();
        s.connectionString = set->uri();
        s.userId = 1;
        s.userName = QStringLiteral("管理员");
        s.isAdmin = true;
        // The period is January 2026 while the tests list February, so a list that followed the
        // accounting period would fail them.
        s.currentYear = 2026;
        s.currentPeriod = 1;
        kv::basedata::BaseDataStore store(db);
        supplier = store.addDetail(2, QStringLiteral("SU1"), QStringLiteral("审核供应商"));
        stock = store.addDetail(4, QStringLiteral("WU1"), QStringLiteral("审核仓库"));
        // These factors match the line saved by receipt(): 3 boxes at 10 give fzs 30, and 30 at
        // 0.5 give fweight 15.
        item = store.addDetail(3, QStringLiteral("IU1"), QStringLiteral("审核地板"),
                               {{QStringLiteral("ftype"), 1},
                                {QStringLiteral("fzsper"), QStringLiteral("10")},
                                {QStringLiteral("fzlper"), QStringLiteral("0.5")}});
    }
    // Both connections are closed before the account set they point to is destroyed.
    void TearDown() override {
        kv::closeDB();
        vusk::LibraryRegistry::clear();
        kv::session() = saved;
        db.close();
        set.reset();
    }

    // A receipt of 3 boxes and 480 on `date`.
    qint64 receipt(const QDate& date, bool red = false) {
        // The header carries no bill number; tests that need it read it back with billNo().
        bills::SaveContext ctx;
        ctx.userId = 1;
        bills::BillHeaderInput h;
        h.date = date;
        h.red = red;
        h.fields = {{QStringLiteral("fsupplyid"), supplier}, {QStringLiteral("fstockid1"), stock}};
        // A red receipt negates quantities, weight and amount but not the price: -15 at 32 is
        // -480.
        const kv::Decimal sign(red ? -1 : 1);
        bills::BillLineInput l;
        l.columns = {{QStringLiteral("fitemid"), item},
                     {QStringLiteral("fqty"), kv::Decimal(3) * sign},
                     {QStringLiteral("fzs"), kv::Decimal(30) * sign},
                     {QStringLiteral("fweight"), kv::Decimal(15) * sign},
                     {QStringLiteral("fprice"), kv::Decimal(32)},
                     {QStringLiteral("famount"), kv::Decimal(480) * sign}};
        const bills::SaveResult r = bills::BillSaveService(db, *bills::billKind(2), ctx).insert(h, {l}, true);
        // EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function returning qint64. After a failed save the test therefore runs on with whatever
        // id the result holds.
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        return r.id;
    }
    QString billNo(qint64 id) {
        return db.scalar("SELECT fbillno FROM icstockbill WHERE finterid = ?", {id}).toString();
    }
    // Reads the hidden id column from top to bottom, so comparing two lists checks the order of
    // the rows too.
    static QStringList ids(const FrmUnCheckBill& w) {
        QStringList out;
        for (int r = 0; r < w.grid()->rowCount(); ++r) out << w.grid()->item(r, 0)->text();
        return out;
    }
    static QString id(qint64 v) { return QString::number(v); }

    kv::Session saved;
    std::unique_ptr<kvtest::AccountSet> set;
    kv::Database db;
    // Keeps the message boxes raised during a test, so their texts and icons can be checked;
    // clear() separates one step from the next.
    kv::MsgBoxScript box;
    int supplier = 0, stock = 0, item = 0;
};

}  // namespace

// The calendar month of today, not the period: neither the last day before it nor the first after
// it, no void (1 or -1), audited or opening bill; a kind without a name row shows an empty 单据类型.
TEST_F(UnCheckBillTest, ListsTheCalendarMonthsUnauditedBillsOnly) {
    struct Case {
        const char* date;
        int status;
        int cancellation;
        int kind;
        bool listed;
    };
    // Listed for a day in February 2026, three of the nine remain: 1 February, 28 February and the
    // kind 55 bill, also of 28 February. Those last two share a date, so their ids decide the
    // order.
    const Case cases[] = {
        {"2026-01-31", 0, 0, 2, false},  {"2026-02-01", 0, 0, 2, true},  {"2026-02-28", 0, 0, 2, true},
        {"2026-03-01", 0, 0, 2, false},  {"2026-02-10", 1, 0, 2, false}, {"2026-02-10", 0, 1, 2, false},
        {"2026-02-10", 0, -1, 2, false}, {"2026-02-10", 0, 0, 0, false}, {"2026-02-28", 0, 0, 55, true},
    };
    QStringList expected;
    for (const Case& c : cases) {
        // Each bill starts as an ordinary receipt and is then forced into the case's state by SQL,
        // which allows combinations without going through the audit or void operations.
        const qint64 b = receipt(QDate::fromString(QString::fromLatin1(c.date), Qt::ISODate));
        db.exec("UPDATE icstockbill SET fstatus = ?, fcancellation = ?, ftrantype = ? WHERE finterid = ?",
                {c.status, c.cancellation, c.kind, b});
        // Saving order equals list order only because the listed cases stand in ascending date
        // order; keep that when adding one.
        if (c.listed) expected << id(b);
    }
    // The query is checked without the form first, so a wrong row can be traced to the reader or
    // to the grid.
    const QList<vusk::UncheckedBill> read = vusk::readUncheckedBills(db, QDate(2026, 2, 3));
    QStringList readIds;
    for (const vusk::UncheckedBill& b : read) readIds << id(b.id);
    EXPECT_EQ(readIds, expected);

    FrmUnCheckBill w(nullptr, &db);
    ASSERT_TRUE(w.fill(QDate(2026, 2, 3)));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("本月未审核的单据"));
    // ASSERT, since the checks below dereference cells and expected[0], which need the rows to
    // exist.
    ASSERT_EQ(ids(w), expected);
    QTableWidget* g = w.grid();
    EXPECT_EQ(g->horizontalHeaderItem(3)->text(), QStringLiteral("单据类型"));
    EXPECT_EQ(g->horizontalHeaderItem(4)->text(), QStringLiteral("编号"));
    EXPECT_EQ(g->horizontalHeaderItem(5)->text(), QStringLiteral("日期"));
    EXPECT_TRUE(g->isColumnHidden(0) && g->isColumnHidden(1) && g->isColumnHidden(2));
    EXPECT_EQ(g->item(0, 1)->text(), QStringLiteral("1"));
    EXPECT_EQ(g->item(0, 2)->text(), QStringLiteral("2"));
    EXPECT_EQ(g->item(0, 3)->text(), QStringLiteral("采购入库单"));
    EXPECT_EQ(g->item(0, 4)->text(), billNo(expected[0].toLongLong()));
    EXPECT_EQ(g->item(0, 5)->text(), QStringLiteral("2026-02-01"));
    EXPECT_EQ(g->item(2, 3)->text(), QString());  // kind 55 has no name row
    // After a fill the last row is current, here the third.
    EXPECT_EQ(g->currentRow(), 2);
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
}

// A refill replaces the rows (nothing is listed twice) and drops what was audited meanwhile; an
// empty month leaves nothing to open.
TEST_F(UnCheckBillTest, RefillEmptiesTheListFirst) {
    const qint64 a = receipt(QDate(2026, 2, 2));
    const qint64 b = receipt(QDate(2026, 2, 3));
    FrmUnCheckBill w(nullptr, &db);
    ASSERT_TRUE(w.fill(QDate(2026, 2, 3)));
    // The same fill twice: appended rows would give four entries instead of two.
    ASSERT_TRUE(w.fill(QDate(2026, 2, 3)));
    EXPECT_EQ(ids(w), (QStringList{id(a), id(b)}));
    // Audited behind the form's back, so only the next fill can notice it. That fill passes the
    // 20th instead of the 3rd, and the same month is read.
    ASSERT_TRUE(bills::BillStateService(db, *bills::billKind(2), 1).run(bills::BillOp::Audit, {a}).ok);
    ASSERT_TRUE(w.fill(QDate(2026, 2, 20)));
    EXPECT_EQ(ids(w), QStringList{id(b)});

    // a failed read is shown and leaves the rows as they were
    db.exec("ALTER TABLE tblMaxBillNo RENAME TO tblMaxBillNoGone");
    // The LEFT JOIN tolerates a missing name row but not a missing table, so renaming tblMaxBillNo
    // makes the query fail.
    EXPECT_FALSE(w.fill(QDate(2026, 2, 20)));
    ASSERT_EQ(box.shown().size(), 1);
    EXPECT_EQ(box.shown().first().icon, QMessageBox::Warning);
    EXPECT_EQ(ids(w), QStringList{id(b)});
    // The name has to come back before the next fill, which is expected to succeed.
    db.exec("ALTER TABLE tblMaxBillNoGone RENAME TO tblMaxBillNo");
    box.clear();

    ASSERT_TRUE(w.fill(QDate(2026, 4, 1)));
    EXPECT_EQ(w.grid()->rowCount(), 0);
    bool shown = false;
    // Stands in for the viewer: it records the call and, as the value of the assignment, reports
    // the bill as audited.
    w.showViewer = [&](qint64) { return shown = true; };
    // Three ways to open a bill are tried on the empty list: the method, Enter and the menu
    // action.
    EXPECT_FALSE(w.openSelected());
    QTest::keyClick(w.grid(), Qt::Key_Return);
    w.findChild<QAction*>(QStringLiteral("MenuSeekBill"))->trigger();
    EXPECT_FALSE(shown);
}

// Enter opens the current row's bill in the viewer with 审核: the red receipt shows its magnitudes
// with the red stamp; without B04 审核 is refused and the row stays; with it the bill is audited and
// its row leaves the list when the viewer closes, the row below taking its place.
TEST_F(UnCheckBillTest, AuditInTheViewerTakesTheBillOffTheList) {
    // The red receipt is in the middle, so that a row remains below it when it goes.
    const qint64 a = receipt(QDate(2026, 2, 1));
    const qint64 red = receipt(QDate(2026, 2, 2), true);
    const qint64 c = receipt(QDate(2026, 2, 3));
    db.exec(
        "INSERT INTO tblUser (fuserid, fusername, fpassword, fusertype, fdeleted) VALUES (2, '张三', '', 0, "
        "0)");
    // The session is switched to the user just inserted, who has been given no rights, so that the
    // right is really checked.
    kv::session().userId = 2;
    kv::session().userName = QStringLiteral("张三");
    kv::session().isAdmin = false;

    FrmUnCheckBill w(nullptr, &db);
    ASSERT_TRUE(w.fill(QDate(2026, 2, 3)));
    ASSERT_EQ(ids(w), (QStringList{id(a), id(red), id(c)}));
    QStringList seen;
    // Runs while the list waits for the viewer to close. The cells are read before 审核 is
    // triggered, so they show the bill as it was opened.
    auto auditAndClose = [&](QWidget* d) {
        auto* v = qobject_cast<bills::BillViewer*>(d);
        // roleColumn is one higher than the model's column index, hence the - 1 when the cells are
        // read.
        const int amount = v->bill().layout().roleColumn(bills::RoleAmount);
        const int boxes = v->bill().layout().roleColumn(bills::RoleBoxes);
        seen << v->billNoField()->text()
             << v->gridModel()->data(v->gridModel()->index(0, boxes - 1), Qt::DisplayRole).toString()
             << v->gridModel()->data(v->gridModel()->index(0, amount - 1), Qt::DisplayRole).toString()
             << (v->redStamp()->isVisibleTo(v) ? QStringLiteral("红字") : QStringLiteral("蓝字"));
        v->toolbarAction(QStringLiteral("Check"))->trigger();
        // Closing ends the modal loop and lets the list act on the result.
        v->close();
    };

    w.grid()->setCurrentCell(1, 3);
    whenModal(QStringLiteral("frmMainBill1"), auditAndClose);
    QTest::keyClick(w.grid(), Qt::Key_Return);
    // The stored values are -3 and -480; the viewer shows them unsigned and leaves the sign to the
    // red stamp.
    EXPECT_EQ(seen, (QStringList{billNo(red), "3.00", "480.00", "红字"}));
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("您无此权限！请与系统管理员联系")});
    EXPECT_EQ(ids(w), (QStringList{id(a), id(red), id(c)}));
    EXPECT_EQ(w.grid()->currentRow(), 1);
    EXPECT_EQ(db.scalar("SELECT fstatus FROM icstockbill WHERE finterid = ?", {red}).toInt(), 0);

    // Grants B04 to user 2 by looking up the id of the right under its number.
    db.exec(
        "INSERT INTO tblUserPrivillenge (fuserid, fPrivillengeId) SELECT 2, fitemid FROM "
        "tblSystemPrivillenge WHERE fNumber = 'B04'");
    box.clear();
    seen.clear();
    whenModal(QStringLiteral("frmMainBill1"), auditAndClose);
    // The bill still selected is opened again, this time through the menu action instead of Enter.
    w.findChild<QAction*>(QStringLiteral("MenuSeekBill"))->trigger();
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("审核成功!")});
    EXPECT_EQ(ids(w), (QStringList{id(a), id(c)}));
    // Row 1 is now the third receipt: the index is kept, not the bill.
    EXPECT_EQ(w.grid()->currentRow(), 1);
    EXPECT_EQ(db.scalar("SELECT fstatus FROM icstockbill WHERE finterid = ?", {red}).toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT fchecker FROM icstockbill WHERE finterid = ?", {red}).toInt(), 2);

    // the last row audited: the current row moves to the new last row
    box.clear();
    w.grid()->setCurrentCell(1, 3);
    whenModal(QStringLiteral("frmMainBill1"), auditAndClose);
    // The signal is emitted directly, so no mouse position has to be computed from the grid's
    // geometry.
    emit w.grid()->cellDoubleClicked(1, 3);
    EXPECT_EQ(ids(w), QStringList{id(a)});
    EXPECT_EQ(w.grid()->currentRow(), 0);
}

// The menu entry needs W12: without it the refusal and no list; with it the list of today's month.
TEST_F(UnCheckBillTest, TheEntryNeedsItsOwnRight) {
    // Starts from an empty registry, so the entry found is the one registered on the next line.
    vusk::LibraryRegistry::clear();
    vusk::registerUnCheckBillWindow();
    const vusk::CommandSpec* c = vusk::findCommand(QStringLiteral("MenuUnCheckBill"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->caption, QStringLiteral("本月未审核的单据"));
    EXPECT_EQ(c->menu, QStringLiteral("MenuSetup"));
    // The entry takes no date and lists the current month, so the receipt needs today's date.
    const qint64 today = receipt(QDate::currentDate());
    db.exec(
        "INSERT INTO tblUser (fuserid, fusername, fpassword, fusertype, fdeleted) VALUES (2, '张三', '', 0, "
        "0)");
    kv::session().userId = 2;
    kv::session().isAdmin = false;
    // The list opens modeless and no pointer to it is returned, so it is looked for among the
    // visible top-level windows.
    auto openLists = [] {
        QList<FrmUnCheckBill*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* l = qobject_cast<FrmUnCheckBill*>(w); l && l->isVisible()) out << l;
        return out;
    };

    EXPECT_FALSE(vusk::dispatchLibrary(*c, nullptr));
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("您无此权限！请与系统管理员联系")});
    EXPECT_TRUE(openLists().isEmpty());

    db.exec(
        "INSERT INTO tblUserPrivillenge (fuserid, fPrivillengeId) SELECT 2, fitemid FROM "
        "tblSystemPrivillenge WHERE fNumber = 'W12'");
    box.clear();
    // Only the privilege table has changed, not the session, and the next dispatch already lets
    // the user in.
    EXPECT_TRUE(vusk::dispatchLibrary(*c, nullptr));
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
    const QList<FrmUnCheckBill*> lists = openLists();
    ASSERT_EQ(lists.size(), 1);
    EXPECT_EQ(ids(*lists.first()), QStringList{id(today)});
    lists.first()->close();  // deletes itself
    // No event loop runs here, so the deferred deletion is delivered by hand; the list is gone
    // before TearDown closes the connections.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
