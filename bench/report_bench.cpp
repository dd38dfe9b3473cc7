// Report benchmark: an account set of 2,000 items, 200 customers, 10 warehouses and 24 months with 23
// closed, at 20,000 and 200,000 bill lines. Each report step runs as the report library runs it and
// beside one hand-written statement giving the same figures, on the same rows and connection; the
// figures of both are checked equal. Run by hand; see bench/README.md.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <tuple>

#include "bench/benchsupport.h"
#include "bench/report_bench_detail.h"
#include "bench/report_bench_raw.h"
#include "bench/report_bench_sales.h"
#include "bench/report_bench_self.h"
#include "bench/summaryaggregate.h"
#include "bills/framework/accountset.h"
#include "common/freedmemory.h"
#include "common/rowreader.h"
#include "common/stock/partneropening.h"
#include "common/stock/stockmovement.h"
#include "common/stock/stockprocs.h"
#include "reports/stock/balancereport.h"
#include "reports/stock/currentstock.h"
#include "reports/stock/detailreport.h"
#include "reports/stock/salessummary.h"

using namespace benchsupport;

namespace {

// These sizes shape the generated data and reach the statements only through it. Changing one
// changes every figure of both ways alike, so results from different sizes cannot be compared.
constexpr int kItems = 2000;
constexpr int kCustomers = 200;
constexpr int kStocks = 10;
constexpr int kSalesmen = 20;
constexpr int kMonths = 24;  // January 2025 to December 2026; the last one stays open
// A bill always carries exactly this many lines, so the requested line count is rounded down:
// 20,000 lines over 24 months are 833 a month, hence 83 bills and 830 lines, 19,920 in all.
constexpr int kLinesPerBill = 10;
// All four kinds share the id column of tblItem, so their ranges must not overlap: items take
// 100000 to 101999, warehouses 200000 to 200009, customers 300000 to 300199 and salesmen 400000 to
// 400019. A count above 100,000 would run into the next range.
constexpr int kItemBase = 100000;  // base-data ids of the benchmark
constexpr int kStockBase = 200000;
constexpr int kCustomerBase = 300000;
constexpr int kSalesmanBase = 400000;
const stockreport::Figures kFigures{2, 2};

// Fills the names, the system settings and the period calendar in one transaction. Rows are
// gathered as flat value lists, one value per placeholder, so each list must keep the order and
// the number of columns of its insert: four values a row for tblItem, three for ICItem. It has to
// run before loadMonth and the closings, which use its ids and periods.
void baseData(kv::Database& db) {
    kv::Transaction tx(db);
    std::vector<kv::Value> items, icitems;
    auto add = [&](int id, const QString& code, int cls) {
        // The code is put in twice on purpose, once as the number and once as the name.
        for (const kv::Value& v : {kv::Value(id), kv::Value(code), kv::Value(code), kv::Value(cls)})
            items.push_back(v);
    };
    for (int i = 0; i < kItems; ++i) {
        // Zero padding makes the text order of the codes the same as the order of the ids: item 7
        // becomes BI0007 and sorts before BI0010.
        const QString code = QStringLiteral("BI%1").arg(i, 4, 10, QChar(u'0'));
        add(kItemBase + i, code, 3);
        for (const kv::Value& v : {kv::Value(kItemBase + i), kv::Value(code), kv::Value(code)})
            icitems.push_back(v);
    }
    for (int s = 0; s < kStocks; ++s)
        add(kStockBase + s, QStringLiteral("BW%1").arg(s, 2, 10, QChar(u'0')), 4);
    for (int c = 0; c < kCustomers; ++c)
        add(kCustomerBase + c, QStringLiteral("BC%1").arg(c, 3, 10, QChar(u'0')), 1);
    for (int e = 0; e < kSalesmen; ++e)
        add(kSalesmanBase + e, QStringLiteral("BE%1").arg(e, 2, 10, QChar(u'0')), 9);
    insertRows(db, QStringLiteral("INSERT INTO tblItem (fitemid, fNumber, fName, fitemclassid) VALUES "),
               QStringLiteral("(?, ?, ?, ?)"), 4, items);
    // Every item gets ftype 1, the value the hand-written statements filter on, so none of them
    // falls out of a report. The 10 and 0.36 agree with the factors loadMonth uses for pieces and
    // area.
    insertRows(db,
               QStringLiteral("INSERT INTO ICItem (fitemid, fnumber, fname, ftype, fModel, fzsper, fzlper) "
                              "VALUES "),
               QStringLiteral("(?, ?, ?, 1, '600*600', 10, 0.36)"), 3, icitems);
    // Rows 4 and 5 hold the current year and period, which closeByHand moves on as well. They must
    // start at January 2025, the first month loaded, or the closings of runOn would begin at the
    // wrong period.
    db.exec("DELETE FROM tblSystemInfo WHERE fTypeId IN (1, 2, 4, 5)");
    for (const auto& [row, value] : {std::pair{1, 2025}, {2, 1}, {4, 2025}, {5, 1}})
        db.exec(
            "INSERT INTO tblSystemInfo (fTypeId, fName, fValue, fDescription) VALUES (?, 'bench', ?, "
            "'bench')",
            {row, QString::number(value)});
    db.exec("DELETE FROM tblPeriod");
    // The calendar goes one year past the data because closing December 2026 opens period 1 of
    // 2027.
    for (int y = 2025; y <= 2027; ++y)
        for (int m = 1; m <= 12; ++m) {
            // The end date comes from the first of the next month less one day, which gets every
            // month length right: for February 2025 it is 1 March less a day, the 28th.
            const QDate first(y, m, 1);
            db.exec(
                "INSERT INTO tblPeriod (fYear, fPeriod, fStartDate, fEndDate, fTypeId) VALUES (?, ?, ?, ?, "
                "1)",
                {y, m, first, first.addMonths(1).addDays(-1)});
        }
    tx.commit();
}

// Audited bills of ten lines spread over the days of a month: receipts, issues, sales issues to the
// customers by the salesmen, transfers, stocktaking and amount adjustments.
void loadMonth(kv::Database& db, const QDate& first, int lines, qint64& nextId, QRandomGenerator& rnd) {
    // Repeats in the list are weights. Of the 13 entries three are kind 3, so about 3 bills in 13
    // are sales; kinds 1 and 2 have two entries each and the others one.
    static const int kinds[] = {1, 2, 7, 1, 2, 3, 3, 3, 4, 8, 9, 5, 6};
    // A month always gets at least one bill, even when the share of lines is below ten or zero.
    const int bills = qMax(1, lines / kLinesPerBill);
    const int days = first.daysInMonth();
    std::vector<kv::Value> heads, rows;
    for (int b = 0; b < bills; ++b) {
        // The counter belongs to the caller and runs on across the months, which keeps finterid
        // and the bill numbers unique over the whole load.
        const qint64 id = nextId++;
        // The data depends on the order of the draws from rnd. One more draw, or a draw moved,
        // changes every bill after it, so figures from before and after such a change are no
        // longer the same data.
        const int kind = kinds[rnd.bounded(int(std::size(kinds)))];
        const int stock1 = kStockBase + rnd.bounded(kStocks);
        // The other warehouse is the next one, wrapping at the end: 200009 gives (9 + 1) % 10 = 0,
        // so 200000. With more than one warehouse it never equals stock1.
        const int stock2 = kStockBase + (stock1 - kStockBase + 1) % kStocks;
        // Multiplying before the integer division spreads the bills evenly and keeps them in the
        // month. With 83 bills in 31 days the last one has 82 * 31 / 83 = 30, the 31st; since b
        // stays below bills, the offset never reaches days.
        const QDate date = first.addDays(b * days / bills);
        const bool sale = kind == 3;
        // The eleven values follow the placeholders of the icstockbill insert below. Only kind 9
        // has a second warehouse and only sales have a customer and a salesman; the others store 0
        // there. Braces evaluate from left to right, so the customer is always drawn before the
        // salesman.
        for (const kv::Value& v :
             {kv::Value(qlonglong(id)), kv::Value(QStringLiteral("B%1").arg(id)),
              kv::Value(QString::number(id)), kv::Value(date), kv::Value(date.year()),
              kv::Value(date.month()), kv::Value(kind), kv::Value(stock1), kv::Value(kind == 9 ? stock2 : 0),
              kv::Value(sale ? kCustomerBase + rnd.bounded(kCustomers) : 0),
              kv::Value(sale ? kSalesmanBase + rnd.bounded(kSalesmen) : 0)})
            heads.push_back(v);
        for (int l = 1; l <= kLinesPerBill; ++l) {
            int boxes = 1 + rnd.bounded(5);
            // Only kinds 5 and 6 carry a sign of their own. The other kinds stay positive, and the
            // statements decide by kind whether a line raises or lowers the stock. The extra draw
            // is made for these two kinds alone.
            if ((kind == 5 || kind == 6) && rnd.bounded(2) == 0) boxes = -boxes;
            // The figures of a line all follow from its boxes and the price: 3 boxes at 45 are 30
            // pieces, an area of 10.8, an amount of 486 and 549.18 with tax. Decimals keep these
            // products free of binary rounding.
            const kv::Decimal pieces(boxes * 10);
            const kv::Decimal area = pieces * kv::Decimal::parse(QStringLiteral("0.36"));
            const kv::Decimal price(40 + rnd.bounded(20));
            const kv::Decimal amount = area * price;
            for (const kv::Value& v :
                 {kv::Value(qlonglong(id)), kv::Value(l), kv::Value(kItemBase + rnd.bounded(kItems)),
                  kv::Value(kv::Decimal(boxes)), kv::Value(pieces), kv::Value(area), kv::Value(price),
                  kv::Value(amount), kv::Value(amount * kv::Decimal::parse(QStringLiteral("1.13")))})
                rows.push_back(v);
        }
    }
    // The transaction starts only after the rows are built, and heads and lines are committed
    // together.
    kv::Transaction tx(db);
    // The literals in the row text mark each bill as audited and not cancelled. With fstatus 0 the
    // bills would be counted as unaudited and closeByHand would refuse the period.
    insertRows(
        db,
        QStringLiteral("INSERT INTO icstockbill (finterid, fbillno, fBillNumber, fdate, fyear, fperiod, "
                       "ftrantype, frob, fstatus, fcancellation, fstockid1, fstockid2, fcustomerid, "
                       "femperid) VALUES "),
        QStringLiteral("(?, ?, ?, ?, ?, ?, ?, 0, 1, 0, ?, ?, ?, ?)"), 11, heads);
    insertRows(db,
               QStringLiteral("INSERT INTO icstockbillentry (finterid, fentryid, fitemid, fqty, fqty2, fzs, "
                              "fweight, fprice, famount, famountTax) VALUES "),
               QStringLiteral("(?, ?, ?, ?, 0, ?, ?, ?, ?, ?)"), 9, rows);
    tx.commit();
}

// ---- the figures both ways give ----

// Sums of some cells of the data rows, with their count: "rows: a/b/c".
QString sumsOf(const QList<reportframe::ReportRow>& rows, std::initializer_list<int> cells,
               reportframe::RowKind kind = reportframe::RowKind::Data) {
    // Sums stand in the order in which the cells are named, so a caller must list them in the
    // order of the hand-written statement it is compared with. Rows of another kind are neither
    // counted nor summed.
    std::vector<kv::Decimal> sums(cells.size());
    int n = 0;
    for (const reportframe::ReportRow& r : rows) {
        if (r.kind != kind) continue;
        ++n;
        size_t i = 0;
        for (int c : cells) sums[i++] += kv::Decimal::parse(r.text(c));
    }
    QStringList out;
    for (const kv::Decimal& d : sums) out << d.toString();
    return QStringLiteral("%1: ").arg(n) + out.join(u'/');
}

// The count of the data rows and the figures of some cells of the total row (its sums), as sumsOf
// gives them.
QString totalsOf(const QList<reportframe::ReportRow>& rows, std::initializer_list<int> cells) {
    // sumsOf counts the total rows here, so its count is cut off at the colon and the number of
    // data rows put in its place: with 40 data rows, "1: 5/6" becomes "40: 5/6".
    int n = 0;
    for (const reportframe::ReportRow& r : rows) n += r.kind == reportframe::RowKind::Data;
    const QString total = sumsOf(rows, cells, reportframe::RowKind::Total);
    return QString::number(n) + total.mid(total.indexOf(u':'));
}

// Has to build exactly the format of sumsOf, because the figures of the two ways are compared as
// text.
QString textOf(int n, const std::vector<kv::Decimal>& sums) {
    QStringList out;
    for (const kv::Decimal& d : sums) out << d.toString();
    return QStringLiteral("%1: ").arg(n) + out.join(u'/');
}

// The texts of columns [from, to) of the row, read as any caller of the statement reads what it shows.
void readTexts(const kv::RowReader& q, int from, int to) {
    // The texts are thrown away; the calls are there so that the timing of the hand-written side
    // includes fetching the columns.
    for (int i = from; i < to; ++i) (void)q.text(i);
}

// 即时库存 of every finished good: the stock lines with the names the report shows.
QString currentStockHand(kv::Database& db) {
    // The place and the three attributes are joined with LEFT JOIN so that a stock line without
    // them still counts; an inner join would lose the line and its figures.
    kv::RowReader q(
        db, QStringLiteral(
                "SELECT t.fitemid, s.fName, p.fName, i.fNumber, i.fName, c.fModel, c.fA, t.fbatchno, "
                "sb.fName, sf.fName, dj.fName, t.fqty, t.fzs, t.fweight, t.famount FROM tblTimeStock t "
                "JOIN ICItem c ON c.fitemid = t.fitemid JOIN tblItem i ON i.fitemid = t.fitemid "
                "JOIN tblItem s ON s.fitemid = t.fstockid LEFT JOIN tblItem p ON p.fitemid = "
                "t.fstockplaceid LEFT JOIN tblItem sb ON sb.fitemid = t.fsb LEFT JOIN tblItem sf ON "
                "sf.fitemid = t.fsf LEFT JOIN tblItem dj ON dj.fitemid = t.fdj WHERE c.ftype = 1 "
                "ORDER BY i.fNumber, s.fNumber, t.fbatchno, sb.fName, sf.fName, dj.fName, t.fqty"));
    std::vector<kv::Decimal> sums(4);
    int n = 0;
    while (q.next()) {
        ++n;
        readTexts(q, 0, 11);
        // Columns 11 to 14 are fqty, fzs, fweight and famount. A column added to the select before
        // them shifts this offset and the range given to readTexts.
        for (int i = 0; i < 4; ++i) sums[size_t(i)] += q.decimal(11 + i);
    }
    return textOf(n, sums);
}

// 收发明细表: the movement lines of the days, each on its side.
QString movementHand(kv::Database& db, const QDate& from, const QDate& to) {
    kv::RowReader q(
        db,
        QStringLiteral(
            "SELECT a.finterid, a.fdate, a.fbillno, a.fTrantype, a.fitemidNumber, "
            "a.fitemidName, a.fmodel, a.fmemory, a.fside, a.fqty, a.fzs, a.fweight, a.fprice, a.famount "
            "FROM %1 a "
            "WHERE a.fdate >= ? AND a.fdate <= ? ORDER BY a.fdate, a.fTrantype, "
            "a.finterid, a.fbillno, a.fitemidNumber, a.fentryid")
            .arg(kv::StockMovement::viewName()),
        {from, to});
    // Eight sums: 0 to 3 are quantity, pieces, area and amount of the incoming side, 4 to 7 the
    // same for the outgoing side.
    std::vector<kv::Decimal> sums(8);
    int n = 0;
    while (q.next()) {
        ++n;
        readTexts(q, 0, 8);
        // The sign of fside picks the half. An outgoing line of 3 boxes, 30 pieces, 10.8 and 486
        // goes to sums 4, 5, 6 and 7.
        const size_t base = q.integer(8) < 0 ? 4 : 0;
        // Kind 6 changes amounts only: its quantity, pieces and area are left out although the
        // bill lines hold values there. The line still counts as a row.
        if (q.integer(3) == 6) {
            sums[base + 3] += q.decimal(13);
            continue;
        }
        for (size_t i = 0; i < 3; ++i) sums[base + i] += q.decimal(9 + int(i));
        sums[base + 3] += q.decimal(13);
    }
    return textOf(n, sums);
}

// 销售汇总表: the finished goods' sales lines per salesman, customer and item with their names and model.
QString salesHand(kv::Database& db, const QDate& from, const QDate& to) {
    // The lines are grouped by ids in the inner select first and the names joined to the finished
    // groups, so the joins run once per group and not once per bill line. Salesman and customer
    // are LEFT JOINs, which keeps groups whose id has no name.
    kv::RowReader q(
        db,
        QStringLiteral(
            "SELECT e.fNumber, e.fName, u.fNumber, u.fName, i.fNumber, i.fName, c.fModel, g.q, g.z, g.w, g.m "
            "FROM (SELECT a.femperid, a.fcustomerid, b.fitemid, round(sum(b.fqty), 6) AS q, "
            "round(sum(b.fzs), 6) AS z, round(sum(b.fweight), 6) AS w, round(sum(b.famountTax), 6) AS m "
            "FROM icstockbill a JOIN icstockbillentry b ON b.finterid = a.finterid WHERE a.ftrantype = 3 "
            "AND a.fcancellation = 0 AND a.fdate >= ? AND a.fdate <= ? GROUP BY a.femperid, "
            "a.fcustomerid, b.fitemid) g JOIN tblItem i ON i.fitemid = g.fitemid JOIN ICItem c ON "
            "c.fitemid = g.fitemid LEFT JOIN tblItem e ON e.fitemid = g.femperid LEFT JOIN tblItem u ON "
            "u.fitemid = g.fcustomerid WHERE c.ftype = 1 ORDER BY e.fNumber, u.fNumber, i.fNumber"),
        {from, to});
    std::vector<kv::Decimal> sums(4);
    int n = 0;
    while (q.next()) {
        ++n;
        readTexts(q, 0, 7);
        // The four sums follow the seven text columns, in the order quantity, pieces, area and
        // amount with tax.
        for (int i = 0; i < 4; ++i) sums[size_t(i)] += q.decimal(7 + i);
    }
    return textOf(n, sums);
}

// The stock lines of a period's balances (fTypeId 1 opening, 2 closing) as texts by key.
std::map<QString, QString> balances(kv::Database& db, kv::PeriodRef p, int type) {
    // The rows go into a map keyed by warehouse and item, so two closings can be compared whatever
    // order the rows come in. A key that came twice would keep only its last row; the closing by
    // hand groups by this key and writes it once.
    kv::RowReader q(
        db,
        QStringLiteral("SELECT fstockid, fitemid, fqty, fqty2, fzs, fweight, famount FROM tblStockBal "
                       "WHERE fyear = ? AND fperiod = ? AND fTypeId = ?"),
        {p.year, p.period, type});
    std::map<QString, QString> out;
    while (q.next()) {
        QStringList m;
        for (int i = 2; i < 7; ++i) m << q.decimal(i).toString();
        out[QStringLiteral("%1/%2").arg(q.integer(0)).arg(q.integer(1))] = m.join(u'/');
    }
    return out;
}

// The partners' stored openings of a period as texts by key.
std::map<QString, QString> partnerOpenings(kv::Database& db, kv::PeriodRef p) {
    // The table name is part of the key, so a customer and a supplier with the same id stay apart.
    // The row of partner 0 is read too, which makes the comparison cover the marker that
    // closeByHand writes.
    std::map<QString, QString> out;
    for (const auto& [table, column] :
         {std::pair{"tblcustbal", "fcustid"}, std::pair{"tblsuppbal", "fsupplyid"}}) {
        kv::RowReader q(db,
                        QStringLiteral("SELECT %1, famount FROM %2 WHERE fyear = ? AND fperiod = ?")
                            .arg(QLatin1String(column), QLatin1String(table)),
                        {p.year, p.period});
        while (q.next())
            out[QStringLiteral("%1/%2").arg(QLatin1String(table)).arg(q.integer(0))] =
                q.decimal(1).toString();
    }
    return out;
}

// The closing by hand: the period's closing balance (its stored opening and its lines placed by kind,
// summed per warehouse and item) and the next period's opening, and the current period moved on, in
// one transaction.
void closeByHand(kv::Database& db, kv::PeriodRef cur, const QDate& from, const QDate& to) {
    // The steps build on one another: old rows are deleted, the closing is written, and the next
    // opening is copied from it. The period in the system settings moves last, and a single commit
    // makes all of it visible together.
    const kv::PeriodRef nxt = kv::StockPeriods::next(cur);
    const bool sqlite = db.engine() == kv::Engine::SQLite;
    // On SQLite the measures are summed as whole millionths, 10.8 as 10800000, because integer
    // sums are exact. In binary fractions 0.1 + 0.2 - 0.3 is not quite 0, and the HAVING test
    // below would keep a line that should vanish. On other engines the column is used as it is.
    auto units = [&](const QString& x) {
        return sqlite ? QStringLiteral("CAST(round(%1 * 1000000) AS INTEGER)").arg(x) : x;
    };
    // Turns the millionths back into the unit of the column: 10800000 / 1000000.0 is 10.8. The
    // divisor is written with a decimal point because SQLite divides two integers without a
    // remainder.
    auto total = [&](const char* m) {
        return sqlite ? QStringLiteral("round(sum(%1) / 1000000.0, 6)").arg(QLatin1String(m))
                      : QStringLiteral("round(sum(%1), 6)").arg(QLatin1String(m));
    };
    // issues lower the stock at fstockid1; receipts, the received side of a transfer, stocktaking and
    // adjustments (by their own signs) raise it
    const QString in = QStringLiteral("CASE WHEN a.ftrantype IN (3, 4, 8) THEN -1 ELSE 1 END");
    // Each list gets one entry per measure, in the column order of the insert. The branches of the
    // UNION ALL are matched by position, so all four lists must grow together.
    QStringList lineMeasures, openMeasures, transferMeasures, sums;
    for (const char* m : {"fqty", "fqty2", "fzs", "fweight", "famount"}) {
        const QString b = QStringLiteral("b.") + QLatin1String(m);
        const QString placed = QStringLiteral("(%1) * %2").arg(in, units(b));
        // The second quantity counts as 0 for kinds 5 and 6; their other measures are placed by
        // the line's own sign.
        lineMeasures
            << (QLatin1String(m) == QLatin1String("fqty2")
                    ? QStringLiteral("CASE WHEN a.ftrantype IN (5, 6) THEN 0 ELSE %1 END").arg(placed)
                    : placed) +
                   QStringLiteral(" AS ") + QLatin1String(m);
        openMeasures << units(QLatin1String(m)) + QStringLiteral(" AS ") + QLatin1String(m);
        // This is the giving side of a transfer. Kind 9 already counts as +1 at fstockid1, so 3
        // boxes give +3 there and, through this list, -3 at fstockid2; over both warehouses the
        // stock stays the same.
        transferMeasures << QStringLiteral("-") + units(b) + QStringLiteral(" AS ") + QLatin1String(m);
        sums << total(m);
    }
    // The text ends inside its WHERE clause, so that the transfer branch can append its own
    // condition on kind 9.
    const QString lines = QStringLiteral(
        " FROM icstockbill a JOIN icstockbillentry b ON b.finterid = a.finterid WHERE a.fdate >= ? AND "
        "a.fdate <= ? AND a.fcancellation = 0");
    kv::Transaction tx(db);
    // a correct closing refuses a period with unaudited stock bills: the same count
    if (db.scalar("SELECT count(*) FROM icstockbill WHERE ftrantype <> 0 AND coalesce(fcancellation, 0) = 0 "
                  "AND coalesce(fstatus, 0) = 0 AND fdate >= ? AND fdate <= ?",
                  {from, to})
            .toInt() > 0)
        throw kv::DbError(kv::DbErrorKind::Statement, QStringLiteral("unaudited bills in the period"));
    // Rows of an earlier closing go first; without this a second closing of the period would leave
    // two sets of balances. The check above throws before anything has been deleted.
    db.exec("DELETE FROM tblStockBal WHERE fyear = ? AND fperiod = ? AND fTypeId = 2",
            {cur.year, cur.period});
    db.exec("DELETE FROM tblStockBal WHERE fyear = ? AND fperiod = ? AND fTypeId = 1",
            {nxt.year, nxt.period});
    // The parameters follow the question marks: the period for the new rows, the period of the
    // opening read, then the dates twice, as the line text is used in two branches. The casts give
    // the bare parameters in the select list an integer type, which PostgreSQL would otherwise
    // take as text. HAVING drops a key only when all five measures sum to 0.
    db.exec(QStringLiteral(
                "INSERT INTO tblStockBal (fyear, fperiod, fTypeId, fstockid, fitemid, fqty, fqty2, fzs, "
                "fweight, famount) SELECT CAST(? AS INTEGER), CAST(? AS INTEGER), 2, fstockid, fitemid, "
                "%1 FROM (SELECT fstockid, fitemid, %2 FROM tblStockBal WHERE fyear = ? AND fperiod = ? "
                "AND fTypeId = 1 UNION ALL SELECT a.fstockid1, b.fitemid, %3%6 UNION ALL SELECT "
                "a.fstockid2, b.fitemid, %4%6 AND a.ftrantype = 9) x GROUP BY fstockid, fitemid "
                "HAVING %5")
                .arg(sums.join(QStringLiteral(", ")), openMeasures.join(QStringLiteral(", ")),
                     lineMeasures.join(QStringLiteral(", ")), transferMeasures.join(QStringLiteral(", ")),
                     QStringLiteral("sum(fqty) <> 0 OR sum(fqty2) <> 0 OR sum(fzs) <> 0 OR sum(fweight) <> 0 "
                                    "OR sum(famount) <> 0"),
                     lines),
            {cur.year, cur.period, cur.year, cur.period, from, to, from, to});
    // Reads the closing rows just written, so it must come after them: type 2 of 2026/12 becomes
    // type 1 of 2027/1.
    db.exec(
        "INSERT INTO tblStockBal (fyear, fperiod, fTypeId, fstockid, fitemid, fqty, fqty2, fzs, fweight, "
        "famount) SELECT CAST(? AS INTEGER), CAST(? AS INTEGER), 1, fstockid, fitemid, fqty, fqty2, fzs, "
        "fweight, famount FROM tblStockBal WHERE fyear = ? AND fperiod = ? AND fTypeId = 2",
        {nxt.year, nxt.period, cur.year, cur.period});
    // the partners' openings of the next period: the current period's stored openings plus the
    // period's partner moves, and the row that marks the period as stored
    for (const auto& [type, table, column] :
         {std::tuple{kv::PartnerOpening::kCustomer, "tblcustbal", "fcustid"},
          std::tuple{kv::PartnerOpening::kSupplier, "tblsuppbal", "fsupplyid"}}) {
        // Clears the marker row along with the openings, since partner 0 is not excepted here.
        db.exec(QStringLiteral("DELETE FROM %1 WHERE fyear = ? AND fperiod = ?").arg(QLatin1String(table)),
                {nxt.year, nxt.period});
        // The marker of partner 0 is skipped when the old openings are read. The end is given as
        // before the day after, so moves with a time of day on the last day still count. A partner
        // whose sum is 0, say 100 + 50 - 150, gets no row.
        db.exec(
            QStringLiteral("INSERT INTO %1 (fyear, fperiod, %2, famount) SELECT CAST(? AS INTEGER), "
                           "CAST(? AS INTEGER), x.p, round(sum(x.a), 6) FROM (SELECT %2 AS p, famount AS a "
                           "FROM %1 WHERE fyear = ? AND fperiod = ? AND %2 <> 0 UNION ALL SELECT "
                           "fpartnerid, famount FROM vPartnerMove WHERE fpartnertype = %3 AND fdate >= ? "
                           "AND fdate < ?) x GROUP BY x.p HAVING round(sum(x.a), 6) <> 0")
                .arg(QLatin1String(table), QLatin1String(column))
                .arg(type),
            {nxt.year, nxt.period, cur.year, cur.period, from, to.addDays(1)});
        // Written even when no partner has a balance left, so an empty set of openings can be told
        // from a period never stored.
        db.exec(QStringLiteral("INSERT INTO %1 (fyear, fperiod, %2, famount) VALUES (?, ?, 0, 0)")
                    .arg(QLatin1String(table), QLatin1String(column)),
                {nxt.year, nxt.period});
    }
    db.exec("UPDATE tblSystemInfo SET fValue = ? WHERE fTypeId = 4", {QString::number(nxt.year)});
    db.exec("UPDATE tblSystemInfo SET fValue = ? WHERE fTypeId = 5", {QString::number(nxt.period)});
    tx.commit();
}

// Prepares one empty database and measures every step on it. The order matters: base data, bills,
// 23 closings, the stock rebuild and the statistics all come before the first timed step. The
// connection is expected to hold a fresh account set, as bill ids start at 1.
void runOn(const QString& label, kv::Database& db, int lines, int runs) {
    baseData(db);
    // The seed is fixed, so each engine gets the same bills for the same number of lines.
    QRandomGenerator rnd(20260101u);
    qint64 nextId = 1;
    QElapsedTimer t;
    t.start();
    for (int m = 0; m < kMonths; ++m)
        loadMonth(db, QDate(2025, 1, 1).addMonths(m), lines / kMonths, nextId, rnd);
    const double loadSeconds = t.elapsed() / 1000.0;
    t.restart();
    // One closing fewer than there are months: the current period moves from 2025/1 to 2026/12 and
    // stays open there, which the dates and periods below rely on. A failed closing ends this
    // database without any table printed.
    for (int m = 0; m < kMonths - 1; ++m) {
        QString message;
        if (kv::PeriodClosing::close(db, &message) != 1) {
            std::fprintf(stderr, "closing failed: %s\n", qPrintable(message));
            return;
        }
    }
    QString message;
    kv::StockRebuild::run(db, &message);
    // The tables were filled in bulk, so the planner's statistics are refreshed before timing;
    // otherwise its choice of plans could rest on nearly empty tables.
    db.exec(QStringLiteral("ANALYZE"));
    const double setupSeconds = t.elapsed() / 1000.0;

    const reportframe::CancelFlag cancel{false};
    // A whole year ending with the open period, and the first day of that open period.
    const QDate yearFrom(2026, 1, 1), yearTo(2026, 12, 31), periodFrom(2026, 12, 1);
    std::vector<Step> steps;

    // the rows as the window gets them: zeros blanked and the total row added by the frame
    reportframe::Criteria stock;
    const reportframe::ReportDef stockDef =
        stockreport::currentStockReport(stockreport::StockKind::Finished, kFigures);
    steps.push_back(measure(
        QStringLiteral("即时库存"), runs,
        [&] {
            reportframe::ReportResult r =
                stockreport::currentStockRows(db, stockreport::StockKind::Finished, stock, kFigures, cancel);
            reportframe::finishRows(stockDef, r.rows);
            return totalsOf(r.rows, {11, 12, 13, 15});
        },
        [&] { return currentStockHand(db); }));

    reportframe::Criteria detail;
    detail.dateFrom = yearFrom;
    detail.dateTo = yearTo;
    // These are all nine kinds loadMonth makes, so the filter drops nothing; movementHand has no
    // filter by kind.
    detail.kinds = {1, 3, 5, 7, 8, 6, 2, 4, 9};
    // the first page with the total row, as the window first shows it, and every row
    for (const auto& [what, firstRows] :
         {std::pair{"收发明细表 a year, shown", 1000}, {"收发明细表 a year, all", -1}})
        steps.push_back(measure(
            QString::fromUtf8(what), runs,
            [&, rows = firstRows] {
                const reportframe::ReportResult r =
                    stockreport::movementDetailRows(db, detail, kFigures, cancel, rows);
                // The cells are the incoming four and then the outgoing four, the order of the
                // sums in movementHand.
                const QString total =
                    sumsOf(r.rows, {8, 9, 10, 12, 13, 14, 15, 17}, reportframe::RowKind::Total);
                // The total row is among the rows and is taken off, and rows not yet read are
                // added, so both variants give the full count: 1,000 data rows, the total and
                // 7,300 unread are 1001 - 1 + 7300 = 8300.
                return QString::number(r.rows.size() - 1 + r.unread) + total.mid(total.indexOf(u':'));
            },
            [&] { return movementHand(db, yearFrom, yearTo); }));
    for (Step& s : detailPageSteps(db, yearFrom, yearTo, runs)) steps.push_back(std::move(s));

    reportframe::Criteria sales;
    sales.dateFrom = yearFrom;
    // The report is given the first day of December while the statement runs to the 31st, so the
    // figures can agree only if the report counts the whole month of dateTo.
    sales.dateTo = QDate(2026, 12, 1);
    steps.push_back(measure(
        QStringLiteral("销售汇总表 a year"), runs,
        [&] {
            return totalsOf(stockreport::salesSummaryRows(db, sales, kFigures, cancel).rows, {6, 7, 8, 10});
        },
        [&] { return salesHand(db, yearFrom, yearTo); }));

    for (const auto& [what, from, open] : {std::tuple{"a period", periodFrom, kv::PeriodRef{2026, 12}},
                                           {"a year", yearFrom, kv::PeriodRef{2026, 1}}}) {
        // The period named open is the one that begins at from; summaryAggregate gets both, so
        // they must be changed together.
        reportframe::Criteria c;
        c.dateFrom = from;
        c.dateTo = yearTo;
        // Compares the daily movements of the library with the aggregate by hand. It is a separate
        // check because the two timed functions return no figures, which keeps the cost of
        // building texts out of the times.
        auto same = [&] {
            return summaryTexts(kv::StockBalance::dailyInOut(db, from, yearTo, kv::StockBalance::Group::Item,
                                                             {}, {})) ==
                   summaryAggregate(db, false, open, from, yearTo);
        };
        Step s = measure(
            QStringLiteral("收发存汇总表 ") + QLatin1String(what), runs,
            [&] {
                stockreport::balanceSummaryRows(db, c, kFigures, cancel);
                return QString();
            },
            [&] {
                summaryAggregate(db, false, open, from, yearTo);
                return QString();
            });
        // The check runs once, after the timing, and only if the step was timed at all.
        if (!s.service.empty())
            s.serviceFigures = s.handFigures = same() ? QStringLiteral("same") : QStringLiteral("differ");
        steps.push_back(s);
    }

    // the closing of the open period, undone after each run (not timed)
    {
        const kv::PeriodRef cur{2026, 12}, nxt{2027, 1};
        Step s;
        s.name = QStringLiteral("period closing");
        std::map<QString, QString> byService, byHand, partnersByService, partnersByHand;
        // A step that is not wanted makes no passes. Each pass closes the same period twice, and
        // each time the balances are read before reopening, which puts the period back for the
        // next closing.
        for (int i = 0; i < (wanted(s.name) ? runs : 0); ++i) {
            s.service.push_back(timed([&] { kv::PeriodClosing::close(db, &message); }));
            byService = balances(db, nxt, 1);
            partnersByService = partnerOpenings(db, nxt);
            kv::PeriodClosing::reopen(db, &message);
            s.hand.push_back(timed([&] { closeByHand(db, cur, periodFrom, yearTo); }));
            byHand = balances(db, nxt, 1);
            partnersByHand = partnerOpenings(db, nxt);
            kv::PeriodClosing::reopen(db, &message);
        }
        s.serviceFigures = QString::number(byService.size());
        // The maps hold the rows of the last pass. Empty balances count as a difference, so two
        // closings that both wrote nothing do not pass as equal.
        s.handFigures = byService == byHand && !byHand.empty() && partnersByService == partnersByHand
                            ? s.serviceFigures
                            : QStringLiteral("differ");
        steps.push_back(s);
    }

    // These steps come after the last reopen, so they again find December 2026 as the open period.
    for (Step& s : salesStatSteps(db, runs)) steps.push_back(std::move(s));
    for (Step& s : rawLedgerSteps(db, lines, runs)) steps.push_back(std::move(s));

    std::printf("%s, %d lines (load %.1f s, closings and rebuild %.1f s), %d runs, ms\n", qPrintable(label),
                lines, loadSeconds, setupSeconds, runs);
    std::printf("  %-26s %9s %9s %9s %9s %6s  %s\n", "step", "min", "median", "SQL min", "SQL med", "ratio",
                "same");
    for (const Step& s : steps) print(s);
}

}  // namespace

// Runs the sizes in turn, each on SQLite and then on PostgreSQL if asked for. The exit code is 2
// for an unknown argument, 1 when a database cannot be set up or a statement fails, and 0
// otherwise.
int main(int argc, char** argv) {
    kv::keepFreedMemory();
    QCoreApplication app(argc, argv);
    kv::registerStockProcedures();
    const QStringList args = app.arguments();
    QList<int> sizes{20000, 200000};
    int runs = 7;
    QString pgUri;
    bool sqlite = true, pg = false;
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--pg")) {
            pg = true;
            // The URI is optional, so the next argument is taken only if it starts with the
            // scheme; in "--pg --runs 3" it is left for the next pass of the loop.
            if (i + 1 < args.size() && args[i + 1].startsWith(QLatin1String("postgresql:")))
                pgUri = args[++i];
        } else if (args[i] == QLatin1String("--pg-only")) {
            // Only switches SQLite off; PostgreSQL still needs --pg beside it.
            sqlite = false;
        } else if (args[i] == QLatin1String("--runs") && i + 1 < args.size()) {
            // Text that is no number converts to 0 and is raised to 1.
            runs = qMax(1, args[++i].toInt());
        } else if (args[i] == QLatin1String("--lines") && i + 1 < args.size()) {
            sizes.clear();
            // The list replaces the default sizes. An entry that is no number becomes 0, which
            // still loads one bill a month, 240 lines in all.
            for (const QString& n : args[++i].split(u',')) sizes << n.toInt();
        } else {
            std::fprintf(stderr,
                         "usage: report_bench [--lines 20000,200000] [--runs N] [--pg [URI]] [--pg-only]\n");
            return 2;
        }
    }
    try {
        for (int lines : sizes) {
            if (sqlite) {
                // Declared before the database, so it is destroyed after it: the file is closed
                // before its directory is removed. Every size starts from a new file.
                QTemporaryDir dir;
                std::optional<kv::Database> opened = benchsupport::newSqliteAccountSet(
                    dir.filePath(QStringLiteral("reports.kv")), kv::AccountTemplate::Empty);
                if (!opened) return 1;
                kv::Database& db = *opened;
                runOn(QStringLiteral("SQLite"), db, lines, runs);
                std::fflush(stdout);
            }
            if (!pg) continue;
            // a URI names an empty database of your own; without one a fresh database on the cluster of
            // scripts/pg-cluster.sh (its KV_TEST_PG_* variables), dropped at the end
            kv::ConnectionSpec spec;
            QString password = qEnvironmentVariable("KV_BENCH_PG_PASSWORD");
            QString created;
            kv::ConnectionSpec admin;
            if (!pgUri.isEmpty()) {
                spec = *kv::ConnectionSpec::parse(pgUri);
            } else {
                if (qEnvironmentVariable("KV_TEST_PG_HOST").isEmpty()) {
                    std::fprintf(stderr,
                                 "--pg without a URI needs eval \"$(scripts/pg-cluster.sh start DIR)\"\n");
                    return 1;
                }
                // CREATE DATABASE needs a connection to a database that already exists, and the
                // postgres one serves for that; spec then differs from admin in the database name
                // only.
                admin.engine = kv::Engine::PostgreSQL;
                admin.host = qEnvironmentVariable("KV_TEST_PG_HOST");
                admin.port = qEnvironmentVariableIntValue("KV_TEST_PG_PORT");
                admin.user = qEnvironmentVariable("KV_TEST_PG_USER");
                admin.database = QStringLiteral("postgres");
                password = qEnvironmentVariable("KV_TEST_PG_PASSWORD");
                // The process id and the size in the name, as in kvreports_4711_20000, keep runs
                // side by side and the sizes of one run apart.
                created =
                    QStringLiteral("kvreports_%1_%2").arg(QCoreApplication::applicationPid()).arg(lines);
                kv::Database a = kv::Database::open(admin, password);
                a.exec(QStringLiteral("CREATE DATABASE %1").arg(created));
                spec = admin.withDatabase(created);
            }
            {
                // The inner block closes this connection before the database is dropped below.
                kv::Database db = kv::Database::open(spec, password);
                bills::buildAccountSet(db, kv::AccountTemplate::Empty);
                runOn(QStringLiteral("PostgreSQL"), db, lines, runs);
                std::fflush(stdout);
            }
            if (!created.isEmpty()) {
                // Opens the administrative database again, because PostgreSQL does not drop the
                // database a session is connected to. FORCE ends sessions that are still open on
                // it.
                kv::Database a = kv::Database::open(admin, password);
                a.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(created));
            } else {
                // Leaves the loop over the sizes altogether, so with a URI and the default sizes
                // both engines run at 20,000 lines only.
                break;  // a database of your own holds one size
            }
        }
    } catch (const kv::DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    benchSelfReport(sqlite, pg, pgUri, runs);
    return 0;
}
