// Stock ledger and balance summary benchmark: 10^6 stock-bill lines over twelve closed periods and an
// open one; the ledger of one item over the open period (opening, movement rows, running balances,
// totals) and the receipt, issue and balance summary of every item over the open period, per item and
// per warehouse, each beside one hand-written aggregate over the same rows, and the same again after
// the closed history has doubled. Run by hand; see bench/README.md.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <map>

#include "bench/benchsupport.h"
#include "bench/summaryaggregate.h"
#include "bills/framework/accountset.h"
#include "common/freedmemory.h"
#include "common/stock/stockbalance.h"
#include "common/stock/stockmovement.h"
#include "common/stock/stockprocs.h"
#include "reports/frame/reportformat.h"
#include "reports/stock/balancereport.h"
#include "reports/stock/ledgerreport.h"

using reportframe::Criterion;

namespace {

// Items get ids 100000 to 100099 and codes BI000 to BI099; each bill line draws one of them at
// random.
constexpr int kItems = 100;
constexpr int kStocks = 4;
constexpr int kLinesPerBill = 10;
// Two bills of ten lines go into one INSERT. Each row binds nine values, so a full statement
// carries 180 parameters; raising this raises that number with it.
constexpr int kRowsPerInsert = 20;
// Odd, so that median() finds a true middle value: the eighth of fifteen.
constexpr int kRuns = 15;
// Items and warehouses are both rows of tblItem, so their id ranges must not overlap: items start
// at 100000, warehouses at 200000.
constexpr int kItemBase = 100000;  // base-data ids of the benchmark
constexpr int kStockBase = 200000;

// Results of one measure() call, in milliseconds, each the median of kRuns runs. In the summary
// arrays index 0 is per item and index 1 per warehouse. The flags start as false, so a measurement
// that never ran is printed as a disagreement.
struct Timing {
    double procedureMs = 0, ledgerMs = 0, aggregateMs = 0;
    bool agree = false;
    // the summary of every item over the open period, per item and per warehouse
    double summaryMs[2] = {0, 0}, summaryAggregateMs[2] = {0, 0};
    bool summaryAgrees[2] = {false, false};
};

// One scenario's outcome, kept in memory because the next scenario deletes the rows it was
// measured on. It is separate from stockreport::Figures, which measure() passes to the reports.
struct Figures {
    int closed = 0;
    qint64 lines = 0;
    double loadSeconds = 0, closeSeconds = 0;
    Timing loaded;    // as the account set stands after the load and the closings
    Timing analyzed;  // after ANALYZE has given the planner its statistics
};

// Takes a copy, so sorting leaves the caller's samples in run order. The vector must not be empty;
// an even count would give the upper of the two middle values.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Runs once per database, before the first scenario: resetTo() leaves these rows in place, so both
// scenarios share the same items and warehouses.
void baseData(kv::Database& db) {
    kv::Transaction tx(db);
    for (int i = 0; i < kItems; ++i) {
        const int id = kItemBase + i;
        const QString code = QStringLiteral("BI%1").arg(i, 3, 10, QChar(u'0'));
        db.exec("INSERT INTO tblItem (fitemid, fNumber, fName, fitemclassid) VALUES (?, ?, ?, 3)",
                {id, code, code});
        db.exec(
            "INSERT INTO ICItem (fitemid, fnumber, fname, ftype, fModel, fzsper, fzlper) VALUES (?, ?, ?, 1, "
            "'600*600', 10, 0.36)",
            {id, code, code});
    }
    for (int s = 0; s < kStocks; ++s)
        db.exec("INSERT INTO tblItem (fitemid, fNumber, fName, fitemclassid) VALUES (?, ?, ?, 4)",
                {kStockBase + s, QStringLiteral("BW%1").arg(s), QStringLiteral("BW%1").arg(s)});
    tx.commit();
}

// Starts the account set afresh in January of `startYear` with calendar periods up to 2026.
void resetTo(kv::Database& db, int startYear) {
    kv::Transaction tx(db);
    // Bill lines go before their bill headers, so no line is ever left without its bill.
    for (const char* t : {"icstockbillentry", "icstockbill", "tblStockBal", "tblTimeStock", "tblPeriod"})
        db.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    db.exec("DELETE FROM tblSystemInfo WHERE fTypeId IN (1, 2, 4, 5)");
    // the planner starts without the statistics of the previous scenario
    if (db.engine() == kv::Engine::SQLite && db.hasTable(QStringLiteral("sqlite_stat1")))
        db.exec(QStringLiteral("DELETE FROM sqlite_stat1"));
    // Rows 1 and 4 take the year and rows 2 and 5 the period number, so both pairs point at
    // January of startYear.
    for (const auto& [row, value] : {std::pair{1, startYear}, {2, 1}, {4, startYear}, {5, 1}})
        db.exec(
            "INSERT INTO tblSystemInfo (fTypeId, fName, fValue, fDescription) VALUES (?, 'bench', ?, "
            "'bench')",
            {row, QString::number(value)});
    for (int y = startYear; y <= 2026; ++y)
        for (int m = 1; m <= 12; ++m) {
            // The last day is found by going one month on and one day back, which handles leap
            // years: 2024-02-01 gives 2024-03-01 and then 2024-02-29.
            const QDate first(y, m, 1);
            db.exec(
                "INSERT INTO tblPeriod (fYear, fPeriod, fStartDate, fEndDate, fTypeId) VALUES (?, ?, ?, ?, "
                "1)",
                {y, m, first, first.addMonths(1).addDays(-1)});
        }
    tx.commit();
}

// Bills of ten lines each day of a month: receipts, issues, transfers, stocktaking and adjustments.
qint64 loadMonth(kv::Database& db, const QDate& first, int linesPerPeriod, qint64& nextId,
                 QRandomGenerator& rnd) {
    // Integer division drops the remainder: 76923 lines become 7692 bills, or 76920 lines. Below
    // ten lines there are no bills, and the loop that divides by this count never runs.
    const int bills = linesPerPeriod / kLinesPerBill;
    const int days = first.daysInMonth();
    qint64 lines = 0;
    kv::Transaction tx(db);
    QStringList lineMarks;
    kv::Params lineParams;
    // Writes the collected rows as one multi-row INSERT and empties both lists together, since
    // marks and parameters have to stay in step. Without the early return, an empty batch would
    // produce a VALUES clause with no rows.
    auto flush = [&] {
        if (lineMarks.isEmpty()) return;
        db.exec(QStringLiteral(
                    "INSERT INTO icstockbillentry (finterid, fentryid, forderid, fitemid, fqty, fqty2, fzs, "
                    "fweight, fprice, famount) VALUES ") +
                    lineMarks.join(u','),
                lineParams);
        lineMarks.clear();
        lineParams.clear();
    };
    // Repeated entries act as weights. Kinds 1, 2 and 7, which add stock, fill five of the
    // thirteen places, and kinds 3, 4 and 8, which aggregate() subtracts, fill five as well, so
    // balances do not climb steadily with the history.
    static const int kinds[] = {1, 2, 7, 1, 2, 3, 4, 8, 3, 8, 9, 5, 6};
    for (int b = 0; b < bills; ++b) {
        // The counter belongs to the caller and runs on across months, which keeps finterid unique
        // within a scenario.
        const qint64 id = nextId++;
        const int kind = kinds[rnd.bounded(int(std::size(kinds)))];
        const int stock1 = kStockBase + rnd.bounded(kStocks);
        // The next warehouse, wrapping round, so 200003 is paired with 200000. It differs from
        // stock1 as long as kStocks is above 1, and is stored just for kind 9.
        const int stock2 = kStockBase + (stock1 - kStockBase + 1) % kStocks;
        // Spreads the bills evenly and in date order. With 7692 bills in a 31-day month the last
        // one gets 7691 * 31 / 7692 = 30, the 31st, so the date never leaves the month.
        const QDate date = first.addDays(b * days / bills);
        db.exec(
            "INSERT INTO icstockbill (finterid, fbillno, fBillNumber, fdate, fyear, fperiod, ftrantype, "
            "frob, "
            "fstatus, fcancellation, fstockid1, fstockid2) VALUES (?, ?, ?, ?, ?, ?, ?, 0, 1, 0, ?, ?)",
            {qlonglong(id), QStringLiteral("B%1").arg(id), QString::number(id), date, date.year(),
             date.month(), kind, stock1, kind == 9 ? stock2 : 0});
        for (int l = 1; l <= kLinesPerBill; ++l) {
            int boxes = 1 + rnd.bounded(5);
            // About half the lines of kinds 5 and 6 are negative, so these kinds move stock both
            // ways; pieces, area and amount follow the sign of the boxes.
            if ((kind == 5 || kind == 6) && rnd.bounded(2) == 0) boxes = -boxes;
            const kv::Decimal pieces = kv::Decimal(boxes * 10);
            // Uses the same factors as the item card in baseData(): 3 boxes are 30 pieces and
            // 10.80 of area, and at a price of 50 the amount is 540. Decimal arithmetic keeps the
            // sums exact for the later comparison.
            const kv::Decimal area = pieces * kv::Decimal::parse(QStringLiteral("0.36"));
            const kv::Decimal price(40 + rnd.bounded(20));
            lineMarks << QStringLiteral("(?, ?, ?, ?, ?, 0, ?, ?, ?, ?)");
            // The order must match the column list in flush(); fqty2 has no value here because its
            // mark is a literal 0.
            for (const kv::Value& v :
                 {kv::Value(qlonglong(id)), kv::Value(l), kv::Value(l),
                  kv::Value(kItemBase + rnd.bounded(kItems)), kv::Value(kv::Decimal(boxes)),
                  kv::Value(pieces), kv::Value(area), kv::Value(price), kv::Value(area * price)})
                lineParams.push_back(v);
            ++lines;
            if (lineMarks.size() >= kRowsPerInsert) flush();
        }
    }
    // An odd number of bills leaves ten rows waiting; they have to be written before the commit.
    flush();
    tx.commit();
    return lines;
}

// The item's balance at the end of the open period as one hand-written statement over the same rows
// the ledger reads: the stored opening and the period's lines of the item.
QString aggregate(kv::Database& db, int item, kv::PeriodRef open, const QDate& from, const QDate& to) {
    // Kinds 3, 4 and 8 count as negative. Kind 9 counts as zero, because a move between warehouses
    // leaves the item's total unchanged. UNION ALL matters: a plain UNION would merge lines with
    // equal figures and lose quantity. The item is bound twice, once for the opening and once for
    // the lines.
    kv::Rows r = db.exec(
        "SELECT round(sum(q), 6), round(sum(z), 6), round(sum(w), 6), round(sum(m), 6) FROM ("
        "SELECT fqty AS q, fzs AS z, fweight AS w, famount AS m FROM tblStockBal WHERE fyear = ? AND fperiod "
        "= ? "
        "AND fTypeId = 1 AND fitemid = ? UNION ALL "
        "SELECT CASE WHEN a.ftrantype IN (3, 4, 8) THEN -b.fqty WHEN a.ftrantype = 9 THEN 0 ELSE b.fqty END, "
        "CASE WHEN a.ftrantype IN (3, 4, 8) THEN -b.fzs WHEN a.ftrantype = 9 THEN 0 ELSE b.fzs END, "
        "CASE WHEN a.ftrantype IN (3, 4, 8) THEN -b.fweight WHEN a.ftrantype = 9 THEN 0 ELSE b.fweight END, "
        "CASE WHEN a.ftrantype IN (3, 4, 8) THEN -b.famount WHEN a.ftrantype = 9 THEN 0 ELSE b.famount END "
        "FROM icstockbill a JOIN icstockbillentry b ON b.finterid = a.finterid WHERE b.fitemid = ? AND "
        "a.fdate >= ? AND a.fdate <= ? AND a.fcancellation = 0) x",
        {open.year, open.period, item, item, from, to});
    if (!r.next()) return {};
    QStringList out;
    for (int i = 0; i < 4; ++i) out << kv::decimalAt(r, i).toString();
    return out.join(u'/');
}

// Medians of the ledger of one item over the open period and of the aggregate, and whether both end on
// the same balance.
Timing measure(kv::Database& db) {
    Timing m;
    const kv::PeriodRef open = kv::StockPeriods::readCurrent(db);
    const auto range = kv::StockPeriods::range(db, open);
    const int item = kItemBase + 7;
    std::vector<double> procedure, ledger, plain;
    QString ledgerEnd, plainEnd;
    // The three timings are taken in turn within each run, so a slow spell of the machine touches
    // all of them and not just one. The balances are overwritten every time; the last run's are
    // compared.
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer a;
        a.start();
        kv::StockLedger::deskTop(db, range->start, range->end, item, {});
        procedure.push_back(a.nsecsElapsed() / 1e6);
        a.restart();
        const reportframe::ReportResult r =
            stockreport::ledgerPage(db, range->start, range->end, item, {}, stockreport::Figures{2, 2});
        ledger.push_back(a.nsecsElapsed() / 1e6);
        // Taken after the clock was read, so picking out the cells costs nothing in the figures.
        // The last row must hold the closing balance; cells 16, 17, 18 and 20 line up with the
        // aggregate's boxes, pieces, area and amount.
        const QStringList& last = r.rows.last().cells;
        ledgerEnd = QStringList{last[16], last[17], last[18], last[20]}.join(u'/');
        a.restart();
        plainEnd = aggregate(db, item, open, range->start, range->end);
        plain.push_back(a.nsecsElapsed() / 1e6);
    }
    // the summary of every item over the open period, per item and per warehouse: the whole report's
    // rows (opening, movements, item lines, grid rows) beside the aggregate
    for (int perStock = 0; perStock < 2; ++perStock) {
        reportframe::Criteria c;
        c.dateFrom = range->start;
        c.dateTo = range->end;
        c.setCheck(Criterion::PerStock, perStock == 1);
        std::vector<double> report, hand;
        std::map<QString, QString> fromReport, fromHand;
        // Stays false, so the report is never cancelled part way.
        const reportframe::CancelFlag cancel{false};
        for (int i = 0; i < kRuns; ++i) {
            QElapsedTimer a;
            a.start();
            stockreport::balanceSummaryRows(db, c, stockreport::Figures{2, 2}, cancel);
            report.push_back(a.nsecsElapsed() / 1e6);
            a.restart();
            fromHand = summaryAggregate(db, perStock == 1, open, range->start, range->end);
            hand.push_back(a.nsecsElapsed() / 1e6);
        }
        // The figures for the comparison are fetched once, outside the timed loop, straight from
        // the balance calculation with the same dates and grouping.
        fromReport = summaryTexts(kv::StockBalance::dailyInOut(
            db, range->start, range->end,
            perStock ? kv::StockBalance::Group::ItemStock : kv::StockBalance::Group::Item, {}, {}));
        m.summaryMs[perStock] = median(report);
        m.summaryAggregateMs[perStock] = median(hand);
        // Two empty results would be equal too, so rows are required before agreement is reported.
        m.summaryAgrees[perStock] = fromReport == fromHand && !fromHand.empty();
        if (!m.summaryAgrees[perStock])
            std::fprintf(stderr, "summary %s differs from the aggregate (%zu and %zu rows)\n",
                         perStock ? "per warehouse" : "per item", fromReport.size(), fromHand.size());
    }
    m.procedureMs = median(procedure);
    m.ledgerMs = median(ledger);
    m.aggregateMs = median(plain);
    // the ledger's closing balance (posted boxes) and the aggregate's agree
    const QStringList p = plainEnd.split(u'/');
    // A zero sum is turned into an empty text, so it matches a ledger cell that is left blank.
    auto shown = [](const QString& s) { return reportframe::isZeroNumber(s) ? QString() : s; };
    m.agree =
        ledgerEnd ==
        QStringList{shown(p.value(0)), shown(p.value(1)), shown(p.value(2)), shown(p.value(3))}.join(u'/');
    if (!m.agree)
        std::fprintf(stderr, "balances differ: ledger %s, aggregate %s\n", qPrintable(ledgerEnd),
                     qPrintable(plainEnd));
    return m;
}

// Builds one history from nothing and measures it twice. The order matters: reset, load all
// months, close all but the last, measure, ANALYZE, measure again.
Figures runScenario(kv::Database& db, int closed, int linesPerPeriod) {
    Figures f;
    f.closed = closed;
    // Makes January 2025 the open period whatever the history: 12 closed periods start in 2024, 24
    // in 2023. This holds for multiples of 12.
    const int startYear = 2025 - closed / 12;
    resetTo(db, startYear);
    // A fixed seed per scenario gives the same bills on every run and on both engines.
    QRandomGenerator rnd(20240101u + closed);
    qint64 nextId = 1;
    QElapsedTimer t;
    t.start();
    // Inclusive on purpose: closed + 1 months are loaded, the last being the one that stays open.
    for (int p = 0; p <= closed; ++p)
        f.lines += loadMonth(db, QDate(startYear, 1, 1).addMonths(p), linesPerPeriod, nextId, rnd);
    f.loadSeconds = t.elapsed() / 1000.0;
    t.restart();
    for (int p = 0; p < closed; ++p) {
        kv::Transaction tx(db);
        QString message;
        // Any result other than 1 ends the scenario early. Both Timings then keep their defaults,
        // and the tables show NO for them.
        if (kv::PeriodClosing::close(db, &message) != 1) {
            std::fprintf(stderr, "closing failed: %s\n", qPrintable(message));
            return f;
        }
        tx.commit();
    }
    f.closeSeconds = t.elapsed() / 1000.0;
    f.loaded = measure(db);
    db.exec(QStringLiteral("ANALYZE"));
    f.analyzed = measure(db);
    return f;
}

void runOn(const QString& label, kv::Database& db, qint64 lines) {
    baseData(db);
    // Thirteen is the twelve closed periods plus the open one. The second scenario keeps this size
    // per month, so 1000000 gives 999960 lines in the first and 1923000 in the second, while the
    // open period stays equally large in both.
    const int perPeriod = int(lines / 13);
    const Figures a = runScenario(db, 12, perPeriod);
    const Figures b = runScenario(db, 24, perPeriod);
    std::printf("%s\n", qPrintable(label));
    std::printf(
        "  closed  lines      load s  close s  statistics  rows ms  ledger ms  aggregate ms  ratio  agree\n");
    for (const Figures& f : {a, b})
        for (const auto& [name, m] : {std::pair{"as loaded", f.loaded}, std::pair{"analyzed", f.analyzed}})
            std::printf("  %6d  %9lld  %6.1f  %7.1f  %-10s  %7.2f  %9.2f  %12.2f  %5.2f  %s\n", f.closed,
                        f.lines, f.loadSeconds, f.closeSeconds, name, m.procedureMs, m.ledgerMs,
                        m.aggregateMs, m.ledgerMs / m.aggregateMs, m.agree ? "yes" : "NO");
    // A ratio near 1 means the time depends on the open period and not on the length of the closed
    // history.
    std::printf("  ledger with 24 closed periods / with 12: %.2f as loaded, %.2f analyzed\n",
                b.loaded.ledgerMs / a.loaded.ledgerMs, b.analyzed.ledgerMs / a.analyzed.ledgerMs);
    std::printf("  summary of every item over the open period\n");
    std::printf("  closed  statistics  grouping       summary ms  aggregate ms  ratio  agree\n");
    for (const Figures& f : {a, b})
        for (const auto& [name, m] : {std::pair{"as loaded", f.loaded}, std::pair{"analyzed", f.analyzed}})
            for (int g = 0; g < 2; ++g)
                std::printf("  %6d  %-10s  %-13s  %10.2f  %12.2f  %5.2f  %s\n", f.closed, name,
                            g ? "per warehouse" : "per item", m.summaryMs[g], m.summaryAggregateMs[g],
                            m.summaryMs[g] / m.summaryAggregateMs[g], m.summaryAgrees[g] ? "yes" : "NO");
    for (int g = 0; g < 2; ++g)
        std::printf("  summary %s with 24 closed periods / with 12: %.2f as loaded, %.2f analyzed\n",
                    g ? "per warehouse" : "per item", b.loaded.summaryMs[g] / a.loaded.summaryMs[g],
                    b.analyzed.summaryMs[g] / a.analyzed.summaryMs[g]);
}

}  // namespace

int main(int argc, char** argv) {
    kv::keepFreedMemory();
    QCoreApplication app(argc, argv);
    kv::registerStockProcedures();
    const QStringList args = app.arguments();
    qint64 lines = 1000000;
    QString pgUri, keep;
    bool sqlite = true;
    for (qsizetype i = 1; i < args.size(); ++i) {
        // Without a value after it, --pg or --keep falls through to the number test, where
        // toLongLong() gives 0, and so ends in the usage text with exit code 2. Zero, negative
        // numbers and other words end there too.
        if (args[i] == QLatin1String("--pg") && i + 1 < args.size())
            pgUri = args[++i];
        else if (args[i] == QLatin1String("--pg-only"))
            sqlite = false;
        else if (args[i] == QLatin1String("--keep") && i + 1 < args.size())
            keep = args[++i];
        else if (args[i].toLongLong() > 0)
            lines = args[i].toLongLong();
        else {
            std::fprintf(stderr,
                         "usage: ledger_bench [LINES] [--keep FILE] [--pg "
                         "postgresql://user@host:port/emptydb [--pg-only]]\n");
            return 2;
        }
    }
    try {
        if (sqlite) {
            // Declared before the database, so it is destroyed after it and removes its folder
            // once the file is closed. A file named with --keep lies where the user put it and
            // stays.
            QTemporaryDir dir;
            std::optional<kv::Database> opened = benchsupport::newSqliteAccountSet(
                keep.isEmpty() ? dir.filePath(QStringLiteral("ledger.kv")) : keep,
                kv::AccountTemplate::Empty);
            if (!opened) return 1;
            kv::Database& db = *opened;
            runOn(QStringLiteral("SQLite"), db, lines);
            db.close();
        }
        if (!pgUri.isEmpty()) {
            // an empty database; the password, if any, comes from KV_BENCH_PG_PASSWORD
            kv::Database pg = kv::Database::open(pgUri, qEnvironmentVariable("KV_BENCH_PG_PASSWORD"));
            bills::buildAccountSet(pg, kv::AccountTemplate::Empty);
            runOn(QStringLiteral("PostgreSQL"), pg, lines);
        }
    } catch (const kv::DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    // The exit code covers database errors. Differing balances and failed closings are told in the
    // output alone.
    return 0;
}
