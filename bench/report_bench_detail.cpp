/*
 * Builds one benchmark step that sets the movement detail report's first page against hand-written
 * SQL. Both sides are reduced to the same text: a line count, four sums for receipts, four for
 * issues, then the length and amount of the page. detailPageSteps hands measure one closure that
 * runs the report and one that calls handFigures, which runs an aggregate statement and then a
 * merged page statement. The order of the figures must stay the same on both sides.
 */
#include "bench/report_bench_detail.h"

#include <QDate>

#include "common/rowreader.h"
#include "reports/stock/detailreport.h"

using namespace benchsupport;

namespace {

constexpr int kPage = 1000;

// A line goes to the issue side when its kind issues, or when it is a stocktaking or adjustment line
// whose sign says so (stocktaking by pieces, a raw material's by its typed quantity, else its amount).
const char* const kFlip =
    "((a.ftrantype = 5 AND CASE WHEN c.ftype = 2 AND "
    "coalesce(b.fqty2, 0) <> 0 THEN b.fqty2 WHEN c.ftype "
    "= 2 THEN coalesce(b.famount, 0) ELSE coalesce(b.fzs, 0) END < 0) OR (a.ftrantype = 6 AND "
    "coalesce(b.famount, 0) < 0))";

// The sign is turned by the line's test in kFlip, not by the sign of column m itself. An
// adjustment with fqty -5 and famount -50 comes out as 5 and 50 on the issue side.
QString placed(const char* m) {
    return QStringLiteral("CASE WHEN %1 THEN -coalesce(b.%2, 0) ELSE coalesce(b.%2, 0) END")
        .arg(QLatin1String(kFlip), QLatin1String(m));
}

QString handFigures(kv::Database& db, const QDate& from, const QDate& to) {
    const bool sqlite = db.engine() == kv::Engine::SQLite;
    QStringList sums;
    // Receipts come first, then issues, with q, z, w, m within each, which is the order the report
    // closure reads from its total row. Kind 6 is left out of the first three sums and counts in
    // the amount alone. On SQLite the values are summed as whole millionths, 12.345 as 12345000,
    // so no floating-point error builds up over the year.
    for (const char* side : {"s >= 0", "s < 0"})
        for (const char* m : {"q", "z", "w", "m"})
            sums << QStringLiteral("sum(CASE WHEN %1%2 THEN %3 END)")
                        .arg(
                            QLatin1String(side),
                            qstrcmp(m, "m") == 0 ? QString() : QStringLiteral(" AND k <> 6"),
                            sqlite
                                ? QStringLiteral("CAST(round(%1 * 1000000) AS INTEGER)").arg(QLatin1String(m))
                                : QString::fromLatin1(m));
    const QString bills = QStringLiteral(
        " FROM icstockbill a JOIN icstockbillentry b ON b.finterid = a.finterid LEFT JOIN ICItem c ON "
        "c.fitemid = b.fitemid WHERE a.fcancellation = 0 AND a.fdate >= ? AND a.fdate <= ? AND ");
    // A transfer line enters twice, as kind 9 on the receipt side and as kind 10 with -1 on the
    // issue side, so it adds two to the count. The bills text is used in both halves, hence the
    // dates bound twice.
    kv::RowReader t(
        db,
        QStringLiteral(
            "SELECT count(*), %1 FROM (SELECT a.ftrantype AS k, CASE WHEN a.ftrantype IN (3, 4, 8) "
            "OR %2 THEN -1 ELSE 1 END AS s, %3 AS q, %4 AS z, %5 AS w, %6 AS m%7a.ftrantype "
            "BETWEEN 1 AND 9 UNION ALL SELECT 10, -1, coalesce(b.fqty, 0), coalesce(b.fzs, 0), "
            "coalesce(b.fweight, 0), coalesce(b.famount, 0)%7a.ftrantype = 9) x")
            .arg(sums.join(QStringLiteral(", ")), QLatin1String(kFlip), placed("fqty"), placed("fzs"),
                 placed("fweight"), placed("famount"), bills),
        {from, to, from, to});
    t.next();
    QStringList out{QString::number(t.integer(0))};
    for (int i = 1; i <= 8; ++i)
        out << (sqlite ? kv::Decimal::fromUnits(t.integer(i)) : t.decimal(i)).toString();

    // each side's first lines in the report's order, the names joined on, merged
    auto side = [&](bool issued) {
        // The first arg call fills %1 to %7 and leaves %8 for the limit. A side's own first 1,000
        // lines are enough, since a line beyond them cannot be among the first 1,000 of the merged
        // order.
        return QStringLiteral(
                   "SELECT * FROM (SELECT a.finterid, a.fdate, a.fbillno, %1 AS k, i.fNumber AS num, i.fName "
                   "AS "
                   "nm, c.fModel AS md, b.fmemory AS mo, %2 AS s, %3 AS q, %4 AS z, %5 AS w, "
                   "coalesce(b.fprice, "
                   "0) AS pr, %6 AS m, b.fentryid AS e FROM icstockbill a JOIN icstockbillentry b ON "
                   "b.finterid "
                   "= a.finterid LEFT JOIN tblItem i ON i.fitemid = b.fitemid LEFT JOIN ICItem c ON "
                   "c.fitemid = "
                   "b.fitemid WHERE a.fcancellation = 0 AND a.fdate >= ? AND a.fdate <= ? AND a.ftrantype %7 "
                   "ORDER BY a.fdate, a.ftrantype, a.finterid, i.fNumber, b.fentryid LIMIT %8) x")
            .arg(issued ? QStringLiteral("10") : QStringLiteral("a.ftrantype"),
                 issued ? QStringLiteral("-1")
                        : QStringLiteral("CASE WHEN a.ftrantype IN (3, 4, 8) OR %1 THEN -1 ELSE 1 END")
                              .arg(QLatin1String(kFlip)),
                 issued ? QStringLiteral("coalesce(b.fqty, 0)") : placed("fqty"),
                 issued ? QStringLiteral("coalesce(b.fzs, 0)") : placed("fzs"),
                 issued ? QStringLiteral("coalesce(b.fweight, 0)") : placed("fweight"),
                 issued ? QStringLiteral("coalesce(b.famount, 0)") : placed("famount"),
                 issued ? QStringLiteral("= 9") : QStringLiteral("BETWEEN 1 AND 9"))
            .arg(kPage);
    };
    kv::RowReader q(db,
                    side(false) + QStringLiteral(" UNION ALL ") + side(true) +
                        QStringLiteral(" ORDER BY fdate, k, finterid, num, e LIMIT %1").arg(kPage),
                    {from, to, from, to});
    int n = 0;
    kv::Decimal amount;
    while (q.next()) {
        ++n;
        // Columns 0 to 7 and 9 to 12 are read and dropped, so that fetching and converting them is
        // part of the measured time.
        for (int i = 0; i < 8; ++i) (void)(i == 1 ? q.dateText(i) : q.text(i));
        for (int i = 9; i < 13; ++i) (void)q.decimal(i);
        amount += q.decimal(13);
    }
    return out.join(u'/') + QStringLiteral(" page %1: %2").arg(n).arg(amount.toString());
}

}  // namespace

std::vector<Step> detailPageSteps(kv::Database& db, const QDate& from, const QDate& to, int runs) {
    reportframe::Criteria c;
    c.dateFrom = from;
    c.dateTo = to;
    // These are the kinds 1 to 9, the same set as BETWEEN 1 AND 9 in the hand-written SQL.
    c.kinds = {1, 3, 5, 7, 8, 6, 2, 4, 9};
    const reportframe::CancelFlag cancel{false};
    const stockreport::Figures f{2, 2};
    return {measure(
        QStringLiteral("收发明细表 first page"), runs,
        [&] {
            const reportframe::ReportResult r = stockreport::movementDetailRows(db, c, f, cancel, kPage);
            const reportframe::ReportRow& t = r.rows.last();
            // The last row is the total, so it is taken off before the unread lines are added:
            // 1,001 rows and 4,000 unread give 5,000.
            QStringList out{QString::number(r.rows.size() - 1 + r.unread)};
            // Offsets 0, 1, 2 and 4 from cells 8 and 13 match q, z, w and m; offset 3 is passed
            // over.
            for (int base : {8, 13})
                for (int i : {0, 1, 2, 4}) out << kv::Decimal::parse(t.cells[base + i]).toString();
            kv::Decimal amount;
            for (qsizetype i = 0; i + 1 < r.rows.size(); ++i)
                amount += kv::Decimal::parse(r.rows[i].cells[12]) + kv::Decimal::parse(r.rows[i].cells[17]);
            return out.join(u'/') +
                   QStringLiteral(" page %1: %2").arg(r.rows.size() - 1).arg(amount.toString());
        },
        [&] { return handFigures(db, from, to); })};
}
