#pragma once

// What the benchmarks share: multi-row inserts of generated rows, a step timed beside its hand-written
// SQL with the figures of both, and a PostgreSQL database to measure on.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#include "bills/framework/accountset.h"
#include "common/database.h"

namespace benchsupport {

inline constexpr size_t kRowsPerInsert = 50;

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Inserts rows of `width` values each, `rowsPerInsert` rows per statement: `head` ends with VALUES and
// `marks` is one row's "(?, ...)".
inline void insertRows(kv::Database& db, const QString& head, const QString& marks, int width,
                       const std::vector<kv::Value>& values, size_t rowsPerInsert = kRowsPerInsert) {
    const size_t perRow = size_t(width);
    for (size_t at = 0; at < values.size(); at += perRow * rowsPerInsert) {
        const size_t rows = std::min(rowsPerInsert, (values.size() - at) / perRow);
        QStringList all;
        for (size_t r = 0; r < rows; ++r) all << marks;
        kv::Params p(values.begin() + qsizetype(at), values.begin() + qsizetype(at + rows * perRow));
        db.exec(head + all.join(u','), p);
    }
}

struct Step {
    QString name;
    std::vector<double> service, hand;
    QString serviceFigures, handFigures;
    bool agree() const { return serviceFigures == handFigures && !handFigures.isEmpty(); }
};

inline double timed(const std::function<void()>& f) {
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// The two ways run interleaved, so that a drift of the machine hits both alike.
// KV_BENCH_ONLY=a,b runs only the steps whose names contain one of the parts (all when unset).
inline bool wanted(const QString& name) {
    const QString only = qEnvironmentVariable("KV_BENCH_ONLY");
    if (only.isEmpty()) return true;
    for (const QString& part : only.split(u',', Qt::SkipEmptyParts))
        if (name.contains(part)) return true;
    return false;
}

inline Step measure(const QString& name, int runs, const std::function<QString()>& service,
                    const std::function<QString()>& hand) {
    Step s;
    s.name = name;
    if (!wanted(name)) return s;
    for (int i = 0; i < runs; ++i) {
        s.service.push_back(timed([&] { s.serviceFigures = service(); }));
        s.hand.push_back(timed([&] { s.handFigures = hand(); }));
    }
    return s;
}

// Runs `step` inside the window thread's event loop and returns the longest time that thread spent
// without getting back to its event loop meanwhile: a 1 ms timer records the gaps between its ticks,
// the first from the step's start, the last up to its end.
inline double longestHold(const std::function<void()>& step) {
    QElapsedTimer clock;
    qint64 last = 0, longest = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        clock.start();
        last = 0;
        tick.start();
        step();
        longest = std::max(longest, clock.nsecsElapsed() - last);
        tick.stop();
        loop.quit();
    });
    loop.exec();
    return double(longest) / 1e6;
}

inline void print(const Step& s) {
    if (s.service.empty() || s.hand.empty()) return;  // not run
    const double sm = median(s.service), hm = median(s.hand);
    std::printf("  %-26s %9.1f %9.1f %9.1f %9.1f %6.2f  %s\n", qPrintable(s.name),
                *std::min_element(s.service.begin(), s.service.end()), sm,
                *std::min_element(s.hand.begin(), s.hand.end()), hm, sm / hm, s.agree() ? "yes" : "NO");
    if (!s.agree())
        std::printf("    service %s\n    hand    %s\n", qPrintable(s.serviceFigures),
                    qPrintable(s.handFigures));
}

// A PostgreSQL database to measure on: the one a URI names (empty, of your own; password in
// KV_BENCH_PG_PASSWORD), or else a fresh one named `prefix`_<pid> on the cluster of scripts/pg-cluster.sh
// (its KV_TEST_PG_* variables), dropped with this object. nullopt, said on stderr, without either.
// A new account set of template `t` in the SQLite file `path`, opened; nothing (after saying why on stderr)
// when it cannot be built.
inline std::optional<kv::Database> newSqliteAccountSet(const QString& path, kv::AccountTemplate t) {
    QString error;
    if (!bills::buildSqliteAccountSet(path, t, &error)) {
        std::fprintf(stderr, "sqlite account set: %s\n", qPrintable(error));
        return std::nullopt;
    }
    kv::ConnectionSpec spec;
    spec.engine = kv::Engine::SQLite;
    spec.path = path;
    return kv::Database::open(spec);
}

class PgDatabase {
public:
    static std::optional<PgDatabase> make(const QString& uri, const QString& prefix) {
        PgDatabase d;
        if (!uri.isEmpty()) {
            const auto parsed = kv::ConnectionSpec::parse(uri);
            if (!parsed) {
                std::fprintf(stderr, "not a PostgreSQL URI: %s\n", qPrintable(uri));
                return std::nullopt;
            }
            d.spec_ = *parsed;
            d.password_ = qEnvironmentVariable("KV_BENCH_PG_PASSWORD");
            return d;
        }
        if (qEnvironmentVariable("KV_TEST_PG_HOST").isEmpty()) {
            std::fprintf(stderr, "--pg without a URI needs eval \"$(scripts/pg-cluster.sh start DIR)\"\n");
            return std::nullopt;
        }
        d.admin_.engine = kv::Engine::PostgreSQL;
        d.admin_.host = qEnvironmentVariable("KV_TEST_PG_HOST");
        d.admin_.port = qEnvironmentVariableIntValue("KV_TEST_PG_PORT");
        d.admin_.user = qEnvironmentVariable("KV_TEST_PG_USER");
        d.admin_.database = QStringLiteral("postgres");
        d.password_ = qEnvironmentVariable("KV_TEST_PG_PASSWORD");
        d.created_ = QStringLiteral("%1_%2").arg(prefix).arg(QCoreApplication::applicationPid());
        kv::Database a = kv::Database::open(d.admin_, d.password_);
        a.exec(QStringLiteral("CREATE DATABASE %1").arg(d.created_));
        d.spec_ = d.admin_.withDatabase(d.created_);
        return d;
    }
    PgDatabase(PgDatabase&& o) noexcept
        : spec_(o.spec_), admin_(o.admin_), password_(o.password_), created_(std::move(o.created_)) {
        o.created_.clear();
    }
    PgDatabase(const PgDatabase&) = delete;
    PgDatabase& operator=(const PgDatabase&) = delete;
    PgDatabase& operator=(PgDatabase&&) = delete;
    ~PgDatabase() {
        if (created_.isEmpty()) return;
        try {
            kv::Database a = kv::Database::open(admin_, password_);
            a.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(created_));
            if (onDrop) onDrop(a, created_);
        } catch (const kv::DbError& e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        }
    }

    const kv::ConnectionSpec& spec() const { return spec_; }
    const QString& password() const { return password_; }
    kv::Database open() const { return kv::Database::open(spec_, password_); }
    // Runs on the server's maintenance database right after the database made here was dropped.
    std::function<void(kv::Database& admin, const QString& database)> onDrop;

private:
    PgDatabase() = default;
    kv::ConnectionSpec spec_, admin_;
    QString password_, created_;
};

}  // namespace benchsupport
