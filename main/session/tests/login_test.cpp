/*
 * Runs logins against database account sets created for the test and checks the refusal text, the
 * input focus, the stored settings and the published session values. The fixture creates one demo
 * account set with one user, registers it in a catalog and loads the entry list; a login then
 * picks an entry by its position in that list. Tests that register more account sets therefore
 * reload the list before logging in. Settings, session and catalog resolver are shared by the
 * whole process, so set-up resets the first two and installs a resolver that tear-down removes.
 * Most tests put a message box script on the stack and compare the texts it collected.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "common/msgbox.h"
#include "common/password.h"
#include "common/readonlyrun.h"
#include "main/session/logindialog.h"
#include "main/session/serversettings.h"
#include "main/session/tests/sessiontest.h"
#include "main/session/userstore.h"

using sessiontest::published;

namespace {

class LoginTest : public ::testing::Test {
protected:
    // The order matters: settings are cleared before the list is loaded, because the load reads
    // StockSelIndex, and the catalog is in use before the service asks for it. A failed ASSERT
    // here keeps the test body from running, while TearDown still runs.
    void SetUp() override {
        kv::appSettings(QStringLiteral("Kvostrel"))->clear();
        demo = std::make_unique<kvtest::AccountSet>(kv::AccountTemplate::Demo);
        catalog = std::make_unique<sessiontest::Catalog>();
        catalog->add(QStringLiteral("001"), QStringLiteral("演示账套"), *demo);
        sessiontest::useCatalog(*catalog);
        kv::session() = kv::Session{};
        // The tests' own handle on the account set, for arranging rows and reading results back.
        db = demo->open();
        vusk::UserStore store(db);
        vusk::UserEdit e;
        e.name = QStringLiteral("张三");
        e.password = e.confirm = QStringLiteral("secret");
        e.groups = {1};
        auto r = store.saveUser(e);
        ASSERT_TRUE(r.ok);
        zhang = r.id;
        // Stands in for the password prompt. An empty optional plays the user who abandons it, and
        // the counter lets a test prove that a prompt did or did not come up.
        service.askNewPassword = [this]() -> std::optional<QString> {
            ++prompts;
            return newAdminPassword;
        };
        sets = service.loadAccountSets(QStringLiteral("testserver"), &selected);
    }
    void TearDown() override {
        // A test may have installed a resolver that captures its locals by reference. Those are
        // gone once the test body ends, so the resolver is removed before other code can call it.
        vusk::setCatalogResolver({});
        db.close();
    }
    // Position 0 is the first entry of sets, -1 means nothing chosen. The list is the one loaded
    // last, so registering an account set has no effect here until sets is reloaded.
    bool login(const QString& user, const QString& pw, int chosen = 0) {
        return service.login(QStringLiteral("testserver"), sets, chosen, user, pw);
    }

    // Declared first so that it is destroyed last: members go in reverse order, and catalog and db
    // both refer to this account set.
    std::unique_ptr<kvtest::AccountSet> demo;
    std::unique_ptr<sessiontest::Catalog> catalog;
    kv::Database db;
    vusk::LoginService service;
    QList<vusk::AccountSetEntry> sets;
    int selected = -1;
    int zhang = 0;
    int prompts = 0;
    std::optional<QString> newAdminPassword = QStringLiteral("admin-pw");
};

TEST_F(LoginTest, ListsTheRegisteredAccountSetsByDate) {
    kvtest::AccountSet other(kv::AccountTemplate::Demo);
    // Registered second but listed first, which shows that the list does not follow the order of
    // registration.
    catalog->add(QStringLiteral("000"), QStringLiteral("早的账套"), other, QStringLiteral("4.0"),
                 QDate(2020, 1, 1));
    kv::SetIniS(QStringLiteral("Kvostrel"), QStringLiteral("StockSelIndex"), QStringLiteral("7"));
    sets = service.loadAccountSets(QStringLiteral("testserver"), &selected);
    ASSERT_EQ(sets.size(), 2);
    EXPECT_EQ(sets[0].text, QStringLiteral("000(早的账套)"));
    EXPECT_EQ(sets[1].text, QStringLiteral("001(演示账套)"));
    EXPECT_EQ(selected, 0);  // an index past the list selects the first entry
    // The setting is read again at each load. With two entries 1 is the last valid index and is
    // kept.
    kv::SetIniS(QStringLiteral("Kvostrel"), QStringLiteral("StockSelIndex"), QStringLiteral("1"));
    service.loadAccountSets(QStringLiteral("testserver"), &selected);
    EXPECT_EQ(selected, 1);
    // Unlike 7, which falls back to 0, -1 is passed through as "nothing selected".
    kv::SetIniS(QStringLiteral("Kvostrel"), QStringLiteral("StockSelIndex"), QStringLiteral("-1"));
    service.loadAccountSets(QStringLiteral("testserver"), &selected);
    EXPECT_EQ(selected, -1);
}

TEST_F(LoginTest, EveryRefusalShowsItsTextAndPublishesNothing) {
    // The dates fix the positions the cases below use: the demo set stays at 0, this one of 2027
    // comes at 1 and the one of 2028 at 2.
    kvtest::AccountSet empty(kv::AccountTemplate::Empty);
    catalog->add(QStringLiteral("002"), QStringLiteral("未启用"), empty, QStringLiteral("4.0"),
                 QDate(2027, 1, 1));
    kvtest::AccountSet old(kv::AccountTemplate::Demo);
    // The version ends in a blank. It is compared as it stands, so "4.0 " counts as another
    // version than "4.0".
    catalog->add(QStringLiteral("003"), QStringLiteral("旧版本"), old, QStringLiteral("4.0 "),
                 QDate(2028, 1, 1));
    sets = service.loadAccountSets(QStringLiteral("testserver"), &selected);
    ASSERT_EQ(sets.size(), 3);
    // Disabling a user sets fdeleted and leaves the row and its password. The login answers as it
    // does for an unknown name, even when the password is right.
    db.exec("UPDATE tblUser SET fdeleted = 1 WHERE fusername = ?", {QStringLiteral("张三")});
    kv::Database emptyDb = empty.open();
    vusk::UserEdit e;
    e.name = QStringLiteral("李四");
    e.groups = {1};
    // This user exists in the set that is not enabled and has no password, so neither the name nor
    // the password can be the reason for that refusal.
    ASSERT_TRUE(vusk::UserStore(emptyDb).saveUser(e).ok);
    vusk::UserStore(db).saveUser([] {
        vusk::UserEdit w;
        w.name = QStringLiteral("王五");
        w.password = w.confirm = QStringLiteral("right");
        w.groups = {1};
        return w;
    }());

    struct Case {
        int chosen;
        QString user;
        QString password;
        QString text;
        vusk::LoginFocus focus;
    };
    // Each case has one thing wrong and is otherwise acceptable. The name with a null character
    // inside comes with the right password for 王五: QString keeps the character, and the login
    // refuses it as a control character instead of cutting the name short or looking it up.
    const Case cases[] = {
        {-1, QStringLiteral("王五"), QStringLiteral("right"), QStringLiteral("请选择账套!"),
         vusk::LoginFocus::AccountSet},
        {2, QStringLiteral("王五"), QStringLiteral("right"),
         QStringLiteral("版本不一致,请在账套管理中进行升级!"), vusk::LoginFocus::AccountSet},
        {0, QStringLiteral("nobody"), QString(), QStringLiteral("用户名不存在或禁用！nobody"),
         vusk::LoginFocus::UserName},
        {0, QStringLiteral("张三"), QStringLiteral("secret"), QStringLiteral("用户名不存在或禁用！张三"),
         vusk::LoginFocus::UserName},
        {0, QStringLiteral("王五"), QStringLiteral("wrong"), QStringLiteral("密码不正确！"),
         vusk::LoginFocus::Password},
        {0, QStringLiteral("王五"), QString(), QStringLiteral("密码不正确！"), vusk::LoginFocus::Password},
        {0, QStringLiteral("王") + QChar(0) + QStringLiteral("五"), QStringLiteral("right"),
         QStringLiteral("用户名中含有不允许的控制字符，请删除后重新输入！"), vusk::LoginFocus::UserName},
        {1, QStringLiteral("李四"), QString(), QStringLiteral("账套未启用,请在账套管理中启用当前账套!"),
         vusk::LoginFocus::None},
    };
    for (const Case& c : cases) {
        // A new script for each case starts with no texts, so comparing the whole list also proves
        // that exactly one box was shown.
        kv::MsgBoxScript script;
        EXPECT_FALSE(login(c.user, c.password, c.chosen)) << c.text.toStdString();
        EXPECT_EQ(script.texts(), QStringList{c.text});
        EXPECT_EQ(service.focus(), c.focus) << c.text.toStdString();
        // Checked after each refusal, because a value left by one case would otherwise show up in
        // the next.
        EXPECT_EQ(published("SystemLogin/gLoginUserId"), QString());
        EXPECT_EQ(published("DBOperation/DBConnectionString"), QString());
        EXPECT_EQ(kv::session().userId, 0);
    }
}

TEST_F(LoginTest, LongServerPasswordIsStoredAndReadWhole) {
    // 90 bytes in UTF-8: its protected form is far longer than the 143 characters a setting keeps
    const QString longPassword = QStringLiteral("服务器密码-") + QString(72, u'k');
    ASSERT_GE(longPassword.toUtf8().size(), 64);
    // Roles belong to the whole PostgreSQL server, not to one database. The process id keeps test
    // runs side by side from using the same name: process 4711 gets kvlong_4711.
    const QString role = QStringLiteral("kvlong_%1").arg(QCoreApplication::applicationPid());
    struct RoleGuard {  // a role with that password, dropped whatever the test's outcome
        QString name;
        ~RoleGuard() {
            // The name is set only once the role has been created, so on another backend, or after
            // a failed CREATE ROLE, there is nothing to drop.
            if (name.isEmpty()) return;
            // The login under test connects as this role, so its connection is closed before the
            // role is dropped.
            kv::closeDB();
            // The destructor may run while a failure is unwinding, and an exception leaving it
            // would end the whole test program.
            try {
                kv::Database admin = kv::Database::open(kvtest::pgServer(), kvtest::pgPassword());
                admin.exec(admin.scalar("SELECT format('DROP ROLE IF EXISTS %I', CAST(? AS TEXT))", {name})
                               .toString());
            } catch (...) {
            }
        }
    } guard;
    if (kvtest::onPostgres()) {
        kv::Database admin = kv::Database::open(kvtest::pgServer(), kvtest::pgPassword());
        admin.exec(admin
                       .scalar("SELECT format('CREATE ROLE %I LOGIN SUPERUSER PASSWORD %L', CAST(? AS TEXT), "
                               "CAST(? AS TEXT))",
                               {role, longPassword})
                       .toString());
        guard.name = role;
        // the login connects as the stored user
        const kv::ConnectionSpec spec = catalog->spec;
        // The spec is captured by value because the resolver stays installed until TearDown, long
        // after this block has ended.
        vusk::setCatalogResolver([spec](const QString&, const QString& user) {
            kv::ConnectionSpec s = spec;
            s.user = user;
            return s;
        });
    }
    {
        // The dialog is destroyed at the end of the block, so the values checked below come from
        // the stored settings and not from its fields.
        vusk::ServerSettingsDialog settings;
        settings.findChild<QLineEdit*>(QStringLiteral("txt1"))->setText(role);
        settings.findChild<QLineEdit*>(QStringLiteral("txt2"))->setText(longPassword);
        settings.findChild<QRadioButton*>(QStringLiteral("Option2"))->setChecked(true);
        settings.save();
    }
    EXPECT_EQ(vusk::readServerSettings(QStringLiteral("testserver")).dbPassword, longPassword);
    vusk::ServerSettingsDialog reopened;
    EXPECT_EQ(reopened.findChild<QLineEdit*>(QStringLiteral("txt2"))->text(), longPassword);

    // Here the stored password has to work: both loading the list and logging in connect as the
    // new role, and one lost character would bring up a message box.
    if (kvtest::onPostgres()) {
        kv::MsgBoxScript script;
        sets = service.loadAccountSets(QStringLiteral("testserver"), &selected);
        EXPECT_EQ(sets.size(), 1);
        EXPECT_TRUE(login(QStringLiteral("张三"), QStringLiteral("secret")));
        EXPECT_TRUE(script.texts().isEmpty()) << script.texts().join(u'|').toStdString();
    }
}

// windows混合认证 signs in as the operating-system user, with no password: a server without a role for
// that user says so by name, while SQL认证 with a name the server lacks keeps its text.
TEST_F(LoginTest, WindowsAuthenticationAsAUserTheServerLacksNamesTheUser) {
    if (!kvtest::onPostgres()) GTEST_SKIP() << "server logins";
    kv::Database admin = kv::Database::open(kvtest::pgServer(), kvtest::pgPassword());
    // The test means something only if the role is really absent, so it stops here if the server
    // has it.
    ASSERT_EQ(
        admin.scalar("SELECT count(*) FROM pg_roles WHERE rolname = ?", {kvtest::kUserWithoutRole}).toInt(),
        0);
    const kv::ConnectionSpec spec = catalog->spec;
    vusk::setCatalogResolver([spec](const QString&, const QString& user) {
        kv::ConnectionSpec s = spec;
        s.user = user;
        return s;
    });
    const kvtest::SystemUserAs systemUser(kvtest::kUserWithoutRole);
    // The first text spells the user's name out, so it has to change together with
    // kvtest::kUserWithoutRole.
    struct Case {
        const char* rzType;
        QString text;
    } cases[] = {
        {"1", QStringLiteral("服务器上没有用户 kv_no_role_user,不能用windows混合认证登录!")},
        {"0", QStringLiteral("用户名或密码错误!")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rzType);
        kv::SetIniS(QStringLiteral("Kvostrel"), QStringLiteral("RZType"), QString::fromLatin1(c.rzType));
        // Both cases use the same name, so RZType alone accounts for the different texts.
        kv::SetIniS(QStringLiteral("Kvostrel"), QStringLiteral("DBUserId"), kvtest::kUserWithoutRole);
        {
            kv::MsgBoxScript script;
            // A local index, and the returned list is not kept: sets still holds the entries that
            // SetUp loaded.
            int chosen = -1;
            EXPECT_TRUE(service.loadAccountSets(QStringLiteral("testserver"), &chosen).isEmpty());
            EXPECT_EQ(script.texts(), QStringList{c.text});
        }
        {
            kv::MsgBoxScript script;
            // With those earlier entries the login gets past the choice of account set and fails
            // at the connection, showing the same text as the list did.
            EXPECT_FALSE(login(QStringLiteral("张三"), QStringLiteral("secret")));
            EXPECT_EQ(script.texts(), QStringList{c.text});
            EXPECT_EQ(published("DBOperation/DBConnectionString"), QString());
        }
    }
}

TEST_F(LoginTest, AcceptedLoginPublishesTheSession) {
    // Both changes are read back below: 13.5 is published as fTax1, and a missing fType is
    // published as user type 1.
    db.exec("UPDATE tblSystemInfo SET fValue = '13.5' WHERE fTypeId = 43");
    db.exec("UPDATE tblUser SET fType = NULL WHERE fuserid = ?", {zhang});
    kv::MsgBoxScript script;
    // Blanks around the name and the password are dropped before they are compared, and the
    // session carries the trimmed name.
    ASSERT_TRUE(login(QStringLiteral("  张三 "), QStringLiteral(" secret ")));
    EXPECT_TRUE(script.texts().isEmpty());
    const kv::Session& s = kv::session();
    EXPECT_EQ(s.userId, zhang);
    EXPECT_EQ(s.userName, QStringLiteral("张三"));
    EXPECT_FALSE(s.isAdmin);
    EXPECT_EQ(s.connectionString, demo->uri());
    EXPECT_EQ(kv::connectionString(), demo->uri());
    EXPECT_GT(s.currentYear, 0);

    EXPECT_EQ(published("DBOperation/DBConnectionString"), demo->uri());
    if (kvtest::onPostgres()) {
        // The published connection string is there for other code to read, so it must not carry
        // the server password.
        EXPECT_FALSE(published("DBOperation/DBConnectionString").contains(kvtest::pgPassword()));
    }
    EXPECT_EQ(published("SystemLogin/gLoginUserId"), QString::number(zhang));
    EXPECT_EQ(published("SystemLogin/gLoginUserName"), QStringLiteral("张三"));
    EXPECT_EQ(published("SystemLogin/IsAdmin"), QStringLiteral("0"));
    EXPECT_EQ(published("SystemLogin/UserType"), QStringLiteral("1"));
    EXPECT_EQ(published("SystemSetup/gCurrentYear"), QString::number(s.currentYear));
    EXPECT_EQ(published("SystemSetup/gCurrentPeriod"), QString::number(s.currentPeriod));
    EXPECT_EQ(published("SystemSetup/fTax1"), QStringLiteral("13.5"));
    EXPECT_EQ(published("SystemSetup/intZeroNumber"), QStringLiteral("2"));
    EXPECT_EQ(published("SystemSetup/gSeekItem"), QStringLiteral("fNumber"));
    EXPECT_EQ(published("SystemSetup/gItemAllName"), QStringLiteral("货品"));
    EXPECT_EQ(published("SystemSetup/gAppPath"), kv::dataFolder());
    EXPECT_FALSE(published("SystemSetup/gAppPath").endsWith(u'/'));

    // the settings file remembers the typed name and the chosen entry
    EXPECT_EQ(kv::GetIniS("Kvostrel", "LoginUserName", "").trimmed(), QStringLiteral("张三"));
    EXPECT_EQ(kv::GetIniS("Kvostrel", "StockSelIndex", ""), QStringLiteral("0"));
}

TEST_F(LoginTest, RefusedChangeOfOperatorKeepsThePreviousSession) {
    ASSERT_TRUE(login(QStringLiteral("张三"), QStringLiteral("secret")));
    const QString uri = published("DBOperation/DBConnectionString");
    kvtest::AccountSet other(kv::AccountTemplate::Demo);
    // The 2030 date puts this set after the demo one, which stays at 0, so the refused login below
    // asks for position 1.
    catalog->add(QStringLiteral("009"), QStringLiteral("另一个"), other, QStringLiteral("4.0"),
                 QDate(2030, 1, 1));
    sets = service.loadAccountSets(QStringLiteral("testserver"), &selected);
    ASSERT_EQ(sets.size(), 2);
    kv::MsgBoxScript script;
    // another account set, wrong password: refused there
    EXPECT_FALSE(login(QStringLiteral("管理员"), QStringLiteral("x"), 1));
    EXPECT_EQ(script.last(), QStringLiteral("密码不正确！"));
    EXPECT_EQ(published("DBOperation/DBConnectionString"), uri);
    EXPECT_EQ(published("SystemLogin/gLoginUserId"), QString::number(zhang));
    EXPECT_EQ(published("SystemLogin/IsAdmin"), QStringLiteral("0"));
    EXPECT_EQ(kv::session().userId, zhang);
    // Checking a password in the other account set means reading that set, so this makes sure the
    // process-wide connection string still names the old one.
    EXPECT_EQ(kv::connectionString(), demo->uri());
}

TEST_F(LoginTest, AdministratorWithoutPasswordSetsOneFirst) {
    {
        kv::MsgBoxScript script;
        // With the prompt abandoned the login fails as a whole: no password is stored and no user
        // is published.
        newAdminPassword = std::nullopt;  // abandoned
        EXPECT_FALSE(login(QStringLiteral("管理员"), QString()));
        EXPECT_EQ(prompts, 1);
        EXPECT_EQ(db.scalar("SELECT fpassword FROM tblUser WHERE fuserid = 1").toString(), QString());
        EXPECT_EQ(published("SystemLogin/gLoginUserId"), QString());
    }
    // The blanks are dropped before the password is stored, as the check against "admin-pw" below
    // shows.
    newAdminPassword = QStringLiteral(" admin-pw ");
    kv::MsgBoxScript script;
    ASSERT_TRUE(login(QStringLiteral("管理员"), QString()));
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("系统管理员尚未设置密码,请先设置登录密码。")});
    const QString stored = db.scalar("SELECT fpassword FROM tblUser WHERE fuserid = 1").toString();
    // What is stored is not the password itself, so it is compared through verifyPassword and not
    // as text.
    EXPECT_NE(stored, QStringLiteral("admin-pw"));
    EXPECT_TRUE(kv::verifyPassword(QStringLiteral("admin-pw"), stored));
    EXPECT_EQ(published("SystemLogin/IsAdmin"), QStringLiteral("1"));
    // from now on the password is needed
    EXPECT_FALSE(login(QStringLiteral("管理员"), QString()));
    EXPECT_EQ(script.last(), QStringLiteral("密码不正确！"));
    EXPECT_TRUE(login(QStringLiteral("管理员"), QStringLiteral("admin-pw")));
    // One prompt came from the abandoned try and one from the accepted one. The two logins after
    // that went by the stored password and asked for nothing.
    EXPECT_EQ(prompts, 2);
}

TEST_F(LoginTest, UserWithoutPasswordLogsInOnlyWithAnEmptyOne) {
    vusk::UserEdit e;
    e.name = QStringLiteral("nopw");
    e.groups = {1};
    ASSERT_TRUE(vusk::UserStore(db).saveUser(e).ok);
    kv::MsgBoxScript script;
    EXPECT_FALSE(login(QStringLiteral("nopw"), QStringLiteral("x")));
    // Two blanks are trimmed to an empty password, which matches a user who has none.
    EXPECT_TRUE(login(QStringLiteral("nopw"), QStringLiteral("  ")));
    // The prompt for a first password is for the administrator; this user gets in without one.
    EXPECT_EQ(prompts, 0);
}

TEST_F(LoginTest, UserCreatedDisabledIsRefusedUntilEnabled) {
    vusk::UserStore store(db);
    vusk::UserEdit e;
    e.name = QStringLiteral("赵六");
    e.password = e.confirm = QStringLiteral("pw");
    e.groups = {1};
    e.disabled = true;
    const vusk::AdminResult r = store.saveUser(e);
    ASSERT_TRUE(r.ok);
    // A user created as disabled gets the same fdeleted mark that the refusal test sets by hand.
    EXPECT_EQ(store.user(r.id)->deleted, 1);
    kv::MsgBoxScript script;
    EXPECT_FALSE(login(QStringLiteral("赵六"), QStringLiteral("pw")));
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("用户名不存在或禁用！赵六")});
    EXPECT_EQ(service.focus(), vusk::LoginFocus::UserName);
    EXPECT_EQ(published("SystemLogin/gLoginUserId"), QString());

    // With the id filled in, saveUser changes the existing user instead of adding a second 赵六. The
    // final check on r.id confirms that it is the same one.
    e.id = r.id;
    e.disabled = false;
    ASSERT_TRUE(store.saveUser(e).ok);
    EXPECT_TRUE(login(QStringLiteral("赵六"), QStringLiteral("pw")));
    EXPECT_EQ(published("SystemLogin/gLoginUserId"), QString::number(r.id));
}

TEST_F(LoginTest, QuotesInNameOrPasswordChangeNoStatement) {
    vusk::UserEdit e;
    e.name = QStringLiteral("o'brien");
    e.password = e.confirm = QStringLiteral("it's");
    e.groups = {1};
    ASSERT_TRUE(vusk::UserStore(db).saveUser(e).ok);
    kv::MsgBoxScript script;
    // Pasted into a statement, this text would turn the condition into one that is true for every
    // row. It has to be looked up as a plain name instead, and the message repeats it unchanged.
    EXPECT_FALSE(login(QStringLiteral("x' OR '1'='1"), QStringLiteral("' OR '1'='1")));
    EXPECT_EQ(script.last(), QStringLiteral("用户名不存在或禁用！x' OR '1'='1"));
    EXPECT_FALSE(login(QStringLiteral("o'brien"), QStringLiteral("' OR '1'='1")));
    EXPECT_EQ(script.last(), QStringLiteral("密码不正确！"));
    EXPECT_TRUE(login(QStringLiteral("o'brien"), QStringLiteral("it's")));
    EXPECT_EQ(published("SystemLogin/gLoginUserName"), QStringLiteral("o'brien"));
}

TEST_F(LoginTest, LoginWindowRefusesAndAccepts) {
    vusk::LoginDialog d;
    ASSERT_EQ(d.accountSets().size(), 1);
    auto* pc = d.findChild<QComboBox*>("PC");
    auto* name = d.findChild<QLineEdit*>("txt1");
    auto* pw = d.findChild<QLineEdit*>("txt2");
    // findChild returns null for an unknown object name, so the three fields are checked before
    // they are used.
    ASSERT_TRUE(pc && name && pw);
    EXPECT_EQ(pc->currentText(), QStringLiteral("001(演示账套)"));
    EXPECT_EQ(pw->echoMode(), QLineEdit::Password);
    // The dialog has to be shown, or the later check that a refusal leaves it open could not
    // succeed.
    d.show();
    name->setText(QStringLiteral("张三"));
    pw->setText(QStringLiteral("bad"));
    kv::MsgBoxScript script;
    QTest::mouseClick(d.findChild<QPushButton*>("cmdXPOK"), Qt::LeftButton);
    EXPECT_EQ(script.last(), QStringLiteral("密码不正确！"));
    EXPECT_TRUE(d.isVisible());
    pc->setCurrentIndex(-1);
    // Called directly to see the returned value; the clicks before and after go through the button
    // as a user would.
    EXPECT_FALSE(d.tryLogin());
    EXPECT_EQ(script.last(), QStringLiteral("请选择账套!"));
    pc->setCurrentIndex(0);
    pw->setText(QStringLiteral("secret"));
    QTest::mouseClick(d.findChild<QPushButton*>("cmdXPOK"), Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_FALSE(d.cancelled());
    EXPECT_EQ(kv::session().userId, zhang);
}

TEST_F(LoginTest, AnotherServerListsItsOwnAccountSets) {
    sessiontest::Catalog bare;  // a server without account sets
    const kv::ConnectionSpec full = catalog->spec, none = bare.spec;
    QStringList asked;
    // Records each server name asked for. The captures are references to locals, which is fine
    // until TearDown takes the resolver away.
    vusk::setCatalogResolver([&](const QString& server, const QString&) {
        asked << server;
        return server == QLatin1String("testserver") ? full : none;
    });
    vusk::LoginDialog d;
    EXPECT_EQ(d.accountSets().size(), 1);
    // Setting the name reloads the list. The blanks are dropped first, so the resolver and the
    // StockServer setting both get "other".
    d.setServerName(QStringLiteral(" other "));
    EXPECT_TRUE(d.accountSets().isEmpty());
    kv::MsgBoxScript script;
    // An empty list leaves nothing to choose, so the attempt ends with the same text as an entry
    // that was not selected.
    EXPECT_FALSE(d.tryLogin());
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("请选择账套!")});
    EXPECT_EQ(kv::GetIniS("Kvostrel", "StockServer", ""), QStringLiteral("other"));
    d.setServerName(QStringLiteral("testserver"));
    EXPECT_EQ(d.accountSets().size(), 1);
    // One lookup when the dialog is built and one for each change of server. The refused attempt
    // in between adds none, as it stops before connecting.
    EXPECT_EQ(asked, (QStringList{"testserver", "other", "testserver"}));
    QTest::mouseClick(d.findChild<QPushButton*>("cmdXPClose"), Qt::LeftButton);
    EXPECT_TRUE(d.cancelled());
    EXPECT_EQ(d.result(), QDialog::Rejected);
}

// An account set made before user-defined reports had their reading role gets it at the first login.
// An account set the earlier release made (its codes without their keys) signs in and is brought up to
// date on the way: every code gets its key.
TEST_F(LoginTest, AnAccountSetOfTheEarlierReleaseSignsInAndGetsItsCodesKeys) {
    kvtest::asEarlierRelease(db);
    // The test keeps no connection of its own open while the login updates the account set, and
    // opens a new one to read the result.
    db.close();
    kv::MsgBoxScript script;
    ASSERT_TRUE(login(QStringLiteral("张三"), QStringLiteral("secret")));
    EXPECT_TRUE(script.texts().isEmpty());
    db = demo->open();
    // Without rows the two zero counts below would pass and prove nothing.
    EXPECT_GT(db.scalar(QStringLiteral("SELECT count(*) FROM tblItem")).toInt(), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM tblItem WHERE fNumberKey IS NULL")).toInt(), 0);
    // In SQL a comparison with NULL is not true, so this count alone would miss codes without a
    // key; the one before it covers them.
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT count(*) FROM tblItem WHERE fNumberKey <> lower(fNumber)")).toInt(),
        0);  // the demo's codes are ASCII
}

// A code an earlier release changed since this one brought the account set up to date (the code alone,
// its key left as it was) gets its own key at the next login.
TEST_F(LoginTest, ACodeAnEarlierReleaseChangedGetsItsKeyAtTheNextLogin) {
    // The ordering makes the choice repeatable: the item with the lowest id among those that
    // match. The demo data must hold at least one, since the first row is taken unchecked.
    const QVariantList item =
        db.select(
              QStringLiteral("SELECT fitemid, fNumber FROM tblItem WHERE fitemclassid = 3 AND fisDetail = 1 "
                             "ORDER BY fitemid LIMIT 1"))
            .at(0);
    kvtest::renameAsEarlierRelease(db, item[0].toInt(), QStringLiteral("ＸＹ-9"));
    db.close();
    kv::MsgBoxScript script;
    ASSERT_TRUE(login(QStringLiteral("张三"), QStringLiteral("secret")));
    EXPECT_TRUE(script.texts().isEmpty());
    db = demo->open();
    // The key is the code in lower case with the character width kept: full-width ＸＹ-9 becomes
    // full-width ｘｙ-9, not xy-9.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT fNumberKey FROM tblItem WHERE fitemid = ?"), {item[0].toInt()})
                  .toString(),
              QStringLiteral("ｘｙ-9"));
}

TEST_F(LoginTest, ALoginGivesTheAccountSetItsReadingRole) {
    if (!kvtest::onPostgres()) GTEST_SKIP() << "the reading role is PostgreSQL's";
    const QString role = kv::readerRoleName(demo->spec().database);
    auto roles = [&] {
        return db.scalar(QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = ?"), {role}).toInt();
    };
    // The role must be missing beforehand, otherwise the count of one after the login would not
    // show that the login made it.
    ASSERT_EQ(roles(), 0);
    ASSERT_TRUE(login(QStringLiteral("张三"), QStringLiteral("secret")));
    EXPECT_EQ(roles(), 1);
    // Lasts until the end of the test, so the query below runs inside it and shows that tblUser
    // can be read that way. It is destroyed before TearDown closes db.
    kv::ReadOnlyRun readOnly(db, kv::ReadOnlyRun::Options{60, true, nullptr});
    EXPECT_GT(db.scalar(QStringLiteral("SELECT count(*) FROM tblUser")).toInt(), 0);
}

}  // namespace
