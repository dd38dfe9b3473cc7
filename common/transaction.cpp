/*
 * Opens and ends database transactions, and times the retries of a busy one. On PostgreSQL begin()
 * only marks a BEGIN as pending and sendPendingBegin() sends it later, while on SQLite BEGIN
 * IMMEDIATE goes out at once. inTx_ is set while a BEGIN is still pending, so commit() and
 * rollback() look at beginPending_ too and send nothing when it is set.
 */
#include "common/transaction.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

#include "common/cancel.h"

namespace kv {

void Database::sendPendingBegin() {
    if (!beginPending_) return;
    // Cleared before the exec, which then finds no BEGIN pending.
    beginPending_ = false;
    try {
        exec(QStringLiteral("BEGIN"));
    } catch (const DbError&) {
        // the caller's transaction has not started: it runs nothing until rolled back
        txLost_ = true;
        throw;
    }
}

void Database::begin() {
    if (inTx_) throw DbError(DbErrorKind::Statement, QStringLiteral("transaction already open"));
    if (engine() == Engine::PostgreSQL) {
        if (name_.isEmpty()) throw DbError(DbErrorKind::Unreachable, QStringLiteral("database not open"));
        beginPending_ = true;
    } else {
        exec(QStringLiteral("BEGIN IMMEDIATE"));
    }
    // Reached only when nothing threw, so a refused BEGIN IMMEDIATE leaves no transaction open.
    inTx_ = true;
    ++transactionsBegun_;
}

void Database::commit() {
    if (!inTx_) return;
    if (beginPending_) {  // nothing was sent
        beginPending_ = false;
        inTx_ = false;
        return;
    }
    try {
        exec(QStringLiteral("COMMIT"));
    } catch (const DbError& e) {
        inTx_ = false;
        if (e.kind() == DbErrorKind::ConnectionLost || e.kind() == DbErrorKind::OutcomeUnknown) {
            txLost_ = serverTx_ = false;
            throw;
        }
        // A failure of the ROLLBACK is swallowed, so the caller gets the COMMIT's error.
        try {
            exec(QStringLiteral("ROLLBACK"));
        } catch (...) {
        }
        throw;
    }
    inTx_ = false;
}

void Database::rollback() {
    if (!inTx_) return;
    inTx_ = false;
    if (beginPending_) {
        beginPending_ = false;
        return;
    }
    exec(QStringLiteral("ROLLBACK"));
}

RetryDeadline::RetryDeadline(Database& db)
    : end_(std::chrono::steady_clock::now() + std::chrono::milliseconds(busyWaitMs(db))) {}

RetryDeadline::Attempt::Attempt(Database& db, const RetryDeadline& deadline)
    : wait_(db.engine() == Engine::SQLite ? std::make_unique<BusyWaitLimit>(db, deadline.end_) : nullptr) {}

RetryDeadline::Attempt::~Attempt() = default;

int RetryDeadline::leftMs() const {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end_ - std::chrono::steady_clock::now())
            .count();
    // The cast drops fractions: 0.9 ms left gives 0, and passed() is then true.
    return left > 0 ? int(left) : 0;
}

void pauseBeforeRetry(int attempt, const RetryDeadline& deadline) {
    thread_local std::mt19937 rng{std::random_device{}()};
    // Attempt 1 pauses 1 to 5 ms, attempt 3 1 to 45 ms; attempt must be at least 1, as 0 would
    // leave the distribution an empty range.
    const int ceiling = 5 * attempt * attempt;
    const int pause = std::uniform_int_distribution<int>(1, ceiling)(rng);
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(pause, deadline.leftMs())));
}

void refuseAfterCommit() {
    throw DbError(DbErrorKind::Statement, QStringLiteral("a statement after the transaction's COMMIT"));
}

}  // namespace kv
