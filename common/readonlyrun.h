#pragma once

#include <atomic>
#include <memory>

#include "common/database.h"

namespace kv {

// While it lives, `db` can only read: on PostgreSQL the statements run in a read-only transaction with a
// statement time limit, on SQLite under an authorizer that allows reading only and a progress handler that
// stops a statement at the same limit. Queries that carry a condition written by a user or handed over by a
// caller (a fixed query condition, a picker's filter) run inside one, so a trick the condition check missed
// still writes nothing and cannot hold the server. The transaction is rolled back and the authorizer and
// handler removed when it goes. The stored password hashes are out of its reach: on SQLite the authorizer
// reads them as NULL, on PostgreSQL the reading role may not read them (ensureReaderRole).
// Throws DbError when `db` is in a write transaction of its caller (PostgreSQL cannot make that read-only).
class ReadOnlyRun {
public:
    static constexpr int kTimeLimitSeconds = 60;

    struct Options {
        int timeLimitSeconds = kTimeLimitSeconds;
        // PostgreSQL: the statements run as the account set's reading role (readerRoleName), which can
        // read the account set's tables and views and nothing else; the run is refused with
        // readerUnavailableText() when that role cannot be taken. Statements written by users (the
        // user-defined reports) run so, since the account set's own role may be a superuser.
        bool asReader = false;
        // SQLite: a statement stops at its next step once this is set (a cancelled wait).
        const std::atomic_bool* cancel = nullptr;
        // SQLite: the longest text or blob a statement may read or make, in bytes (0: the engine's own); a
        // longer one fails with SQLITE_TOOBIG before it is held.
        qint64 maxValueBytes = 0;
    };

    explicit ReadOnlyRun(Database& db, int timeLimitSeconds = kTimeLimitSeconds);
    ReadOnlyRun(Database& db, const Options& options);
    ~ReadOnlyRun();
    ReadOnlyRun(const ReadOnlyRun&) = delete;
    ReadOnlyRun& operator=(const ReadOnlyRun&) = delete;

    // Whether a statement failed because the time limit (or a cancel) stopped it.
    static bool stoppedByLimit(const DbError& e);
    // Whether a statement failed because it tried more than the run allows (a write, a file, a function
    // or table out of reach).
    static bool refusedByScope(const DbError& e);
    static QString readerUnavailableText();

private:
    struct SqliteGuard;
    Database& db_;
    bool pgTransaction_ = false;
    void* sqlite_ = nullptr;  // the connection whose authorizer and handler are set
    int sqliteLength_ = -1;   // its length limit before the run, when the run set one
    bool previousRowsOnDemand_ = false;
    std::unique_ptr<SqliteGuard> guard_;
};

// The account set's reading role on PostgreSQL: a NOLOGIN role per database, named from the database's
// name (a plain identifier whatever the name holds; several account sets on one server each have their own).
QString readerRoleName(const QString& database);

// Makes the reading role of `db`'s account set when it is missing and lets it read every table and view of
// the account set, those created later included (default privileges of the role that creates them; views
// made by another role are granted at the next call), except the secrets: the password column of
// tblUser (the role reads the table's other columns) and any view that reads it; a grant that gave them
// (an account set made before, a later grant on every table) is taken back at the next call. The connected
// role takes membership in it when it is no superuser, so that it may take it; a superuser's account set also
// keeps the function that changes settings (and with them the role) from PUBLIC, so a statement cannot leave
// the reading role. Cheap when all is in place. Nothing on SQLite. Throws DbError (no right to create roles,
// ...).
void ensureReaderRole(Database& db);

// Drops the reading role of a database that was dropped (`admin` on the same server); a role that still
// holds rights elsewhere stays.
void dropReaderRole(Database& admin, const QString& database) noexcept;

}  // namespace kv
