/*
 * Gives tests throw-away account sets on SQLite or PostgreSQL, and helpers that bring such a
 * database into a wanted state. runTests sets up the scratch folder, the settings and the message
 * box script, runs gtest, then drops the PostgreSQL templates, so whatever needs the scratch
 * folder works only inside it. The first account set of a kind builds a template; each AccountSet
 * is a copy of one, removed by its destructor. Further helpers hold locks, watch other sessions
 * wait for them, or take the schema back to an earlier shape.
 */
#include "common/testsupport/kvtest.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>

#include "common/appsettings.h"
#include "common/msgbox.h"
#include "common/password.h"
#include "common/readonlyrun.h"
#include "common/transaction.h"

namespace kvtest {

namespace {

// Points at a local of runTests: null before it starts, not to be used after it returns.
QTemporaryDir* g_dir = nullptr;
std::atomic<int> g_seq{0};
// Has no lock of its own, unlike the atomic counter, so account sets are to be created from one
// thread at a time.
QHash<int, QString> g_templates;  // template kind -> SQLite file or PostgreSQL database

// In process 4711 the first call with "kvset" gives kvset_4711_1. The process id keeps programs
// sharing a server apart, the counter the names within one program. PostgreSQL folds unquoted
// names to lower case, so a prefix must be lower case to match when connecting.
QString uniqueName(const QString& prefix) {
    return QStringLiteral("%1_%2_%3").arg(prefix).arg(QCoreApplication::applicationPid()).arg(++g_seq);
}

QString templateFor(kv::AccountTemplate t) {
    const int key = int(t);
    if (g_templates.contains(key)) return g_templates.value(key);
    QString name;
    if (engine() == kv::Engine::SQLite) {
        name = scratchDir() + QStringLiteral("/template_%1.kv").arg(key);
        QString err;
        if (!kv::buildSqliteAccountSet(name, t, &buildTemplate, &err))
            throw kv::DbError(kv::DbErrorKind::Statement, err);
    } else {
        name = uniqueName(QStringLiteral("kvtmpl"));
        {
            kv::Database admin = kv::Database::open(pgServer(), pgPassword());
            admin.exec(QStringLiteral("CREATE DATABASE %1").arg(name));
        }
        // PostgreSQL refuses to copy a template database while another session is connected to it,
        // so no connection to it may be kept beyond this branch.
        kv::Database db = kv::Database::open(pgServer(name), pgPassword());
        buildTemplate(db, t);
    }
    // Reached only after a successful build; after a failed one the next call tries again.
    g_templates.insert(key, name);
    return name;
}

// SQLite templates need no step here: they lie in the scratch folder and go with it. Errors are
// swallowed, as the test result already stands.
void dropTemplates() {
    if (engine() != kv::Engine::PostgreSQL) return;
    try {
        kv::Database admin = kv::Database::open(pgServer(), pgPassword());
        for (const QString& n : std::as_const(g_templates))
            admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(n));
    } catch (...) {
    }
}

}  // namespace

// An unset variable, or another spelling such as "PostgreSQL", selects SQLite.
kv::Engine engine() {
    return qEnvironmentVariable("KV_TEST_ENGINE") == QLatin1String("postgresql") ? kv::Engine::PostgreSQL
                                                                                 : kv::Engine::SQLite;
}

bool onPostgres() { return engine() == kv::Engine::PostgreSQL; }

kv::ConnectionSpec pgServer(const QString& database) {
    kv::ConnectionSpec s;
    s.engine = kv::Engine::PostgreSQL;
    s.host = qEnvironmentVariable("KV_TEST_PG_HOST");
    s.port = qEnvironmentVariableIntValue("KV_TEST_PG_PORT");
    s.user = qEnvironmentVariable("KV_TEST_PG_USER");
    s.database = database;
    return s;
}

QString pgPassword() { return qEnvironmentVariable("KV_TEST_PG_PASSWORD"); }

// The old value is taken before the body overwrites it. had_ is kept apart because qgetenv gives
// an empty array both for an unset and for an empty variable. The change holds for the whole
// process.
SystemUserAs::SystemUserAs(const QString& user)
    : had_(qEnvironmentVariableIsSet("PGUSER")), before_(qgetenv("PGUSER")) {
    qputenv("PGUSER", user.toUtf8());
}

SystemUserAs::~SystemUserAs() {
    if (had_)
        qputenv("PGUSER", before_);
    else
        qunsetenv("PGUSER");
}

QString scratchDir() { return g_dir->path(); }

// A positive ageMs dates the file back: 5000 makes it five seconds old. A failed ASSERT leaves
// only this function; the caller runs on.
void leaveLockFile(const QString& path, const QByteArray& text, int ageMs) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(text), text.size());
    ASSERT_TRUE(f.flush());  // a write still buffered would set the time again when the file closes
    if (ageMs > 0) {
        ASSERT_TRUE(
            f.setFileTime(QDateTime::currentDateTime().addMSecs(-ageMs), QFileDevice::FileModificationTime));
    }
}

qint64 endedProcessId() {
    QProcess ended;
    ended.start(QStringLiteral("/bin/true"), {});
    if (!ended.waitForStarted()) ADD_FAILURE() << "/bin/true did not start";
    // Read before the wait, since QProcess reports 0 once the process has ended.
    const qint64 pid = ended.processId();
    ended.waitForFinished();
    return pid;
}

// Rows (1,a) and (2,b) from a first statement and none from a second give "1,a;2,b;|;|": the bars
// show which statement a row came from. Statements must be Latin-1.
QString rowsText(kv::Database& db, std::initializer_list<const char*> statements) {
    QStringList out;
    for (const char* sql : statements) {
        kv::Rows q = db.exec(QString::fromLatin1(sql));
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i) row << q.value(i).toString();
            out << row.join(u',');
        }
        out << QStringLiteral("|");
    }
    return out.join(u';');
}

// For SQLite, length 5 takes (5+1)/2 = 3 zero bytes, which hex turns into six digits, cut to five.
// The text is thus zeros there and x's on PostgreSQL; only its length agrees. Rows count from 1,
// and a count below 1 still yields the first.
QString generatedRows(int rows, int length, const QString& numberColumn, const QString& textColumn) {
    const QString text =
        onPostgres() ? QStringLiteral("repeat('x', %1)").arg(length)
                     : QStringLiteral("substr(hex(zeroblob(%1)), 1, %2)").arg((length + 1) / 2).arg(length);
    return QStringLiteral(
               "with recursive n(x) as (select 1 union all select x + 1 from n where x < %1) "
               "select x as %2, %3 as %4 from n")
        .arg(rows)
        .arg(numberColumn, text, textColumn);
}

AccountSet::AccountSet(kv::AccountTemplate t) {
    const QString tmpl = templateFor(t);
    if (engine() == kv::Engine::SQLite) {
        spec_.engine = kv::Engine::SQLite;
        spec_.path = scratchDir() + u'/' + uniqueName(QStringLiteral("set")) + QStringLiteral(".kv");
        if (!QFile::copy(tmpl, spec_.path))
            throw kv::DbError(kv::DbErrorKind::Statement, QStringLiteral("copy failed"));
        QFile::setPermissions(spec_.path, QFile::ReadOwner | QFile::WriteOwner);
    } else {
        const QString name = uniqueName(QStringLiteral("kvset"));
        kv::Database admin = kv::Database::open(pgServer(), pgPassword());
        admin.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name, tmpl));
        spec_ = pgServer(name);
    }
}

// Goes by the engine stored in spec_. A destructor must not throw, hence the catch; FORCE ends
// sessions a test left open.
AccountSet::~AccountSet() {
    if (spec_.engine == kv::Engine::SQLite) {
        QFile::remove(spec_.path);
        return;
    }
    try {
        kv::Database admin = kv::Database::open(pgServer(), pgPassword());
        admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(spec_.database));
        // Comes after the database is dropped: PostgreSQL refuses to drop a role that objects in a
        // database still depend on.
        kv::dropReaderRole(admin, spec_.database);
    } catch (...) {
    }
}

QString AccountSet::password() const {
    return spec_.engine == kv::Engine::PostgreSQL ? pgPassword() : QString();
}

kv::Database AccountSet::open() const { return kv::Database::open(spec_, password()); }

// PostgreSQL only. With several other sessions it ends whichever the query lists first, waiting up
// to 5000 ms for it to be gone.
void endOtherConnection(kv::Database& from) {
    const QVariant pid = from.scalar(QStringLiteral(
        "SELECT pid FROM pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid() "
        "AND backend_type = 'client backend'"));
    ASSERT_TRUE(pid.isValid()) << "no other connection";
    ASSERT_TRUE(from.scalar(QStringLiteral("SELECT pg_terminate_backend(?, 5000)"), {pid.toInt()}).toBool());
}

// Returns once the lock is held. The caller must join the thread, and keep `set` alive until then,
// because the thread uses it by reference.
std::thread holdWrites(const AccountSet& set, int ms) {
    std::promise<void> holding;
    std::future<void> held = holding.get_future();
    std::thread holder([&set, ms, holding = std::move(holding)]() mutable {
        kv::Database own = set.open();
        kv::Transaction tx(own);  // SQLite: BEGIN IMMEDIATE, the file's write lock
        if (own.engine() == kv::Engine::PostgreSQL)
            own.exec(QStringLiteral("LOCK TABLE tblItem IN EXCLUSIVE MODE"));
        holding.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        tx.commit();
    });
    held.wait();
    return holder;
}

int lockWaiters(kv::Database& from) {
    return from
        .scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND "
                               "wait_event_type = 'Lock'"))
        .toInt();
}

void asKeysBeforeTheyFollowedTheirCodes(kv::Database& db) {
    const bool pg = db.engine() == kv::Engine::PostgreSQL;
    for (const char* table : {"tblItem", "tblSubType"})
        db.exec((pg ? QStringLiteral("DROP TRIGGER IF EXISTS tr_%1_numberkey ON %1")
                    : QStringLiteral("DROP TRIGGER IF EXISTS tr_%1_numberkey"))
                    .arg(QLatin1String(table)));
    // The triggers go first, as PostgreSQL keeps a function that a trigger still uses.
    if (pg) db.exec(QStringLiteral("DROP FUNCTION IF EXISTS kv_numberkey_cleared()"));
    db.exec(QStringLiteral("DROP INDEX IF EXISTS ix_tblItem_numberkey_prefix"));
}

// Tries tblItem first and tblSubType when no item has the id. fNumberKey is not part of either
// update.
void renameAsEarlierRelease(kv::Database& db, int itemId, const QString& code) {
    if (db.execAffected(QStringLiteral("UPDATE tblItem SET fNumber = ?, fShortNumber = ? WHERE fitemid = ?"),
                        {code, code, itemId}) == 1)
        return;
    db.execAffected(QStringLiteral("UPDATE tblSubType SET fNumber = ? WHERE fitemid = ?"), {code, itemId});
}

// Polls every 10 ms for at most 30 seconds. Waiters are counted before `done` is asked, so enough
// of them win even if the work has just finished. `done` may be empty.
bool seenWaiting(kv::Database& from, int n, const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        if (lockWaiters(from) >= n) return true;
        if ((done && done()) || std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Triggers and indexes on fNumberKey go before the column, which SQLite would otherwise refuse to
// drop. Not repeatable: the second DROP INDEX would find nothing.
void asEarlierRelease(kv::Database& db) {
    asKeysBeforeTheyFollowedTheirCodes(db);
    for (const char* table : {"tblItem", "tblSubType"}) {
        db.exec(QStringLiteral("DROP INDEX ix_%1_numberkey").arg(QLatin1String(table)));
        db.exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN fNumberKey").arg(QLatin1String(table)));
    }
    if (db.engine() == kv::Engine::SQLite)
        db.exec(
            QStringLiteral("CREATE INDEX ix_tblItem_code_lower ON tblItem (fitemclassid, lower(fNumber))"));
}

void DbTest::SetUp() {
    set = std::make_unique<AccountSet>();
    db = set->open();
}

void DbTest::TearDown() {
    // Closed before the set's destructor removes the database beneath it.
    db.close();
    set.reset();
}

// Must run before the application object exists, as Qt picks its platform then. A non-empty choice
// is kept.
void useOffscreenPlatform() {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
}

int runTests(int argc, char** argv) {
    QTemporaryDir dir;
    kvtest::g_dir = &dir;
    qputenv("VUSK_DATA_DIR", (dir.path() + QStringLiteral("/data")).toLocal8Bit());
    kv::setAppSettingsRoot(dir.path() + QStringLiteral("/settings"));
    kv::usePasswordTestCost(true);
    // a test server shared by many sanitized test programs at once can be slow to answer
    kv::setConnectTimeout(60);
    // A message box a test did not script is recorded and answered, never left waiting.
    kv::MsgBoxScript unscripted;
    ::testing::InitGoogleTest(&argc, argv);
    // Without a server no test runs: the result is 1 where KV_REQUIRE_PG is "1", otherwise 77.
    if (kvtest::onPostgres() && qEnvironmentVariable("KV_TEST_PG_HOST").isEmpty()) {
        if (qEnvironmentVariable("KV_REQUIRE_PG") == QLatin1String("1")) {
            std::fprintf(stderr, "PostgreSQL test server not configured (KV_TEST_PG_HOST)\n");
            return 1;
        }
        std::fprintf(stderr, "skipped: no PostgreSQL test server\n");
        return 77;
    }
    int rc = RUN_ALL_TESTS();
    kvtest::dropTemplates();
    return rc;
}

// Starts from this process's environment, so the VUSK_DATA_DIR set by runTests is inherited and
// must be replaced too. `home` has to outlive the program started with it.
QProcessEnvironment programEnvironmentIn(const QTemporaryDir& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
    env.insert(QStringLiteral("VUSK_DATA_DIR"), home.path() + QStringLiteral("/vusk"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

}  // namespace kvtest
