#include "common/resultbound.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QMutex>
#include <QSqlRecord>
#include <QStringList>
#include <functional>

#include "common/readonlyrun.h"
#include "common/rowreader.h"
#include "common/rows.h"
#include "common/testsupport/kvtest.h"

using kvtest::DbTest;

namespace {

constexpr qint64 kBound = 256 * 1024;
constexpr int kValue = 200 * 1024;  // each value under the bound, a row of four past it

// A text of `length` characters made by the engine itself, from the row (not a constant the engine
// makes once and copies).
QString bigText(kv::Engine engine, int length) {
    return engine == kv::Engine::PostgreSQL ? QStringLiteral("repeat('x', %1 + 0 * n)").arg(length)
                                            : QStringLiteral("hex(zeroblob(%1 + 0 * n))").arg(length / 2);
}

QString wideRow(kv::Engine engine, int values) {
    QStringList columns;
    for (int i = 0; i < values; ++i) columns << bigText(engine, kValue) + QStringLiteral(" AS v%1").arg(i);
    return QStringLiteral("SELECT n, ") + columns.join(QStringLiteral(", ")) +
           QStringLiteral(" FROM (SELECT 1 AS n) AS one");
}

}  // namespace

// A row whose values each fit the bound but together pass it is refused with the bound's text, before
// its values are copied: on SQLite the engine's memory never holds the row a second time (as the
// driver's own copy of every value would make it).
TEST_F(DbTest, AWideRowIsRefusedBeforeItsValuesAreCopied) {
    struct Case {
        const char* name;
        // reads the first row of `sql` under `bound`, as the report paths do
        std::function<void(kv::Database&, const QString&, kv::ResultBudget&)> read;
    };
    const std::vector<Case> cases = {
        {"a user's query, read-only, charged after each step",
         [](kv::Database& d, const QString& sql, kv::ResultBudget& bound) {
             kv::ReadOnlyRun scope(d, kv::ReadOnlyRun::Options{60, false, nullptr, kBound});
             kv::Rows q = d.execNamed(sql, {});
             const int columns = q.record().count();
             while (q.next()) {
                 bound.chargeRow(q.query(), columns);
                 for (int c = 0; c < columns; ++c) q.value(c);
             }
         }},
        {"a report's rows under the thread's bound",
         [](kv::Database& d, const QString& sql, kv::ResultBudget&) {
             kv::RowReader r(d, sql);
             while (r.next()) r.text(1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // three values under a wider bound are read whole
        {
            kv::ResultBudget bound(8 * kBound);
            c.read(db, wideRow(db.engine(), 3), bound);
            EXPECT_GT(bound.used(), 3 * kValue);
        }
        kv::ResultBudget bound(kBound);
        const qint64 row = 4 * qint64(kValue);
        sqlite3_int64 before = 0, peak = 0;
        if (db.engine() == kv::Engine::SQLite) {
            sqlite3_memory_highwater(1);
            before = sqlite3_memory_used();
        }
        try {
            c.read(db, wideRow(db.engine(), 4), bound);
            ADD_FAILURE() << "a row past the bound was read";
        } catch (const kv::DbError& e) {
            EXPECT_EQ(e.text(), kv::resultTooLargeText(kBound));
        }
        EXPECT_LT(bound.used(), row + 1024);  // the row was charged once, as the engine holds it
        if (db.engine() == kv::Engine::SQLite) {
            peak = sqlite3_memory_highwater(0) - before;
            EXPECT_GT(peak, row) << "the engine's memory is not counted";
            // the engine made the row (each value once, and one more while it was being made), no copy
            EXPECT_LT(peak, row * 3 / 2) << peak;
        }
        // the connection reads on as before
        EXPECT_EQ(db.scalar("SELECT 7").toInt(), 7);
    }
}

// Rows read on demand give the values, kinds and column names the driver gives.
TEST_F(DbTest, RowsReadOnDemandReadAsTheDriversOwn) {
    if (kvtest::onPostgres()) GTEST_SKIP() << "rows are read on demand on SQLite only";
    db.exec("CREATE TABLE t_kinds (i INTEGER, r REAL, t VARCHAR(10), b BLOB, n INTEGER)");
    db.exec("INSERT INTO t_kinds VALUES (?, ?, ?, ?, NULL)",
            {7, 2.5, "甲乙", QVariant(QByteArray("\x01\x02", 2))});
    db.exec("INSERT INTO t_kinds VALUES (?, NULL, NULL, NULL, ?)", {-3, 9});
    const QString sql =
        QStringLiteral("SELECT i, r, t, b, n, i * 2 AS twice FROM t_kinds WHERE i <> :none ORDER BY i DESC");
    auto read = [&](bool onDemand) {
        std::vector<QVariantList> rows;
        db.setRowsOnDemand(onDemand);
        kv::Rows q = db.execNamed(sql, {{":none", 0}});
        const QSqlRecord rec = q.record();
        QVariantList names;
        for (int c = 0; c < rec.count(); ++c) names << rec.fieldName(c);
        rows.push_back(names);
        while (q.next()) {
            QVariantList row;
            for (int c = 0; c < rec.count(); ++c) row << q.value(c) << q.isNull(c);
            rows.push_back(row);
        }
        db.setRowsOnDemand(false);
        return rows;
    };
    const std::vector<QVariantList> own = read(false), onDemand = read(true);
    ASSERT_EQ(own.size(), 3u);
    EXPECT_EQ(onDemand, own);
    for (size_t r = 1; r < own.size(); ++r)
        for (int c = 0; c < own[r].size(); ++c)
            EXPECT_EQ(onDemand[r][c].metaType(), own[r][c].metaType()) << r << " " << c;
    // a failing statement fails the same way
    db.setRowsOnDemand(true);
    EXPECT_THROW(db.execNamed("SELECT nothere FROM t_kinds", {}), kv::DbError);
    db.setRowsOnDemand(false);
}

// The server's refusals for want of memory (a value or row past what it can hold among them) come in the
// system's words.
TEST_F(DbTest, TheServersOutOfMemoryRefusalsComeInTheSystemsWords) {
    if (!kvtest::onPostgres()) GTEST_SKIP() << "an SQLite file has no server";
    const char* refusals[][2] = {{"53200", "out of memory"},
                                 {"XX000", "invalid memory alloc request size 1200000036"}};
    for (const auto& [code, text] : refusals) {
        SCOPED_TRACE(code);
        try {
            db.exec(QStringLiteral("DO $$ BEGIN RAISE EXCEPTION '%1' USING ERRCODE = '%2'; END $$")
                        .arg(QLatin1String(text), QLatin1String(code)));
            ADD_FAILURE() << "not refused";
        } catch (const kv::DbError& e) {
            EXPECT_EQ(e.text(), kv::serverOutOfMemoryText());
            EXPECT_EQ(e.code(), QLatin1String(code));
        }
    }
    // another internal error keeps the server's text
    try {
        db.exec("DO $$ BEGIN RAISE EXCEPTION 'something else' USING ERRCODE = 'XX000'; END $$");
        ADD_FAILURE() << "not refused";
    } catch (const kv::DbError& e) {
        EXPECT_TRUE(e.text().contains(QLatin1String("something else"))) << e.text().toStdString();
    }
}
