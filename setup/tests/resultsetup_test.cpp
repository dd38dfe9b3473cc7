/*
 * Tests the setup windows for result-list columns and query fields, together with the lists of
 * kinds that open them. The fixture gives a test its own demo account set and an administrator
 * session, and the checks compare the grid's text with the rows stored in the database. Modal
 * windows are driven by a callback that has to be registered before the call that blocks on them.
 * Message boxes are captured by a script object created before the windows, so both a text and its
 * absence can be checked. Two tests go further and follow the saved setup into the bill query, its
 * result model and the query window.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSqlRecord>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

#include "bills/framework/billkind.h"
#include "bills/framework/billquery.h"
#include "bills/framework/demobills.h"
#include "bills/framework/window/billfindwindow.h"
#include "bills/framework/window/billresultwindow.h"
#include "common/msgbox.h"
#include "common/rows.h"
#include "common/session.h"
#include "common/testsupport/kvtest.h"
#include "setup/clsostrelsetup.h"
#include "setup/frmbillresult.h"
#include "setup/frmresultinfosetup.h"
#include "setup/frmsetupfind.h"

using namespace vusksetup;

namespace {

using RC = FrmResultInfoSetup::Column;
using QC = FrmSetupFind::Column;

// Runs `fn` on the modal window named `name` once it is shown.
void whenModal(const QString& name, std::function<void(QWidget*)> fn) {
    // Returns at once, so it must be called before the blocking call that opens the window; that
    // window's own event loop then delivers the timeouts. The timer is on the heap because it has
    // to outlive this function.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, name, fn] {
        QWidget* w = QApplication::activeModalWidget();
        // Polling goes on while no modal window, or one with another name, is active. If the
        // expected window never comes, fn never runs, so callers check a flag or a captured value
        // afterwards.
        if (!w || w->objectName() != name) return;
        // Stopped before fn runs, because fn may spin the event loop itself and a further timeout
        // would start it again. deleteLater is used since this code runs inside the timer's own
        // signal.
        timer->stop();
        timer->deleteLater();
        fn(w);
    });
    timer->start();
}

// Looks through the direct children of the first top-level item and returns the first one whose
// text matches exactly. A tree without a root or an unknown text gives nullptr.
QTreeWidgetItem* node(const FieldSetupWindow& w, const QString& text) {
    QTreeWidgetItem* root = w.tv1->topLevelItem(0);
    for (int i = 0; root && i < root->childCount(); ++i)
        if (root->child(i)->text(0) == text) return root->child(i);
    return nullptr;
}

// Selects the tree node with `text` and adds it.
bool add(FieldSetupWindow& w, const QString& text) {
    QTreeWidgetItem* n = node(w, text);
    // An unknown caption counts as a test failure, yet the helper still returns false instead of
    // using a null node.
    EXPECT_NE(n, nullptr) << text.toStdString();
    if (!n) return false;
    // The old selection is cleared and the node made both current and selected, so it is the
    // single choice whichever of the two addField goes by.
    w.tv1->clearSelection();
    w.tv1->setCurrentItem(n);
    n->setSelected(true);
    return w.addField();
}

// Matches the stored field name, not the description shown in column 0. The result is -1 when the
// field has no row, so a caller that uses it as a row index needs the field to be in the grid.
int rowOf(const FieldSetupWindow& w, const QString& field) {
    for (int r = 0; r < w.fps1->rowCount(); ++r)
        if (w.fieldName(r) == field) return r;
    return -1;
}

// The grid as text, every column and the ticks, row by row; the field column by the field it stands for.
QStringList gridText(const FieldSetupWindow& w) {
    QStringList out;
    for (int r = 0; r < w.fps1->rowCount(); ++r) {
        QStringList cells{w.fieldName(r)};
        // Starts at 1 because the field name already stands for column 0. Hidden columns are
        // included, and a ticked cell gets [x] after its text: 显示[x] is on, 显示 is off.
        for (int c = 1; c < w.fps1->columnCount(); ++c)
            cells << w.cellText(r, c) + (w.isChecked(r, c) ? QStringLiteral("[x]") : QString());
        out << cells.join(u'|');
    }
    return out;
}

// Fixture with a fresh demo account set, an open database on it and an administrator session for
// each test.
class ResultSetupTest : public ::testing::Test {
protected:
    void SetUp() override {
        set = std::make_unique<kvtest::AccountSet>(kv::AccountTemplate::Demo);
        db = set->open();
        // The session is shared beyond this fixture, so a copy is kept before user and admin flag
        // are changed; without it those values would leak into later tests.
        saved = kv::session();
        kv::session().userId = 1;
        kv::session().isAdmin = true;
    }
    void TearDown() override {
        kv::session() = saved;
        // The database is closed before the account set it was opened from is released.
        db.close();
        set.reset();
    }
    // The stored rows of a kind as text, by position: position, field, caption, align, format,
    // show, sum, merge, default, width.
    QStringList storedColumns(int kind) {
        QStringList out;
        for (const QVariantList& r : db.select(
                 "SELECT fEntryid, fFieldName, fTitleName, fAlign, fDataFormat, fIsShow, fIsSum, fIsMerge, "
                 "fIsDefault, fWidth FROM tblFindInfoEntry WHERE ftypeid = ? ORDER BY fEntryid",
                 {kind})) {
            QStringList cells;
            // NULL is spelled out so that it differs from an empty text, which leaves nothing
            // between two bars.
            for (const QVariant& v : r) cells << (v.isNull() ? QStringLiteral("NULL") : v.toString());
            out << cells.join(u'|');
        }
        return out;
    }
    // The query-field counterpart, by position: position, field, caption, type, class, name
    // choice, default.
    QStringList storedFields(int kind) {
        QStringList out;
        for (const QVariantList& r : db.select(
                 "SELECT fEntryId, fFieldName, fTitleName, fNumType, fItemClassId, fNumberName, fIsDefault "
                 "FROM tblFindInfoEntry2 WHERE fTypeId = ? ORDER BY fEntryId",
                 {kind})) {
            QStringList cells;
            for (const QVariant& v : r) cells << (v.isNull() ? QStringLiteral("NULL") : v.toString());
            out << cells.join(u'|');
        }
        return out;
    }

    std::unique_ptr<kvtest::AccountSet> set;
    kv::Database db;
    kv::Session saved;
};

// Load, save and load again keep every column; what the grid cannot show is written in its one
// stored form, the positions are renumbered and no row is kept twice.
TEST_F(ResultSetupTest, ColumnsSurviveLoadSaveLoadInTheirStoredForm) {
    // The demo set already has columns for kind 2; they are removed so that the load finds just
    // the five rows below. Those have gaps in their positions (1, 3, 7, 8, 9), which makes the
    // renumbering visible.
    db.exec("DELETE FROM tblFindInfoEntry WHERE ftypeid = 2");
    db.exec(
        "INSERT INTO tblFindInfoEntry (ftypeid, fEntryid, fFieldName, fTitleName, fAlign, fDataFormat, "
        "fIsShow, "
        "fIsSum, fIsMerge, fIsDefault, fWidth) VALUES "
        "(2, 1, 'fbillno', '单据编号', '1', '', 1, 0, 1, 1, 0), "
        "(2, 3, 'fprice', '单价', '2', '#,##0.00', 1, 0, 0, 1, 0), "  // alignment not offered, own format
        "(2, 7, 'famount', '金额', '7', '#,###.##', 1, 1, 0, 1, 0), "
        "(2, 8, 'fmemory', '备''注', '4', NULL, 0, 0, 0, 0, 0), "  // another fIsDefault, a quote
        "(2, 9, 'fqty', '箱数', NULL, 'Currency', 1, 1, 0, 1, 0)");
    kv::MsgBoxScript box;
    FrmResultInfoSetup w(SetupVariant::Bill, 2, &db);
    ASSERT_FALSE(w.isReadOnly());
    // field|caption|alignment|format|shown|summed|merged|alignment code|width
    EXPECT_EQ(gridText(w), (QStringList{"fbillno|单据编号|左对齐||显示[x]|参加合计|合并[x]|1|",
                                        "fprice|单价||#,##0.00|显示[x]|参加合计|合并||",
                                        "famount|金额|右对齐|#,###.##|显示[x]|参加合计[x]|合并|7|",
                                        "fmemory|备'注|居中||显示|参加合计|合并|4|",
                                        "fqty|箱数||Currency|显示[x]|参加合计[x]|合并||"}));
    EXPECT_TRUE(w.fps1->isColumnHidden(RC::cAlignCode));
    EXPECT_TRUE(w.fps1->isColumnHidden(RC::cWidth));
    EXPECT_FALSE(w.fps1->isColumnHidden(RC::cSum));
    // Row 2 had the format #,###.##. Picking 无 puts that word in the cell, but the save below
    // stores an empty text for it.
    w.pickChoice(2, RC::cFormat, 0);  // 金额: 无
    EXPECT_EQ(w.cellText(2, RC::cFormat), QStringLiteral("无"));

    ASSERT_TRUE(w.save());
    EXPECT_EQ(box.texts(), QStringList{"数据保存成功！"});
    // position|field|caption|alignment|format|shown|summed|merged|default|width
    EXPECT_EQ(storedColumns(2),
              (QStringList{"1|fbillno|单据编号|1||1|0|1|1|0", "2|fprice|单价|1|#,##0.00|1|0|0|1|0",
                           "3|famount|金额|7||1|1|0|1|0", "4|fmemory|备'注|4||0|0|0|1|0",
                           "5|fqty|箱数|1|Currency|1|1|0|1|0"}));

    FrmResultInfoSetup again(SetupVariant::Bill, 2, &db);
    // The second load shows the normalised values: fprice now reads 左对齐 with code 1. The format
    // stored as empty shows as an empty cell, not as 无.
    EXPECT_EQ(gridText(again), (QStringList{"fbillno|单据编号|左对齐||显示[x]|参加合计|合并[x]|1|",
                                            "fprice|单价|左对齐|#,##0.00|显示[x]|参加合计|合并|1|",
                                            "famount|金额|右对齐||显示[x]|参加合计[x]|合并|7|",
                                            "fmemory|备'注|居中||显示|参加合计|合并|4|",
                                            "fqty|箱数|左对齐|Currency|显示[x]|参加合计[x]|合并|1|"}));
    ASSERT_TRUE(again.save());
    // Saving has to replace the rows of the kind; if it appended them, there would be ten here.
    EXPECT_EQ(storedColumns(2).size(), 5);
}

// The same round trip for query fields, where the name choice depends on the class: the input rows
// include an unknown class, a NULL class and a name choice without any class.
TEST_F(ResultSetupTest, QueryFieldsSurviveLoadSaveLoadInTheirStoredForm) {
    db.exec("DELETE FROM tblFindInfoEntry2 WHERE fTypeId = 2");
    db.exec(
        "INSERT INTO tblFindInfoEntry2 (fTypeId, fEntryId, fFieldName, fTitleName, fNumType, fItemClassId, "
        "fNumberName, fIsDefault) VALUES "
        "(2, 2, 'fbillno', '单据编号', 2, 0, 0, 1), "
        "(2, 5, 'fsupplyidNumber', '供应商''编码', 2, 2, 0, 1), "
        "(2, 6, 'fsupplyidName', '供应商', 2, 2, 1, 0), "  // another fIsDefault
        "(2, 9, 'fmemory', '备注', 2, 0, 1, 1), "          // a name without class
        "(2, 11, 'fqty2', '数量', 1, 99, 1, 1), "          // a class the account set lacks
        "(2, 12, 'fdate', '日期', 3, NULL, NULL, 1)");
    kv::MsgBoxScript box;
    FrmSetupFind w(SetupVariant::Bill, 2, &db);
    ASSERT_FALSE(w.isReadOnly());
    // Class 99 and the NULL class both fall back to 无 with id 0, and without a class the name cell
    // is empty even where fNumberName is 1. With class 2, a stored 0 shows as 代码 and 1 as 名称.
    EXPECT_EQ(
        gridText(w),
        (QStringList{"fbillno|单据编号|字符|2|无|0|", "fsupplyidNumber|供应商'编码|字符|2|供应商|2|代码",
                     "fsupplyidName|供应商|字符|2|供应商|2|名称", "fmemory|备注|字符|2|无|0|",
                     "fqty2|数量|数字|1|无|0|", "fdate|日期|日期|3|无|0|"}));
    EXPECT_TRUE(w.fps1->isColumnHidden(QC::cTypeValue));
    EXPECT_TRUE(w.fps1->isColumnHidden(QC::cClassId));
    // 名称 on a field without class is stored as chosen
    w.pickChoice(0, QC::cNumberName, 1);
    ASSERT_TRUE(w.save());
    // The save writes what the cells hold. fbillno gets 1 from the pick although its class is 0,
    // while fmemory, whose name cell was empty after the load, drops from 1 to 0, and fqty2 ends
    // with class 0 instead of 99.
    EXPECT_EQ(storedFields(2),
              (QStringList{"1|fbillno|单据编号|2|0|1|1", "2|fsupplyidNumber|供应商'编码|2|2|0|1",
                           "3|fsupplyidName|供应商|2|2|1|1", "4|fmemory|备注|2|0|0|1", "5|fqty2|数量|1|0|0|1",
                           "6|fdate|日期|3|0|0|1"}));

    FrmSetupFind again(SetupVariant::Bill, 2, &db);
    // Apart from the name choice in row 0, the saved window already shows what a reload gives, so
    // its grid serves as the expectation.
    QStringList expected = gridText(w);
    expected[0] = QStringLiteral("fbillno|单据编号|字符|2|无|0|");  // no class: the name choice is not shown
    EXPECT_EQ(gridText(again), expected);
    // The reload left the name cell of fbillno empty, so this save turns the 1 stored before into
    // 0.
    ASSERT_TRUE(again.save());
    EXPECT_EQ(storedFields(2)[0], QStringLiteral("1|fbillno|单据编号|2|0|0|1"));
}

// The purchase receipt's list: a storage-location column added after the item name, centred, the
// price with two decimals and the boxes without a sum; the result list shows them so.
TEST_F(ResultSetupTest, PurchaseReceiptColumnsReachTheResultList) {
    kv::addDemoBills(db);
    kv::MsgBoxScript box;
    FrmBillResult list(SetupVariant::Bill, &db);
    EXPECT_EQ(list.windowTitle(), QStringLiteral("单据窗体信息设置"));
    EXPECT_EQ(list.Label1->text(), QStringLiteral("单据结果窗体设置"));
    // every kind of tblFindInfo in kind order; the last row is current
    const int rows = list.vsf1->rowCount();
    // Rows 0 and 1 are dereferenced next, so the test stops here if the list is shorter.
    ASSERT_GE(rows, 2);
    EXPECT_EQ(list.vsf1->item(0, FrmBillResult::cName)->text(), QStringLiteral("完工入库单"));
    EXPECT_EQ(list.vsf1->item(1, FrmBillResult::cName)->text(), QStringLiteral("采购入库单"));
    EXPECT_TRUE(list.vsf1->isColumnHidden(FrmBillResult::cTypeId));
    // With the rows in kind order the last one carries the highest type id, which is why the
    // current kind can be compared with the maximum.
    EXPECT_EQ(list.currentKind(), db.scalar("SELECT max(fTypeId) FROM tblFindInfo").toInt());
    // Row 1 is kind 2. setupFormat works on the current row, so this has to be set before the
    // call.
    list.vsf1->setCurrentCell(1, FrmBillResult::cName);

    // Tells a window that was driven from one that never came up, in which case none of the checks
    // in the callback would have run.
    bool ran = false;
    // Capturing by reference works because the callback runs inside setupFormat, while these
    // locals are still alive.
    whenModal(QStringLiteral("frmResultInfoSetup"), [&](QWidget* top) {
        // The cast relies on the object name, which whenModal has already compared.
        auto& w = *static_cast<FrmResultInfoSetup*>(top);
        ran = true;
        EXPECT_EQ(w.kind(), 2);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("单据窗体显示设置"));
        QTreeWidgetItem* root = w.tv1->topLevelItem(0);
        EXPECT_EQ(root->text(0), QStringLiteral("字段名"));
        EXPECT_EQ(root->childCount(), 28);  // the colour adds its code and name
        EXPECT_EQ(w.fps1->rowCount(), 22);

        // No tree node is selected yet, so the add is refused with a message.
        EXPECT_FALSE(w.addField());
        EXPECT_EQ(box.last(), QStringLiteral("请从左边的列表中选择字段!"));
        EXPECT_TRUE(add(w, QStringLiteral("库位名称")));
        EXPECT_FALSE(add(w, QStringLiteral("库位名称")));  // already there
        // The refused second add leaves 22 + 1 rows, so the new field is in row 22, the last one.
        ASSERT_EQ(w.fps1->rowCount(), 23);
        EXPECT_EQ(gridText(w).last(),
                  QStringLiteral("fstockplaceidName|库位名称|左对齐|无|显示[x]|参加合计|合并|1|"));

        // Qt matches shortcuts against the active window, so the window must be active and the
        // grid focused before the key presses are sent.
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        w.fps1->setFocus();
        w.fps1->setCurrentCell(22, RC::cCaption);
        // Each Ctrl+F moves the current row up by one: 22 - 11 = 11, right after fitemidName in
        // row 10. The current cell has to travel with its row, or the second press would move
        // another one.
        for (int i = 0; i < 11; ++i) QTest::keyClick(&w, Qt::Key_F, Qt::ControlModifier);
        EXPECT_EQ(w.fps1->currentRow(), 11);
        EXPECT_EQ(w.fps1->currentColumn(), RC::cCaption);
        EXPECT_EQ(w.fieldName(10), QStringLiteral("fitemidName"));
        EXPECT_EQ(w.fieldName(11), QStringLiteral("fstockplaceidName"));
        // Index 1 of the alignment list is 居中, and the pick also sets the hidden code beside it to
        // 4.
        w.pickChoice(11, RC::cAlign, 1);
        EXPECT_EQ(w.cellText(11, RC::cAlignCode), QStringLiteral("4"));
        // Index 1 of the format list is #,###.##, as the column read back by the query shows
        // below.
        w.pickChoice(rowOf(w, "fprice"), RC::cFormat, 1);
        const int boxes = rowOf(w, "fqty");
        w.fps1->item(boxes, RC::cSum)->setCheckState(Qt::Unchecked);
        // Drops the messages collected so far, so that the texts checked next come from the save
        // alone.
        box.clear();
        w.actSave->trigger();
        EXPECT_EQ(box.texts(), QStringList{"数据保存成功！"});
        // Closing ends the modal loop; until then setupFormat does not return.
        w.actClose->trigger();
    });
    ASSERT_TRUE(list.setupFormat());
    ASSERT_TRUE(ran);

    // the list as a query of kind 2 shows it
    const qint64 bill = db.scalar("SELECT min(finterid) FROM icstockbill WHERE ftrantype = 2").toLongLong();
    const qint64 entry =
        db.scalar("SELECT min(fentryid) FROM icstockbillentry WHERE finterid = ?", {bill}).toLongLong();
    // A price with four decimals makes the format visible: 12.3456 appears as 12.35 in the model.
    db.exec("UPDATE icstockbillentry SET fprice = 12.3456 WHERE finterid = ? AND fentryid = ?",
            {bill, entry});
    bills::BillQuery q(db, *bills::billKind(bills::kPurchaseReceipt), bills::Viewer{1, true, 1});
    const bills::QueryResult r = q.run({}, {});
    // The 22 original columns plus the added one. Their order follows the rows of the setup grid,
    // so the field moved to row 11 is column 11.
    ASSERT_EQ(r.columns.size(), 23);
    EXPECT_EQ(r.columns[11].title, QStringLiteral("库位名称"));
    EXPECT_EQ(r.columns[11].fieldName, QStringLiteral("fstockplaceidName"));
    EXPECT_EQ(r.columns[11].align, 4);
    // These columns are located by field name because their positions depend on the saved order;
    // -1 means not found.
    int price = -1, boxesCol = -1, amount = -1;
    for (int i = 0; i < r.columns.size(); ++i) {
        if (r.columns[i].fieldName == QLatin1String("fprice")) price = i;
        if (r.columns[i].fieldName == QLatin1String("fqty")) boxesCol = i;
        if (r.columns[i].fieldName == QLatin1String("famount")) amount = i;
    }
    ASSERT_GE(price, 0);
    ASSERT_GE(boxesCol, 0);
    EXPECT_EQ(r.columns[price].format, QStringLiteral("#,###.##"));
    EXPECT_FALSE(r.columns[boxesCol].sum);
    // The counter-check: unticking the sum of fqty must not touch that of famount.
    EXPECT_TRUE(r.columns[amount].sum);
    ASSERT_FALSE(r.lines.isEmpty());
    bills::BillResultModel model;
    model.setResult(r);
    int line = -1;
    // Both ids are compared, since one bill can have several entries and each has its own line.
    for (int i = 0; i < r.lines.size(); ++i)
        if (r.lines[i].billId == bill && r.lines[i].entryId == entry) line = i;
    ASSERT_GE(line, 0);
    EXPECT_EQ(model.data(model.index(line, price)).toString(), QStringLiteral("12.35"));
    // Only the horizontal part is compared, so a vertical flag in the same value does not matter.
    // The stored code 4 has become AlignHCenter.
    EXPECT_EQ(model.data(model.index(line, 11), Qt::TextAlignmentRole).value<Qt::Alignment>() &
                  Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);
    // The totals follow the last bill line, so their row index is the row count less one. The
    // unticked fqty stays blank there while famount has a value.
    const int totals = model.rowCount() - 1;
    ASSERT_TRUE(model.isTotalsRow(totals));
    EXPECT_EQ(model.data(model.index(totals, 0)).toString(), QStringLiteral("合计"));
    EXPECT_EQ(model.data(model.index(totals, boxesCol)).toString(), QString());
    EXPECT_FALSE(model.data(model.index(totals, amount)).toString().isEmpty());
}

TEST_F(ResultSetupTest, DeleteAsksEmptyOrLongCaptionsStopTheSaveAtTheirCell) {
    // The description holds one half-width and one full-width colon, and the tree must drop both.
    db.exec(
        "INSERT INTO tblViewDesc (fTypeId, fFieldName, FFieldDesc, fFieldType) VALUES (2, 'fExtra', "
        "'备用:字段：一', 0)");
    // The stored rows before any change; each refused save below is compared with them.
    const QStringList before = storedColumns(2);
    kv::MsgBoxScript box;
    FrmResultInfoSetup w(SetupVariant::Bill, 2, &db);
    w.show();
    EXPECT_NE(node(w, QStringLiteral("备用字段一")), nullptr);  // colons removed

    // moves at the ends change nothing
    const QStringList loaded = gridText(w);
    w.fps1->setCurrentCell(0, RC::cCaption);
    EXPECT_FALSE(w.moveUp());
    // Row 21 is the last of the 22 loaded rows, so there is nothing below to swap with.
    w.fps1->setCurrentCell(21, RC::cCaption);
    EXPECT_FALSE(w.moveDown());
    EXPECT_EQ(gridText(w), loaded);

    // 删除 asks; No keeps the row, Yes removes it and its field can be added again, at the end
    w.fps1->setCurrentCell(1, RC::cCaption);
    // The answer must be queued beforehand, because deleteRow asks and acts within one call.
    box.answer(QMessageBox::No);
    EXPECT_FALSE(w.deleteRow());
    EXPECT_EQ(box.last(), QStringLiteral("确定要删除吗？"));
    EXPECT_EQ(box.shown().last().icon, QMessageBox::Question);
    EXPECT_EQ(w.fps1->rowCount(), 22);
    box.answer(QMessageBox::Yes);
    EXPECT_TRUE(w.deleteRow());
    EXPECT_EQ(w.fps1->rowCount(), 21);
    // Row 1 held fdate. Once it is gone the field is free again, and adding it appends it as row
    // 21 rather than putting it back in its old place.
    EXPECT_EQ(rowOf(w, "fdate"), -1);
    EXPECT_TRUE(add(w, QStringLiteral("单据日期")));
    EXPECT_EQ(rowOf(w, "fdate"), 21);
    EXPECT_TRUE(add(w, QStringLiteral("备用字段一")));
    EXPECT_EQ(w.cellText(22, RC::cCaption), QStringLiteral("备用字段一"));

    // a pick in the alignment list sets the hidden code at the same position
    w.fps1->setCurrentCell(0, RC::cAlign);
    // The combo box exists only while the cell is being edited, so the editor is opened first and
    // then fetched through indexWidget.
    w.fps1->editItem(w.fps1->item(0, RC::cAlign));
    auto* align = qobject_cast<QComboBox*>(w.fps1->indexWidget(w.fps1->model()->index(0, RC::cAlign)));
    ASSERT_NE(align, nullptr);
    EXPECT_EQ(align->currentText(), QStringLiteral("左对齐"));
    align->setCurrentIndex(2);
    // Qt sends activated for a user's choice, not for setCurrentIndex, so it is emitted by hand to
    // make the change count as a pick.
    emit align->activated(2);
    EXPECT_EQ(w.cellText(0, RC::cAlign), QStringLiteral("右对齐"));
    EXPECT_EQ(w.cellText(0, RC::cAlignCode), QStringLiteral("7"));

    // the caption editor takes 50 characters
    w.fps1->setCurrentCell(0, RC::cCaption);
    w.fps1->editItem(w.fps1->item(0, RC::cCaption));
    auto* editor = qobject_cast<QLineEdit*>(w.fps1->indexWidget(w.fps1->model()->index(0, RC::cCaption)));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->maxLength(), 50);
    // Leaving the cell closes the caption editor before the other windows are tried.
    w.fps1->setCurrentCell(1, RC::cField);

    // Two rows are broken in each case, so the expected row proves that the save stops at the
    // first: 2 of {2, 4} and 5 of {5, 7}. Blanks alone count as empty, and 51 characters are one
    // over the limit.
    const struct {
        int rows[2];
        QString caption;
        int expectedRow;
        QString message;
    } cases[] = {
        {{2, 4}, QStringLiteral("  "), 2, QStringLiteral("请输入标题名称！")},
        {{5, 7}, QString(51, u'名'), 5, QStringLiteral("标题名称不能超过50个字符！")},
    };
    for (const auto& c : cases) {
        FrmResultInfoSetup v(SetupVariant::Bill, 2, &db);
        // Setting the item's text bypasses the editor and its limit of 50, which leaves the check
        // in save as the one under test.
        for (int r : c.rows) v.fps1->item(r, RC::cCaption)->setText(c.caption);
        box.clear();
        EXPECT_FALSE(v.save());
        // One message although two rows are wrong: the check ends at the first.
        EXPECT_EQ(box.texts(), QStringList{c.message});
        EXPECT_EQ(box.shown().value(0).icon, QMessageBox::Critical);
        EXPECT_EQ(v.fps1->currentRow(), c.expectedRow);
        EXPECT_EQ(v.fps1->currentColumn(), RC::cCaption);
        // A refused save must leave the stored rows untouched, including those before the bad one.
        EXPECT_EQ(storedColumns(2), before);
    }
}

// The query fields of the purchase receipt: a text field and a supplier code with its look-up.
TEST_F(ResultSetupTest, QueryFieldsReachTheQueryWindowAndItsLookUp) {
    kv::MsgBoxScript box;
    FrmBillResult list(SetupVariant::Bill, &db);
    list.vsf1->setCurrentCell(
        1, FrmBillResult::cName);  // the purchase receipt, after the finished-goods receipt
    bool ran = false;
    whenModal(QStringLiteral("frmSetupFind"), [&](QWidget* top) {
        auto& w = *static_cast<FrmSetupFind*>(top);
        ran = true;
        EXPECT_EQ(w.windowTitle(), QStringLiteral("查找条件设置"));
        ASSERT_EQ(w.fps1->rowCount(), 13);
        EXPECT_TRUE(add(w, QStringLiteral("库位名称")));
        EXPECT_TRUE(add(w, QStringLiteral("供应商编码")));
        // With 13 rows loaded, the added ones are rows 13 and 14. A new row starts as text,
        // without class and with an empty name choice.
        EXPECT_EQ(gridText(w).mid(13), (QStringList{"fstockplaceidName|库位名称|字符|2|无|0|",
                                                    "fsupplyidNumber|供应商编码|字符|2|无|0|"}));
        const CellEditor* classes = w.editorOf(QC::cClass);
        ASSERT_NE(classes, nullptr);
        EXPECT_EQ(classes->captions.value(0), QStringLiteral("无"));
        // The position is looked up by caption. Since 0 is 无 and a missing caption gives -1,
        // demanding more than 0 covers both.
        const int supplier = int(classes->captions.indexOf(QStringLiteral("供应商")));
        ASSERT_GT(supplier, 0);
        w.pickChoice(14, QC::cClass, supplier);
        // As with the alignment, picking a caption sets the hidden value in the same row.
        EXPECT_EQ(w.cellText(14, QC::cClassId), QStringLiteral("2"));
        // Index 0 is 代码, which the query window returns below as numberName 0.
        w.pickChoice(14, QC::cNumberName, 0);
        // Index 0 of the type list is 字符 with the value 2, seen below as numType 2.
        w.pickChoice(13, QC::cType, 0);
        box.clear();
        EXPECT_TRUE(w.save());
        EXPECT_EQ(box.texts(), QStringList{"数据保存成功！"});
        w.actClose->trigger();
    });
    ASSERT_TRUE(list.setupFind());
    ASSERT_TRUE(ran);

    bills::LibrarySettings s;
    s.kind = *bills::billKind(bills::kPurchaseReceipt);
    s.billCaption = s.kind.caption;
    s.db = &db;
    bills::BillFindWindow find(s);
    find.show();
    const QList<bills::QueryField>& fields = find.fields();
    // The window is built after the save, so it has the 13 original fields plus the two added
    // ones, which come last.
    ASSERT_EQ(fields.size(), 15);
    EXPECT_EQ(fields[13].caption, QStringLiteral("库位名称"));
    EXPECT_EQ(fields[13].numType, 2);
    EXPECT_EQ(fields[13].classId, 0);
    EXPECT_EQ(fields[14].fieldName, QStringLiteral("fsupplyidNumber"));
    EXPECT_EQ(fields[14].classId, 2);
    EXPECT_EQ(fields[14].numberName, 0);

    // The highest number is used, so a look-up that merely took its first row would fail as soon
    // as there are two detail items in ascending order.
    const QString code =
        db.scalar(
              "SELECT fNumber FROM tblItem WHERE fitemclassid = 2 AND fisDetail = 1 ORDER BY fNumber DESC")
            .toString();
    ASSERT_FALSE(code.isEmpty());
    find.clearCriteria();
    // Positions count from 1 here: criterion 1 is rows()[0], and field 15 is fields()[14], the
    // supplier code with class 2.
    find.chooseField(1, 15);
    bool picked = false;
    whenModal(QStringLiteral("frmBaseData"), [&](QWidget* w) {
        auto* grid = w->findChild<QTableView*>(QStringLiteral("gridDetail"));
        ASSERT_NE(grid, nullptr);
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            if (grid->model()->index(r, 0).data().toString() == code) {
                grid->selectRow(r);
                picked = true;
            }
        // Confirming ends the look-up window, which lets pickValue return with the selected code.
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    });
    EXPECT_TRUE(find.pickValue(1));
    EXPECT_TRUE(picked);
    EXPECT_EQ(find.rows()[0].at(7), code);
}

// The base-data list: the tree classes as 6000 + class; a width in range is stored, the hidden
// sum and merge flags keep their values.
TEST_F(ResultSetupTest, BaseDataColumnsKeepTheirWidthAndHiddenFlags) {
    // Class 20 must stay out of the list: the kinds expected below contain no 6020.
    db.exec(
        "INSERT INTO tblItemClass (fitemclassid, fItemName, fItemTable, fItemType, fviewname) VALUES "
        "(20, '币别', '', '1', '')");
    // This row has sum and merge set while the base-data window hides both columns, so the save
    // has to carry the flags through unseen. The NULL width is stored as 0 afterwards.
    db.exec(
        "INSERT INTO tblFindInfoEntry (ftypeid, fEntryid, fFieldName, fTitleName, fAlign, fDataFormat, "
        "fIsShow, "
        "fIsSum, fIsMerge, fIsDefault, fWidth) VALUES (6001, 1, 'fNumber', '代码', '1', '', 1, 1, 1, 1, "
        "NULL)");
    kv::MsgBoxScript box;
    FrmBillResult list(SetupVariant::BaseData, &db);
    EXPECT_EQ(list.windowTitle(), QStringLiteral("基础资料结果窗体设置"));
    EXPECT_EQ(list.vsf1->horizontalHeaderItem(FrmBillResult::cName)->text(), QStringLiteral("基础资料"));
    QStringList kinds, names;
    for (int r = 0; r < list.vsf1->rowCount(); ++r) {
        kinds << list.vsf1->item(r, FrmBillResult::cTypeId)->text();
        names << list.vsf1->item(r, FrmBillResult::cName)->text();
    }
    EXPECT_EQ(kinds, (QStringList{"6001", "6002", "6003", "6004", "6005", "6009", "6010", "6011", "6012",
                                  "6013", "6015"}));
    EXPECT_EQ(names.first(), QStringLiteral("客户"));
    EXPECT_EQ(names.last(), QStringLiteral("模具"));
    EXPECT_EQ(list.currentKind(), 6015);
    list.vsf1->setCurrentCell(0, FrmBillResult::cName);

    bool ran = false;
    whenModal(QStringLiteral("frmResultInfoSetup1"), [&](QWidget* top) {
        auto& w = *static_cast<FrmResultInfoSetup*>(top);
        ran = true;
        EXPECT_EQ(w.kind(), 6001);
        EXPECT_TRUE(w.fps1->isColumnHidden(RC::cSum));
        EXPECT_TRUE(w.fps1->isColumnHidden(RC::cMerge));
        EXPECT_FALSE(w.fps1->isColumnHidden(RC::cWidth));
        EXPECT_EQ(w.tv1->topLevelItem(0)->childCount(), 12);
        EXPECT_TRUE(add(w, QStringLiteral("名称")));
        EXPECT_TRUE(add(w, QStringLiteral("地址")));

        // the width takes 200 to 10000; anything else leaves the cell as it was
        auto type = [&](const QString& text) {
            // Row 1 is the 名称 column added above. The helper opens its width editor, types over
            // the content and moves to another cell, which is when the text is taken or refused.
            w.fps1->setCurrentCell(1, RC::cWidth);
            w.fps1->editItem(w.fps1->item(1, RC::cWidth));
            auto* e = qobject_cast<QLineEdit*>(w.fps1->indexWidget(w.fps1->model()->index(1, RC::cWidth)));
            EXPECT_NE(e, nullptr);
            if (!e) return;
            e->selectAll();
            QTest::keyClicks(e, text);
            w.fps1->setCurrentCell(1, RC::cCaption);  // the editor closes
        };
        // 150 is below the range, so the empty cell stays empty. After 1500 is accepted, abc must
        // neither clear nor replace it.
        type(QStringLiteral("150"));
        EXPECT_EQ(w.cellText(1, RC::cWidth), QString());
        type(QStringLiteral("1500"));
        EXPECT_EQ(w.cellText(1, RC::cWidth), QStringLiteral("1500"));
        type(QStringLiteral("abc"));
        EXPECT_EQ(w.cellText(1, RC::cWidth), QStringLiteral("1500"));
        box.clear();
        EXPECT_TRUE(w.save());
        EXPECT_EQ(box.texts(), QStringList{"数据保存成功！"});
        w.actClose->trigger();
    });
    // a double click is 设置格式
    emit list.vsf1->cellDoubleClicked(0, FrmBillResult::cName);
    // The signal handler runs directly, so the emit above returns only after the window was driven
    // and closed.
    ASSERT_TRUE(ran);
    // fNumber keeps its sum and merge flags of 1, whereas the two added columns get 0 for both. A
    // cell without a width is stored as 0.
    EXPECT_EQ(storedColumns(6001), (QStringList{"1|fNumber|代码|1||1|1|1|1|0", "2|fName|名称|1||1|0|0|1|1500",
                                                "3|fAddress|地址|1||1|0|0|1|0"}));
    EXPECT_TRUE(storedColumns(2).size() == 22);  // other kinds untouched

    // The flag is reused for the second window and would otherwise still be true from the first.
    ran = false;
    whenModal(QStringLiteral("frmSetupFind1"), [&](QWidget* top) {
        auto& w = *static_cast<FrmSetupFind*>(top);
        ran = true;
        EXPECT_EQ(w.kind(), 6001);
        EXPECT_TRUE(add(w, QStringLiteral("名称")));
        EXPECT_TRUE(w.save());
        w.actClose->trigger();
    });
    ASSERT_TRUE(list.setupFind());
    ASSERT_TRUE(ran);
    EXPECT_EQ(storedFields(6001), QStringList{"1|fName|名称|2|0|0|1"});
}

// 单据窗体信息设置 lists every bill kind and report with query fields or result-list columns, and
// each offers the columns of its view under Chinese descriptions: the tree, and the field column of
// both setup grids, never show a raw column name.
TEST_F(ResultSetupTest, EveryListedKindOffersItsViewColumnsUnderChineseDescriptions) {
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    QMap<int, QString> listed;
    for (const SetupKind& k : setupKinds(db, SetupVariant::Bill)) listed.insert(k.typeId, k.name);
    EXPECT_EQ(listed.value(3000), QStringLiteral("即时库存"));
    EXPECT_EQ(listed.value(3001), QStringLiteral("原材料即时库存"));
    // Kinds from 6000 up belong to the base-data list and are left out. UNION merges the two
    // tables, so a kind with both columns and query fields is checked once.
    for (const QVariantList& r : db.select("SELECT ftypeid FROM tblFindInfoEntry WHERE ftypeid < 6000 UNION "
                                           "SELECT fTypeId FROM tblFindInfoEntry2 WHERE fTypeId < 6000"))
        EXPECT_TRUE(listed.contains(r[0].toInt())) << "kind " << r[0].toInt() << " is not listed";

    for (auto it = listed.cbegin(); it != listed.cend(); ++it) {
        const int kind = it.key();
        // Adds the kind to failure messages of this round, which would otherwise not say where in
        // the loop they arose.
        SCOPED_TRACE(QStringLiteral("kind %1 %2").arg(kind).arg(it.value()).toStdString());
        const QString view = db.scalar("SELECT fView FROM tblFindInfo WHERE fTypeId = ?", {kind}).toString();
        // A view name cannot be a bound parameter and goes into the SQL text itself, so it has to
        // be a plain identifier before the query is built.
        ASSERT_TRUE(kv::isPlainIdentifier(view)) << view.toStdString();
        QSet<QString> columns;
        // The condition is false for every row, so nothing is fetched, but the record still
        // describes the view's columns.
        kv::Rows q = db.exec(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(view));
        // Names are compared in lower case throughout this loop, because SQL does not distinguish
        // the case of column names while QString does.
        for (int c = 0; c < q.record().count(); ++c) columns.insert(q.record().fieldName(c).toLower());

        QSet<QString> offered;
        for (const OfferedField& f : offeredFields(db, kind)) {
            EXPECT_TRUE(columns.contains(f.fieldName.toLower())) << f.fieldName.toStdString();
            EXPECT_TRUE(f.caption.contains(han))
                << f.fieldName.toStdString() << " " << f.caption.toStdString();
            offered.insert(f.fieldName.toLower());
        }
        // The reverse direction: each field already stored must be among the offered ones, since a
        // field without a description has nothing but its raw name to show.
        for (const char* sql : {"SELECT fFieldName FROM tblFindInfoEntry WHERE ftypeid = ?",
                                "SELECT fFieldName FROM tblFindInfoEntry2 WHERE fTypeId = ?"})
            for (const QVariantList& f : db.select(QString::fromLatin1(sql), {kind}))
                EXPECT_TRUE(offered.contains(f[0].toString().trimmed().toLower()))
                    << f[0].toString().toStdString() << " has no description";

        // One script per kind, so the check at the end of the round shows that building these two
        // windows raised no message.
        kv::MsgBoxScript box;
        FrmResultInfoSetup columnsWindow(SetupVariant::Bill, kind, &db);
        FrmSetupFind fieldsWindow(SetupVariant::Bill, kind, &db);
        // Casting to the common base lets both windows share one initializer list and the same
        // checks.
        for (const FieldSetupWindow* w :
             {static_cast<FieldSetupWindow*>(&columnsWindow), static_cast<FieldSetupWindow*>(&fieldsWindow)})
            for (int r = 0; r < w->fps1->rowCount(); ++r) {
                EXPECT_TRUE(w->cellText(r, 0).contains(han))
                    << w->objectName().toStdString() << " shows " << w->cellText(r, 0).toStdString();
                // The raw name stays reachable as the tooltip of the description.
                EXPECT_EQ(w->fps1->item(r, 0)->toolTip(), w->fieldName(r));
            }
        EXPECT_TRUE(box.shown().isEmpty());
    }

    // a field added from the tree shows its description and is stored by its name
    kv::MsgBoxScript box;
    FrmSetupFind w(SetupVariant::Bill, 3000, &db);
    const int before = w.fps1->rowCount();
    ASSERT_TRUE(add(w, QStringLiteral("最低库存")));
    EXPECT_EQ(w.cellText(before, 0), QStringLiteral("最低库存"));
    EXPECT_EQ(w.fieldName(before), QStringLiteral("fMinQty"));
    ASSERT_TRUE(w.save());
    // Grid rows count from 0 and stored positions from 1, so the row at index `before` is stored
    // at before + 1.
    EXPECT_EQ(storedFields(3000).last(), QStringLiteral("%1|fMinQty|最低库存|2|0|0|1").arg(before + 1));
}

// Without kinds there is no current row, hence no current kind, and both setup calls return false
// without a message. No modal callback is registered, because no window may open.
TEST_F(ResultSetupTest, AnEmptyListOpensNothing) {
    db.exec("DELETE FROM tblFindInfo");
    kv::MsgBoxScript box;
    FrmBillResult list(SetupVariant::Bill, &db);
    EXPECT_EQ(list.vsf1->rowCount(), 0);
    EXPECT_EQ(list.currentKind(), std::nullopt);
    EXPECT_FALSE(list.setupFormat());
    EXPECT_FALSE(list.setupFind());
    EXPECT_TRUE(box.shown().isEmpty());
}

TEST_F(ResultSetupTest, AFailedLoadLeavesTheWindowReadOnly) {
    const QStringList before = storedColumns(2);
    // Renaming the table makes reading the stored columns fail, while the descriptions for the
    // tree can still be read.
    db.exec("ALTER TABLE tblFindInfoEntry RENAME TO tblFindInfoEntryAway");
    {
        kv::MsgBoxScript box;
        FrmResultInfoSetup w(SetupVariant::Bill, 2, &db);
        ASSERT_EQ(box.shown().size(), 1);
        EXPECT_EQ(box.shown()[0].icon, QMessageBox::Critical);
        EXPECT_TRUE(w.isReadOnly());
        EXPECT_EQ(w.tv1->topLevelItem(0)->childCount(), 28);  // what was read stays
        EXPECT_FALSE(w.actSave->isEnabled());
        EXPECT_FALSE(w.actAddField->isEnabled());
        // The tree is filled, so the node is found and selected; it is addField that refuses in
        // the read-only state.
        EXPECT_FALSE(add(w, QStringLiteral("库位名称")));
        EXPECT_FALSE(w.save());
        // Still the single message of the failed load: the refused add and save stay silent.
        EXPECT_EQ(box.shown().size(), 1);
    }
    // The table gets its name back so that its rows can be compared; equal rows prove that the
    // read-only window wrote nothing.
    db.exec("ALTER TABLE tblFindInfoEntryAway RENAME TO tblFindInfoEntry");
    EXPECT_EQ(storedColumns(2), before);
}

TEST_F(ResultSetupTest, OnlyAnAdministratorWithTheCodeOpensTheLists) {
    clsOSTRELSetup lib(&db);
    kv::MsgBoxScript box;
    using Method = bool (clsOSTRELSetup::*)(const QString&);
    // Both entry points follow the same rules and differ in window name and title, so they run
    // through the same steps as member pointers.
    const struct {
        Method method;
        const char* window;
        const char* title;
    } entries[] = {{&clsOSTRELSetup::selfResult, "frmBillResult", "单据窗体信息设置"},
                   {&clsOSTRELSetup::selfResult1, "frmBillResult1", "基础资料结果窗体设置"}};
    for (const auto& e : entries) {
        // wrong codes: nothing at all
        for (const QString& code : {QString::fromLatin1(kResultSetupCode).toUpper(),
                                    QString::fromLatin1(vusk::access::kLayoutDesigner), QString()})
            EXPECT_FALSE((lib.*e.method)(code));
        // Even the right code in upper case is refused, so the comparison respects case. A wrong
        // code is met with silence.
        EXPECT_TRUE(box.shown().isEmpty());

        kv::session().isAdmin = false;
        // With the right code the missing admin flag does bring a message, unlike a wrong code.
        EXPECT_FALSE((lib.*e.method)(QString::fromLatin1(kResultSetupCode)));
        EXPECT_EQ(box.texts(), QStringList{"请用系统管理员用户登陆进行设置!"});
        box.clear();

        kv::session().isAdmin = true;
        QString title;
        whenModal(QString::fromLatin1(e.window), [&](QWidget* w) {
            title = w->windowTitle();
            static_cast<QDialog*>(w)->reject();
        });
        // The result is false even though the window opened and was closed again, so the return
        // value cannot show success; the title captured in the callback does.
        EXPECT_FALSE((lib.*e.method)(QString::fromLatin1(kResultSetupCode)));
        EXPECT_EQ(title, QString::fromUtf8(e.title));
        EXPECT_TRUE(box.shown().isEmpty());
    }
}

}  // namespace
