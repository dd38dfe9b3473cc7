/*
 * Drives the launch pad through its menu actions, icons, links and keys, and watches the message
 * boxes a script answers, the library calls a recorder collects, and what ends up in the session,
 * the published values, the ini store and the account set. A typical test sets the user and the
 * registered entries first, then builds the window, clicks and compares. The order matters because
 * an entry's enabled state comes from the registry as it was when the window was built or last
 * refreshed. Rights and the administrator flag, by contrast, are looked up at the click.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include "common/accesscodes.h"
#include "main/shell/frmmain.h"
#include "main/shell/tests/shellfixture.h"

using shelltest::ShellFixture;
using vusk::FrmMain;
using vusk::LibraryCall;
using vusk::LibraryRegistry;

namespace {
// Compared as a complete list of texts, so a second message box after the refusal fails a test as
// well.
const QString kRefused = QStringLiteral("您无此权限！请与系统管理员联系");

// Records the calls an entry point receives.
struct Recorder {
    // Calls of all entries added to one recorder land in this one list, in the order they were
    // made, so sizes and indexes also tell the order across libraries.
    QList<LibraryCall> calls;
    void add(const char* library, const char* method) {
        // The handler captures this recorder's address. It must therefore stay alive and in place
        // while a click can reach the entry; the tests declare it before the window for that
        // reason.
        LibraryRegistry::add(QString::fromLatin1(library), QString::fromLatin1(method),
                             [this](const LibraryCall& c) { calls << c; });
    }
};

// Asks the menu's action and not the menu, because a QMenu is a popup and counts as visible just
// while it is open.
bool menuVisible(FrmMain& w, const char* menu) {
    return w.menuBar()->findChild<QMenu*>(QString::fromLatin1(menu))->menuAction()->isVisible();
}
}  // namespace

TEST_F(ShellFixture, AdministratorSeesFivePagesAndTheStatusBar) {
    FrmMain w;
    EXPECT_EQ(w.findChild<QStackedWidget*>("frm1")->count(), 5);
    EXPECT_EQ(w.findChild<QStackedWidget*>("frm2")->count(), 5);
    for (int p = 0; p < 5; ++p) {
        // Selecting by number must bring the page of the same index to the front, for the first
        // page through the last.
        w.selectPage(p);
        EXPECT_EQ(w.findChild<QStackedWidget*>("frm1")->currentIndex(), p);
    }
    EXPECT_EQ(w.statusText(1), QStringLiteral("演示账套"));
    EXPECT_EQ(w.statusText(2), QStringLiteral("2026年第1期"));
    EXPECT_EQ(w.statusText(3), QStringLiteral("操作员：管理员"));
    EXPECT_TRUE(menuVisible(w, "MenuHigher"));
    EXPECT_TRUE(w.action("MenuCustInit")->isVisible());
    EXPECT_TRUE(w.action("MenuSuppInit")->isVisible());
    EXPECT_EQ(w.findChild<QLabel*>("Label1")->text(), QStringLiteral("基础资料"));
}

TEST_F(ShellFixture, PlainUserOutsideTheStartPeriodSeesNeitherSetupMenuNorOpeningBalances) {
    logInPlainUser();
    // The session is changed before the window is built, and nothing refreshes the window
    // afterwards. With year 0 the period text is empty even though the period is 2.
    kv::session().currentPeriod = 2;
    kv::session().currentYear = 0;
    FrmMain w;
    EXPECT_FALSE(menuVisible(w, "MenuHigher"));
    EXPECT_FALSE(w.action("MenuCustInit")->isVisible());
    EXPECT_FALSE(w.action("MenuSuppInit")->isVisible());
    EXPECT_EQ(w.statusText(2), QString());  // year 0
    EXPECT_EQ(w.statusText(3), QStringLiteral("操作员：张三"));
}

TEST_F(ShellFixture, EntryWithoutTheRightIsRefusedAndWithItCallsTheLibrary) {
    // Both entries are registered so that their icons are enabled; a click that leads nowhere is
    // then due to the rights check and not to a disabled button.
    Recorder rec;
    rec.add("VuskCGIn", "newInfo");
    rec.add("VuskSaleFP", "newInfo");
    logInPlainUser();
    FrmMain w;
    kv::MsgBoxScript script;

    w.icon(5)->click();  // 采购入库单
    EXPECT_EQ(script.texts(), QStringList{kRefused});
    EXPECT_TRUE(rec.calls.isEmpty());

    grant("B01");
    grant("G01");  // the finished-goods receipt's right does not open sales invoices
    script.clear();
    w.icon(5)->click();
    // The icon and the menu action lead to the same entry, so after one click on each the recorder
    // holds two calls.
    w.action("MenuCGIn")->trigger();
    EXPECT_TRUE(script.texts().isEmpty());
    ASSERT_EQ(rec.calls.size(), 2);
    EXPECT_EQ(rec.calls[0].library, QStringLiteral("VuskCGIn"));
    EXPECT_EQ(rec.calls[0].accessCode, QString::fromLatin1(vusk::access::kBillOpen));
    EXPECT_EQ(rec.calls[0].appPath, kvtest::scratchDir());

    w.icon(2)->click();  // 销售发票 needs H01
    EXPECT_EQ(script.texts(), QStringList{kRefused});
    // The refused click leaves the count at 2, which shows that the right is checked before the
    // library is called.
    EXPECT_EQ(rec.calls.size(), 2);
    grant("H01");
    w.icon(2)->click();
    ASSERT_EQ(rec.calls.size(), 3);
    EXPECT_EQ(rec.calls[2].accessCode, QString::fromLatin1(vusk::access::kSalesBillOpen));
    EXPECT_TRUE(rec.calls[2].appPath.isEmpty());
}

TEST_F(ShellFixture, EntriesOfUnregisteredLibrariesAreDisabled) {
    Recorder rec;
    // Availability goes by library and method together: with findInfo registered, the two find
    // entries of this library are enabled.
    rec.add("VuskCGIn", "findInfo");
    FrmMain w;
    EXPECT_TRUE(w.link(5)->isEnabled());
    EXPECT_TRUE(w.action("MenuCGFind")->isEnabled());
    EXPECT_FALSE(w.icon(0)->isEnabled());
    EXPECT_FALSE(w.action("MenuPurOrder")->isEnabled());
    EXPECT_TRUE(w.action("MenuCloseStock")->isEnabled());  // the launch pad's own command
    rec.add("VuskOrder", "newInfo");
    // The new entry was registered after the window was built, so the window has to read the
    // registry again.
    w.refreshAvailability();
    EXPECT_TRUE(w.icon(0)->isEnabled());
}

TEST_F(ShellFixture, AdministratorCommandsRefuseOtherUsers) {
    Recorder rec;
    // All three entries are registered, so the missing calls further down come from the
    // administrator check alone. That check refuses in different ways: one command silently, the
    // other two with a text of their own.
    rec.add("Vusk", "frmUser");
    rec.add("Vusk", "frmEntryVisible");
    rec.add("VuskSelfReport", "selfReport");
    logInPlainUser();
    FrmMain w;
    kv::MsgBoxScript script;
    w.link(15)->click();  // 用户及权限管理: nothing happens
    EXPECT_TRUE(script.texts().isEmpty());
    w.action("MenuBillItemSetup")->trigger();
    w.link(3)->click();  // 自定义报表
    EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("请用系统管理员用户登陆进行设置!"),
                                           QStringLiteral("请用系统管理员身份登陆!")}));
    EXPECT_TRUE(rec.calls.isEmpty());
    // The flag is changed under the open window, and the next click already obeys it.
    kv::session().isAdmin = true;
    w.link(15)->click();
    ASSERT_EQ(rec.calls.size(), 1);
    EXPECT_EQ(rec.calls[0].method, QStringLiteral("frmUser"));
}

TEST_F(ShellFixture, SavedPageIsRestoredAndArrowKeysStopAtTheEnds) {
    {
        // The window has its own scope, so it is gone before the ini value is read and before the
        // next window restores its page from it.
        FrmMain w;
        EXPECT_EQ(w.currentPage(), 0);
        QTest::keyClick(&w, Qt::Key_Up);
        EXPECT_EQ(w.currentPage(), 0);
        w.findChild<QPushButton*>("lblTitle3")->click();
        EXPECT_EQ(w.currentPage(), 3);
        EXPECT_EQ(w.findChild<QLabel*>("Label1")->text(), QStringLiteral("报表系统"));
    }
    EXPECT_EQ(kv::GetIniS("KvERP", "iSaveIndex", "0"), QStringLiteral("3"));
    {
        FrmMain w;
        EXPECT_EQ(w.currentPage(), 3);
        // From the restored page 3, Down goes to 4, the last page, and a further Down stays there
        // and does not wrap round to 0.
        QTest::keyClick(&w, Qt::Key_Down);
        EXPECT_EQ(w.currentPage(), 4);
        QTest::keyClick(&w, Qt::Key_Down);
        EXPECT_EQ(w.currentPage(), 4);
    }
    // A value that is no page leaves page 0 on show and is written back unchanged.
    kv::SetIniS("KvERP", "iSaveIndex", "7");
    {
        FrmMain w;
        EXPECT_EQ(w.currentPage(), 0);
    }
    EXPECT_EQ(kv::GetIniS("KvERP", "iSaveIndex", "0"), QStringLiteral("7"));
}

TEST_F(ShellFixture, UserReportLinksFollowTheUsersRights) {
    // Rows go in from 16 down to 1, so links that come out as 1 to 15 prove an ordering by number
    // and not by insertion. The sixteenth report is one more than the links checked.
    for (int i = 16; i >= 1; --i)
        db.exec("INSERT INTO tblSelfReport (noid, fReportName) VALUES (?, ?)",
                {i, QStringLiteral("报表%1").arg(i)});
    Recorder rec;
    rec.add("VuskSelfReport", "exeSelfReport");
    {
        FrmMain w;
        for (int k = 0; k < 15; ++k) EXPECT_EQ(w.link(36 + k)->text(), QStringLiteral("报表%1").arg(k + 1));
        // Links for reports start at 36, so link 38 is the third one and must pass report number
        // 3.
        w.link(38)->click();
        ASSERT_EQ(rec.calls.size(), 1);
        EXPECT_EQ(rec.calls[0].args.value("reportNo").toInt(), 3);
        EXPECT_EQ(rec.calls[0].accessCode, QString::fromLatin1(vusk::access::kUserReportRun));
    }
    logInPlainUser();
    db.exec(
        "INSERT INTO tblSystemPrivillenge (fitemid, fNumber, fName, fisDetail, fParentId) VALUES (6005, "
        "'RSelf5', "
        "'报表5', 1, 6000)");
    // With this one right the plain user's list shrinks to report 5, which moves up to the first
    // link; the links after it are hidden and leave no gap.
    grant("RSelf5");
    FrmMain w;
    EXPECT_EQ(w.link(36)->text(), QStringLiteral("报表5"));
    EXPECT_FALSE(w.link(36)->isHidden());
    EXPECT_TRUE(w.link(37)->isHidden());
}

// Closing period 12 moves the session to period 1 of the next year, as read back from the account set.
TEST_F(ShellFixture, ClosingAndReopeningMoveTheSessionAndStatusBar) {
    setCurrent(2026, 12);
    FrmMain w;
    kv::MsgBoxScript script;
    // The answer is queued before the trigger, because the question is asked while the trigger is
    // still running.
    script.answer(QMessageBox::Yes);
    w.action("MenuCloseStock")->trigger();
    EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("确定要结账吗？"), QStringLiteral("结账成功！")}));
    EXPECT_EQ(w.statusText(2), QStringLiteral("2027年第1期"));
    EXPECT_EQ(kv::session().currentYear, 2027);
    EXPECT_EQ(kv::session().currentPeriod, 1);
    EXPECT_EQ(published("gCurrentYear"), QStringLiteral("2027"));
    EXPECT_EQ(published("gCurrentPeriod"), QStringLiteral("1"));

    script.clear();
    script.answer(QMessageBox::Yes);
    w.action("MenuUnCloseStock")->trigger();
    EXPECT_EQ(script.texts(),
              (QStringList{QStringLiteral("确定要反结账吗？"), QStringLiteral("反结账成功！")}));
    EXPECT_EQ(w.statusText(2), QStringLiteral("2026年第12期"));
    EXPECT_EQ(published("gCurrentYear"), QStringLiteral("2026"));
    EXPECT_EQ(published("gCurrentPeriod"), QStringLiteral("12"));

    script.clear();
    // After No, the question is the one text shown and the stored period stays at 12, so the
    // procedure was not run.
    script.answer(QMessageBox::No);
    w.action("MenuCloseStock")->trigger();
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("确定要结账吗？")});
    EXPECT_EQ(sysValue(5), QStringLiteral("12"));
}

TEST_F(ShellFixture, RefusedReopeningShowsTheProceduresTextAndMovesNothing) {
    // Publishing first gives the shared values a known state, so the check after the refusal can
    // tell that they did not move.
    kv::publishSystemSetup(kv::session());
    FrmMain w;
    kv::MsgBoxScript script;
    script.answer(QMessageBox::Yes);
    w.action("MenuUnCloseStock")->trigger();
    EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("确定要反结账吗？"),
                                           QStringLiteral("当前期间是账套启用期间,不能反结账!")}));
    EXPECT_EQ(script.shown().last().icon, QMessageBox::Warning);
    EXPECT_EQ(w.statusText(2), QStringLiteral("2026年第1期"));
    EXPECT_EQ(published("gCurrentPeriod"), QStringLiteral("1"));
    EXPECT_EQ(sysValue(5), QStringLiteral("1"));
}

TEST_F(ShellFixture, ClosingNeedsItsRight) {
    logInPlainUser();
    FrmMain w;
    kv::MsgBoxScript script;
    w.action("MenuCloseStock")->trigger();
    // The refusal comes in place of the question, so no answer has to be queued here.
    EXPECT_EQ(script.texts(), QStringList{kRefused});
    EXPECT_EQ(sysValue(5), QStringLiteral("1"));
}

TEST_F(ShellFixture, RebuildAndCostingReportTheirOutcome) {
    FrmMain w;
    kv::MsgBoxScript script;
    // One Yes for each of the two commands; each asks a single question before it runs.
    script.answer(QMessageBox::Yes);
    script.answer(QMessageBox::Yes);
    w.action("MenuAdjustTimeStock")->trigger();
    w.link(17)->click();
    EXPECT_EQ(script.texts(),
              (QStringList{QStringLiteral("确定要调整即时库存吗？"), QStringLiteral("调整成功！"),
                           QStringLiteral("确定要核算吗？"), QStringLiteral("核算成功！")}));
    // With this value at 0 both procedures fail, and each command must show its failure text in
    // place of the success text.
    db.exec("UPDATE tblSystemInfo SET fValue = '0' WHERE fTypeId = 4");
    script.clear();
    script.answer(QMessageBox::Yes);
    script.answer(QMessageBox::Yes);
    w.action("MenuAdjustTimeStock")->trigger();
    w.action("MenuJQPJCalCB")->trigger();
    EXPECT_EQ(script.texts(),
              (QStringList{QStringLiteral("确定要调整即时库存吗？"), QStringLiteral("调整失败"),
                           QStringLiteral("确定要核算吗？"), QStringLiteral("核算失败")}));
}
