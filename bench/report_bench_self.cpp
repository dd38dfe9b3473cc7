// The user-defined report step of report_bench: 40,000 bill lines through the report's run (its statement
// checked, run read-only as the reading role, every row into the report's records) beside the same statement
// read by hand. See bench/README.md.
#include "bench/report_bench_self.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "bench/benchsupport.h"
#include "bills/framework/accountset.h"
#include "common/readonlyrun.h"
#include "common/session.h"
#include "reportengine/report.h"
#include "reports/selfreport/reportrun.h"
#include "reports/selfreport/selfreportstore.h"

namespace {

// With ten lines to a bill this makes 4,000 bills, and the step's printed label names the same
// 40,000 rows.
constexpr int kRows = 40000;
constexpr int kLinesPerBill = 10;
constexpr int kItems = 2000;
constexpr int kItemBase = 500000;

// The two quoted names are the report keys that load defines, and the hand-written side searches
// for them with their quotes. The column order is relied on by both readers in runOn. Sorting by
// date, bill and entry gives the lines one definite order.
const char* kStatement =
    "select b.fbillno, b.fdate, i.fNumber as fitemno, i.fName as fitemname, e.fqty, e.fprice, e.famount "
    "from icstockbill b join icstockbillentry e on e.finterid = b.finterid "
    "join tblItem i on i.fitemid = e.fitemid "
    "where b.fdate >= 'BEGINDATE' and b.fdate <= 'ENDDATE' order by b.fdate, b.finterid, e.fentryid";

// The field names repeat the statement's column names in the same order; a column renamed or moved
// there has to be changed here too.
const char* kTemplate =
    R"({"format": "kvreport", "version": 1, "title": "明细", "fields": [)"
    R"({"name": "fbillno", "type": 1}, {"name": "fdate", "type": 8}, {"name": "fitemno", "type": 1},)"
    R"({"name": "fitemname", "type": 1}, {"name": "fqty", "type": 5}, {"name": "fprice", "type": 5},)"
    R"({"name": "famount", "type": 5}]})";

// 4,000 bills of ten lines over the days of 2026, and the report with its two date keys; returns its id.
int load(kv::Database& db) {
    kv::Transaction tx(db);
    std::vector<kv::Value> items, heads, lines;
    for (int i = 0; i < kItems; ++i) {
        const QString code = QStringLiteral("SR%1").arg(i, 4, 10, QChar(u'0'));
        for (const kv::Value& v :
             {kv::Value(kItemBase + i), kv::Value(code), kv::Value(QStringLiteral("瓷砖") + code)})
            items.push_back(v);
    }
    benchsupport::insertRows(
        db, QStringLiteral("INSERT INTO tblItem (fitemid, fNumber, fName, fitemclassid) VALUES "),
        QStringLiteral("(?, ?, ?, 3)"), 3, items);
    const int bills = kRows / kLinesPerBill;
    for (int b = 0; b < bills; ++b) {
        const qlonglong id = 900000 + b;
        // Spreads the bills over 365 days: the last, b = 3999, gives 364 days after 1 January,
        // which is 31 December, so the date range of the run takes in the whole load.
        const QDate date = QDate(2026, 1, 1).addDays(b * 365 / bills);
        for (const kv::Value& v : {kv::Value(id), kv::Value(QStringLiteral("SR%1").arg(id)), kv::Value(date),
                                   kv::Value(date.year()), kv::Value(date.month())})
            heads.push_back(v);
        for (int l = 1; l <= kLinesPerBill; ++l) {
            // Quantities run from 1 to 9 and prices from 40.25 to 59.25, derived from the bill and
            // line numbers without a random source, so each load writes the same figures.
            const kv::Decimal qty(1 + (b + l) % 9);
            const kv::Decimal price =
                kv::Decimal(40 + (b * l) % 20) + kv::Decimal::parse(QStringLiteral("0.25"));
            for (const kv::Value& v :
                 {kv::Value(id), kv::Value(l), kv::Value(kItemBase + (b * 7 + l) % kItems), kv::Value(qty),
                  kv::Value(price), kv::Value(qty * price)})
                lines.push_back(v);
        }
    }
    benchsupport::insertRows(
        db,
        QStringLiteral("INSERT INTO icstockbill (finterid, fbillno, fdate, fyear, fperiod, ftrantype, "
                       "frob, fstatus, fcancellation) VALUES "),
        QStringLiteral("(?, ?, ?, ?, ?, 1, 0, 1, 0)"), 5, heads);
    benchsupport::insertRows(
        db,
        QStringLiteral("INSERT INTO icstockbillentry (finterid, fentryid, fitemid, fqty, fprice, "
                       "famount) VALUES "),
        QStringLiteral("(?, ?, ?, ?, ?, ?)"), 6, lines);
    tx.commit();
    db.exec(QStringLiteral("ANALYZE"));
    // The report tables have to exist before the keys and the report are stored below, and the
    // reading role before the report is run.
    selfreport::ensureSchema(db);
    kv::ensureReaderRole(db);
    kv::session().isAdmin = true;  // keys and report are defined as an administrator does
    selfreport::ReportKey key;
    // The key names must match the quoted words in kStatement.
    for (const char* k : {"BEGINDATE", "ENDDATE"}) {
        key.key = QString::fromLatin1(k);
        key.name = key.key;
        key.fieldType = selfreport::ReportKey::Date;
        selfreport::ReportKeyStore(db).insert(key);
    }
    selfreport::ReportDef d;
    d.name = QStringLiteral("入库明细");
    d.sql = QString::fromUtf8(kStatement);
    d.module = QByteArray(kTemplate);
    const int id = selfreport::ReportStore(db).insert(d);
    // The right is taken back here, so the timed runs do not have it.
    kv::session().isAdmin = false;
    return id;
}

QString figures(int rows, const kv::Decimal& qty, const kv::Decimal& amount, int dates) {
    return QStringLiteral("%1 rows, %2 dates, qty %3, amount %4")
        .arg(rows)
        .arg(dates)
        .arg(qty.toString(), amount.toString());
}

// Returns milliseconds: 2,500,000 ns become 2.5.
double timed(const std::function<void()>& f) {
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// Takes its own copy, so sorting leaves the caller's order alone. The list must not be empty. With
// an even number of values it returns the upper of the middle two, the third of four.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Loads the data once, then times both ways of reading it in turn and prints one table row. runs
// must be at least 1, because the minimum and the median need a value.
void runOn(const QString& label, kv::Database& db, int runs) {
    const int id = load(db);
    const QList<selfreport::KeyValue> values{
        {QStringLiteral("BEGINDATE"), QString(), selfreport::ReportKey::Date, QStringLiteral("2026-01-01")},
        {QStringLiteral("ENDDATE"), QString(), selfreport::ReportKey::Date, QStringLiteral("2026-12-31")}};
    QString serviceFigures, handFigures;
    // A new Report is filled on each call, and walking through its records is part of the measured
    // time, as reading the rows is on the other side.
    auto service = [&] {
        kvreport::Report r;
        selfreport::prepareReport(db, id, QStringLiteral("入库明细"), values, r);
        kv::Decimal qty, amount;
        int dates = 0;
        for (int i = 0; i < r.recordCount(); ++i) {
            // Report columns count from 1 and query columns from 0, so 5, 7 and 2 here are 4, 6
            // and 1 in the hand-written loop.
            qty += kv::Decimal::fromVariant(r.value(i, 5));
            amount += kv::Decimal::fromVariant(r.value(i, 7));
            // A valid date adds 1, so a date column that arrives unreadable shows up as a lower
            // count in the figures.
            dates += r.value(i, 2).toDateTime().isValid();
        }
        serviceFigures = figures(r.recordCount(), qty, amount, dates);
    };
    // the statement itself with the same values, each column read as what it is
    auto hand = [&] {
        QString sql = QString::fromUtf8(kStatement);
        // The quotes are replaced along with the names, since a question mark inside quotes would
        // be plain text and not a placeholder. The dates are bound in the order the two conditions
        // stand in.
        sql.replace(QStringLiteral("'BEGINDATE'"), QStringLiteral("?"))
            .replace(QStringLiteral("'ENDDATE'"), QStringLiteral("?"));
        kv::Rows q = db.exec(sql, {QDate(2026, 1, 1), QDate(2026, 12, 31)});
        kv::Decimal qty, amount;
        int rows = 0, dates = 0;
        while (q.next()) {
            ++rows;
            (void)q.value(0).toString();
            dates += kv::dateFromDb(q.value(1)).isValid();
            (void)q.value(2).toString();
            (void)q.value(3).toString();
            qty += kv::Decimal::fromVariant(q.value(4));
            (void)kv::Decimal::fromVariant(q.value(5));
            amount += kv::Decimal::fromVariant(q.value(6));
        }
        handFigures = figures(rows, qty, amount, dates);
    };
    std::vector<double> s, h;
    for (int i = 0; i < runs; ++i) {  // interleaved, so a drift of the machine hits both alike
        s.push_back(timed(service));
        h.push_back(timed(hand));
    }
    // The first field is the one-minute load average; where the file cannot be opened, 0 is
    // printed.
    double load1 = 0;
    QFile avg(QStringLiteral("/proc/loadavg"));
    if (avg.open(QIODevice::ReadOnly)) load1 = avg.readAll().split(' ').value(0).toDouble();
    std::printf("%s, user-defined report, %d runs, load average %.2f, ms\n", qPrintable(label), runs, load1);
    std::printf("  %-26s %9s %9s %9s %9s %6s  %s\n", "step", "min", "median", "SQL min", "SQL med", "ratio",
                "same");
    // Both texts are overwritten on each run, so this compares the last run of either side.
    const bool same = serviceFigures == handFigures;
    // The ratio divides the medians, report by SQL: 120 ms against 80 ms prints 1.50.
    std::printf("  %-26s %9.1f %9.1f %9.1f %9.1f %6.2f  %s\n", "自定义报表 40,000 rows",
                *std::min_element(s.begin(), s.end()), median(s), *std::min_element(h.begin(), h.end()),
                median(h), median(s) / median(h), same ? "yes" : "NO");
    if (!same)
        std::printf("    service %s\n    hand    %s\n", qPrintable(serviceFigures), qPrintable(handFigures));
}

}  // namespace

// Runs SQLite first and PostgreSQL second, as asked for. A database error or a refused report is
// printed to stderr and ends the function, so a failure on SQLite also skips PostgreSQL.
void benchSelfReport(bool sqlite, bool pg, const QString& pgUri, int runs) {
    try {
        if (sqlite) {
            // Declared before the database, so the connection is destroyed first and the folder
            // with its file removed after it.
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("selfreport.kv"));
            QString error;
            if (!bills::buildSqliteAccountSet(path, kv::AccountTemplate::Empty, &error)) {
                std::fprintf(stderr, "sqlite account set: %s\n", qPrintable(error));
                return;
            }
            kv::Database db = kv::Database::open(QStringLiteral("sqlite:") + path);
            runOn(QStringLiteral("SQLite"), db, runs);
            std::fflush(stdout);
        }
        if (!pg) return;
        std::optional<benchsupport::PgDatabase> server =
            benchsupport::PgDatabase::make(pgUri, QStringLiteral("kvselfreport"));
        if (!server) return;
        // PostgreSQL roles belong to the server and not to one database, so the reading role set
        // up in load needs its own removal besides the dropped database.
        server->onDrop = [](kv::Database& admin, const QString& database) {
            kv::dropReaderRole(admin, database);
        };
        kv::Database db = server->open();
        bills::buildAccountSet(db, kv::AccountTemplate::Empty);
        runOn(QStringLiteral("PostgreSQL"), db, runs);
        std::fflush(stdout);
        // PostgreSQL refuses to drop a database that still has sessions, so the connection is
        // closed before server goes out of scope.
        db.close();
    } catch (const kv::DbError& e) {
        std::fprintf(stderr, "user-defined report: %s\n", qPrintable(e.text()));
    } catch (const selfreport::Refused& e) {
        std::fprintf(stderr, "user-defined report: %s\n", qPrintable(e.text()));
    }
}
