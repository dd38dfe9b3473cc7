#include "common/connection.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <functional>
#include <thread>

#include "common/appsettings.h"
#include "common/inifile.h"
#include "common/msgbox.h"
#include "common/testsupport/kvtest.h"

namespace {

class OpenDBTest : public ::testing::Test {
protected:
    void TearDown() override {
        kv::closeDB();
        kv::clearConnectionPassword();
    }
    kv::MsgBoxScript script;
};

QString missingDatabaseUri() {
    if (kvtest::onPostgres()) return kvtest::pgServer("kv_no_such_db").uri();
    return "sqlite:" + kvtest::scratchDir() + "/no_such.kv";
}

}  // namespace

TEST(ConnectionSpec, ParsesBothEnginesAndNeverCarriesAPassword) {
    auto s = kv::ConnectionSpec::parse("sqlite:/var/data/a b.kv");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->path, "/var/data/a b.kv");
    EXPECT_EQ(s->uri(), "sqlite:/var/data/a b.kv");

    auto p = kv::ConnectionSpec::parse("postgresql://kv@db.example:5433/acct1");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->host, "db.example");
    EXPECT_EQ(p->port, 5433);
    EXPECT_EQ(p->user, "kv");
    EXPECT_EQ(p->database, "acct1");

    kv::ConnectionSpec sock;
    sock.engine = kv::Engine::PostgreSQL;
    sock.host = "/tmp/kv sock";
    sock.port = 6000;
    sock.user = "u";
    sock.database = "d";
    auto back = kv::ConnectionSpec::parse(sock.uri());
    ASSERT_TRUE(back) << sock.uri().toStdString();
    EXPECT_EQ(back->host, "/tmp/kv sock");
    EXPECT_EQ(back->port, 6000);
    EXPECT_EQ(back->database, "d");

    EXPECT_FALSE(kv::ConnectionSpec::parse("postgresql://kv:secret@host/db"));
    EXPECT_FALSE(kv::ConnectionSpec::parse("mysql://x/y"));
}

TEST_F(OpenDBTest, OpensOnceAndReusesTheConnection) {
    kvtest::AccountSet set;
    kv::setConnectionString(set.uri());
    kv::setConnectionPassword(set.password());
    ASSERT_TRUE(kv::openDB(0));
    EXPECT_TRUE(kv::isDBOpen());
    kv::setConnectionString(missingDatabaseUri());  // a changed string does not touch the open connection
    EXPECT_TRUE(kv::openDB(0));
    EXPECT_TRUE(kv::sharedDB().hasTable("tblSystemInfo"));
    kv::closeDB();
    kv::closeDB();  // nothing held: nothing happens
    EXPECT_FALSE(kv::isDBOpen());
    EXPECT_TRUE(script.shown().isEmpty());
    // after closeDB the current string is used
    EXPECT_FALSE(kv::openDB(0));
    EXPECT_FALSE(kv::isDBOpen());
}

TEST_F(OpenDBTest, MissingDatabaseShowsItsText) {
    kv::setConnectionString(missingDatabaseUri());
    kv::setConnectionPassword(kvtest::onPostgres() ? kvtest::pgPassword() : QString());
    EXPECT_FALSE(kv::openDB(0));
    EXPECT_EQ(script.last(), QStringLiteral("数据库文件不存在或读取错误!"));
    EXPECT_EQ(script.shown().last().icon, QMessageBox::Critical);
    EXPECT_FALSE(kv::isDBOpen());

    EXPECT_FALSE(kv::openDB(0, kv::OpenForm::Manager));
    EXPECT_EQ(script.last(), QStringLiteral("数据库不存在或服务器拒绝访问!"));
    EXPECT_THROW(kv::openDBOrThrow(), kv::DbError);
}

TEST_F(OpenDBTest, FileThatIsNotADatabaseIsRefused) {
    if (kvtest::onPostgres()) GTEST_SKIP() << "a file belongs to the embedded engine";
    const QString path = kvtest::scratchDir() + "/garbage.kv";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    kv::setConnectionString("sqlite:" + path);
    EXPECT_FALSE(kv::openDB(0));
    EXPECT_EQ(script.last(), QStringLiteral("数据库文件不存在或读取错误!"));
}

TEST_F(OpenDBTest, UnreachableServerShowsItsText) {
    if (!kvtest::onPostgres()) GTEST_SKIP() << "the embedded engine has no server";
    kv::ConnectionSpec s = kvtest::pgServer();
    s.port = s.port + 7;  // nothing listens there
    kv::setConnectionString(s.uri());
    kv::setConnectionPassword(kvtest::pgPassword());
    EXPECT_FALSE(kv::openDB(0));
    EXPECT_EQ(script.last(), QStringLiteral("数据库文件不存在或读取错误!"));
    EXPECT_FALSE(kv::openDB(0, kv::OpenForm::Manager));
    EXPECT_EQ(script.last(), QStringLiteral("服务器不存在或服务器拒绝访问!"));
}

TEST_F(OpenDBTest, RefusedLoginShowsItsText) {
    if (!kvtest::onPostgres()) GTEST_SKIP() << "the embedded engine has no login";
    kvtest::AccountSet set;
    kv::setConnectionString(set.uri());
    kv::setConnectionPassword("wrong-password");
    EXPECT_FALSE(kv::openDB(0));
    EXPECT_EQ(script.last(), QStringLiteral("用户名或密码错误!"));
    EXPECT_FALSE(kv::openDB(0, kv::OpenForm::Manager));
    EXPECT_EQ(script.last(), QStringLiteral("用户名或密码错误!"));

    kv::ConnectionSpec other = set.spec();
    other.user = "nobody_here";
    kv::setConnectionString(other.uri());
    EXPECT_FALSE(kv::openDB(0));
    EXPECT_EQ(script.last(), QStringLiteral("用户名或密码错误!"));
}

// Why the server refuses a sign-in is told by what its messages' language leaves alone (the test
// command runs this against a server whose messages are Chinese as well as an English one).
TEST(ServerSignIn, RefusalsAreToldApartWhateverTheServersLanguage) {
    if (!kvtest::onPostgres()) GTEST_SKIP() << "the embedded engine has no login";
    kv::Database admin = kv::Database::open(kvtest::pgServer(), kvtest::pgPassword());
    // a role with a password that may not log in
    const QString noLogin = QStringLiteral("kv_nologin_%1").arg(QCoreApplication::applicationPid());
    admin.exec(QStringLiteral("CREATE ROLE %1 NOLOGIN PASSWORD 'its-password'").arg(noLogin));
    auto as = [](const QString& user, const QString& database = QStringLiteral("postgres")) {
        kv::ConnectionSpec s = kvtest::pgServer(database);
        s.user = user;
        return s;
    };
    struct Case {
        const char* name;
        kv::ConnectionSpec spec;
        QString password;
        kv::DbErrorKind kind;
        QString code;
    } cases[] = {
        {"a wrong password", kvtest::pgServer(), QStringLiteral("wrong-password"),
         kv::DbErrorKind::AuthFailed, QStringLiteral("28P01")},
        {"no password", kvtest::pgServer(), QString(), kv::DbErrorKind::AuthFailed, QString()},
        {"a database the server lacks", kvtest::pgServer(QStringLiteral("kv_no_such_db")),
         kvtest::pgPassword(), kv::DbErrorKind::DatabaseMissing, QStringLiteral("3D000")},
        {"a user name the server lacks", as(kvtest::kUserWithoutRole), QString(), kv::DbErrorKind::AuthFailed,
         QStringLiteral("28000")},
        {"a role that may not log in", as(noLogin), QStringLiteral("its-password"),
         kv::DbErrorKind::AuthFailed, QStringLiteral("28000")},
        // scripts/pg-cluster.sh: pg_hba.conf rejects this user
        {"a user pg_hba.conf turns away", as(QStringLiteral("kv_refused_user")), QString(),
         kv::DbErrorKind::Unreachable, QStringLiteral("28000")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            kv::Database::open(c.spec, c.password);
            ADD_FAILURE() << "let in";
        } catch (const kv::DbError& e) {
            EXPECT_EQ(e.kind(), c.kind) << e.text().toStdString();
            EXPECT_EQ(e.code(), c.code) << e.text().toStdString();
        }
    }
    admin.exec(QStringLiteral("DROP ROLE %1").arg(noLogin));

    // windows混合认证: no user named, libpq signs in as the operating-system user, whom the server lacks
    const kvtest::SystemUserAs systemUser(kvtest::kUserWithoutRole);
    try {
        kv::Database::open(as(QString()));
        ADD_FAILURE() << "let in";
    } catch (const kv::DbError& e) {
        EXPECT_EQ(e.kind(), kv::DbErrorKind::UnknownUser) << e.text().toStdString();
        EXPECT_EQ(kv::openFailureText(e, kv::OpenForm::Manager),
                  QStringLiteral("服务器上没有用户 kv_no_role_user,不能用windows混合认证登录!"));
    }
}

TEST_F(OpenDBTest, PasswordComesFromTheProtectedSetting) {
    if (!kvtest::onPostgres()) GTEST_SKIP() << "the embedded engine has no login";
    kvtest::AccountSet set;
    kv::setAppProfileName(kvtest::scratchDir() + "/setupInfo.ini");
    kv::SetIniS("Kvostrel", "DBPassword", kv::protectSecret(kvtest::pgPassword()));
    kv::clearConnectionPassword();
    kv::setConnectionString(set.uri());
    EXPECT_TRUE(kv::openDB(0));
    EXPECT_TRUE(script.shown().isEmpty());
}

// A worker's connection opened like a given one signs in as that one did, on the worker's thread,
// while no shared connection or password is set.
TEST_F(OpenDBTest, AConnectionLikeAnotherSignsInAsItDid) {
    kvtest::AccountSet set;
    kv::Database session = set.open();
    session.exec("CREATE TABLE t_like (v INTEGER)");
    session.exec("INSERT INTO t_like (v) VALUES (7)");
    kv::setConnectionString(QString());
    const std::function<kv::Database()> open = kv::ownConnectionFactory(session);
    int seen = 0;
    QString failure;
    std::thread worker([&] {
        try {
            kv::Database own = open();
            seen = own.scalar("SELECT v FROM t_like").toInt();
        } catch (const kv::DbError& e) {
            failure = e.text();
        }
    });
    worker.join();
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(seen, 7);
}
