#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "common/appsettings.h"
#include "common/inifile.h"
#include "common/keyentry.h"
#include "common/msgbox.h"
#include "common/programwindow.h"
#include "common/testsupport/fixeddialog.h"
#include "stockmanage/manager/enginetools.h"
#include "stockmanage/manager/managerlogin.h"
#include "stockmanage/manager/managerwindows.h"
#include "stockmanage/tests/managertest.h"
#include "ui/testsupport/waitwatch.h"

namespace {

class ManagerWindowTest : public ManagerTest {
protected:
    void SetUp() override {
        ManagerTest::SetUp();
        kv::installEnterPressesButtons(*qApp);  // as the program does
        kv::appSettings("KvStock2007")->remove("User");
        kv::appSettings("KvStock2007")->remove("Backup");
        kv::setAppProfileName(kvtest::scratchDir() + "/setupInfo.ini");
        QFile::remove(kv::AppProfileName());
    }
    void TearDown() override {
        kvm::setFileChooserForTests({});
        ManagerTest::TearDown();
    }
    kv::MsgBoxScript script;
};

template <class T>
T* child(QWidget& w, const char* name) {
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Shows `w` as the active window, so that keys reach its focus as a user's do.
void activate(QWidget& w) {
    w.show();
    QApplication::setActiveWindow(&w);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
}

void press(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), k, m);
}

QString focusName() {
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

// Runs `fn` on the modal window of type T once it has the keyboard; closes whatever modal window is
// open when none comes within ten seconds, so that a failure never hangs the test.
template <class T>
void whenModal(std::function<void(T*)> fn) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, fn, tries] {
        QWidget* w = QApplication::activeModalWidget();
        if (++*tries > 1000) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal window came";
            if (w) w->close();
            return;
        }
        auto* t = qobject_cast<T*>(w);
        if (!t || !QApplication::focusWidget() || QApplication::focusWidget()->window() != w) return;
        timer->stop();
        timer->deleteLater();
        fn(t);
    });
    timer->start();
}

}  // namespace

TEST_F(ManagerWindowTest, FirstLoginSetsTheAdministratorThenChecksIt) {
    {
        kvm::LoginWindow login;
        EXPECT_TRUE(login.firstRun());
        EXPECT_EQ(child<QLineEdit>(login, "txtUser")->text(), "管理员");
        child<QLineEdit>(login, "txtServer")->setText(".");
        QTest::keyClicks(child<QLineEdit>(login, "txtPassword"), "pw1");
        QTest::keyClicks(child<QLineEdit>(login, "txtConfirm"), "pw2");
        QTest::mouseClick(child<QPushButton>(login, "cmdOK"), Qt::LeftButton);
        EXPECT_EQ(script.last(), "两次输入的密码不一致！");
        EXPECT_NE(login.result(), QDialog::Accepted);
        child<QLineEdit>(login, "txtConfirm")->setText("pw1");
        QTest::mouseClick(child<QPushButton>(login, "cmdOK"), Qt::LeftButton);
        EXPECT_EQ(login.result(), QDialog::Accepted);
        EXPECT_EQ(login.userName(), "管理员");
        EXPECT_FALSE(login.server().isServer());
    }
    kv::IniFile ini(kv::AppProfileName());
    EXPECT_EQ(ini.read("KvStock2007", "StockServer"), ".");
    EXPECT_EQ(ini.read("KvStock2007", "LoginUserName"), "管理员");
    EXPECT_EQ(ini.read("KvStock2007", "RZType"), "1");

    kvm::LoginWindow again;
    EXPECT_FALSE(again.firstRun());
    QTest::keyClicks(child<QLineEdit>(again, "txtPassword"), "PW1");
    QTest::mouseClick(child<QPushButton>(again, "cmdOK"), Qt::LeftButton);
    EXPECT_EQ(script.last(), "密码不正确！");
    child<QLineEdit>(again, "txtUser")->setText("别人");
    child<QLineEdit>(again, "txtPassword")->setText("pw1");
    QTest::mouseClick(child<QPushButton>(again, "cmdOK"), Qt::LeftButton);
    EXPECT_EQ(script.last(), "用户名不存在！");
    EXPECT_NE(again.result(), QDialog::Accepted);
}

TEST_F(ManagerWindowTest, LongServerPasswordComesBackWhole) {
    const QString longPassword = QStringLiteral("服务器密码-") + QString(72, u'k');
    {
        kvm::DBSetupDialog setup(QStringLiteral("dbhost"));
        child<QRadioButton>(setup, "optSql")->setChecked(true);
        child<QLineEdit>(setup, "txtUser")->setText("kvuser");
        child<QLineEdit>(setup, "txtPassword")->setText(longPassword);
        QTest::mouseClick(child<QPushButton>(setup, "cmdOK"), Qt::LeftButton);
    }
    EXPECT_EQ(kvm::managerServerFor(QStringLiteral("dbhost")).password, longPassword);
    kvm::DBSetupDialog reopened(QStringLiteral("dbhost"));
    EXPECT_EQ(child<QLineEdit>(reopened, "txtPassword")->text(), longPassword);
}

// The server settings by keyboard: Enter moves on from the server and the user, as Tab does, and
// after the password keeps the settings and closes the window.
TEST_F(ManagerWindowTest, ServerSettingsTakeEnterAfterThePassword) {
    kvm::DBSetupDialog setup(QStringLiteral("(local)"));
    setup.show();
    QApplication::setActiveWindow(&setup);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&setup));
    child<QRadioButton>(setup, "optSql")->setChecked(true);
    QLineEdit* server = child<QLineEdit>(setup, "txtServer");
    server->setFocus();
    server->setText(QStringLiteral("dbhost:5433"));
    QTest::keyClick(server, Qt::Key_Return);
    EXPECT_FALSE(server->hasFocus());
    QLineEdit* user = child<QLineEdit>(setup, "txtUser");
    user->setFocus();
    user->setText(QStringLiteral("vusk"));
    QTest::keyClick(user, Qt::Key_Return);
    QLineEdit* password = child<QLineEdit>(setup, "txtPassword");
    EXPECT_TRUE(password->hasFocus());
    password->setText(QStringLiteral("pw"));
    QTest::keyClick(password, Qt::Key_Return);
    EXPECT_EQ(setup.result(), QDialog::Accepted);
    EXPECT_EQ(kvm::managerServerFor(QStringLiteral("dbhost:5433")).password, QStringLiteral("pw"));
}

TEST_F(ManagerWindowTest, ListBacksUpAndDeletesTheSelectedAccountSet) {
    ASSERT_TRUE(create("001", "a").ok);
    ASSERT_TRUE(create("002", "b").ok);
    kvm::ManagerFrame frame(*mgr, "管理员");
    kvm::StockManageWindow* w = frame.stockWindow();
    QTableWidget* list = w->list();
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_EQ(list->currentRow(), 1);  // the last account set
    EXPECT_EQ(list->item(1, 1)->text(), "002");
    EXPECT_EQ(list->item(1, 6)->text(), "4.0");

    const QString file = backupPath("b.kv");
    kvm::setFileChooserForTests([&](bool save, const QString&) { return save ? file : QString(); });
    w->backupStock();
    EXPECT_EQ(script.last(), "备份成功!");
    EXPECT_TRUE(QFileInfo::exists(file));

    list->selectRow(0);
    script.answer(QMessageBox::No);
    w->deleteStock();
    EXPECT_EQ(script.last(),
              "确定要删除该账套吗?\n账套代码:001  账套名称:名称001\n提示:在账套删除前建议进行账套备份!");
    EXPECT_EQ(list->rowCount(), 2);

    script.answer(QMessageBox::Yes);
    w->deleteStock();
    EXPECT_EQ(script.last(), "账套删除成功");
    ASSERT_EQ(list->rowCount(), 1);
    EXPECT_EQ(list->item(0, 1)->text(), "002");
}

// A name typed without an extension is completed to ".kv", so the restore dialog (*.kv) lists the
// backup; an existing file under the completed name is replaced only when the user agrees.
TEST_F(ManagerWindowTest, BackupNamedWithoutExtensionGetsKv) {
    ASSERT_TRUE(create("001", "a").ok);
    kvm::ManagerFrame frame(*mgr, "管理员");
    kvm::StockManageWindow* w = frame.stockWindow();
    ASSERT_EQ(w->list()->rowCount(), 1);

    const QString typed = backupPath("月底备份");
    kvm::setFileChooserForTests([&](bool save, const QString&) { return save ? typed : QString(); });
    w->backupStock();
    EXPECT_EQ(script.last(), "备份成功!");
    EXPECT_FALSE(QFileInfo::exists(typed));
    ASSERT_TRUE(QFileInfo::exists(typed + ".kv"));
    EXPECT_NE(kvm::backupKind(typed + ".kv"), kvm::BackupKind::Unknown);

    // the completed name exists now: No keeps it as it is, Yes replaces it
    {
        QFile f(typed + ".kv");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("kept");
    }
    script.clear();
    script.answer(QMessageBox::No);
    w->backupStock();
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].icon, QMessageBox::Warning);
    EXPECT_TRUE(script.last().endsWith("要替换它吗？"));
    EXPECT_EQ(kvm::backupKind(typed + ".kv"), kvm::BackupKind::Unknown);
    script.answer(QMessageBox::Yes);
    w->backupStock();
    EXPECT_EQ(script.last(), "备份成功!");
    EXPECT_NE(kvm::backupKind(typed + ".kv"), kvm::BackupKind::Unknown);

    // a name with an extension is kept as typed
    EXPECT_EQ(kvm::AccountSetManager::backupFileName("/tmp/a.bak"), "/tmp/a.bak");
    EXPECT_EQ(kvm::AccountSetManager::backupFileName("/tmp/a.kv"), "/tmp/a.kv");
    EXPECT_EQ(kvm::AccountSetManager::backupFileName("/tmp/v1.0/a"), "/tmp/v1.0/a.kv");
}

TEST_F(ManagerWindowTest, CreateAndStartThroughTheWindows) {
    kvm::ManagerFrame frame(*mgr, "管理员");
    kvm::StockManageWindow* w = frame.stockWindow();
    {
        kvm::NewStockDialog dlg(*mgr, kv::AccountTemplate::Empty, w);
        QObject::connect(&dlg, &kvm::NewStockDialog::created, w, &kvm::StockManageWindow::getStockInfo);
        EXPECT_EQ(dlg.windowTitle(), "新建账套");
        EXPECT_TRUE(child<QLineEdit>(dlg, "txt2")->text().startsWith("KV"));
        child<QLineEdit>(dlg, "Dir1")->setText(folder);
        QTest::mouseClick(child<QPushButton>(dlg, "cmdNew"), Qt::LeftButton);
        EXPECT_EQ(script.last(), "请输入账套代码!");
        child<QLineEdit>(dlg, "txt0")->setText("001");
        child<QLineEdit>(dlg, "txt1")->setText("一号账套");
        child<QLineEdit>(dlg, "txt2")->setText(dbName("w"));
        QTest::mouseClick(child<QPushButton>(dlg, "cmdNew"), Qt::LeftButton);
        EXPECT_EQ(script.last(), "账套新建成功！");
    }
    ASSERT_EQ(w->list()->rowCount(), 1);
    const kv::AccountSetInfo a = info("001");
    {
        kvm::StartStockDialog dlg(*mgr, a, w);
        EXPECT_TRUE(child<QPushButton>(dlg, "cmdXPOK")->isEnabled());
        child<QLineEdit>(dlg, "txt0")->setText("2008");
        child<QLineEdit>(dlg, "txt1")->setText("3");
        child<QLineEdit>(dlg, "txt2")->setText("一号账套");
        QTest::mouseClick(child<QPushButton>(dlg, "cmdXPOK"), Qt::LeftButton);
        EXPECT_EQ(script.last(), "账套启用成功!");
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    kvm::StartStockDialog reopened(*mgr, a, w);
    EXPECT_FALSE(child<QPushButton>(reopened, "cmdXPOK")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(reopened, "txt0")->isEnabled());
    EXPECT_EQ(child<QLineEdit>(reopened, "txt0")->text(), "2008");
    EXPECT_EQ(child<QLineEdit>(reopened, "txt1")->text(), "3");
}

// Within one hour the default database name is that of the account set just made: the window then
// proposes a name no database has, and a creation that keeps it goes through.
TEST_F(ManagerWindowTest, SecondAccountSetWithinTheHourGetsANameNotTaken) {
    kvm::ManagerFrame frame(*mgr, "管理员");
    kvm::StockManageWindow* w = frame.stockWindow();
    QStringList made;
    auto dropMade = qScopeGuard([&] {
        if (!kvtest::onPostgres()) return;
        for (const kv::AccountSetInfo& a : mgr->list())
            if (made.contains(a.dbName)) mgr->remove(a);
    });
    for (const QString code : {"001", "002"}) {
        SCOPED_TRACE(code.toStdString());
        kvm::NewStockDialog dlg(*mgr, kv::AccountTemplate::Empty, w);
        const QString proposed = child<QLineEdit>(dlg, "txt2")->text();
        EXPECT_TRUE(proposed.startsWith("KV" + QDate::currentDate().toString("yyyyMMdd")))
            << proposed.toStdString();
        EXPECT_FALSE(made.contains(mgr->locationFor(proposed, child<QLineEdit>(dlg, "Dir1")->text())));
        child<QLineEdit>(dlg, "txt0")->setText(code);
        child<QLineEdit>(dlg, "txt1")->setText("账套" + code);
        QTest::mouseClick(child<QPushButton>(dlg, "cmdNew"), Qt::LeftButton);
        EXPECT_EQ(script.last(), "账套新建成功！");
        made << info(code).dbName;
    }
    ASSERT_EQ(made.size(), 2);
    EXPECT_NE(made[0], made[1]);
}

// The creation runs behind the wait window; 取消 leaves neither a database nor a registration.
TEST_F(ManagerWindowTest, CreationRunsBehindTheWaitWindowAndACancelLeavesNothing) {
    kvm::ManagerFrame frame(*mgr, "管理员");
    kvm::StockManageWindow* w = frame.stockWindow();
    kvm::NewStockDialog dlg(*mgr, kv::AccountTemplate::Empty, w);
    child<QLineEdit>(dlg, "txt0")->setText("001");
    child<QLineEdit>(dlg, "txt1")->setText("一号账套");
    child<QLineEdit>(dlg, "txt2")->setText(dbName("w"));
    child<QLineEdit>(dlg, "Dir1")->setText(folder);
    {
        kvuitest::WaitWindowWatch watch(true);
        QTest::mouseClick(child<QPushButton>(dlg, "cmdNew"), Qt::LeftButton);
        EXPECT_EQ(watch.visible, 1);
    }
    EXPECT_TRUE(script.texts().isEmpty());
    EXPECT_TRUE(mgr->list().isEmpty());
    EXPECT_FALSE(exists(locationOf("w")));
    {
        kvuitest::WaitWindowWatch watch(false);
        QTest::mouseClick(child<QPushButton>(dlg, "cmdNew"), Qt::LeftButton);
        EXPECT_EQ(watch.visible, 1);
        EXPECT_EQ(watch.lastText, "正在进行操作,请稍候...");
    }
    EXPECT_EQ(script.texts(), QStringList{"账套新建成功！"});
    EXPECT_TRUE(exists(locationOf("w")));
    EXPECT_EQ(mgr->list().size(), 1);
    // a refusal that needs no database shows no wait window
    script.clear();
    child<QLineEdit>(dlg, "txt0")->clear();
    kvuitest::WaitWindowWatch watch(false);
    QTest::mouseClick(child<QPushButton>(dlg, "cmdNew"), Qt::LeftButton);
    EXPECT_EQ(watch.shown, 0);
    EXPECT_EQ(script.texts(), QStringList{"请输入账套代码!"});
}

// The backup dialog offers a file named by the account set's code and the day.
TEST_F(ManagerWindowTest, BackupDialogSuggestsTheCodeAndTheDay) {
    ASSERT_TRUE(create("A/01", "a").ok);
    kvm::ManagerFrame frame(*mgr, "管理员");
    QString offered;
    QString selected;
    whenModal<QFileDialog>([&](QFileDialog* d) {
        if (auto* name = d->findChild<QLineEdit*>("fileNameEdit")) offered = name->text();
        selected = d->selectedFiles().value(0);
        d->reject();
    });
    frame.stockWindow()->backupStock();
    const QString expected = "A_01_" + QDate::currentDate().toString("yyyyMMdd") + ".kv";
    EXPECT_EQ(offered, expected);
    EXPECT_EQ(QFileInfo(selected).fileName(), expected);
    EXPECT_TRUE(script.texts().isEmpty());  // cancelled: nothing written, nothing said
    EXPECT_EQ(kvm::AccountSetManager::suggestedBackupName(" 001 ", QDate(2031, 5, 6)), "001_20310506.kv");
}

TEST_F(ManagerWindowTest, StartWindowWantsNumbersInTheYearAndPeriodBoxes) {
    ASSERT_TRUE(create("001", "n").ok);
    kvm::StartStockDialog dlg(*mgr, info("001"));
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    struct Case {
        const char* box;
        const char* typed;
        bool refused;
    };
    const Case cases[] = {{"txt0", "20O8", true}, {"txt0", "2008.5", false}, {"txt0", "", false},
                          {"txt1", "3a", true},   {"txt1", " 3 ", false},    {"txt0", "2008", false}};
    for (const Case& c : cases) {
        QLineEdit* box = child<QLineEdit>(dlg, c.box);
        box->setFocus();
        box->clear();
        QTest::keyClicks(box, QString::fromUtf8(c.typed));
        script.clear();
        QTest::keyClick(box, Qt::Key_Return);  // Enter moves on, as Tab does
        QCoreApplication::processEvents();
        EXPECT_EQ(script.texts(), c.refused ? QStringList{"请输入数字!"} : QStringList{}) << c.typed;
        EXPECT_EQ(box->hasFocus(), c.refused) << c.typed;
    }
    // the start goes on with the numbers typed
    child<QLineEdit>(dlg, "txt1")->setText("3");
    child<QLineEdit>(dlg, "txt2")->setText("一号账套");
    QTest::mouseClick(child<QPushButton>(dlg, "cmdXPOK"), Qt::LeftButton);
    EXPECT_EQ(script.last(), "账套启用成功!");
}

// The login by keyboard: the first run sets the administrator's password (Enter after its
// confirmation), later runs log in with Enter after the password or on a focused 确定; the "..."
// beside the server box is passed over by Tab.
TEST_F(ManagerWindowTest, LoginByKeysAlone) {
    struct Case {
        const char* name;
        std::function<void()> keys;
        QStringList steps;  // where the keyboard was after each Enter or Tab
    };
    const Case cases[] = {
        {"first run: password, confirmation, Enter",
         [] {
             QTest::keyClicks(QApplication::focusWidget(), "pw1");
             press(Qt::Key_Return);
             QTest::keyClicks(QApplication::focusWidget(), "pw1");
             press(Qt::Key_Return);
         },
         {"txtConfirm"}},
        {"Enter after the password",
         [] {
             QTest::keyClicks(QApplication::focusWidget(), "pw1");
             press(Qt::Key_Return);
         },
         {}},
        {"Tab onto OK, Enter",
         [] {
             QTest::keyClicks(QApplication::focusWidget(), "pw1");
             press(Qt::Key_Tab);
             press(Qt::Key_Return);
         },
         {"cmdOK"}},
        {"from the server box: Tab passes the ... button",
         [] {
             QWidget* server = QApplication::focusWidget()->window()->findChild<QWidget*>("txtServer");
             server->setFocus();
             press(Qt::Key_Tab);
             press(Qt::Key_Tab);
             QTest::keyClicks(QApplication::focusWidget(), "pw1");
             press(Qt::Key_Return);
         },
         {"txtServer", "txtUser", "txtPassword"}},
    };
    for (const Case& c : cases) {
        kvm::LoginWindow login;
        EXPECT_EQ(login.windowIcon().pixmap(32).toImage(), kv::programIcon().pixmap(32).toImage()) << c.name;
        activate(login);
        EXPECT_EQ(focusName(), "txtPassword") << c.name;  // the user name is offered
        QStringList steps;
        QObject::connect(qApp, &QApplication::focusChanged, &login, [&](QWidget*, QWidget* now) {
            if (now && now->window() == &login) steps << now->objectName();
        });
        // a window the keys open by mistake is closed again, so the test goes on
        QTimer stray;
        QObject::connect(&stray, &QTimer::timeout, [] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                ADD_FAILURE() << "the keys opened " << w->objectName().toStdString();
                w->close();
            }
        });
        stray.start(20);
        c.keys();
        stray.stop();
        EXPECT_EQ(login.result(), QDialog::Accepted)
            << c.name << ": " << script.texts().join('|').toStdString();
        EXPECT_EQ(steps, c.steps) << c.name;
        EXPECT_EQ(login.userName(), "管理员");
    }
}

// The list: ordered by code, the most recent account set chosen, a long database name shown
// whole, the frame with the program's icon.
TEST_F(ManagerWindowTest, ListShowsAccountSetsByCodeWithTheirWholeDatabaseNames) {
    ASSERT_EQ(QApplication::primaryScreen()->availableGeometry().size(), QSize(1280, 800));
    ASSERT_TRUE(create("003", "c").ok);
    ASSERT_TRUE(create("001", "a_database_with_a_long_name_for_the_list").ok);
    ASSERT_TRUE(create("002", "b").ok);
    kvm::ManagerFrame frame(*mgr, "管理员");
    EXPECT_EQ(frame.windowIcon().pixmap(32).toImage(), kv::programIcon().pixmap(32).toImage());
    EXPECT_FALSE(kv::programIcon().pixmap(32).isNull());
    frame.showMaximized();
    QTableWidget* list = frame.stockWindow()->list();
    ASSERT_EQ(list->rowCount(), 3);
    QStringList codes;
    for (int r = 0; r < 3; ++r) codes << list->item(r, 1)->text();
    EXPECT_EQ(codes, (QStringList{"001", "002", "003"}));
    EXPECT_EQ(list->currentRow(), 1);  // 002, the last one made
    for (int r = 0; r < 3; ++r) {
        const QString name = list->item(r, 3)->text();
        EXPECT_GE(list->columnWidth(3), list->fontMetrics().horizontalAdvance(name)) << name.toStdString();
    }
}

// The restore dialog opens where the last backup was saved, also after the program started again.
TEST_F(ManagerWindowTest, RestoreOpensWhereTheBackupWasSaved) {
    ASSERT_TRUE(create("001", "a").ok);
    const QString file = backupPath("月底/b.kv");
    QDir().mkpath(QFileInfo(file).absolutePath());
    {
        kvm::ManagerFrame frame(*mgr, "管理员");
        kvm::setFileChooserForTests([&](bool save, const QString&) { return save ? file : QString(); });
        frame.stockWindow()->backupStock();
        EXPECT_EQ(script.last(), "备份成功!");
    }
    kvm::setFileChooserForTests({});
    kvm::RestoreDialog dlg(*mgr);
    child<QLineEdit>(dlg, "txt0")->setText("009");
    child<QLineEdit>(dlg, "txt1")->setText("恢复的账套");
    QString opened;
    whenModal<QFileDialog>([&](QFileDialog* d) {
        opened = d->directory().absolutePath();
        d->reject();
    });
    QTest::mouseClick(child<QPushButton>(dlg, "cmdRestore"), Qt::LeftButton);
    EXPECT_EQ(opened, QFileInfo(file).absolutePath());
    EXPECT_EQ(mgr->list().size(), 1);  // nothing restored
}

// The "..." buttons of the manager's windows are no Tab stops (F7 in their box does their work).
TEST_F(ManagerWindowTest, BrowseButtonsAreNoTabStops) {
    kvm::LoginWindow login;
    kvm::NewStockDialog create(*mgr, kv::AccountTemplate::Empty);
    kvm::RestoreDialog restore(*mgr);
    for (QWidget* w :
         {static_cast<QWidget*>(&login), static_cast<QWidget*>(&create), static_cast<QWidget*>(&restore)}) {
        int found = 0;
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
            if (b->text() != "...") continue;
            ++found;
            EXPECT_EQ(b->focusPolicy(), Qt::NoFocus) << w->objectName().toStdString();
        }
        EXPECT_EQ(found, 1) << w->objectName().toStdString();
    }
}

// The manager by keyboard alone: Ctrl+N creates (Enter walks the boxes onto 新建), Ctrl+E starts the
// chosen account set (Enter walks onto 启用), Ctrl+B backs it up and the restore window takes its
// code and name with Enter onto 恢复; the frame opens over the whole screen.
TEST_F(ManagerWindowTest, CreateStartBackupAndRestoreByKeysAlone) {
    kvm::ManagerFrame frame(*mgr, "管理员");
    kv::showFrame(frame);
    EXPECT_EQ(frame.normalGeometry().size(), QApplication::primaryScreen()->availableGeometry().size());
    activate(frame);
    QStringList steps;
    auto enter = [&steps] {
        press(Qt::Key_Return);
        steps << focusName();
    };
    whenModal<kvm::NewStockDialog>([&](kvm::NewStockDialog* d) {
        QTest::keyClicks(QApplication::focusWidget(), "001");
        enter();
        QTest::keyClicks(QApplication::focusWidget(), "keys");
        enter();
        auto* name = child<QLineEdit>(*d, "txt2");
        name->selectAll();
        QTest::keyClicks(name, dbName("keys"));
        if (!kvtest::onPostgres()) {
            enter();  // on to the folder
            child<QLineEdit>(*d, "Dir1")->setText(folder);
        }
        enter();                // on to 新建
        enter();                // creates
        activate(*d);           // back from the wait window, as the desktop does
        press(Qt::Key_Escape);  // and closes
        if (d->isVisible()) {
            ADD_FAILURE() << "the creation window stayed open";
            d->reject();
        }
    });
    press(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(script.texts(), QStringList{"账套新建成功！"});
    const QStringList created = kvtest::onPostgres() ? QStringList{"txt1", "txt2", "cmdNew"}
                                                     : QStringList{"txt1", "txt2", "Dir1", "cmdNew"};
    EXPECT_EQ(steps.mid(0, created.size()), created);
    ASSERT_EQ(frame.stockWindow()->list()->rowCount(), 1);

    steps.clear();
    whenModal<kvm::StartStockDialog>([&](kvm::StartStockDialog* d) {
        EXPECT_EQ(focusName(), "txt0");
        QTest::keyClicks(QApplication::focusWidget(), "2026");
        enter();
        QTest::keyClicks(QApplication::focusWidget(), "1");
        enter();
        QApplication::focusWidget()->setProperty("text", QString("keys"));
        enter();  // on to 启用
        enter();  // starts
        if (d->isVisible()) {
            ADD_FAILURE() << "the start window stayed open";
            d->reject();
        }
    });
    activate(frame);  // back from the window just closed, as the desktop does
    press(Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(steps.mid(0, 3), (QStringList{"txt1", "txt2", "cmdXPOK"}));
    EXPECT_EQ(script.last(), "账套启用成功!");

    const QString file = backupPath("keys.kv");
    QString restoreOpenedAt;
    kvm::setFileChooserForTests([&](bool save, const QString& at) {
        if (save) return file;
        restoreOpenedAt = at;
        return file;
    });
    activate(frame);  // back from the window just closed, as the desktop does
    press(Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(script.last(), "备份成功!");

    steps.clear();
    whenModal<kvm::RestoreDialog>([&](kvm::RestoreDialog* d) {
        steps << focusName();
        QTest::keyClicks(QApplication::focusWidget(), "002");
        enter();
        QTest::keyClicks(QApplication::focusWidget(), "restored");
        enter();  // on to 恢复
        enter();  // restores
        d->reject();
    });
    frame.findChild<QAction*>("MenuStockRestore")->trigger();
    EXPECT_EQ(steps.mid(0, 3), (QStringList{"txt0", "txt1", "cmdRestore"}));
    EXPECT_EQ(restoreOpenedAt, QFileInfo(file).absolutePath());
    EXPECT_EQ(script.last(), "账套恢复成功!");
    EXPECT_EQ(frame.stockWindow()->list()->rowCount(), 2);
}

// Backup and restore run behind the wait window; 取消 leaves no backup file, no restored account set
// and no registration behind.
TEST_F(ManagerWindowTest, BackupAndRestoreRunBehindTheWaitWindowAndACancelLeavesNothing) {
    ASSERT_TRUE(create("001", "a").ok);
    kvm::ManagerFrame frame(*mgr, "管理员");
    const QString file = backupPath("cancelled/b.kv");
    QDir().mkpath(QFileInfo(file).absolutePath());
    kvm::setFileChooserForTests([&](bool, const QString&) { return file; });
    {
        kvuitest::WaitWindowWatch watch(true);
        frame.stockWindow()->backupStock();
        EXPECT_EQ(watch.shown, 1);
    }
    EXPECT_TRUE(script.texts().isEmpty());
    EXPECT_TRUE(QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files).isEmpty());
    {
        kvuitest::WaitWindowWatch watch(false);
        frame.stockWindow()->backupStock();
        EXPECT_EQ(watch.visible, 1);
    }
    EXPECT_EQ(script.texts(), QStringList{"备份成功!"});

    const QStringList setsBefore = QDir(folder).entryList(QDir::Files);
    auto restore = [&](bool cancel) {
        kvm::RestoreDialog dlg(*mgr);
        child<QLineEdit>(dlg, "txt0")->setText("009");
        child<QLineEdit>(dlg, "txt1")->setText("恢复的账套");
        child<QLineEdit>(dlg, "Dir1")->setText(folder);
        kvuitest::WaitWindowWatch watch(cancel);
        QTest::mouseClick(child<QPushButton>(dlg, "cmdRestore"), Qt::LeftButton);
        return watch.visible;
    };
    script.clear();
    EXPECT_EQ(restore(true), 1);
    EXPECT_TRUE(script.texts().isEmpty());
    EXPECT_EQ(mgr->list().size(), 1);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), setsBefore);
    EXPECT_EQ(restore(false), 1);
    EXPECT_EQ(script.texts(), QStringList{"账套恢复成功!"});
    EXPECT_EQ(mgr->list().size(), 2);
}

// A restore stopped while it copies leaves neither the new database nor its registration, on either
// engine.
TEST_F(ManagerWindowTest, AStoppedRestoreLeavesNoDatabase) {
    ASSERT_TRUE(create("001", "a").ok);
    const QString file = backupPath("b.kv");
    ASSERT_TRUE(mgr->backup(info("001"), file).ok);
    const QDateTime at(QDate(2031, 5, 6), QTime(7, 8, 9));
    const QString location = mgr->locationFor(kvm::AccountSetManager::restoreDbName(at), folder);
    kv::CancelToken stop;
    stop.cancel();
    const kvm::Result r = mgr->restore({"009", "恢复的账套", file, folder}, nullptr, at, {&stop, {}});
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.isEmpty());
    EXPECT_FALSE(exists(location));
    EXPECT_EQ(mgr->list().size(), 1);
    // the same restore not stopped makes it
    ASSERT_TRUE(mgr->restore({"009", "恢复的账套", file, folder}, nullptr, at).ok);
    EXPECT_TRUE(exists(location));
    if (kvtest::onPostgres()) mgr->remove(info("009"));
}

// The manager's dialogs are fixed dialogs: no minimise or maximise button, a size that cannot change
// and the middle of the screen each time they open.
TEST_F(ManagerWindowTest, DialogsAreFixedAndOpenCentred) {
    ASSERT_TRUE(create("001", "n").ok);
    const std::pair<const char*, std::function<QDialog*()>> windows[] = {
        {"frmLogin", [] { return new kvm::LoginWindow; }},
        {"frmDBSetup", [] { return new kvm::DBSetupDialog(QStringLiteral("dbhost")); }},
        {"frmChangePassword", [] { return new kvm::ChangePasswordDialog(QStringLiteral("管理员")); }},
        {"frmNewStock", [this] { return new kvm::NewStockDialog(*mgr, kv::AccountTemplate::Empty); }},
        {"frmNewStockYS", [this] { return new kvm::NewStockDialog(*mgr, kv::AccountTemplate::Demo); }},
        {"frmStartStock", [this] { return new kvm::StartStockDialog(*mgr, info("001")); }},
        {"frmDBRestore", [this] { return new kvm::RestoreDialog(*mgr); }},
    };
    for (const auto& [name, make] : windows) {
        std::unique_ptr<QDialog> w(make());
        EXPECT_EQ(w->objectName(), QLatin1String(name));
        kvtest::expectFixedDialog(*w);
    }
    EXPECT_TRUE(script.texts().isEmpty()) << script.last().toStdString();
}
