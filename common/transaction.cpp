#include "common/transaction.h"

#include <chrono>
#include <random>
#include <thread>

namespace kv {

void Database::sendPendingBegin() {
    if (!beginPending_) return;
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
    inTx_ = true;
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

void pauseBeforeRetry(int attempt) {
    // a random pause that grows with the attempts, so two sessions that met once do not meet again
    thread_local std::mt19937 rng{std::random_device{}()};
    const int ceiling = 5 * attempt * attempt;
    std::this_thread::sleep_for(
        std::chrono::milliseconds(std::uniform_int_distribution<int>(1, ceiling)(rng)));
}

void refuseAfterCommit() {
    throw DbError(DbErrorKind::Statement, QStringLiteral("a statement after the transaction's COMMIT"));
}

}  // namespace kv
