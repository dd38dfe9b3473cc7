/*
 * Exercises the manager's login rules against the real settings store: creating the first
 * administrator, logging in, changing the password, and the permissions of the file that holds the
 * hashes. The fixture empties the stored users before each test, so a test that needs an account
 * first creates the administrator and then works on that entry. Refusals are checked by their
 * exact message, since that text tells which rule stopped the call. The last test leaves manager
 * accounts aside and checks how a refused database sign-in is reported when account sets are
 * listed.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QScopeGuard>

#include "common/appsettings.h"
#include "common/inifile.h"
#include "common/testsupport/kvtest.h"
#include "stockmanage/manager/managerlogin.h"

namespace {

class ManagerLoginTest : public ::testing::Test {
protected:
    // Settings outlive a single test, and an administrator left by an earlier one would make the
    // next creation fail.
    void SetUp() override { kv::appSettings("KvStock2007")->remove("User"); }
    // Reads the raw entry, keyed by user name, to show what is really written rather than what the
    // login functions report.
    QString stored(const QString& name) { return kv::getAppSetting("KvStock2007", "User", name); }
};

}  // namespace

TEST_F(ManagerLoginTest, FirstRunCreatesTheAdministratorWithAHashedPassword) {
    EXPECT_FALSE(kvm::hasManagerUsers());
    // Nobody can log in before the administrator exists, not even with an empty password.
    EXPECT_EQ(kvm::checkManagerLogin("管理员", "").message, "用户名不存在！");

    // Each call breaks one rule: a name of blanks counts as empty, and the confirmation is
    // compared with case, so "pw" and "pW" differ. None of them may leave a user behind.
    EXPECT_EQ(kvm::createManagerAdministrator(" ", "pw", "pw").message, "请输入用户名!");
    EXPECT_EQ(kvm::createManagerAdministrator("管理员", "", "").message, "请输入密码!");
    EXPECT_EQ(kvm::createManagerAdministrator("管理员", "pw", "pW").message, "两次输入的密码不一致！");
    EXPECT_FALSE(kvm::hasManagerUsers());

    // The name is trimmed before it is stored, which is why the lookup below finds it without the
    // spaces.
    ASSERT_TRUE(kvm::createManagerAdministrator(" 管理员 ", "s3cret", "s3cret").ok);
    EXPECT_TRUE(kvm::hasManagerUsers());
    const QString hash = stored("管理员");
    EXPECT_FALSE(hash.isEmpty());
    EXPECT_FALSE(hash.contains("s3cret"));
    EXPECT_TRUE(hash.startsWith("$argon2")) << hash.toStdString();

    // Only the first run creates a user.
    EXPECT_FALSE(kvm::createManagerAdministrator("other", "x", "x").ok);
    EXPECT_FALSE(kvm::managerUserExists("other"));
}

TEST_F(ManagerLoginTest, LoginRefusesUnknownNamesAndWrongPasswords) {
    ASSERT_TRUE(kvm::createManagerAdministrator("管理员", "Secret", "Secret").ok);
    struct Case {
        QString user, password, text;
        // Which input is at fault: 1 for the name, 2 for the password.
        int field;
    } cases[] = {
        {"someone", "Secret", "用户名不存在！", 1}, {"", "", "用户名不存在！", 1},
        {"管理员", "", "密码不正确！", 2},          {"管理员", "secret", "密码不正确！", 2},
        {"管理员", "Secret ", "密码不正确！", 2},
    };
    for (const Case& c : cases) {
        const kvm::Result r = kvm::checkManagerLogin(c.user, c.password);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, c.text);
        EXPECT_EQ(r.field, c.field);
    }
    // Only the name is trimmed at login; "Secret " with its trailing space was refused above.
    EXPECT_TRUE(kvm::checkManagerLogin("  管理员 ", "Secret").ok);
}

TEST_F(ManagerLoginTest, ChangePassword) {
    ASSERT_TRUE(kvm::createManagerAdministrator("管理员", "old", "old").ok);
    EXPECT_EQ(kvm::changeManagerPassword("管理员", "old", "new", "New").message, "两次输入的密码不一致！");
    EXPECT_EQ(kvm::changeManagerPassword("管理员", "wrong", "new", "new").message, "旧密码输入错误！");
    EXPECT_EQ(kvm::changeManagerPassword("管理员", "old", " ", " ").message, "请输入新密码!");
    // The three refused changes left the old password in force.
    EXPECT_TRUE(kvm::checkManagerLogin("管理员", "old").ok);

    // Unlike login, a change trims the passwords: " old " matches "old", and " new " is stored as
    // "new".
    const kvm::Result r = kvm::changeManagerPassword("管理员", " old ", " new ", " new ");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.message, "密码修改成功！");
    EXPECT_EQ(kvm::checkManagerLogin("管理员", "old").message, "密码不正确！");
    EXPECT_TRUE(kvm::checkManagerLogin("管理员", "new").ok);
}

// The file of the hashes is the owner's alone: created so under the usual umask, and a file an older
// version left readable by everyone is tightened when a hash is next written.
TEST_F(ManagerLoginTest, TheFileOfTheHashesIsReadableByTheOwnerOnly) {
    const QString path = kv::appSettings("KvStock2007")->fileName();
    const QByteArray native = QFile::encodeName(path);
    // Asks the file system afresh at each call and keeps only the permission bits, dropping the
    // file type.
    auto mode = [&] {
        struct stat st {};
        EXPECT_EQ(stat(native.constData(), &st), 0);
        return st.st_mode & 0777;
    };
    // Under 022 a file created with the usual 0666 would come out as 0644, so finding 0600 shows
    // that the access was narrowed on purpose.
    const mode_t oldMask = umask(022);
    // SetUp only empties the group, so the file may still exist; removing it makes the next write
    // create it.
    QFile::remove(path);
    ASSERT_TRUE(kvm::createManagerAdministrator("管理员", "old", "old").ok);
    EXPECT_EQ(mode(), 0600u);

    ASSERT_TRUE(QFile::setPermissions(
        path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    ASSERT_EQ(mode(), 0644u);
    ASSERT_TRUE(kvm::changeManagerPassword("管理员", "old", "new", "new").ok);
    umask(oldMask);
    EXPECT_EQ(mode(), 0600u);
    EXPECT_TRUE(kvm::checkManagerLogin("管理员", "new").ok);
}

// windows混合认证 signs in to the server as the operating-system user, with no password: a server
// without a role for that user says so by name, while SQL认证 with a name the server lacks keeps its
// text.
TEST_F(ManagerLoginTest, WindowsAuthenticationAsAUserTheServerLacksNamesTheUser) {
    if (!kvtest::onPostgres()) GTEST_SKIP() << "server logins";
    const QString profile = kv::AppProfileName();
    // Runs on every way out of the test, so later tests get their own profile back.
    const auto restoreProfile = qScopeGuard([&] { kv::setAppProfileName(profile); });
    kv::setAppProfileName(kvtest::scratchDir() + "/windowsauth.ini");
    const kv::ConnectionSpec server = kvtest::pgServer();
    const QString serverBox = server.host + u':' + QString::number(server.port);
    const kvtest::SystemUserAs systemUser(kvtest::kUserWithoutRole);
    struct Case {
        const char* rzType;
        QString text;
    } cases[] = {
        {"1", "服务器上没有用户 kv_no_role_user,不能用windows混合认证登录!"},
        {"0", "用户名或密码错误!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rzType);
        // Written before the server is built from these settings inside the loop. Both cases use
        // the same user name, so RZType alone decides the message: "1" names the user, "0" gives
        // the general text.
        kv::SetIniS(kvm::kManagerSection, "RZType", c.rzType);
        kv::SetIniS(kvm::kManagerSection, "DBUserId", kvtest::kUserWithoutRole);
        kvm::Result error;
        // An empty list could also mean a server without account sets, so the error is checked as
        // well.
        EXPECT_TRUE(kvm::AccountSetManager(kvm::managerServerFor(serverBox)).list(&error).isEmpty());
        EXPECT_FALSE(error.ok);
        EXPECT_EQ(error.message, c.text);
    }
}
