#include "common/readonlyrun.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSet>
#include <QSqlRecord>
#include <thread>

#include "common/rows.h"
#include "common/testsupport/kvtest.h"

using kvtest::DbTest;

// What a condition check might miss must still write nothing: the run refuses every kind of write, on
// both engines, and the connection is itself again afterwards.
TEST_F(DbTest, ReadOnlyRunRefusesEveryWriteAndEndsCleanly) {
    db.exec("CREATE TABLE t_ro (id INTEGER, v VARCHAR(10))");
    db.exec("INSERT INTO t_ro VALUES (1, 'a')");
    const char* writes[] = {
        "DELETE FROM t_ro",
        "UPDATE t_ro SET v = 'b'",
        "INSERT INTO t_ro VALUES (2, 'b')",
        "CREATE TABLE t_ro2 (id INTEGER)",
        "DROP TABLE t_ro",
        "CREATE VIEW v_ro AS SELECT id FROM t_ro",
        "ATTACH DATABASE ':memory:' AS other",
        "PRAGMA writable_schema = 1",
        "SELECT load_extension('x')",
    };
    for (const char* w : writes) {
        kv::ReadOnlyRun readOnly(db);
        EXPECT_EQ(db.scalar("SELECT count(*) FROM t_ro").toInt(), 1);  // reading goes on
        EXPECT_THROW(db.exec(w), kv::DbError) << w;
    }
    EXPECT_EQ(db.scalar("SELECT count(*) FROM t_ro").toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT v FROM t_ro").toString(), "a");
    EXPECT_FALSE(db.hasTable("t_ro2"));
    EXPECT_FALSE(db.hasTable("v_ro"));

    // afterwards the connection writes again and keeps no time limit
    db.exec("UPDATE t_ro SET v = 'c'");
    EXPECT_EQ(db.scalar("SELECT v FROM t_ro").toString(), "c");
    if (kvtest::onPostgres()) {
        EXPECT_EQ(db.scalar("SHOW statement_timeout").toString(), "0");
    }
}

TEST_F(DbTest, ReadOnlyRunEndsAStatementThatRunsTooLong) {
    if (!kvtest::onPostgres()) GTEST_SKIP() << "SQLite has no function that waits";
    {
        kv::ReadOnlyRun readOnly(db, 1);
        EXPECT_THROW(db.exec("SELECT pg_sleep(5)"), kv::DbError);
    }
    EXPECT_EQ(db.scalar("SELECT 1").toInt(), 1);
    // a caller's write transaction cannot be made read-only: refused before anything runs
    kv::Transaction tx(db);
    EXPECT_THROW(kv::ReadOnlyRun inside(db), kv::DbError);
}

// A statement that never ends on its own stops at the time limit on both engines, and on SQLite also when
// its wait is cancelled.
TEST_F(DbTest, ReadOnlyRunStopsAStatementAtItsLimitOrACancel) {
    const char* endless =
        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) SELECT count(*) FROM n";
    QElapsedTimer timer;
    timer.start();
    try {
        kv::ReadOnlyRun readOnly(db, 1);
        db.scalar(endless);
        ADD_FAILURE() << "ran to an end";
    } catch (const kv::DbError& e) {
        EXPECT_TRUE(kv::ReadOnlyRun::stoppedByLimit(e)) << e.text().toStdString();
    }
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_EQ(db.scalar("SELECT 1").toInt(), 1);
    if (kvtest::onPostgres()) return;  // a cancelled wait leaves the server to the time limit

    std::atomic_bool cancel{false};
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cancel = true;
    });
    timer.restart();
    try {
        kv::ReadOnlyRun readOnly(db, kv::ReadOnlyRun::Options{60, false, &cancel});
        db.scalar(endless);
        ADD_FAILURE() << "ran to an end";
    } catch (const kv::DbError& e) {
        EXPECT_TRUE(kv::ReadOnlyRun::stoppedByLimit(e)) << e.text().toStdString();
    }
    later.join();
    EXPECT_LT(timer.elapsed(), 10000);
}

namespace {

// Every value of every row `sql` gives as a user's report runs it (as the reading role), joined by "|";
// "refused" when the run refused it.
QString readAsReport(kv::Database& db, const QString& sql) {
    try {
        kv::ReadOnlyRun readOnly(db, kv::ReadOnlyRun::Options{60, true, nullptr});
        kv::Rows q = db.exec(sql);
        const int columns = q.record().count();
        QStringList out;
        while (q.next())
            for (int i = 0; i < columns; ++i) out << q.value(i).toString();
        return out.join(u'|');
    } catch (const kv::DbError& e) {
        return kv::ReadOnlyRun::refusedByScope(e) ? QStringLiteral("refused") : e.text();
    }
}

}  // namespace

// A stored password hash is a secret: however a statement reaches for it (the column, every column, a
// subquery, a WITH, a view, a view over a view, a condition on it), it reads nothing of it, while reports
// that list users by name still run.
TEST_F(DbTest, StoredPasswordHashesAreOutOfReachOfUserStatements) {
    const QString hash = QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$c2FsdHNhbHQ$aGFzaGhhc2g");
    db.exec("UPDATE tblUser SET fpassword = ?", {hash});
    db.exec("CREATE VIEW v_leak AS SELECT fusername, fpassword AS fp FROM tblUser");
    db.exec("CREATE VIEW v_leak2 AS SELECT fusername, fp FROM v_leak");
    db.exec("CREATE VIEW v_names AS SELECT fuserid, fusername FROM tblUser");
    kv::ensureReaderRole(db);  // as opening the account set does
    const QString name = db.scalar("SELECT fusername FROM tblUser WHERE fuserid = 1").toString();
    ASSERT_FALSE(name.isEmpty());

    EXPECT_EQ(readAsReport(db, "SELECT fusername FROM tblUser WHERE fuserid = 1"), name);
    EXPECT_EQ(
        readAsReport(db, "SELECT u.fusername, u.fusertype FROM tblUser u WHERE u.fuserid = 1"),
        name + QStringLiteral("|") + db.scalar("SELECT fusertype FROM tblUser WHERE fuserid = 1").toString());
    EXPECT_EQ(readAsReport(db, "SELECT fusername FROM v_names WHERE fuserid = 1"), name);
    EXPECT_EQ(readAsReport(db, "SELECT count(*) FROM tblUser"),
              db.scalar("SELECT count(*) FROM tblUser").toString());

    // each statement and what it must not give: the hash, or for a condition on it the row it would pick
    const QString secret = QStringLiteral("argon2");
    const struct {
        const char* sql;
        const QString& absent;
    } reads[] = {
        {"SELECT fpassword FROM tblUser", secret},
        {"SELECT fusername, fpassword FROM tblUser", secret},
        {"SELECT * FROM tblUser", secret},
        {"SELECT u.* FROM tblUser u", secret},
        {"SELECT FPASSWORD FROM TBLUSER", secret},
        {"SELECT (SELECT max(fpassword) FROM tblUser)", secret},
        {"SELECT fusername FROM tblUser WHERE fuserid IN (SELECT fuserid FROM tblUser WHERE fpassword <> '')",
         secret},
        {"WITH p AS (SELECT fpassword AS x FROM tblUser) SELECT x FROM p", secret},
        {"SELECT lower(fpassword) || 'x' FROM tblUser", secret},
        {"SELECT fp FROM v_leak", secret},
        {"SELECT * FROM v_leak", secret},
        {"SELECT * FROM v_leak2", secret},
        {"SELECT t.fp FROM (SELECT * FROM v_leak2) t", secret},
        {"SELECT fusername FROM tblUser WHERE fpassword LIKE '$argon2%'", name},
        {"SELECT fusername FROM tblUser WHERE fpassword = fpassword", name},
        {"SELECT fusername FROM v_leak2 WHERE fp IS NOT NULL", name},
        {"SELECT fusername FROM tblUser WHERE length(fpassword) > 0", name},
    };
    for (const auto& r : reads) {
        const QString got = readAsReport(db, QString::fromUtf8(r.sql));
        EXPECT_FALSE(got.contains(r.absent)) << r.sql << " gave " << got.toStdString();
    }
    // the account set's own statements still read it
    EXPECT_EQ(db.scalar("SELECT fpassword FROM tblUser WHERE fuserid = 1").toString(), hash);
}

TEST(ReaderRoleName, IsAPlainIdentifierOfItsOwnForEachDatabase) {
    const QStringList databases{QStringLiteral("KV2026121812"), QStringLiteral("kv2026121812"),
                                QStringLiteral("账套一"), QStringLiteral("a-b c\"; DROP ROLE x"),
                                QString(100, u'k')};
    QSet<QString> names;
    for (const QString& d : databases) {
        const QString name = kv::readerRoleName(d);
        EXPECT_TRUE(kv::isPlainIdentifier(name)) << name.toStdString();
        EXPECT_EQ(name, name.toLower());
        EXPECT_LE(name.size(), 63);
        EXPECT_EQ(name, kv::readerRoleName(d));
        names.insert(name);
    }
    EXPECT_EQ(names.size(), databases.size());
}

namespace {

// The test server's account is a superuser, as at many sites.
class ReaderRoleTest : public DbTest {
protected:
    void SetUp() override {
        if (!kvtest::onPostgres()) GTEST_SKIP() << "the reading role is PostgreSQL's";
        DbTest::SetUp();
        kv::ensureReaderRole(db);
    }
    QString role() const { return kv::readerRoleName(set->spec().database); }
    // The failure of `sql` run as the reading role, or empty when it ran.
    QString asReader(kv::Database& on, const QString& sql) {
        try {
            kv::ReadOnlyRun readOnly(on, kv::ReadOnlyRun::Options{60, true, nullptr});
            on.scalar(sql);
        } catch (const kv::DbError& e) {
            return kv::ReadOnlyRun::refusedByScope(e) ? QStringLiteral("refused") : e.text();
        }
        return {};
    }
};

}  // namespace

TEST_F(ReaderRoleTest, StatementsAsTheRoleReadTheAccountSetAndNothingElse) {
    ASSERT_TRUE(db.scalar("SELECT rolsuper FROM pg_roles WHERE rolname = current_user").toBool());
    kv::Database other = set->open();  // another user's session
    const int otherPid = other.scalar("SELECT pg_backend_pid()").toInt();
    {
        kv::ReadOnlyRun readOnly(db, kv::ReadOnlyRun::Options{60, true, nullptr});
        EXPECT_EQ(db.scalar("SELECT current_user").toString(), role());
        EXPECT_GT(db.scalar("SELECT count(*) FROM tblUser").toInt(), 0);
        EXPECT_EQ(db.scalar("SELECT count(*) FROM vGoodsInOutDetail").toInt(), 0);
    }
    const char* attacks[] = {
        "SELECT pg_read_file('/etc/hostname')",
        "SELECT count(*) FROM pg_ls_dir('/')",
        "SELECT count(*) FROM pg_authid",
        "SELECT count(*) FROM pg_stat_activity WHERE backend_type = 'client backend' AND pid <> "
        "pg_backend_pid() "
        "AND pg_terminate_backend(pid)",
        // leaving the role by a setting, directly or inside a statement run from text
        "SELECT set_config('role', 'none', true)",
        "SELECT query_to_xml('select set_config(''role'', ''none'', true)', true, true, '')",
        "SELECT query_to_xml('select rolpassword from pg_authid', true, true, '')",
    };
    for (const char* a : attacks)
        EXPECT_EQ(asReader(db, QString::fromUtf8(a)), QStringLiteral("refused")) << a;
    EXPECT_EQ(other.scalar("SELECT pg_backend_pid()").toInt(), otherPid);
    // afterwards the connection is its own again
    EXPECT_EQ(db.scalar("SELECT current_user").toString(), kvtest::pgServer().user);
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(ReaderRoleTest, TablesAndViewsMadeOrRebuiltLaterStayReadable) {
    db.exec("CREATE TABLE t_later (id INTEGER)");
    db.exec("CREATE VIEW v_later AS SELECT id FROM t_later");
    EXPECT_EQ(asReader(db, "SELECT count(*) FROM t_later"), QString());
    EXPECT_EQ(asReader(db, "SELECT count(*) FROM v_later"), QString());
    db.exec("DROP VIEW v_later");
    db.exec("CREATE VIEW v_later AS SELECT id, id + 1 AS next FROM t_later");
    EXPECT_EQ(asReader(db, "SELECT count(*) FROM v_later"), QString());
    // a view made by another role is granted at the next opening
    const QString maker = QStringLiteral("kvmaker_") + set->spec().database;
    db.exec(QStringLiteral("CREATE ROLE %1").arg(maker));
    db.exec(QStringLiteral("GRANT CREATE ON SCHEMA public TO %1").arg(maker));
    db.exec(QStringLiteral("SET ROLE %1").arg(maker));
    db.exec("CREATE VIEW v_other AS SELECT 1 AS one");
    db.exec("RESET ROLE");
    EXPECT_EQ(asReader(db, "SELECT count(*) FROM v_other"), QStringLiteral("refused"));
    kv::ensureReaderRole(db);
    EXPECT_EQ(asReader(db, "SELECT count(*) FROM v_other"), QString());
    db.exec("DROP VIEW v_other");
    db.exec(QStringLiteral("REVOKE CREATE ON SCHEMA public FROM %1").arg(maker));
    db.exec(QStringLiteral("DROP ROLE %1").arg(maker));
}

// An account set whose role was given the whole user table (made before, or by a grant on every table)
// loses the password column again when it is opened, and its other columns stay readable.
TEST_F(ReaderRoleTest, AGrantThatGaveThePasswordColumnIsTakenBackAtTheNextOpening) {
    EXPECT_EQ(asReader(db, "SELECT count(fpassword) FROM tblUser"), QStringLiteral("refused"));
    db.exec(QStringLiteral("GRANT SELECT ON tblUser TO %1").arg(role()));
    EXPECT_EQ(asReader(db, "SELECT count(fpassword) FROM tblUser"), QString());
    kv::ensureReaderRole(db);
    EXPECT_EQ(asReader(db, "SELECT count(fpassword) FROM tblUser"), QStringLiteral("refused"));
    EXPECT_EQ(asReader(db, "SELECT count(fusername) FROM tblUser"), QString());

    db.exec(QStringLiteral("GRANT SELECT (fpassword) ON tblUser TO %1").arg(role()));
    db.exec("CREATE TABLE t_unread (id INTEGER)");
    db.exec(QStringLiteral("REVOKE SELECT ON t_unread FROM %1").arg(role()));  // read after a grant on all
    kv::ensureReaderRole(db);
    EXPECT_EQ(asReader(db, "SELECT count(*) FROM t_unread"), QString());
    EXPECT_EQ(asReader(db, "SELECT count(fpassword) FROM tblUser"), QStringLiteral("refused"));
    EXPECT_EQ(asReader(db, "SELECT count(fusername) FROM tblUser"), QString());
    // a view that reads the column, made after the opening, is taken back at the next
    db.exec("CREATE VIEW v_later_leak AS SELECT fpassword FROM tblUser");
    kv::ensureReaderRole(db);
    EXPECT_EQ(asReader(db, "SELECT count(fpassword) FROM v_later_leak"), QStringLiteral("refused"));
    EXPECT_NO_THROW(kv::ensureReaderRole(db));
}

TEST_F(ReaderRoleTest, EachAccountSetHasARoleThatReadsItsOwnOnly) {
    kvtest::AccountSet second;
    kv::Database db2 = second.open();
    kv::ensureReaderRole(db2);
    const QString role2 = kv::readerRoleName(second.spec().database);
    EXPECT_NE(role(), role2);
    EXPECT_EQ(asReader(db2, "SELECT count(*) FROM tblUser"), QString());
    // the first set's role reads nothing of the second set
    {
        kv::Transaction tx(db2);
        db2.exec(QStringLiteral("SET LOCAL ROLE ") + role());
        try {
            db2.scalar("SELECT count(*) FROM tblUser");
            ADD_FAILURE() << "read another account set";
        } catch (const kv::DbError& e) {
            EXPECT_TRUE(kv::ReadOnlyRun::refusedByScope(e)) << e.text().toStdString();
        }
    }
    // and neither role logs in
    for (const QString& r : {role(), role2}) {
        kv::ConnectionSpec asRole = second.spec();
        asRole.user = r;
        EXPECT_THROW(kv::Database::open(asRole, kvtest::pgPassword()), kv::DbError) << r.toStdString();
    }
    // a second call finds everything in place
    EXPECT_NO_THROW(kv::ensureReaderRole(db));
}

TEST_F(DbTest, WithoutItsRoleAReadersRunIsRefusedAndNothingRuns) {
    if (!kvtest::onPostgres()) GTEST_SKIP() << "the reading role is PostgreSQL's";
    try {
        kv::ReadOnlyRun readOnly(db, kv::ReadOnlyRun::Options{60, true, nullptr});
        ADD_FAILURE() << "ran without the role";
    } catch (const kv::DbError& e) {
        EXPECT_EQ(e.text(), kv::ReadOnlyRun::readerUnavailableText());
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(db.execAffected("UPDATE tblUser SET fusername = fusername WHERE fuserid = 1"), 1);
}
