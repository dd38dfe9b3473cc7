/*
 * Drives the key editor, key list, report editor, report list and library entry through their own
 * widgets, then checks the message texts and the rows left in the tables. The windows of a test
 * share the fixture's `state`, which carries the chosen report or key and the edit mode from one
 * window to the next, while `db` is read directly to see what was stored. Answers to message boxes
 * and file dialogs are queued before the step that asks for them. Where a call blocks in a modal
 * window, a zero timer queued beforehand does the work inside that window and closes it.
 */
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include "common/accesscodes.h"
#include "common/connection.h"
#include "common/msgbox.h"
#include "common/readonlyrun.h"
#include "common/session.h"
#include "common/testsupport/kvtest.h"
#include "reportengine/designer.h"
#include "reportengine/filedialogs.h"
#include "reports/selfreport/clsselfreport.h"
#include "reports/selfreport/keywindows.h"
#include "reports/selfreport/reporteditor.h"
#include "reports/selfreport/reportlistwindow.h"
#include "reports/selfreport/selfreportstore.h"
#include "reports/selfreport/tests/selfreportfixture.h"
#include "reports/testsupport/reportwindowtest.h"

using namespace selfreport;

namespace {

// The editor test compares the stored module with these bytes exactly, so the file and the
// comparison must both use this constant.
const char* kTemplate = R"({"format": "kvreport", "version": 1, "title": "客户销售明细"})";

// Searches every toolbar of the window by the action's object name and fires the first match. A
// missing tool is a non-fatal failure, so the test goes on and its next expectations fail as well.
void trigger(QWidget* w, const char* key) {
    for (QToolBar* bar : w->findChildren<QToolBar*>())
        for (QAction* a : bar->actions())
            if (a->objectName() == QLatin1String(key)) return a->trigger();
    ADD_FAILURE() << "no tool " << key;
}

// setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user, so it
// is emitted by hand to reach handlers connected to it. A missing text ends only this helper, not
// the calling test.
void choose(QComboBox* box, const QString& text) {
    const int i = box->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    box->setCurrentIndex(i);
    emit box->activated(i);
}

class SelfReportWindowTest : public selfreporttest::SelfReportFixture {
protected:
    // Rewrites the file at each call, so a test does not depend on what another left there. The
    // local QFile closes on return, which flushes the bytes before the caller uses the path.
    QString templateFile() {
        const QString path = kvtest::scratchDir() + QStringLiteral("/客户销售明细.grf");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kTemplate);
        return path;
    }
    int count(const char* sql) { return db.scalar(QString::fromUtf8(sql)).toInt(); }
};

}  // namespace

TEST_F(SelfReportWindowTest, KeysAreAddedChangedCopiedAndDeleted) {
    kv::MsgBoxScript boxes;
    {
        KeyEditor e(state);
        EXPECT_EQ(e.windowTitle(), QStringLiteral("报表关键字新增"));
        EXPECT_EQ(e.typeBox()->currentText(), QStringLiteral("字符串"));
        // The blanks around the key are deliberate: the row read back below must hold BEGINDATE
        // without them.
        e.keyEdit()->setText(QStringLiteral(" BEGINDATE "));
        e.nameEdit()->setText(QStringLiteral("开始日期"));
        choose(e.kindBox(), QStringLiteral("手工录入"));
        // Choosing the kind resets the field type from 字符串 to 数字型, so the date type has to be
        // chosen after the kind.
        EXPECT_EQ(e.typeBox()->currentText(), QStringLiteral("数字型"));
        choose(e.typeBox(), QStringLiteral("日期型"));
        trigger(&e, "Save");
        EXPECT_EQ(boxes.last(), QStringLiteral("保存成功!"));
        // The first save turns the editor from adding to changing. The same key saved again is
        // therefore a change, not a duplicate.
        trigger(&e, "Save");
        EXPECT_EQ(boxes.last(), QStringLiteral("数据修改成功!"));
        // A copy is a new key that still has the old code, so saving it must collide with the row
        // it came from.
        trigger(&e, "Copy");
        trigger(&e, "Save");
        EXPECT_EQ(boxes.last(), QStringLiteral("关键字已经存在!"));
        // A code that differs only in case counts as the same key.
        e.keyEdit()->setText(QStringLiteral("begindate"));
        trigger(&e, "Save");
        EXPECT_EQ(boxes.last(), QStringLiteral("关键字已经存在!"));
        trigger(&e, "New");
        // The key is checked before the name: with both empty the key is asked for, and once CUST
        // is entered the name is.
        trigger(&e, "Save");
        EXPECT_EQ(boxes.last(), QStringLiteral("请输入关键字!"));
        e.keyEdit()->setText(QStringLiteral("CUST"));
        trigger(&e, "Save");
        EXPECT_EQ(boxes.last(), QStringLiteral("请输入关键字名称!"));
        e.nameEdit()->setText(QStringLiteral("客户"));
        choose(e.kindBox(), QStringLiteral("核算项目"));
        // The kind decides which rows of the sheet show: an item class key has a class to choose
        // and no field type.
        EXPECT_FALSE(e.sheet()->isRowHidden(KeyEditor::RowItemClass));
        EXPECT_TRUE(e.sheet()->isRowHidden(KeyEditor::RowFieldType));
        choose(e.classBox(ReportKey::ItemClass), QStringLiteral("客户"));
        choose(e.choiceBox(ReportKey::ItemClass), QStringLiteral("名称"));
        trigger(&e, "Save");
        EXPECT_EQ(boxes.last(), QStringLiteral("保存成功!"));
    }
    // The key was saved twice but must be one row, changed in place. 日期型 is stored as 6.
    const auto begin = db.select(QStringLiteral("SELECT fKey, fFieldType FROM tblReportKey WHERE noid = 1"));
    ASSERT_EQ(begin.size(), 1u);
    EXPECT_EQ(begin[0][0].toString(), QStringLiteral("BEGINDATE"));
    EXPECT_EQ(begin[0][1].toInt(), 6);
    const auto cust = db.select(QStringLiteral(
        "SELECT fTypeId, fitemclassid, fFieldType, fNumberName FROM tblReportKey WHERE fKey = 'CUST'"));
    ASSERT_EQ(cust.size(), 1u);
    // 核算项目 with 客户 and 名称 gives kind 1, class 1 and name choice 2. The field type becomes 3
    // although its row was hidden and nobody chose it.
    EXPECT_EQ(cust[0][0].toInt(), 1);
    EXPECT_EQ(cust[0][1].toInt(), 1);
    EXPECT_EQ(cust[0][2].toInt(), 3);
    EXPECT_EQ(cust[0][3].toInt(), 2);

    KeyListWindow list(state);
    ASSERT_EQ(list.grid()->rowCount(), 2);
    // The fifth column joins the class and the choice, 客户 and 名称, and stays empty for the key
    // entered by hand.
    EXPECT_EQ(list.grid()->item(1, 4)->text(), QStringLiteral("客户名称"));
    EXPECT_EQ(list.grid()->item(1, 3)->text(), QStringLiteral("核算项目"));
    EXPECT_EQ(list.grid()->item(0, 4)->text(), QString());
    // a stored 名称 shows again when the key is reopened
    list.grid()->setCurrentCell(1, 1);
    // Puts the current row's key into `state`, so the editor built next from the same `state`
    // opens for changing that key instead of adding one.
    ASSERT_TRUE(list.selectCurrentKey());
    {
        KeyEditor e(state);
        EXPECT_EQ(e.windowTitle(), QStringLiteral("报表关键字修改"));
        EXPECT_EQ(e.choiceBox(ReportKey::ItemClass)->currentText(), QStringLiteral("名称"));
    }
    // Forgets the texts of the saves, so that the full list compared below holds only what the
    // deletions showed.
    boxes.clear();
    boxes.answer(QMessageBox::No);
    trigger(&list, "Delete");
    EXPECT_EQ(list.grid()->rowCount(), 2);
    boxes.answer(QMessageBox::Yes);
    trigger(&list, "Delete");
    // Two questions but one success text: the deletion answered No ends without a further message
    // and leaves both rows.
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("确定要删除吗?"), QStringLiteral("确定要删除吗?"),
                                          QStringLiteral("删除成功!")}));
    EXPECT_EQ(list.grid()->rowCount(), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblReportKey"), 1);
}

TEST_F(SelfReportWindowTest, AReportIsDefinedThenItsTemplateDesignedAndSaved) {
    kv::MsgBoxScript boxes;
    // Mode 0 opens the editor for a new report. A successful save sets the new id and switches the
    // mode to 1, which makes the next save an update.
    state.reportEditMode = 0;
    ReportEditor e(state);
    EXPECT_TRUE(e.cmdModule->isHidden());
    e.txt1->setText(templateFile());
    e.txtReportName->setText(QStringLiteral("客户销售明细"));
    e.txtSql->setPlainText(
        QStringLiteral("select fbillno, fdate, famountTax from vGSCOut where fdate >= "
                       "'BEGINDATE' and fcustomeridname = 'CUST'"));
    ASSERT_TRUE(e.save());
    EXPECT_EQ(boxes.last(), QStringLiteral("报表保存成功!"));
    EXPECT_EQ(state.reportId, 1);
    EXPECT_EQ(state.reportEditMode, 1);
    EXPECT_FALSE(e.cmdModule->isHidden());
    // Once the report is stored its template path can no longer be edited; the template then
    // changes through the designer.
    EXPECT_FALSE(e.txt1->isEnabled());
    // Saving a report also creates its right. Report 1 gets RSelf1 with item 6001 under the parent
    // 6000.
    EXPECT_EQ(
        count("SELECT COUNT(*) FROM tblSystemPrivillenge WHERE fNumber = 'RSelf1' AND fitemid = 6001 AND "
              "fParentId = 6000"),
        1);

    // the designer edits the bytes in memory: closing asks, Yes keeps the edit
    const QString exported = kvtest::scratchDir() + QStringLiteral("/exported.grf");
    // A file left by an earlier run would satisfy the exists check below even if nothing was
    // exported.
    QFile::remove(exported);
    kvreport::FileDialogScript files;
    files.answer(exported);
    QByteArray designed;
    // designTemplate() does not return until the designer closes, so these steps are queued first
    // and run in the designer's event loop. Queued after the call they would come too late to
    // close it.
    QTimer::singleShot(0, [&] {
        auto* d = e.findChild<kvreport::DesignerWindow*>();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("单据打印模板设计器"));
        // Adding an item makes the template differ from what was opened, which is what makes
        // close() ask whether to save.
        d->canvas()->addItem(kvreport::ItemKind::Text);
        d->saveAs();
        boxes.answer(QMessageBox::Yes);
        d->close();
    });
    e.designTemplate();
    EXPECT_TRUE(boxes.texts().contains(QStringLiteral("文件导出成功!")));
    EXPECT_TRUE(boxes.texts().contains(QStringLiteral("单据模板已经更改,是否保存?")));
    EXPECT_TRUE(QFile::exists(exported));
    // Yes changes only the bytes held by the editor; the stored module stays the original until
    // save() below.
    EXPECT_NE(e.templateBytes(), QByteArray(kTemplate));
    // nothing stored until the report is saved
    EXPECT_EQ(ReportStore(db).load(1)->module, QByteArray(kTemplate));
    ASSERT_TRUE(e.save());
    EXPECT_EQ(boxes.last(), QStringLiteral("报表修改成功!"));
    EXPECT_EQ(ReportStore(db).load(1)->module, e.templateBytes());
    // The second save must update the row, not insert another.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblSelfReport"), 1);

    // 退出 of the file menu closes like the toolbar; No keeps the bytes as they were
    const QByteArray saved = e.templateBytes();
    boxes.clear();
    // A single-shot timer fires once, so the second designer run needs its own.
    QTimer::singleShot(0, [&] {
        auto* d = e.findChild<kvreport::DesignerWindow*>();
        ASSERT_NE(d, nullptr);
        d->canvas()->addItem(kvreport::ItemKind::Line);
        boxes.answer(QMessageBox::No);
        d->findChild<QAction*>(QStringLiteral("MenuFileExit"))->trigger();
    });
    e.designTemplate();
    // The question comes from the menu's exit action too. Since the box texts were cleared before,
    // this also proves that it is asked once.
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("单据模板已经更改,是否保存?")});
    EXPECT_EQ(e.templateBytes(), saved);
}

TEST_F(SelfReportWindowTest, TheEditorsFileButtonOffersReportTemplates) {
    state.reportEditMode = 0;
    ReportEditor e(state);
    kvreport::FileDialogScript files;
    // The test never creates this file: the button only copies the chosen path into the box, and
    // whether the file exists matters when saving.
    files.answer(QStringLiteral("/tmp/选中.grf"));
    e.powerButton1->click();
    EXPECT_EQ(files.asked(), 1);
    EXPECT_EQ(files.lastFilter(), QStringLiteral("报表模板文件(*.grf)"));
    EXPECT_EQ(e.txt1->text(), QStringLiteral("/tmp/选中.grf"));
}

TEST_F(SelfReportWindowTest, AnEditorRefusalStoresNothing) {
    kv::MsgBoxScript boxes;
    state.reportEditMode = 0;
    ReportEditor e(state);
    // The template is valid here, so the refusal can come only from the SQL text with its second
    // statement.
    e.txt1->setText(templateFile());
    e.txtReportName->setText(QStringLiteral("坏"));
    e.txtSql->setPlainText(QStringLiteral("select 1; delete from tblUser"));
    EXPECT_FALSE(e.save());
    EXPECT_EQ(boxes.last(), QStringLiteral("SQL语句只能是一条查询语句!"));
    // Now the query is acceptable and the file is what is missing, so the message must name the
    // path.
    e.txtSql->setPlainText(QStringLiteral("select 1"));
    e.txt1->setText(kvtest::scratchDir() + QStringLiteral("/none.grf"));
    EXPECT_FALSE(e.save());
    EXPECT_EQ(boxes.last(),
              QStringLiteral("报表模板文件不存在：") + kvtest::scratchDir() +
                  QStringLiteral("/none.grf\n请点“文件(F)”重新选择报表模板文件(*.grf)后再保存!"));
    // no file chosen at all: the same refusal says so, and the file box takes the focus
    e.txt1->clear();
    e.show();
    e.activateWindow();
    // hasFocus() is true only in an active window, so the focus check below needs this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
    // Puts the focus elsewhere first; otherwise the file box might have it already and the check
    // would prove nothing.
    e.txtSql->setFocus();
    EXPECT_FALSE(e.save());
    EXPECT_EQ(boxes.last(),
              QStringLiteral("没有选择报表模板文件。请点“文件(F)”选择一个报表模板文件(*.grf)后再保存!"));
    EXPECT_TRUE(e.txt1->hasFocus());
    // After three refusals there is neither a report nor a right, and the mode is still 0, so a
    // later save would still add.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblSelfReport"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblSystemPrivillenge WHERE fParentId = 6000"), 0);
    EXPECT_EQ(state.reportEditMode, 0);
}

TEST_F(SelfReportWindowTest, TheListDeletesAReportWithItsRightAndGrants) {
    ReportDef d;
    d.name = QStringLiteral("客户销售明细");
    d.sql = QStringLiteral("select 1");
    ReportStore(db).insert(d);
    d.name = QStringLiteral("第二张");
    ReportStore(db).insert(d);
    // Grants of the first report's right to a user and a group, so that the deletion has something
    // to clear in both tables.
    db.exec(QStringLiteral("INSERT INTO tblUserPrivillenge (fuserid, fPrivillengeId) VALUES (2, 6001)"));
    db.exec(QStringLiteral("INSERT INTO tblGroupPrivillenge (fuserid, fPrivillengeId) VALUES (1, 6001)"));
    kv::MsgBoxScript boxes;
    ReportListWindow w(state);
    ASSERT_EQ(w.grid()->rowCount(), 2);
    EXPECT_EQ(w.grid()->item(0, 1)->text(), QStringLiteral("客户销售明细"));
    w.button("cmd2")->click();  // nothing selected: nothing asked
    EXPECT_TRUE(boxes.texts().isEmpty());
    w.grid()->setCurrentCell(0, 1);
    boxes.answer(QMessageBox::Yes);
    w.button("cmd2")->click();
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("确定要删除吗?"), QStringLiteral("删除成功!")}));
    // The grid is reloaded after the deletion, so the second report moves up to row 0.
    ASSERT_EQ(w.grid()->rowCount(), 1);
    EXPECT_EQ(w.grid()->item(0, 1)->text(), QStringLiteral("第二张"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblSelfReport"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblSystemPrivillenge WHERE fitemid = 6001"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblUserPrivillenge WHERE fPrivillengeId = 6001"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblGroupPrivillenge WHERE fPrivillengeId = 6001"), 0);
}

// 打开 (Alt+O) without a chosen report says so; with one it runs it.
TEST_F(SelfReportWindowTest, OpeningWithoutAChosenReportSaysSo) {
    // a button's letter clicks it once its press has shown, later on a busy machine
    auto altO = [] {
        auto* open = QApplication::activeWindow()->findChild<QPushButton*>(QStringLiteral("cmdXPOK"));
        ASSERT_TRUE(open);
        // The spy must be connected before the key is sent, and wait() runs the event loop until
        // the delayed click arrives or ten seconds pass.
        QSignalSpy clicked(open, &QPushButton::clicked);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::AltModifier);
        ASSERT_TRUE(clicked.wait(10000));
    };
    QList<int> ran;
    // The runner is shared by the whole program, so the old one is kept here and put back at the
    // end. The replacement records the report id instead of opening a report.
    const ReportRunner before = reportRunner();
    setReportRunner([&](LibraryState& s, QWidget*) { ran << s.reportId; });
    kv::MsgBoxScript boxes;
    {
        // This window lives only in its block, so that it is gone before the second one is
        // activated and altO() looks up the active window.
        ReportListWindow empty(state);
        ASSERT_EQ(empty.grid()->rowCount(), 0);
        empty.show();
        empty.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&empty));
        altO();
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请选择要打开的报表!")});
    }
    ReportDef d;
    d.name = QStringLiteral("客户销售明细");
    d.sql = QStringLiteral("select 1");
    const int id = ReportStore(db).insert(d);
    ReportListWindow w(state);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // Clears the current cell explicitly, to test a list that has a report but none chosen.
    w.grid()->setCurrentCell(-1, -1);
    altO();
    // One refusal from the empty list and one from this window; the count stays at 2 after the
    // successful run below.
    EXPECT_EQ(boxes.texts().size(), 2);
    EXPECT_EQ(boxes.last(), QStringLiteral("请选择要打开的报表!"));
    EXPECT_TRUE(ran.isEmpty());
    w.grid()->setCurrentCell(0, 1);
    altO();
    EXPECT_EQ(ran, QList<int>{id});
    EXPECT_EQ(boxes.texts().size(), 2);
    setReportRunner(before);
}

TEST_F(SelfReportWindowTest, OthersSeeTheListWithoutItsCommands) {
    ReportDef d;
    d.name = QStringLiteral("客户销售明细");
    d.sql = QStringLiteral("select 1");
    ReportStore(db).insert(d);
    // Changed before the window is built, so the window starts under a session without
    // administrator rights.
    kv::session().isAdmin = false;
    ReportListWindow w(state);
    EXPECT_EQ(w.grid()->rowCount(), 1);
    // The list itself still fills, but all six buttons are disabled, including the one that opens
    // a report.
    for (const char* b : {"cmdXPOK", "cmdXPClose", "cmd0", "cmd1", "cmd2", "cmd3"})
        EXPECT_FALSE(w.button(b)->isEnabled()) << b;
}

TEST_F(SelfReportWindowTest, TheEntryRefusesWrongCodesAndOthers) {
    kv::MsgBoxScript boxes;
    clsSelfReport lib(&db);
    // The access code is compared with its case, and the code for running reports does not open
    // the manager. Both refusals are silent and leave the title unset.
    EXPECT_FALSE(lib.selfReport(QString(), QStringLiteral("t"),
                                QString::fromLatin1(vusk::access::kUserReportManager).toUpper(), QString()));
    EXPECT_FALSE(lib.selfReport(QString(), QStringLiteral("t"),
                                QString::fromLatin1(vusk::access::kUserReportRun), QString()));
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_TRUE(lib.state().msgTitle.isEmpty());
    // With the right code the refusal is spoken: the message tells the user to log in as
    // administrator.
    kv::session().isAdmin = false;
    EXPECT_FALSE(lib.selfReport(QString(), QStringLiteral("t"),
                                QString::fromLatin1(vusk::access::kUserReportManager), QString()));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请用系统管理员身份登陆!")});

    // an administrator gets the list, on an account set that first gets the report tables
    kv::session().isAdmin = true;
    db.exec(QStringLiteral("DROP TABLE tblSelfReport"));
    db.forgetStatements();
    bool shown = false;
    // The list is modal inside selfReport(), so it has to be found and rejected from a queued call
    // or the entry would not return.
    QTimer::singleShot(0, [&] {
        if (auto* d = reporttest::visibleWindow<QDialog>(QStringLiteral("frmSelfReportMain"))) {
            shown = true;
            d->reject();
        }
    });
    // The result is false even for an accepted entry whose list was closed, so success is read
    // from `shown`, the recreated table and the title.
    EXPECT_FALSE(lib.selfReport(QStringLiteral("uri"), QStringLiteral("标题"),
                                QString::fromLatin1(vusk::access::kUserReportManager),
                                QStringLiteral("/tmp")));
    EXPECT_TRUE(shown);
    EXPECT_TRUE(db.hasTable(QStringLiteral("tblSelfReport")));
    EXPECT_EQ(lib.state().msgTitle, QStringLiteral("标题"));
}

TEST_F(SelfReportWindowTest, AFailedOpenShowsTheLibrarysMessage) {
    kv::MsgBoxScript boxes;
    const QString before = kv::connectionString();
    // The folder in this path does not exist, and SQLite creates a missing file but not a missing
    // folder, so opening fails.
    kv::setConnectionString(QStringLiteral("sqlite:") + kvtest::scratchDir() + QStringLiteral("/no/such.kv"));
    LibraryState s;
    EXPECT_FALSE(withDb(s, [](kv::Database&) {}));
    // The connection string is shared by the whole program. It is restored before the texts are
    // checked, and the expectation above does not end the test, so this line is reached even if it
    // fails.
    kv::setConnectionString(before);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("数据库不存在或服务器拒绝访问!")});
    EXPECT_EQ(boxes.shown().last().icon, QMessageBox::Critical);
}
