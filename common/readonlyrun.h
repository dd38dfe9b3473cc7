#pragma once

#include "database.h"

namespace kv {

// While it lives, `db` can only read: on PostgreSQL the statements run in a read-only transaction with a
// statement time limit, on SQLite under an authorizer that allows reading only. Queries that carry a
// condition written by a user or handed over by a caller (a fixed query condition, a picker's filter) run
// inside one, so a trick the condition check missed still writes nothing and cannot hold the server.
// The transaction is rolled back and the authorizer removed when it goes.
// Throws DbError when `db` is in a write transaction of its caller (PostgreSQL cannot make that read-only).
class ReadOnlyRun {
public:
    static constexpr int kTimeLimitSeconds = 60;

    explicit ReadOnlyRun(Database& db, int timeLimitSeconds = kTimeLimitSeconds);
    ~ReadOnlyRun();
    ReadOnlyRun(const ReadOnlyRun&) = delete;
    ReadOnlyRun& operator=(const ReadOnlyRun&) = delete;

private:
    Database& db_;
    bool pgTransaction_ = false;
    void* sqlite_ = nullptr;  // the connection whose authorizer is set
};

}  // namespace kv
