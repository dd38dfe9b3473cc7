#include "reports/frame/queryrunner.h"

#include <QCoreApplication>
#include <QProcess>
#include <QPushButton>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "common/resultbound.h"
#include "common/rowreader.h"
#include "common/testsupport/kvtest.h"

using namespace reportframe;

namespace {

// Puts the bound back when a test ends.
struct BoundGuard {
    qint64 saved = kv::resultByteLimit();
    ~BoundGuard() { kv::setResultByteLimit(saved); }
};

class BoundedRunTest : public kvtest::DbTest {
protected:
    // Runs a report whose query reads the rows of `sql` (two columns) into its result, as the report
    // libraries do.
    QueryOutcome run(const QString& sql) {
        return QueryRunner::run(
            nullptr, [this] { return set->open(); },
            [sql](kv::Database& db, const CancelFlag& cancel) {
                ReportResult r;
                kv::RowReader q(db, sql);
                while (q.next() && !cancel) {
                    ReportRow row;
                    row.cells << q.text(0) << q.text(1);
                    r.rows << row;
                }
                return r;
            });
    }
    static QString rowsOf(int n, int length) {
        return kvtest::generatedRows(n, length, QStringLiteral("i"), QStringLiteral("t"));
    }
};

}  // namespace

// A report's rows take no more than the bound, however they would pass it (many rows, one large value,
// several large ones): the run fails with the bound's text and keeps none of them; within it the rows
// come whole.
TEST_F(BoundedRunTest, AReportWhoseRowsWouldPassTheBoundIsRefusedAndKeepsNothing) {
    BoundGuard guard;
    kv::setResultByteLimit(64 * 1024);
    const QString refusal = QStringLiteral("查询结果超过64KB,无法显示!请缩小查询范围后再试。");
    EXPECT_EQ(kv::resultTooLargeText(64 * 1024), refusal);
    const struct {
        const char* what;
        int rows;
        int length;
    } cases[] = {
        {"rows past the size", 5000, 100},
        {"one large value", 1, 200 * 1024},
        {"several large values", 6, 30 * 1024},
    };
    for (const auto& c : cases) {
        const QueryOutcome out = run(rowsOf(c.rows, c.length));
        EXPECT_FALSE(out.ok) << c.what;
        EXPECT_FALSE(out.cancelled) << c.what;
        EXPECT_EQ(out.error, refusal) << c.what;
        EXPECT_TRUE(out.result.rows.isEmpty()) << c.what;
    }
    const QueryOutcome within = run(rowsOf(20, 1000));
    ASSERT_TRUE(within.ok) << within.error.toStdString();
    ASSERT_EQ(within.result.rows.size(), 20);
    EXPECT_EQ(within.result.rows.last().text(1).size(), 1000);

    // the bound is the run's: the same reads outside a report are not bounded
    kv::RowReader free(db, rowsOf(5000, 100));
    int n = 0;
    while (free.next()) ++n;
    EXPECT_EQ(n, 5000);
}

// A report cancelled while its query runs one statement that would take minutes returns at once, and
// the statement stops where it runs: no backend of the account set is left busy with it, and the job
// ends within seconds.
TEST_F(BoundedRunTest, ACancelledReportStopsItsStatementWhereItRuns) {
    const bool pg = kvtest::onPostgres();
    const QString endless =
        pg ? QStringLiteral("SELECT 1, pg_sleep(600)")
           : QStringLiteral(
                 "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 100000000000) "
                 "SELECT count(*), 1 FROM c");
    auto started = std::make_shared<std::atomic<bool>>(false);
    auto ended = std::make_shared<std::atomic<bool>>(false);
    auto busy = [&] {
        if (!pg) return !ended->load();
        return db.scalar(
                     "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND state = "
                     "'active' AND query LIKE '%pg_sleep(600)%' AND pid <> pg_backend_pid()")
                   .toInt() > 0;
    };
    std::chrono::steady_clock::time_point pressed;
    QueryRunner::onWait() = [&](WaitWindow* w) {
        // pressed once the statement runs
        for (int i = 0; i < 3000 && !(started->load() && busy()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        pressed = std::chrono::steady_clock::now();
        w->cancelButton()->click();
    };
    const QueryOutcome out = QueryRunner::run(
        nullptr, [this] { return set->open(); },
        [endless, started, ended](kv::Database& db, const CancelFlag&) {
            started->store(true);
            try {
                kv::RowReader q(db, endless);
                while (q.next()) {
                }
            } catch (...) {
                ended->store(true);
                throw;
            }
            ended->store(true);
            return ReportResult{};
        });
    QueryRunner::onWait() = nullptr;
    EXPECT_TRUE(out.cancelled);
    EXPECT_FALSE(out.ok);
    EXPECT_LT(std::chrono::steady_clock::now() - pressed, std::chrono::seconds(5));
    bool stillBusy = true;
    for (int i = 0; i < 1500 && stillBusy; ++i) {
        stillBusy = busy() || !ended->load();
        if (stillBusy) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(stillBusy) << "the cancelled statement still runs";
}

// A program ended right after a report's 取消, whichever way it ends (a quit, exit(), SIGTERM), waits for
// the report's query, whose statement was stopped, to end, and then ends cleanly with 0: the query ends in
// a program that is still whole (kvquitaftercancel, whose query goes on a moment after its statement was
// stopped, running short statements), never under its end, and no statement of it is left running on the
// server. So does exit() while the report still opens its connection, the program's first: what that
// opening makes for itself is not torn down under it.
TEST_F(BoundedRunTest, AProgramEndedRightAfterAReportsCancelWaitsForItsQueryAndExitsCleanly) {
    const struct {
        const char* how;
        const char* said;
    } ends[] = {
        {"quit", "cancelled\nquery ended\n"},
        {"exit", "cancelled\nquery ended\n"},
        {"term", "cancelled\nquery ended\n"},
        {"opening", "cancelled\n"},
    };
    for (const auto& [how, said] : ends) {
        SCOPED_TRACE(how);
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/kvquitaftercancel"),
                      {set->uri(), QString::fromLatin1(how)});
        QByteArray out;
        if (QByteArrayView(how) == "term") {
            // the job left by 取消 still runs its short statements when the signal comes
            while (!out.contains("cancelled\n") && program.waitForReadyRead(30000))
                out += program.readAllStandardOutput();
            ASSERT_EQ(out, "cancelled\n");
            program.terminate();
        }
        ASSERT_TRUE(program.waitForFinished(60000)) << "the program did not end";
        out += program.readAllStandardOutput();
        const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors.toStdString();
        EXPECT_EQ(program.exitCode(), 0) << errors.toStdString();
        EXPECT_EQ(QString::fromLocal8Bit(out), QString::fromLatin1(said)) << errors.toStdString();
        if (kvtest::onPostgres()) {
            EXPECT_EQ(
                db.scalar("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND "
                          "state = 'active' AND (query LIKE '%generate_series(1, 10000000000)%' OR query "
                          "LIKE '%pg_sleep(0.2)%') AND pid <> pg_backend_pid()")
                    .toInt(),
                0);
        }
    }
}
