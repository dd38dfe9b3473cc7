/*
 * Adds raw materials and thirteen months of their bills to an account set, then times one
 * material's yearly ledger against hand-written statements. The order matters: the stock periods
 * are stepped back to December 2025, base data and bills are written, the periods are stepped
 * forward to where they stood, and stock is rebuilt before anything is timed. If a period step
 * fails, no benchmark step is returned.
 */
#include "bench/report_bench_raw.h"

#include <QRandomGenerator>
#include <cstdio>

#include "bench/rawledgerhand.h"
#include "common/stock/stockprocs.h"
#include "reports/rawmaterial/rawledger.h"

using namespace benchsupport;

namespace {

constexpr int kRawItems = 50;
constexpr int kRawItemBase = 500000;  // base-data ids of the raw materials, their warehouses and units
constexpr int kRawStocks = 2;
constexpr int kRawStockBase = 510000;
constexpr int kKilo = 520000, kTon = 520001;
constexpr int kRawLinesPerBill = 10;

// Moves the current stock period one closing or reopening at a time and reads it again after each,
// until it equals target. From March 2026 to December 2025 that is three reopenings. On a result
// other than 1 it prints the message and gives up, leaving the period where the last successful
// step put it.
bool stepTo(kv::Database& db, kv::PeriodRef target) {
    QString message;
    while (kv::StockPeriods::readCurrent(db) != target) {
        const bool back = target < kv::StockPeriods::readCurrent(db);
        const int r = back ? kv::PeriodClosing::reopen(db, &message) : kv::PeriodClosing::close(db, &message);
        if (r != 1) {
            std::fprintf(stderr, "raw ledger: %s\n", qPrintable(message));
            return false;
        }
    }
    return true;
}

// The ids are fixed, so the account set must not hold them yet. Units, materials and warehouses
// are committed together.
void rawBaseData(kv::Database& db) {
    kv::Transaction tx(db);
    db.exec(
        "INSERT INTO tblMeasureUnit (fitemid, fNumber, fName, fXS, fisDefault) VALUES (?, 'RB1', '千克', 1, "
        "0), "
        "(?, 'RB2', '吨', 1000, 0)",
        {kKilo, kTon});
    // Both lists are flat, four values to a row, and insertRows is told that width. A material
    // goes into tblItem and ICItem under the same id; a warehouse goes into tblItem alone, under
    // class 4.
    std::vector<kv::Value> items, icitems;
    for (int i = 0; i < kRawItems; ++i) {
        const QString code = QStringLiteral("RM%1").arg(i, 3, 10, QChar(u'0'));
        for (const kv::Value& v :
             {kv::Value(kRawItemBase + i), kv::Value(code), kv::Value(code), kv::Value(3)})
            items.push_back(v);
        for (const kv::Value& v :
             {kv::Value(kRawItemBase + i), kv::Value(code), kv::Value(code), kv::Value(kKilo)})
            icitems.push_back(v);
    }
    for (int s = 0; s < kRawStocks; ++s)
        for (const kv::Value& v : {kv::Value(kRawStockBase + s), kv::Value(QStringLiteral("RW%1").arg(s)),
                                   kv::Value(QStringLiteral("RW%1").arg(s)), kv::Value(4)})
            items.push_back(v);
    insertRows(db, QStringLiteral("INSERT INTO tblItem (fitemid, fNumber, fName, fitemclassid) VALUES "),
               QStringLiteral("(?, ?, ?, ?)"), 4, items);
    insertRows(db,
               QStringLiteral("INSERT INTO ICItem (fitemid, fnumber, fname, ftype, fUnit, fUnitId) VALUES "),
               QStringLiteral("(?, ?, ?, 2, '千克', ?)"), 4, icitems);
    tx.commit();
}

// Audited raw-material bills of ten lines over the days of a month: receipts and other receipts,
// requisitions and other issues, transfers; a quarter of the lines in 吨.
void rawMonth(kv::Database& db, const QDate& first, int lines, qint64& nextId, QRandomGenerator& rnd) {
    // Repeated entries act as weights: kinds 2 and 4 are drawn two times in seven, the others
    // once.
    static const int kinds[] = {2, 2, 7, 4, 4, 8, 9};
    // Even a very small line count leaves one bill a month; 307 lines make 30 bills.
    const int bills = qMax(1, lines / kRawLinesPerBill);
    const int days = first.daysInMonth();
    std::vector<kv::Value> heads, rows;
    for (int b = 0; b < bills; ++b) {
        const qint64 id = nextId++;
        const int kind = kinds[rnd.bounded(int(std::size(kinds)))];
        const int stock1 = kRawStockBase + rnd.bounded(kRawStocks);
        // Multiplying before dividing spreads the bills evenly and keeps them inside the month:
        // with 30 bills in 31 days the last, b = 29, falls on day 30.
        const QDate date = first.addDays(b * days / bills);
        // Nine values make up a head. For a transfer the last one is the other warehouse, so
        // 510001 leads to 510000; other kinds get 0.
        for (const kv::Value& v :
             {kv::Value(qlonglong(id)), kv::Value(QStringLiteral("RB%1").arg(id)),
              kv::Value(QString::number(id)), kv::Value(date), kv::Value(date.year()),
              kv::Value(date.month()), kv::Value(kind), kv::Value(stock1),
              kv::Value(kind == 9 ? kRawStockBase + (stock1 - kRawStockBase + 1) % kRawStocks : 0)})
            heads.push_back(v);
        for (int l = 1; l <= kRawLinesPerBill; ++l) {
            const bool tons = rnd.bounded(4) == 0;
            // fromUnits counts in millionths, so a line in 吨 gets 0.001 to 3.000 and one in 千克 a
            // whole number from 1 to 500.
            const kv::Decimal qty = tons ? kv::Decimal::fromUnits(int64_t(1 + rnd.bounded(3000)) * 1000)
                                         : kv::Decimal(1 + rnd.bounded(500));
            const kv::Decimal amount = kv::Decimal(10 + rnd.bounded(5000));
            for (const kv::Value& v :
                 {kv::Value(qlonglong(id)), kv::Value(l), kv::Value(kRawItemBase + rnd.bounded(kRawItems)),
                  kv::Value(tons ? kTon : kKilo), kv::Value(qty), kv::Value(amount)})
                rows.push_back(v);
        }
    }
    // Heads and lines are committed together, so a bill is not left without its lines if the
    // second insert fails.
    kv::Transaction tx(db);
    insertRows(
        db,
        QStringLiteral("INSERT INTO icstockbill (finterid, fbillno, fBillNumber, fdate, fyear, fperiod, "
                       "ftrantype, frob, fstatus, fcancellation, fstockid1, fstockid2) VALUES "),
        QStringLiteral("(?, ?, ?, ?, ?, ?, ?, 0, 1, 0, ?, ?)"), 9, heads);
    insertRows(db,
               QStringLiteral("INSERT INTO icstockbillentry (finterid, fentryid, fitemid, funitid, fqty2, "
                              "famount) VALUES "),
               QStringLiteral("(?, ?, ?, ?, ?, ?)"), 6, rows);
    tx.commit();
}

}  // namespace

std::vector<Step> rawLedgerSteps(kv::Database& db, int lines, int runs) {
    // December 2025 to December 2026, the months before December closed again over the new bills
    const kv::PeriodRef open = kv::StockPeriods::readCurrent(db);
    if (!stepTo(db, {2025, 12})) return {};
    rawBaseData(db);
    // Numbering starts after the highest existing bill id, or at 1 in an empty table, and rawMonth
    // carries it on through the reference.
    qint64 nextId = db.scalar("SELECT coalesce(max(finterid), 0) + 1 FROM icstockbill").toLongLong();
    // The fixed seed makes the drawn kinds, quantities and amounts the same from one run to the
    // next for the same line count.
    QRandomGenerator rnd(20251201u);
    for (int m = 0; m < 13; ++m) rawMonth(db, QDate(2025, 12, 1).addMonths(m), lines / 10 / 13, nextId, rnd);
    if (!stepTo(db, open)) return {};
    QString message;
    kv::StockRebuild::run(db, &message);
    // Refreshes the planner's statistics after the bulk inserts, before either side is timed.
    db.exec(QStringLiteral("ANALYZE"));

    const rawledgerhand::Periods periods = yclreport::monthPeriods(db, QDate(2026, 1, 1), QDate(2026, 12, 1));
    const stockreport::Figures f{2, 2};
    return {measure(
        QStringLiteral("原材料库存台账 a year"), runs,
        [&] {
            return rawledgerhand::reportFigures(yclreport::rawLedgerPage(db, periods, kRawItemBase, {}, f));
        },
        [&] {
            return rawledgerhand::figures(db, kRawItemBase, periods, {2026, 1});
        })};
}
