#pragma once

#include <QString>
#include <chrono>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/database.h"

namespace kv {

class BusyWaitLimit;

// The refusal of a statement sent on a transaction after its COMMIT: it would run outside it.
[[noreturn]] void refuseAfterCommit();

// Runs a transaction's last statements `f` (its COMMIT with them): `done` once they returned, or once a
// failure left the transaction no longer open (`stillOpen` false); refused when `done` already.
template <class F, class StillOpen>
auto endTransaction(bool& done, F& f, StillOpen stillOpen) -> decltype(f()) {
    if (done) refuseAfterCommit();
    try {
        if constexpr (std::is_void_v<decltype(f())>) {
            f();
            done = true;
        } else {
            auto out = f();
            done = true;
            return out;
        }
    } catch (...) {
        if (!stillOpen()) done = true;
        throw;
    }
}

// Rolls back unless committed. Once its COMMIT has been sent it takes no statement more.
class Transaction {
public:
    explicit Transaction(Database& db) : db_(db) { db_.begin(); }
    ~Transaction() {
        if (!done_ && db_.inTransaction()) {
            try {
                db_.rollback();
            } catch (...) {
            }
        }
    }
    void commit() {
        last([&] { db_.commit(); });
    }
    // Runs the transaction's last statement and commits (Database::selectThenCommit).
    std::vector<QVariantList> selectThenCommit(const QString& sql, const Params& params = {}) {
        return last([&] { return db_.selectThenCommit(sql, params); });
    }
    // The same for several statements (Database::selectEachThenCommit).
    std::vector<std::vector<QVariantList>> selectEachThenCommit(
        const std::vector<std::pair<QString, Params>>& statements) {
        return last([&] { return db_.selectEachThenCommit(statements); });
    }
    // Its COMMIT has been sent (whatever came back).
    bool committed() const { return done_; }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    // The transaction's end: done once it returned, or once a failure left no transaction open (a
    // statement refused before the COMMIT leaves it for the rollback).
    template <class F>
    auto last(F&& f) -> decltype(f()) {
        return endTransaction(done_, f, [this] { return db_.inTransaction(); });
    }
    Database& db_;
    bool done_ = false;
};

// Joins the caller's transaction when one is open (its commit and rollback stay the caller's),
// else runs its own, rolled back unless committed. Once committed it takes no statement more.
class JoiningTransaction {
public:
    explicit JoiningTransaction(Database& db) : db_(db), own_(!db.inTransaction()) {
        if (own_) db_.begin();
    }
    ~JoiningTransaction() {
        if (own_ && !done_ && db_.inTransaction()) {
            try {
                db_.rollback();
            } catch (...) {
            }
        }
    }
    void commit() {
        last([&] {
            if (own_) db_.commit();
        });
    }
    // Runs the transaction's last statement and commits (Database::selectThenCommit); joined, only
    // the statement runs and the commit stays the caller's.
    std::vector<QVariantList> selectThenCommit(const QString& sql, const Params& params = {}) {
        return last([&] { return own_ ? db_.selectThenCommit(sql, params) : db_.select(sql, params); });
    }
    // The same for several statements (Database::selectEachThenCommit).
    std::vector<std::vector<QVariantList>> selectEachThenCommit(
        const std::vector<std::pair<QString, Params>>& statements) {
        return last([&] { return own_ ? db_.selectEachThenCommit(statements) : db_.selectEach(statements); });
    }
    // Its last statements have gone: committed, or (joined) left to the caller's commit.
    bool committed() const { return done_; }
    JoiningTransaction(const JoiningTransaction&) = delete;
    JoiningTransaction& operator=(const JoiningTransaction&) = delete;

private:
    // As Transaction's: joined, a failure leaves the caller's transaction to the caller.
    template <class F>
    auto last(F&& f) -> decltype(f()) {
        return endTransaction(done_, f, [this] { return !own_ || db_.inTransaction(); });
    }
    Database& db_;
    bool own_;
    bool done_ = false;
};

// How often inRetriedTransaction runs a transaction that other sessions keep from its end.
inline constexpr int kTransactionAttempts = 8;

// The time a retried transaction has for all its attempts: the wait the connection promises one
// statement (busyWaitMs), counted from the first attempt.
class RetryDeadline {
public:
    explicit RetryDeadline(Database& db);
    // What is left of it, in ms (0 once it has passed).
    int leftMs() const;
    bool passed() const { return leftMs() == 0; }

    // While it lives, no statement of `db` waits for another connection's lock past the deadline
    // (SQLite; the server's waits are its own).
    class Attempt {
    public:
        Attempt(Database& db, const RetryDeadline& deadline);
        ~Attempt();
        Attempt(const Attempt&) = delete;
        Attempt& operator=(const Attempt&) = delete;

    private:
        std::unique_ptr<BusyWaitLimit> wait_;
    };

private:
    std::chrono::steady_clock::time_point end_;
};

// A stop has been asked for the statements of `db`: the program's end, or a CancelToken that watches it
// (SQLite; on PostgreSQL the statement a stop ends fails as stopped by the server, never as busy).
bool stopAskedFor(Database& db);

// A random pause that grows with the attempts, so two sessions that met once do not meet again; it
// ends with the deadline.
void pauseBeforeRetry(int attempt, const RetryDeadline& deadline);

// Runs `body(tx)` in a write transaction; `body` commits it (returning without commit rolls back).
// A deadlock, a serialization failure or a busy SQLite file rolls the whole transaction back and runs it
// again, a few times with a short random pause, all within the wait the connection promises one
// statement: on SQLite no attempt waits past what is left of it for another connection's lock, and a
// transaction still kept from its end then throws DbError (Busy) with busyText(). Inside a transaction
// the caller already holds, `body` joins it and runs once (the caller decides).
template <class F>
auto inRetriedTransaction(Database& db, F&& body) -> decltype(body(std::declval<JoiningTransaction&>())) {
    if (db.inTransaction()) {
        JoiningTransaction tx(db);
        return body(tx);
    }
    const RetryDeadline deadline(db);
    for (int attempt = 1;; ++attempt) {
        try {
            const RetryDeadline::Attempt within(db, deadline);
            JoiningTransaction tx(db);
            return body(tx);
        } catch (const DbError& e) {
            // nothing runs again once a stop (the program's end, the user's 取消) ended its wait
            if (e.kind() != DbErrorKind::Busy || stopAskedFor(db)) throw;
            if (attempt >= kTransactionAttempts || deadline.passed())
                throw DbError(DbErrorKind::Busy, busyText());
        }
        pauseBeforeRetry(attempt, deadline);
    }
}

}  // namespace kv
