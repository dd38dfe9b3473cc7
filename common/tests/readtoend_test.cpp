// A read ends with all of its rows or with an error: rows that stop because the connection broke or
// the statement was stopped are never taken for the whole result, on any read path.
#include <gtest/gtest.h>

#include <QThread>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "common/cancel.h"
#include "common/rowreader.h"
#include "common/testsupport/kvtest.h"
#include "common/testsupport/pgrelay.h"

namespace {

using kvtest::DbTest;

constexpr int kRows = 2000000;

QString manyRows() { return kvtest::generatedRows(kRows, 1, "n", "t"); }

// The ways a caller reads the rows of one statement, each to its end as far as it is told.
struct Reader {
    const char* name;
    std::function<qint64(kv::Database&, const QString&)> read;  // rows read
};

std::vector<Reader> readers() {
    return {
        {"exec",
         [](kv::Database& d, const QString& sql) {
             qint64 n = 0;
             auto q = d.exec(sql);
             while (q.next()) ++n;
             return n;
         }},
        {"execNamed",
         [](kv::Database& d, const QString& sql) {
             qint64 n = 0;
             auto q = d.execNamed(sql + " LIMIT :n", {{":n", kRows}});
             while (q.next()) ++n;
             return n;
         }},
        {"select", [](kv::Database& d, const QString& sql) { return qint64(d.select(sql).size()); }},
        {"RowReader",
         [](kv::Database& d, const QString& sql) {
             qint64 n = 0;
             kv::RowReader r(d, sql);
             while (r.next()) ++n;
             return n;
         }},
        {"scalar",
         [](kv::Database& d, const QString& sql) {
             return d.scalar("SELECT count(*) FROM (" + sql + ") g").toLongLong();
         }},
    };
}

// Runs `read` on `db` while another thread ends the read part-way by `stop` once the statement runs.
// Returns what the read returned, or throws what it threw.
qint64 readWhile(kv::Database& db, const Reader& reader,
                 const std::function<void(const std::atomic<bool>& done)>& stop) {
    std::atomic<bool> reading{false};
    std::atomic<bool> done{false};
    std::thread stopper([&] {
        while (!reading.load() && !done.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (done.load()) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        stop(done);
    });
    struct Join {
        std::thread& t;
        std::atomic<bool>& d;
        ~Join() {
            d = true;
            t.join();
        }
    } join{stopper, done};
    reading = true;
    return reader.read(db, manyRows());
}

// PostgreSQL streams the rows of a read; the server session ended while they come ends the rows with
// an error that the read throws as the statement would have.
TEST_F(DbTest, AReadWhoseSessionEndsPartWayThrowsThatTheConnectionWasLost) {
    if (!kvtest::onPostgres()) GTEST_SKIP() << "an SQLite file has no session to end";
    for (const Reader& r : readers()) {
        SCOPED_TRACE(r.name);
        const int pid = db.scalar("SELECT pg_backend_pid()").toInt();
        auto stop = [&](const std::atomic<bool>&) {
            kv::Database other = set->open();
            // wait until the read runs on the server, then end its session
            for (int i = 0; i < 2000; ++i) {
                if (other
                        .scalar("SELECT count(*) FROM pg_stat_activity WHERE pid = ? AND state = 'active'",
                                {pid})
                        .toInt() > 0)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            other.scalar("SELECT pg_terminate_backend(?, 5000)", {pid});
        };
        qint64 rows = -1;
        try {
            rows = readWhile(db, r, stop);
            ADD_FAILURE() << "a read cut short returned " << rows << " rows";
        } catch (const kv::DbError& e) {
            EXPECT_EQ(e.kind(), kv::DbErrorKind::ConnectionLost) << e.text().toStdString();
            EXPECT_EQ(e.text(), kv::connectionLostText());
        }
        // the connection is opened again, and the next read has all its rows
        EXPECT_EQ(
            db.scalar("SELECT count(*) FROM (" + kvtest::generatedRows(1000, 1, "n", "t") + ") g").toInt(),
            1000);
    }
}

// The same when the network fails part-way through the rows, wherever they are: in the rows streaming
// in or in a result read whole before the statement returns.
TEST_F(DbTest, AReadCutPartWayByTheNetworkThrowsThatTheConnectionWasLost) {
    if (!kvtest::onPostgres()) GTEST_SKIP() << "an SQLite file has no connection to lose";
    kvtest::PgRelay relay;
    kv::Database relayed = kv::Database::open(relay.through(set->spec()), set->password());
    std::vector<Reader> cases = readers();
    cases.push_back({"selectEach in a transaction", [](kv::Database& d, const QString& sql) {
                         kv::Transaction tx(d);
                         return qint64(d.selectEach({{sql, {}}}).at(0).size());
                     }});
    for (const Reader& r : cases) {
        if (QLatin1String(r.name) == QLatin1String("scalar")) continue;  // one row: nothing to cut
        SCOPED_TRACE(r.name);
        const int before = relay.cut();
        relay.cutAfterRows(1000);
        try {
            const qint64 rows = r.read(relayed, kvtest::generatedRows(5000, 1, "n", "t"));
            ADD_FAILURE() << "a read cut short returned " << rows << " rows";
        } catch (const kv::DbError& e) {
            EXPECT_EQ(e.kind(), kv::DbErrorKind::ConnectionLost) << e.text().toStdString();
        }
        EXPECT_EQ(relay.cut(), before + 1);
        EXPECT_FALSE(relayed.inTransaction());
        EXPECT_EQ(r.read(relayed, kvtest::generatedRows(5000, 1, "n", "t")), 5000);
    }
}

// A read stopped part-way (the user's 取消) throws; on SQLite the engine stops a statement between its
// steps, so a loop over its rows would otherwise end as at its last row.
TEST_F(DbTest, AReadStoppedPartWayThrows) {
    for (const Reader& r : readers()) {
        SCOPED_TRACE(r.name);
        kv::CancelToken token;
        const kv::CancelToken::Watch watch = token.watch(db);
        try {
            const qint64 rows = readWhile(db, r, [&](const std::atomic<bool>& done) {
                // the read may not have reached the server yet: asked until it has ended
                while (!done.load()) {
                    token.cancel();
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
            });
            ADD_FAILURE() << "a stopped read returned " << rows << " rows";
        } catch (const kv::DbError& e) {
            EXPECT_NE(e.kind(), kv::DbErrorKind::ConnectionLost) << e.text().toStdString();
        }
    }
}

}  // namespace
