#pragma once

// The raw-material ledger 库存台账 of one item over consecutive periods written by hand, shared by
// report_bench and the test that keeps the ledger's figures equal to it: one statement for the stored
// opening of the first period, one for the item's lines of every period (with the texts the ledger
// shows of them) placed by kind (a transfer
// received and issued, stocktaking by the sign of its quantity, else of its amount, an amount
// adjustment by the sign of its amount, neither of them moving the quantity), each quantity times its
// unit's factor; the periods are split here. The first period must be the current one or a closed
// one, so that its opening is stored.
#include <QDate>
#include <QStringList>
#include <utility>
#include <vector>

#include "common/database.h"
#include "common/rowreader.h"
#include "common/stock/stockprocs.h"
#include "reports/frame/reportdef.h"

namespace rawledgerhand {

using Periods = std::vector<std::pair<QDate, QDate>>;

// "quantity/amount" of a group of cells; an empty cell is 0.
inline QString pair(const kv::Decimal& qty, const kv::Decimal& amount) {
    return qty.toString() + u'/' + amount.toString();
}

// Per period "opening | in | out | closing", joined by "; ", quantities in the item's default unit.
inline QString figures(kv::Database& db, int itemId, const Periods& periods, kv::PeriodRef first) {
    using kv::Decimal;
    if (periods.empty()) return {};
    // each quantity in the base unit, line by line
    const QString base =
        QStringLiteral("round(%1.fqty2 * CASE WHEN coalesce(%1.funitid, 0) = 0 THEN 1 ELSE %2.fXS END, 6)");
    kv::RowReader o(
        db,
        QStringLiteral(
            "SELECT coalesce(sum(%1), 0), coalesce(sum(s.famount), 0), (SELECT CASE WHEN "
            "coalesce(c.fUnitId, 0) = 0 THEN 1 ELSE d.fXS END FROM ICItem c LEFT JOIN tblMeasureUnit d "
            "ON d.fitemid = c.fUnitId WHERE c.fitemid = ?) FROM tblStockBal s LEFT JOIN tblMeasureUnit u "
            "ON u.fitemid = s.funitid WHERE s.fitemid = ? AND s.fyear = ? AND s.fperiod = ? AND "
            "s.fTypeId = 1")
            .arg(base.arg(QStringLiteral("s"), QStringLiteral("u"))),
        {itemId, itemId, first.year, first.period});
    o.next();
    Decimal qty = o.decimal(0), amount = o.decimal(1);
    const Decimal factor = o.isNull(2) ? Decimal(1) : o.decimal(2);

    const QString line = base.arg(QStringLiteral("b"), QStringLiteral("u"));
    const QString side = QStringLiteral(
        "CASE WHEN a.ftrantype = 5 THEN CASE WHEN b.fqty2 <> 0 THEN b.fqty2 ELSE b.famount END "
        "WHEN a.ftrantype = 6 THEN b.famount ELSE 0 END");
    kv::RowReader q(
        db,
        QStringLiteral(
            "SELECT a.fdate, CASE WHEN a.ftrantype IN (0, 1, 2, 7, 9) THEN %1 ELSE 0 END, "
            "CASE WHEN a.ftrantype IN (3, 4, 8, 9) THEN %1 ELSE 0 END, "
            "CASE WHEN a.ftrantype IN (0, 1, 2, 7, 9) OR (a.ftrantype IN (5, 6) AND %2 >= 0) "
            "THEN b.famount ELSE 0 END, "
            "CASE WHEN a.ftrantype IN (3, 4, 8, 9) THEN b.famount "
            "WHEN a.ftrantype IN (5, 6) AND %2 < 0 THEN -b.famount ELSE 0 END, "
            "a.finterid, a.ftrantype, a.fbillno, s1.fName, s2.fName, b.fmemory "
            "FROM icstockbill a JOIN icstockbillentry b ON b.finterid = a.finterid "
            "LEFT JOIN tblMeasureUnit u ON u.fitemid = b.funitid "
            "LEFT JOIN tblItem s1 ON s1.fitemid = a.fstockid1 LEFT JOIN tblItem s2 ON s2.fitemid = "
            "a.fstockid2 "
            "WHERE b.fitemid = ? AND a.fdate >= ? AND a.fdate <= ? AND coalesce(a.fcancellation, 0) = 0 "
            "AND a.ftrantype IN (0, 1, 2, 3, 4, 5, 6, 7, 8, 9) ORDER BY a.fdate")
            .arg(line, side),
        {itemId, periods.front().first, periods.back().second});
    auto shown = [&](const Decimal& b) { return b / factor; };
    QStringList out;
    bool more = q.next();
    for (const auto& [from, to] : periods) {
        for (; more && q.date(0) < from; more = q.next()) {
            qty += q.decimal(1) - q.decimal(2);
            amount += q.decimal(3) - q.decimal(4);
        }
        const QString opening = pair(shown(qty), amount);
        Decimal inQty, outQty, inAmount, outAmount;
        for (; more && q.date(0) <= to; more = q.next()) {
            // what the ledger shows of a line besides its figures, read as a reader of it would
            for (int c = 5; c < 11; ++c) (void)q.text(c);
            inQty += q.decimal(1);
            outQty += q.decimal(2);
            inAmount += q.decimal(3);
            outAmount += q.decimal(4);
        }
        qty += inQty - outQty;
        amount += inAmount - outAmount;
        out << QStringList{opening, pair(shown(inQty), inAmount), pair(shown(outQty), outAmount),
                           pair(shown(qty), amount)}
                   .join(QStringLiteral(" | "));
    }
    return out.join(QStringLiteral("; "));
}

// The same figures of the ledger's page: each period's opening row and totals row.
inline QString reportFigures(const reportframe::ReportResult& r) {
    auto at = [](const reportframe::ReportRow& row, int qty, int amount) {
        return pair(kv::Decimal::parse(row.cells.value(qty)), kv::Decimal::parse(row.cells.value(amount)));
    };
    QStringList out;
    QString opening;
    for (const reportframe::ReportRow& row : r.rows) {
        if (row.kind == reportframe::RowKind::Subtotal) opening = at(row, 13, 15);
        if (row.kind == reportframe::RowKind::Total)
            out << QStringList{opening, at(row, 7, 9), at(row, 10, 12), at(row, 13, 15)}.join(
                QStringLiteral(" | "));
    }
    return out.join(QStringLiteral("; "));
}

}  // namespace rawledgerhand
