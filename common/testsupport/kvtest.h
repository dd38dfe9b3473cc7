#pragma once

#include <gtest/gtest.h>

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <initializer_list>
#include <memory>
#include <thread>

#include "common/database.h"
#include "common/schema/accountschema.h"

namespace kvtest {

// The engine this run of the test binary works on (KV_TEST_ENGINE: sqlite or postgresql).
kv::Engine engine();
bool onPostgres();

// The throwaway PostgreSQL server of the test command (KV_TEST_PG_HOST, _PORT, _USER, _PASSWORD).
kv::ConnectionSpec pgServer(const QString& database = QStringLiteral("postgres"));
QString pgPassword();

// A user the test server has no role for, yet lets in without a password (scripts/pg-cluster.sh), as a
// server that trusts the operating-system user (peer, trust) does: the server answers that the role
// does not exist.
inline const QString kUserWithoutRole = QStringLiteral("kv_no_role_user");

// While it lives, a connection that names no user signs in as `user`, as libpq signs in as the
// operating-system user (libpq takes PGUSER first).
class SystemUserAs {
public:
    explicit SystemUserAs(const QString& user);
    ~SystemUserAs();
    SystemUserAs(const SystemUserAs&) = delete;
    SystemUserAs& operator=(const SystemUserAs&) = delete;

private:
    bool had_;
    QByteArray before_;
};

// A temporary folder for this test process (data folder and settings live under it).
QString scratchDir();

// A lock file at `path` holding `text`, last written `ageMs` ago, as a killed or another program leaves one.
void leaveLockFile(const QString& path, const QByteArray& text, int ageMs);
// The id of a process that has ended (none runs with it now).
qint64 endedProcessId();

// A query of `rows` rows, each its number as `numberColumn` and a text of `length` characters as
// `textColumn`, made by the engine under test (large results without tables to fill).
QString generatedRows(int rows, int length, const QString& numberColumn, const QString& textColumn);

// The rows of each statement as one text (cells joined by ',', rows by ';', statements ended by '|'):
// what a test compares before and after an operation that must leave those rows as they were.
QString rowsText(kv::Database& db, std::initializer_list<const char*> statements);

// Fills an empty database as this test program's account sets: defined once in each test program, by
// the fixture of its layer that kv_add_test links (cmake/KvTest.cmake): below the bill framework the schema
// alone (schemaonly.cpp beside this file), from the framework up with the views the framework
// generates from the kinds (bills/framework/testsupport/wholeaccountset.cpp).
void buildTemplate(kv::Database& db, kv::AccountTemplate t);

// A fresh account set on the engine under test, dropped when the object goes.
class AccountSet {
public:
    explicit AccountSet(kv::AccountTemplate t = kv::AccountTemplate::Empty);
    ~AccountSet();
    AccountSet(const AccountSet&) = delete;
    AccountSet& operator=(const AccountSet&) = delete;

    const kv::ConnectionSpec& spec() const { return spec_; }
    QString uri() const { return spec_.uri(); }
    QString password() const;
    kv::Database open() const;

private:
    kv::ConnectionSpec spec_;
};

// PostgreSQL: ends the backend of the one other client connection to `from`'s database, as a server
// restart or a dropped network would, and waits until it has gone.
void endOtherConnection(kv::Database& from);

// PostgreSQL: how many sessions of `from`'s database wait for a lock now (other tests' databases on the
// same server are not counted).
int lockWaiters(kv::Database& from);
// PostgreSQL: waits, up to half a minute, until `n` sessions of `from`'s database wait for a lock (or
// `done` says the work came to its end without); whether they did.
bool seenWaiting(kv::Database& from, int n = 1, const std::function<bool()>& done = {});

// Another session holds the writes of `set` (SQLite: the whole file; PostgreSQL: table tblItem) from when
// the call returns, for `ms` milliseconds; join the thread to wait for its end.
std::thread holdWrites(const AccountSet& set, int ms);

// Makes an account set as the release before the codes' keys made it: no fNumberKey beside the codes
// of tblItem and tblSubType, and the index of lower(fNumber) it read codes by.
void asEarlierRelease(kv::Database& db);
// Makes an account set as the release that added the codes' keys brought it up to date: the keys are
// there, but nothing clears one that a code written without it leaves behind, and the list's search has
// no index of the keys' prefixes.
void asKeysBeforeTheyFollowedTheirCodes(kv::Database& db);
// Changes the code of a record of tblItem (its short code with it) or of tblSubType as an earlier
// release does: the code alone, its key left as it was.
void renameAsEarlierRelease(kv::Database& db, int itemId, const QString& code);

// Test fixture with one fresh empty account set per test.
class DbTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::unique_ptr<AccountSet> set;
    kv::Database db;
};

// What a test program's main runs once its application is made (testmain.cpp, coretestmain.cpp): the
// tests, in a private folder of data and settings, on the engine KV_TEST_ENGINE names.
int runTests(int argc, char** argv);
// The offscreen platform unless QT_QPA_PLATFORM names another, before a window's application is made.
void useOffscreenPlatform();
// The environment of a program a test starts: its settings and data folders inside `home`, and no screen.
QProcessEnvironment programEnvironmentIn(const QTemporaryDir& home);

}  // namespace kvtest

// Readable QString values in test failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace kv {
inline void PrintTo(const Decimal& d, std::ostream* os) { *os << d.toString().toStdString(); }
}  // namespace kv
