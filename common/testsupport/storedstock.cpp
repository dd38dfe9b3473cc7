/*
 * Reads a stored stock bill back into the structures that kv::StockEffect works on, then computes
 * or applies its effect. postStoredStock builds on storedStockDeltas, which builds on
 * loadStockBill.
 */
#include "common/testsupport/storedstock.h"

#include "common/rows.h"

namespace kvtest {

// When there is no such bill, both outputs keep what they held; otherwise earlier lines are
// replaced. A bill without entries still returns true, with no lines.
bool loadStockBill(kv::Database& db, int interId, kv::StockBillHeader* header,
                   std::vector<kv::StockBillLine>* lines) {
    kv::Rows h = db.exec(QStringLiteral("SELECT ftrantype, coalesce(fstockid1, 0), coalesce(fstockid2, 0) "
                                        "FROM icstockbill WHERE finterid = ?"),
                         {interId});
    if (!h.next()) return false;
    header->interId = interId;
    header->tranType = h.value(0).toInt();
    header->stockId1 = h.value(1).toInt();
    header->stockId2 = h.value(2).toInt();
    lines->clear();
    // The left join keeps a line whose unit is missing or unknown; its factor column is then NULL.
    kv::Rows q = db.exec(
        QStringLiteral(
            "SELECT b.fitemid, coalesce(b.fstockplaceid, 0), coalesce(b.fbatchno, ''), coalesce(b.fsb, 0), "
            "coalesce(b.fsf, 0), coalesce(b.fdj, 0), coalesce(b.funitid, 0), b.fqty, b.fqty2, b.fzs, "
            "b.fweight, b.famount, u.fXS FROM icstockbillentry b LEFT JOIN tblMeasureUnit u ON u.fitemid = "
            "b.funitid WHERE b.finterid = ? ORDER BY b.fentryid"),
        {interId});
    while (q.next()) {
        kv::StockBillLine l;
        l.itemId = q.value(0).toInt();
        l.stockPlaceId = q.value(1).toInt();
        // Gives an empty but non-null QString where the column reads as null.
        l.batchNo = q.value(2).isNull() ? QStringLiteral("") : q.value(2).toString();
        l.sb = q.value(3).toInt();
        l.sf = q.value(4).toInt();
        l.dj = q.value(5).toInt();
        l.unitId = q.value(6).toInt();
        // Filled by position, so the members must follow the SELECT's order: fqty, fqty2, fzs,
        // fweight, famount.
        l.m = {kv::decimalAt(q, 7), kv::decimalAt(q, 8), kv::decimalAt(q, 9), kv::decimalAt(q, 10),
               kv::decimalAt(q, 11)};
        l.unitFactor = kv::decimalAt(q, 12);
        lines->push_back(l);
    }
    return true;
}

kv::StockDeltas storedStockDeltas(kv::Database& db, int interId) {
    kv::StockBillHeader h;
    std::vector<kv::StockBillLine> lines;
    if (!loadStockBill(db, interId, &h, &lines)) return {};
    return kv::StockEffect::linesFor(h, lines);
}

// A sign of 1 followed by -1 on an unchanged bill cancels out. A missing bill hands on empty
// deltas.
void postStoredStock(kv::Database& db, int interId, int sign) {
    kv::StockEffect::apply(db, storedStockDeltas(db, interId), sign);
}

}  // namespace kvtest
