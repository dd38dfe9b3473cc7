#pragma once

// The receipt, issue and balance summary as one hand-written aggregate, shared by the benchmarks.
#include <QDate>
#include <map>

#include "common/database.h"
#include "common/rows.h"
#include "common/stock/stockbalance.h"
#include "common/stock/stockprocs.h"

namespace {

// The receipts, issues and balances of every item (and warehouse) over the open period as one
// hand-written statement over the same rows the summary reads: the stored opening and the period's
// lines placed by kind (a transfer received at fstockid1 and issued at fstockid2, stocktaking by the
// sign of its pieces, an adjustment by the sign of its amount; neither moves fqty2). One text per key,
// "item/stock: opening | in | out" in all five measures.
inline std::map<QString, QString> summaryAggregate(kv::Database& db, bool perStock, kv::PeriodRef open,
                                                   const QDate& from, const QDate& to) {
    const QString in = QStringLiteral(
        "CASE WHEN a.ftrantype IN (0, 1, 2, 7, 9) OR (a.ftrantype = 5 AND b.fzs >= 0) OR "
        "(a.ftrantype = 6 AND b.famount >= 0) THEN %1 ELSE 0 END");
    const QString out = QStringLiteral(
        "CASE WHEN a.ftrantype IN (3, 4, 8) THEN %1 WHEN (a.ftrantype = 5 AND b.fzs < 0) OR "
        "(a.ftrantype = 6 AND b.famount < 0) THEN -%1 ELSE 0 END");
    // five measures of a line placed by `pattern`; adjustments never move fqty2
    auto measures = [](const QString& pattern) {
        QStringList m;
        for (const char* c : {"b.fqty", "b.fqty2", "b.fzs", "b.fweight", "b.famount"}) {
            const QString col = QString::fromLatin1(c);
            if (col == QLatin1String("b.fqty2"))
                m << QStringLiteral("CASE WHEN a.ftrantype IN (5, 6) THEN 0 ELSE %1 END")
                         .arg(pattern.arg(col));
            else
                m << pattern.arg(col);
        }
        return m.join(QStringLiteral(", "));
    };
    const QString zeros = QStringLiteral("0, 0, 0, 0, 0");
    QStringList sums, named;
    for (int i = 0; i < 15; ++i) sums << QStringLiteral("round(sum(m%1), 6)").arg(i);
    for (int i = 5; i < 15; ++i) named << QStringLiteral("0 AS m%1").arg(i);
    const QString key = perStock ? QStringLiteral("fitemid, fstockid") : QStringLiteral("fitemid");
    const QString lines = QStringLiteral(
        " FROM icstockbill a JOIN icstockbillentry b ON b.finterid = a.finterid WHERE a.fdate >= ? AND "
        "a.fdate <= ? AND a.fcancellation = 0");
    const QString sql =
        QStringLiteral(
            "SELECT %1, %2 FROM (SELECT fitemid, fstockid, fqty AS m0, fqty2 AS m1, fzs AS m2, "
            "fweight AS m3, famount AS m4, %3 FROM tblStockBal WHERE fyear = ? AND fperiod = ? AND "
            "fTypeId = 1")
            .arg(key, sums.join(QStringLiteral(", ")), named.join(QStringLiteral(", "))) +
        QStringLiteral(" UNION ALL SELECT b.fitemid, a.fstockid1, %1, %2, %3")
            .arg(zeros, measures(in), measures(out)) +
        lines +
        QStringLiteral(" UNION ALL SELECT b.fitemid, a.fstockid2, %1, %1, %2")
            .arg(zeros, measures(QStringLiteral("%1"))) +
        lines + QStringLiteral(" AND a.ftrantype = 9) x GROUP BY ") + key;
    kv::Rows q = db.exec(sql, {open.year, open.period, from, to, from, to});
    std::map<QString, QString> rows;
    const int first = perStock ? 2 : 1;
    while (q.next()) {
        QStringList stages;
        for (int s = 0; s < 3; ++s) {
            QStringList m;
            for (int i = 0; i < 5; ++i) m << kv::decimalAt(q, first + 5 * s + i).toString();
            stages << m.join(u'/');
        }
        rows[QStringLiteral("%1/%2").arg(q.value(0).toInt()).arg(perStock ? q.value(1).toInt() : 0)] =
            stages.join(QStringLiteral(" | "));
    }
    return rows;
}

// The summary's computation as the same texts.
inline std::map<QString, QString> summaryTexts(const std::vector<kv::StockBalance::Row>& rows) {
    auto text = [](const kv::StockMeasures& m) {
        return QStringList{m.qty.toString(), m.qty2.toString(), m.zs.toString(), m.weight.toString(),
                           m.amount.toString()}
            .join(u'/');
    };
    std::map<QString, QString> out;
    for (const kv::StockBalance::Row& r : rows)
        if (!r.subtotal)
            out[QStringLiteral("%1/%2").arg(r.itemId).arg(r.stockId)] =
                text(r.opening) + QStringLiteral(" | ") + text(r.in) + QStringLiteral(" | ") + text(r.out);
    return out;
}

}  // namespace
