/*
 * Reads the unaudited, non-void stock bills of one calendar month with a single query and turns
 * each row into a plain record, ordered by date and then id.
 */
#include "main/viewer/uncheckedbills.h"

#include "common/database.h"
#include "common/rows.h"
#include "common/stock/kindtraits.h"

namespace vusk {

QList<UncheckedBill> readUncheckedBills(kv::Database& db, const QDate& today) {
    // the month as a half-open day range
    const QDate first(today.year(), today.month(), 1);
    // addMonths carries into the next year: for 2026-12-15 the range runs from 2026-12-01 up to,
    // but not including, 2027-01-01.
    const QDate next = first.addMonths(1);
    // The LEFT JOIN keeps bills whose kind has no name row, and COALESCE counts a null status or
    // void flag as 0.
    kv::Rows q =
        db.exec(QStringLiteral("SELECT a.finterid, a.ftrantype, b.fNewBillName, a.fbillno, a.fdate "
                               "FROM icstockbill a LEFT JOIN tblMaxBillNo b ON a.ftrantype = b.fTypeId "
                               "WHERE a.fdate >= ? AND a.fdate < ? AND COALESCE(a.fcancellation, 0) = 0 "
                               "AND COALESCE(a.fstatus, 0) = 0 AND %1 "
                               "ORDER BY a.fdate, a.finterid")
                    .arg(kv::KindTraits::notIn(kv::KindTrait::Opening, QStringLiteral("a.ftrantype"))),
                {first, next});
    QList<UncheckedBill> out;
    while (q.next()) {
        UncheckedBill b;
        b.id = q.value(0).toLongLong();
        b.kind = q.value(1).toInt();
        b.kindName = q.value(2).isNull() ? QString() : q.value(2).toString().trimmed();
        b.billNo = q.value(3).isNull() ? QString() : q.value(3).toString().trimmed();
        b.date = kv::dateFromDb(q.value(4));
        out << b;
    }
    return out;
}

}  // namespace vusk
