// A program ended while the query of a report it cancelled still ends: opens the account set its first
// argument names (the password from KV_TEST_PG_PASSWORD), runs a report whose statement would run for
// minutes, presses 取消 once it runs and writes "cancelled", then ends as its second argument says, as a
// user who closes the program right after 取消: "quit" (the default) quits at once, "exit" calls exit(),
// "term" waits for SIGTERM. The query goes on a moment after its statement was stopped, running short
// statements, and writes "query ended" when it has. "opening" presses 取消 while the report still opens its
// connection, the first this program opens, and calls exit() once the connection is open and still runs
// its opening statements a moment. It ends the way the programs do (kvui::ProgramEnd).
// Run by the report frame's tests, which expect the lines and the exit code 0.
#include <QApplication>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "common/rowreader.h"
#include "reports/frame/queryrunner.h"
#include "ui/programend.h"

using namespace reportframe;

namespace {

// Waits up to half a minute for `flag`.
bool waitFor(const std::atomic<bool>& flag) {
    for (int i = 0; i < 3000 && !flag.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return flag.load();
}

// 取消 while the report opens its connection; exit() as the connection runs its opening statements.
int exitWhileOpening(const QString& uri, const QString& password, const QString& shortStatement) {
    auto left = std::make_shared<std::atomic<bool>>(false);
    auto opened = std::make_shared<std::atomic<bool>>(false);
    QueryRunner::onWait() = [](WaitWindow* w) { w->cancelButton()->click(); };
    const QueryOutcome out = QueryRunner::run(
        nullptr,
        [uri, password, shortStatement, left, opened] {
            // the connection opens once 取消 has left the job to end on its own
            waitFor(*left);
            kv::Database db = kv::Database::open(uri, password);
            opened->store(true);
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
            while (std::chrono::steady_clock::now() < until) kv::RowReader(db, shortStatement).next();
            return db;
        },
        [](kv::Database&, const CancelFlag&) {
            std::printf("query ran\n");
            return ReportResult{};
        });
    QueryRunner::onWait() = nullptr;
    left->store(true);
    std::printf("cancelled\n");
    std::fflush(stdout);
    if (!out.cancelled || !waitFor(*opened)) return 4;
    std::exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const kvui::ProgramEnd end;
    const QString how = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("quit");
    if (argc < 2 || !QStringList{"quit", "exit", "term", "opening"}.contains(how)) {
        std::fprintf(stderr, "usage: %s <account set uri> [quit|exit|term|opening]\n", argv[0]);
        return 2;
    }
    const QString uri = QString::fromLocal8Bit(argv[1]);
    const QString password = qEnvironmentVariable("KV_TEST_PG_PASSWORD");
    const QString endless =
        uri.startsWith(QLatin1String("postgresql:"))
            ? QStringLiteral("SELECT count(*), 1 FROM generate_series(1, 10000000000)")
            : QStringLiteral(
                  "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 100000000000) "
                  "SELECT count(*), 1 FROM c");
    // a statement the server runs a while, should a program end under it
    const QString shortStatement = uri.startsWith(QLatin1String("postgresql:"))
                                       ? QStringLiteral("SELECT 1, pg_sleep(0.2)")
                                       : QStringLiteral("SELECT 1");
    int rc = 3;
    if (how == QLatin1String("opening")) {
        QTimer::singleShot(0, &app, [&] {
            rc = exitWhileOpening(uri, password, shortStatement);
            QApplication::quit();
        });
        const int loop = app.exec();
        return loop != 0 ? loop : rc;
    }
    QTimer::singleShot(0, &app, [&] {
        auto started = std::make_shared<std::atomic<bool>>(false);
        QueryRunner::onWait() = [started](WaitWindow* w) {
            for (int i = 0; i < 3000 && !started->load(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the statement runs by now
            w->cancelButton()->click();
        };
        const QueryOutcome out = QueryRunner::run(
            nullptr, [uri, password] { return kv::Database::open(uri, password); },
            [endless, shortStatement, started](kv::Database& db, const CancelFlag&) {
                started->store(true);
                try {
                    kv::RowReader q(db, endless);
                    while (q.next()) {
                    }
                } catch (const kv::DbError&) {
                    // a query that looks at its stop only between its parts runs its short statements
                    // a moment more (any of them may be stopped too)
                    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
                    while (std::chrono::steady_clock::now() < until) {
                        try {
                            kv::RowReader(db, shortStatement).next();
                        } catch (const kv::DbError&) {
                        }
                    }
                    std::printf("query ended\n");
                    std::fflush(stdout);
                    throw;
                }
                return ReportResult{};
            });
        QueryRunner::onWait() = nullptr;
        if (!out.cancelled) std::fprintf(stderr, "not cancelled: %s\n", qPrintable(out.error));
        rc = out.cancelled ? 0 : 4;
        std::printf("cancelled\n");
        std::fflush(stdout);
        if (how == QLatin1String("quit")) QApplication::quit();
        if (how == QLatin1String("exit")) std::exit(rc);
    });
    const int loop = app.exec();
    return loop != 0 ? loop : rc;
}
