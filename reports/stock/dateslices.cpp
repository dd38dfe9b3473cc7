/*
 * Sums whole-number columns over a date range by cutting it into day slices that several threads
 * query on their own connections. The constructor fixes the slices and starts the workers; each
 * takes a slice, runs the statement and adds its row to the shared sums under a mutex. result()
 * joins them and returns the sums, rethrows the first failure or reports a cancel, while the
 * destructor joins whatever is left.
 */
#include "reports/stock/dateslices.h"

#include <QFileInfo>
#include <algorithm>
#include <exception>
#include <mutex>
#include <thread>

#include "common/rowreader.h"

namespace stockreport {

// The mutex guards next, sums and failure while workers run. The statement is called from several
// threads at once, so it must bear that. `cancel` is a reference and must outlive the run.
struct DateSlicedSum::Run {
    kv::ConnectionSpec spec;
    Statement statement;
    const reportframe::CancelFlag& cancel;
    std::vector<std::pair<QDate, QDate>> slices;
    int columns;

    std::mutex mutex;
    size_t next = 0;  // the first slice no worker took yet
    std::vector<qint64> sums;
    std::exception_ptr failure;
    std::vector<std::thread> workers;

    Run(const kv::ConnectionSpec& s, Statement st, const reportframe::CancelFlag& c, int n)
        : spec(s), statement(std::move(st)), cancel(c), columns(n), sums(size_t(n), 0) {}

    // takes the next slice, or false when none is left, the run was cancelled or a slice failed
    bool take(std::pair<QDate, QDate>& slice) {
        std::lock_guard<std::mutex> lock(mutex);
        if (cancel || failure || next >= slices.size()) return false;
        slice = slices[next++];
        return true;
    }

    void work() {
        try {
            std::pair<QDate, QDate> slice;
            // A worker that finds no slice leaves before opening a connection.
            if (!take(slice)) return;
            kv::Database db = kv::Database::open(spec);
            do {
                kv::Params params;
                const QString sql = statement(slice.first, slice.second, params);
                std::vector<qint64> row(size_t(columns), 0);
                {
                    kv::RowReader q(db, sql, params);
                    if (q.next())
                        for (int i = 0; i < columns; ++i) row[size_t(i)] = q.integer(i);
                }
                // The lock ends with the loop body, before the condition calls take(), which locks
                // the same non-recursive mutex.
                std::lock_guard<std::mutex> lock(mutex);
                for (int i = 0; i < columns; ++i) sums[size_t(i)] += row[size_t(i)];
            } while (take(slice));
        } catch (...) {
            // An exception leaving a thread would end the program, so it is kept for result().
            std::lock_guard<std::mutex> lock(mutex);
            if (!failure) failure = std::current_exception();
        }
    }

    // The joinable test lets result() and the destructor both call this.
    void join() {
        for (std::thread& t : workers)
            if (t.joinable()) t.join();
    }
};

bool DateSlicedSum::applies(const kv::Database& db, const QDate& from, const QDate& to, int minDays) {
    // other connections would not see what the caller's open transaction wrote
    if (db.engine() != kv::Engine::SQLite || db.inTransaction() || !from.isValid() || !to.isValid())
        return false;
    if (from.daysTo(to) + 1 < minDays) return false;
    const QFileInfo file(db.spec().path);
    return file.isFile();
}

std::vector<std::pair<QDate, QDate>> DateSlicedSum::slicesOf(const QDate& from, const QDate& to, int slices) {
    std::vector<std::pair<QDate, QDate>> out;
    const qint64 days = from.daysTo(to) + 1;
    if (days <= 0) return out;
    const qint64 n = std::clamp<qint64>(slices, 1, days);
    QDate start = from;
    for (qint64 i = 1; i <= n; ++i) {
        // Ten days in 4 slices end at offsets 1, 4, 6 and 9, giving 2, 3, 2 and 3 days without gap
        // or overlap.
        const QDate end = from.addDays(days * i / n - 1);
        out.emplace_back(start, end);
        start = end.addDays(1);
    }
    return out;
}

DateSlicedSum::DateSlicedSum(const kv::ConnectionSpec& spec, const QDate& from, const QDate& to, int columns,
                             Statement statement, const reportframe::CancelFlag& cancel, int workers,
                             int slices)
    : run_(std::make_shared<Run>(spec, std::move(statement), cancel, columns)) {
    run_->slices = slicesOf(from, to, slices);
    const int n = qBound(1, workers, qMax(1, int(run_->slices.size())));
    try {
        for (int i = 0; i < n; ++i) run_->workers.emplace_back([run = run_] { run->work(); });
    } catch (...) {
        // a thread that could not start: the others stop at their next slice
        {
            std::lock_guard<std::mutex> lock(run_->mutex);
            run_->next = run_->slices.size();
        }
        // The destructor does not run for a constructor that throws, so the started threads must
        // be joined here.
        run_->join();
        throw;
    }
}

DateSlicedSum::~DateSlicedSum() {
    // unread (the caller failed meanwhile): the slices not yet begun are left out
    {
        std::lock_guard<std::mutex> lock(run_->mutex);
        run_->next = run_->slices.size();
    }
    run_->join();
}

std::optional<std::vector<qint64>> DateSlicedSum::result() {
    run_->join();
    // After the join no lock is needed; a failure takes precedence over a cancel.
    if (run_->failure) std::rethrow_exception(run_->failure);
    if (run_->cancel) return std::nullopt;
    return run_->sums;
}

}  // namespace stockreport
