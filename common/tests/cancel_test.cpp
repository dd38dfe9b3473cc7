#include "common/cancel.h"

#include <QThread>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "common/readonlyrun.h"
#include "common/testsupport/kvtest.h"
#include "common/transaction.h"

namespace {

using CancelTest = kvtest::DbTest;

// A statement that would run for hours, on a connection of the worker's own inside a transaction that
// has written a row: the stop ends the statement, the rollback takes the row, and the connection
// serves the next statement.
TEST_F(CancelTest, AStopEndsTheRunningStatementAndItsTransactionChangesNothing) {
    db.exec("CREATE TABLE t_cancel (a INTEGER)");
    kv::CancelToken stop;
    std::atomic<bool> stopped{false};
    std::atomic<bool> ranToItsEnd{false};
    QString afterwards;
    QThread* worker = QThread::create([&] {
        kv::Database own = set->open();
        const kv::CancelToken::Watch watch = stop.watch(own);
        try {
            kv::Transaction tx(own);
            own.exec("INSERT INTO t_cancel (a) VALUES (1)");
            own.scalar("SELECT count(*) FROM (" + kvtest::generatedRows(2000000000, 1, "n", "t") + ") g");
            ranToItsEnd = true;
            tx.commit();
        } catch (const kv::DbError&) {
            stopped = true;
        }
        afterwards = own.scalar("SELECT count(*) FROM t_cancel").toString();
    });
    worker->start();
    // the statement may not have started yet: the stop is asked again until the worker ends
    while (!worker->wait(20)) stop.cancel();
    delete worker;
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(ranToItsEnd);
    EXPECT_EQ(afterwards, "0");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM t_cancel").toInt(), 0);
    EXPECT_THROW(stop.check(), kv::Cancelled);
}

// A write that waits for another connection's lock (on SQLite the file's, which it waits for up to 15 s):
// a stop ends the wait at once and nothing is stored; unstopped, it waits and is stored once the lock
// is let go.
TEST_F(CancelTest, AStopEndsAWaitForAnotherConnectionsLock) {
    using Clock = std::chrono::steady_clock;
    const struct {
        const char* what;
        int holdMs;
        bool stop;
    } cases[] = {{"stopped", 4000, true}, {"let go", 300, false}};
    int id = 900000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ++id;
        std::thread holder = kvtest::holdWrites(*set, c.holdMs);
        kv::CancelToken stop;
        std::atomic<bool> stored{false};
        QThread* worker = QThread::create([&] {
            kv::Database own = set->open();
            const kv::CancelToken::Watch watch = stop.watch(own);
            try {
                kv::Transaction tx(own);
                own.exec("INSERT INTO tblItem (fitemid, fNumber, fName, fitemclassid) VALUES (?, ?, 'w', 3)",
                         {id, QString::number(id)});
                tx.commit();
                stored = true;
            } catch (const kv::DbError&) {
            }
        });
        worker->start();
        std::this_thread::sleep_for(std::chrono::milliseconds(c.stop ? 300 : 0));
        const auto stoppedAt = Clock::now();
        if (c.stop) stop.cancel();
        // on PostgreSQL a stop reaches only the statement running when it comes
        while (!worker->wait(20))
            if (c.stop) stop.cancel();
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - stoppedAt).count();
        delete worker;
        holder.join();
        EXPECT_EQ(stored, !c.stop);
        if (c.stop) {
            EXPECT_LT(ms, 1000);
        }
        EXPECT_EQ(db.scalar("SELECT count(*) FROM tblItem WHERE fitemid = ?", {id}).toInt(), c.stop ? 0 : 1);
    }
}

// A retried transaction that waits for another connection's lock is not run again once a stop has ended
// its wait, even when the lock is let go at once: nothing is stored, and it ends at once.
TEST_F(CancelTest, AStoppedRetriedTransactionIsNotRunAgain) {
    using Clock = std::chrono::steady_clock;
    db.exec("CREATE TABLE t_retried (a INTEGER)");
    std::atomic<bool> holding{false}, letGo{false};
    std::thread holder([&] {
        kv::Database other = set->open();
        other.begin();  // SQLite: BEGIN IMMEDIATE, the file's write lock
        if (other.engine() == kv::Engine::PostgreSQL) other.exec("LOCK TABLE t_retried IN EXCLUSIVE MODE");
        holding = true;
        while (!letGo) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        other.rollback();
    });
    while (!holding) std::this_thread::yield();
    kv::CancelToken stop;
    QString refusal;
    std::atomic<bool> opened{false};
    QThread* worker = QThread::create([&] {
        kv::Database own = set->open();
        const kv::CancelToken::Watch watch = stop.watch(own);
        opened = true;
        try {
            kv::inRetriedTransaction(own, [&](kv::JoiningTransaction& tx) {
                own.execAffected("INSERT INTO t_retried (a) VALUES (1)");
                tx.commit();
            });
        } catch (const kv::DbError& e) {
            refusal = e.text();
        }
    });
    worker->start();
    // its transaction waits for the lock from a moment after its connection is open
    const auto openBy = Clock::now() + std::chrono::seconds(30);
    while (!opened && Clock::now() < openBy) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto stoppedAt = Clock::now();
    stop.cancel();
    letGo = true;
    // on PostgreSQL a stop reaches only the statement running when it comes
    while (!worker->wait(20)) stop.cancel();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - stoppedAt).count();
    delete worker;
    holder.join();
    EXPECT_FALSE(refusal.isEmpty());
    EXPECT_LT(ms, 1000);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM t_retried").toInt(), 0);
}

// A read-only run (the bill list's, a user's report) adds its time limit to what stops a connection's
// statements and takes nothing of it away: a token watching the connection stops a statement inside the
// run, and after it, at once rather than at the run's limit.
TEST_F(CancelTest, AStopReachesStatementsInsideAndAfterAReadOnlyRun) {
    using Clock = std::chrono::steady_clock;
    const QString longRead =
        "SELECT count(*) FROM (" + kvtest::generatedRows(2000000000, 1, "n", "t") + ") g";
    for (const bool inside : {true, false}) {
        SCOPED_TRACE(inside ? "inside the run" : "after it");
        kv::CancelToken stop;
        std::atomic<bool> stopped{false};
        QThread* worker = QThread::create([&] {
            kv::Database own = set->open();
            const kv::CancelToken::Watch watch = stop.watch(own);
            try {
                std::optional<kv::ReadOnlyRun> run;
                run.emplace(own, 20);
                own.scalar("SELECT 1");
                if (!inside) run.reset();
                own.scalar(longRead);
            } catch (const kv::DbError&) {
                stopped = true;
            }
        });
        worker->start();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const auto stoppedAt = Clock::now();
        while (!worker->wait(20)) stop.cancel();
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - stoppedAt).count();
        delete worker;
        EXPECT_TRUE(stopped);
        EXPECT_LT(ms, 2000);
    }
}

}  // namespace
