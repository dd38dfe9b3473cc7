/*
 * Drives the template list window against a test database and checks both what it shows and what
 * it leaves in the print-template tables. A typical test selects a row by key, queues an answer
 * for the file dialog, runs export or replace and then compares messages, files and stored rows.
 * Message boxes and file dialogs are scripted, so the script objects must exist before the action
 * that would open one. Stored bytes are read back through TemplateStore and names through plain
 * SQL, so most results are confirmed without relying on the grid.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>

#include "common/connection.h"
#include "common/msgbox.h"
#include "common/session.h"
#include "common/testsupport/kvtest.h"
#include "main/printing/templatelistwindow.h"
#include "main/shell/libraryregistry.h"
#include "reportengine/filedialogs.h"

using kvreport::TemplateStore;
using kvreport::TemplateTable;

namespace {

// The window takes no connection as an argument, so the fixture points the shared connection at
// the database the base class prepared.
class PrintingTest : public kvtest::DbTest {
protected:
    // The base SetUp has to run first, because the lines below take the address and password from
    // its account set.
    void SetUp() override {
        kvtest::DbTest::SetUp();
        // The session is global. Resetting it before the fields are set keeps values of an earlier
        // test from leaking into this one.
        kv::session() = kv::Session{};
        kv::session().userId = 1;
        kv::session().isAdmin = true;
        kv::setConnectionString(set->uri());
        kv::setConnectionPassword(set->password());
    }
    // The shared connection is closed before the base teardown runs, so that it does not outlive
    // the test that opened it.
    void TearDown() override {
        kv::closeDB();
        kvtest::DbTest::TearDown();
    }
    QByteArray stored(TemplateTable t, int key) {
        return TemplateStore(db, t).content(key).value_or(QByteArray("<none>"));
    }
    // selects the row of a key
    static void selectKey(vusk::TemplateListWindow& w, int key) {
        // Compares with the key text in hidden column 0, then makes the visible column 1 current.
        // A key that is not listed leaves the current row as it was and reports nothing.
        for (int r = 0; r < w.grid()->rowCount(); ++r)
            if (w.grid()->item(r, 0)->text().toInt() == key) w.grid()->setCurrentCell(r, 1);
    }
    static QString file(const QString& name) { return kvtest::scratchDir() + u'/' + name; }
};

}  // namespace

// The two extra kinds are inserted with 1000 before 55, so finding 55 in row 16 and 1000 in row 17
// also proves the order by key.
TEST_F(PrintingTest, BillListShowsKindNamesAndTheStockLedger) {
    db.exec(
        "INSERT INTO tblBillPrint (fTypeId, fFileName, fViewName, fcontent) VALUES (1000, 'x.grf', '', ?)",
        {QVariant(stored(TemplateTable::Bill, 2))});
    db.exec("INSERT INTO tblBillPrint (fTypeId, fFileName, fViewName, fcontent) VALUES (55, 'y.grf', '', ?)",
            {QVariant(QByteArray("{}"))});
    vusk::TemplateListWindow w(TemplateTable::Bill);
    EXPECT_EQ(w.objectName(), QStringLiteral("frmBillPrint"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("打印格式设计"));
    QTableWidget* g = w.grid();
    ASSERT_EQ(g->rowCount(), 18);  // 16 seeded kinds, 55 and 1000
    EXPECT_EQ(g->item(0, 0)->text(), QStringLiteral("0"));
    EXPECT_EQ(g->item(2, 1)->text(), QStringLiteral("采购入库单"));
    EXPECT_EQ(g->item(2, 2)->text(), QStringLiteral("采购入库单.grf"));
    EXPECT_EQ(g->item(16, 1)->text(), QString());  // no tblMaxBillNo row for 55
    EXPECT_EQ(g->item(17, 1)->text(), QStringLiteral("库存台账"));
    // The row was stored with x.grf, yet the file-name column shows the ledger's title.
    EXPECT_EQ(g->item(17, 2)->text(), QStringLiteral("库存台账"));
    EXPECT_EQ(g->currentRow(), 17);  // the last row listed
    EXPECT_TRUE(g->isColumnHidden(0));
    EXPECT_TRUE(g->isColumnHidden(2));
}

// Round trip through one file: the template of kind 2 is exported, then the exported file replaces
// the template of kind 3.
TEST_F(PrintingTest, ExportAndReplaceThroughFiles) {
    vusk::TemplateListWindow w(TemplateTable::Bill);
    selectKey(w, 2);
    kv::MsgBoxScript boxes;
    kvreport::FileDialogScript files;
    const QByteArray receipt = stored(TemplateTable::Bill, 2);
    const QString out = file(QStringLiteral("出库.grf"));
    // A file left by an earlier run would make the cancelled export below look as if it had
    // written something.
    QFile::remove(out);

    files.answer(QString());  // cancelled
    // Goes through the menu action instead of exportTemplate(), so the action's connection is
    // tested too.
    w.findChild<QAction*>(QStringLiteral("MenuExportModule"))->trigger();
    // The suggestion is the selected row's stored file name. It can be checked even though the
    // dialog was cancelled.
    EXPECT_EQ(files.lastSuggested(), QStringLiteral("采购入库单.grf"));
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_TRUE(boxes.texts().isEmpty());

    files.answer(out);
    w.exportTemplate();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("模板导出成功!")});
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The export has to be byte for byte what the table holds, with no reformatting on the way.
    EXPECT_EQ(f.readAll(), receipt);
    f.close();

    // the receipt's template replaces the sales issue's, which keeps its view
    selectKey(w, 3);
    boxes.clear();
    files.answer(out);
    w.findChild<QAction*>(QStringLiteral("MenuReplaceModule"))->trigger();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("模板文件替换成功!")});
    EXPECT_EQ(stored(TemplateTable::Bill, 3), receipt);
    EXPECT_EQ(db.scalar("SELECT fFileName FROM tblBillPrint WHERE fTypeId = 3").toString(),
              QStringLiteral("出库.grf"));
    EXPECT_EQ(db.scalar("SELECT fViewName FROM tblBillPrint WHERE fTypeId = 3").toString(),
              QStringLiteral("vGSCOut"));
    // Still one row for the kind: replacing must not leave a second one beside the first.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblBillPrint WHERE fTypeId = 3").toInt(), 1);
    // The grid has to show the new name in the current row without the test calling reload().
    EXPECT_EQ(w.grid()->item(w.grid()->currentRow(), 2)->text(), QStringLiteral("出库.grf"));
}

// The window must really be shown here, because the press, the row under it and the menu position
// all depend on laid-out geometry.
TEST_F(PrintingTest, RightButtonOnAListRowPopsUpTheTemplateMenuForThatRow) {
    vusk::TemplateListWindow w(TemplateTable::Bill);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_TRUE(w.statusBar()->isVisible());
    EXPECT_EQ(w.statusBar()->objectName(), QStringLiteral("StatusBar1"));
    QTableWidget* g = w.grid();
    // Stays -1 when key 2 is not listed, and the assertion after the loop then stops the test
    // before the value is used as a row.
    int row = -1;
    for (int r = 0; r < g->rowCount(); ++r)
        if (g->item(r, 0)->text() == QLatin1String("2")) row = r;
    ASSERT_GE(row, 0);
    // The press must land on a row that is not current yet, or the later check that it became
    // current would prove nothing.
    ASSERT_NE(g->currentRow(), row);
    const QPoint at = g->visualItemRect(g->item(row, 1)).center();
    QTest::mousePress(g->viewport(), Qt::RightButton, {}, at);
    QTest::mouseRelease(g->viewport(), Qt::RightButton, {}, at);
    // Sent by hand at the point that was pressed. The global position is mapped from the viewport,
    // and the menu is expected to open exactly there.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, g->viewport()->mapToGlobal(at));
    QApplication::sendEvent(g->viewport(), &menuEvent);
    QMenu* menu = w.templateMenu();
    ASSERT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->title(), QStringLiteral("模板(&M)"));
    EXPECT_EQ(menu->pos(), g->viewport()->mapToGlobal(at));
    EXPECT_EQ(g->currentRow(), row);

    // its export acts on the row pressed
    kv::MsgBoxScript boxes;
    kvreport::FileDialogScript files;
    // The empty answer cancels the dialog. The suggested name alone tells which row the export
    // acted on.
    files.answer(QString());
    for (QAction* a : menu->actions())
        if (a->objectName() == QLatin1String("MenuExportModule")) a->trigger();
    EXPECT_EQ(files.lastSuggested(), QStringLiteral("采购入库单.grf"));
    menu->close();
}

// Three failures in turn: a file with unusable content, a file that does not exist, and a target
// folder that does not exist. The first two must leave content and file name of kind 3 untouched.
TEST_F(PrintingTest, BrokenFileIsRefusedAndChangesNothing) {
    vusk::TemplateListWindow w(TemplateTable::Bill);
    selectKey(w, 3);
    const QByteArray before = stored(TemplateTable::Bill, 3);
    const QString broken = file(QStringLiteral("坏.grf"));
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Well-formed JSON with a format and version, so that the expected message is about the
    // unknown paper Q7 and not about syntax.
    f.write("{\"format\":\"kvreport\",\"version\":1,\"page\":{\"paper\":\"Q7\"}}");
    f.close();
    kv::MsgBoxScript boxes;
    kvreport::FileDialogScript files;
    files.answer(broken);
    w.replaceTemplate();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("模板文件格式不正确: 未知的纸张“Q7”")});
    files.answer(file(QStringLiteral("none.grf")));
    w.replaceTemplate();
    // The script keeps collecting texts, so 2 counts the refusal above plus the read failure.
    EXPECT_EQ(boxes.texts().size(), 2);
    EXPECT_TRUE(boxes.last().startsWith(QStringLiteral("无法读取文件")));
    EXPECT_EQ(stored(TemplateTable::Bill, 3), before);
    EXPECT_EQ(db.scalar("SELECT fFileName FROM tblBillPrint WHERE fTypeId = 3").toString(),
              QStringLiteral("销售出库单.grf"));
    // export to a folder that does not exist is a failure, not a success
    boxes.clear();
    files.answer(file(QStringLiteral("no/such/dir/x.grf")));
    w.exportTemplate();
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.last().startsWith(QStringLiteral("无法写入文件")));
}

// The name is what gets refused here: the first file holds valid template bytes and would
// otherwise be accepted.
TEST_F(PrintingTest, TemplateNameWithAControlCharacterIsRefused) {
    vusk::TemplateListWindow w(TemplateTable::Bill);
    selectKey(w, 3);
    const QByteArray before = stored(TemplateTable::Bill, 2);
    const QString odd = file(QStringLiteral("出\x01库.grf"));  // a valid template under an odd name
    QFile f(odd);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(before);
    f.close();
    kv::MsgBoxScript boxes;
    kvreport::FileDialogScript files;
    files.answer(odd);
    // The second name carries an embedded NUL and no such file was written. Getting the same
    // refusal, not a read error, shows that the name is checked before the file is read.
    files.answer(file(QStringLiteral("出")) + QChar(0) + QStringLiteral("库.grf"));
    w.replaceTemplate();
    w.replaceTemplate();
    const QString refusal = QStringLiteral("模板文件名中含有不允许的控制字符，请更改文件名后再替换！");
    EXPECT_EQ(boxes.texts(), (QStringList{refusal, refusal}));
    EXPECT_EQ(db.scalar("SELECT fFileName FROM tblBillPrint WHERE fTypeId = 3").toString(),
              QStringLiteral("销售出库单.grf"));
    // The file held the bytes of kind 2, so kind 3 still differing from them shows that nothing
    // was stored.
    EXPECT_NE(stored(TemplateTable::Bill, 3), before);
}

// An empty list keeps all three actions silent. A list with rows but no current one asks for a
// selection on design and export, while replace stays silent there too.
TEST_F(PrintingTest, NoCurrentRowAndEmptyLists) {
    // an account set without report templates
    db.exec("DELETE FROM tblReportPrint");
    kv::MsgBoxScript boxes;
    vusk::TemplateListWindow reports(TemplateTable::Report);
    EXPECT_EQ(reports.objectName(), QStringLiteral("frmBillPrintA"));
    EXPECT_EQ(reports.windowTitle(), QStringLiteral("报表打印格式设计"));
    EXPECT_EQ(reports.grid()->rowCount(), 0);
    reports.design();
    reports.exportTemplate();
    reports.replaceTemplate();
    EXPECT_TRUE(boxes.texts().isEmpty());

    vusk::TemplateListWindow bills(TemplateTable::Bill);
    // The window opens with its last row current, so the selection has to be cleared explicitly.
    bills.grid()->setCurrentCell(-1, -1);
    bills.design();
    bills.exportTemplate();
    bills.replaceTemplate();
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("请选择要设计的模板!"),
                                          QStringLiteral("请选择要导出的模板文件!")}));
}

// Report tables keep a report name beside the file name. Replacing may change the content and the
// file name, but not that name.
TEST_F(PrintingTest, ReportTemplateReplaceKeepsTheReportName) {
    const QByteArray receipt = stored(TemplateTable::Bill, 2);
    db.exec("DELETE FROM tblReportPrintYCL");
    db.exec(
        "INSERT INTO tblReportPrintYCL (finterid, fFileName, fReportName, fcontent) VALUES (3, 'a.grf', ?, "
        "?)",
        {QStringLiteral("原材料即时库存"), QVariant(QByteArray("old"))});
    vusk::TemplateListWindow w(TemplateTable::ReportYCL);
    EXPECT_EQ(w.objectName(), QStringLiteral("frmBillPrintD"));
    ASSERT_EQ(w.grid()->rowCount(), 1);
    EXPECT_EQ(w.grid()->item(0, 1)->text(), QStringLiteral("原材料即时库存"));
    const QString path = file(QStringLiteral("ycl.grf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The bytes come from a bill template: the replacement accepts them for a report row as well.
    f.write(receipt);
    f.close();
    kv::MsgBoxScript boxes;
    kvreport::FileDialogScript files;
    files.answer(path);
    w.replaceTemplate();
    EXPECT_EQ(boxes.last(), QStringLiteral("模板文件替换成功!"));
    EXPECT_EQ(stored(TemplateTable::ReportYCL, 3), receipt);
    EXPECT_EQ(db.scalar("SELECT fReportName FROM tblReportPrintYCL WHERE finterid = 3").toString(),
              QStringLiteral("原材料即时库存"));
    EXPECT_EQ(db.scalar("SELECT fFileName FROM tblReportPrintYCL WHERE finterid = 3").toString(),
              QStringLiteral("ycl.grf"));
}

TEST_F(PrintingTest, EntriesAreRegisteredForTheLaunchPad) {
    // The registry is shared by the whole process. Clearing it first proves that the entries come
    // from this call, and clearing it afterwards keeps them out of later tests.
    vusk::LibraryRegistry::clear();
    vusk::registerPrintingWindows();
    for (const char* form : {"frmBillPrint", "frmBillPrintA", "frmBillPrintD"})
        EXPECT_TRUE(vusk::LibraryRegistry::has(QStringLiteral("Vusk"), QString::fromLatin1(form))) << form;
    vusk::LibraryRegistry::clear();
}
