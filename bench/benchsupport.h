#pragma once

// What the benchmarks share: multi-row inserts and a PostgreSQL database to measure on.
#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#include "database.h"

namespace benchsupport {

// Inserts rows of `width` values each, `rowsPerInsert` rows per statement: `head` ends with VALUES and
// `marks` is one row's "(?, ...)".
inline void insertRows(kv::Database& db, const QString& head, const QString& marks, int width,
                       const std::vector<kv::Value>& values, size_t rowsPerInsert = 50) {
    const size_t perRow = size_t(width);
    for (size_t at = 0; at < values.size(); at += perRow * rowsPerInsert) {
        const size_t rows = std::min(rowsPerInsert, (values.size() - at) / perRow);
        QStringList all;
        for (size_t r = 0; r < rows; ++r) all << marks;
        kv::Params p(values.begin() + qsizetype(at), values.begin() + qsizetype(at + rows * perRow));
        db.exec(head + all.join(u','), p);
    }
}

// A PostgreSQL database to measure on: the one a URI names (empty, of your own; password in
// KV_BENCH_PG_PASSWORD), or else a fresh one named `prefix`_<pid> on the cluster of scripts/pg-cluster.sh
// (its KV_TEST_PG_* variables), dropped with this object. nullopt, said on stderr, without either.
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
