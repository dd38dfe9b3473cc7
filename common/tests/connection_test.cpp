#include "common/connection.h"

#include <gtest/gtest.h>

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
