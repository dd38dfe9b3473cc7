#include "common/cancel.h"

#include <QThread>
#include <atomic>

#include "common/testsupport/kvtest.h"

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

}  // namespace
