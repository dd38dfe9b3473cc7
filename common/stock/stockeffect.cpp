#include "stockeffect.h"

#include <QSqlQuery>

namespace kv {

namespace {
QString nonNull(const QString& s) { return s.isNull() ? QStringLiteral("") : s; }

void addLine(StockDeltas& out, const StockKey& key, const StockMeasures& m, int unitId) {
    auto it = out.find(key);
    if (it == out.end()) {
        StockDelta d;
        d.key = key;
        d.m = m;
        d.unitId = unitId;
        out.emplace(key, d);
    } else {
        it->second.m += m;
        if (it->second.unitId == 0) it->second.unitId = unitId;
    }
}

StockKey keyOf(int stockId, const StockBillLine& l) {
    StockKey k;
    k.stockId = stockId;
    k.itemId = l.itemId;
    k.stockPlaceId = l.stockPlaceId;
    k.batchNo = nonNull(l.batchNo);
    k.sb = l.sb;
    k.sf = l.sf;
    k.dj = l.dj;
    return k;
}
}  // namespace

StockMeasures& StockMeasures::operator+=(const StockMeasures& o) {
    qty += o.qty;
    qty2 += o.qty2;
    zs += o.zs;
    weight += o.weight;
    amount += o.amount;
    return *this;
}

StockMeasures StockMeasures::operator-() const { return {-qty, -qty2, -zs, -weight, -amount}; }

StockEffect::Kind StockEffect::kindOf(int tranType) {
    switch (tranType) {
        case 0:
        case 1:
        case 2:
        case 7:
            return Kind::Receipt;
        case 3:
        case 4:
        case 8:
            return Kind::Issue;
        case 9:
            return Kind::Transfer;
        case 5:
        case 6:
            return Kind::Adjust;
        default:
            return Kind::None;
    }
}

QString StockEffect::kindList(Kind k) {
    QStringList out;
    for (int t = 0; t <= 17; ++t)
        if (kindOf(t) == k) out << QString::number(t);
    return out.join(u',');
}

StockDeltas StockEffect::linesFor(const StockBillHeader& h, const std::vector<StockBillLine>& lines) {
    StockDeltas out;
    const Kind kind = kindOf(h.tranType);
    for (const StockBillLine& l : lines) {
        switch (kind) {
            case Kind::None:
                break;
            case Kind::Receipt:
                addLine(out, keyOf(h.stockId1, l), l.m, l.unitId);
                break;
            case Kind::Issue:
                addLine(out, keyOf(h.stockId1, l), -l.m, l.unitId);
                break;
            case Kind::Transfer:
                addLine(out, keyOf(h.stockId1, l), l.m, l.unitId);
                addLine(out, keyOf(h.stockId2, l), -l.m, l.unitId);
                break;
            case Kind::Adjust: {
                StockMeasures m = l.m;
                m.qty2 = Decimal();
                addLine(out, keyOf(h.stockId1, l), m, l.unitId);
                break;
            }
        }
    }
    return out;
}

void StockEffect::merge(StockDeltas& into, const StockDeltas& more, int sign) {
    for (const auto& [key, d] : more) addLine(into, key, sign < 0 ? -d.m : d.m, d.unitId);
}

bool StockEffect::loadBill(Database& db, int interId, StockBillHeader* header,
                           std::vector<StockBillLine>* lines) {
    QSqlQuery h = db.exec(QStringLiteral("SELECT ftrantype, coalesce(fstockid1, 0), coalesce(fstockid2, 0) "
                                         "FROM icstockbill WHERE finterid = ?"),
                          {interId});
    if (!h.next()) return false;
    header->interId = interId;
    header->tranType = h.value(0).toInt();
    header->stockId1 = h.value(1).toInt();
    header->stockId2 = h.value(2).toInt();
    lines->clear();
    QSqlQuery q =
        db.exec(QStringLiteral(
                    "SELECT fitemid, coalesce(fstockplaceid, 0), coalesce(fbatchno, ''), coalesce(fsb, 0), "
                    "coalesce(fsf, 0), coalesce(fdj, 0), coalesce(funitid, 0), fqty, fqty2, fzs, fweight, "
                    "famount FROM icstockbillentry WHERE finterid = ? ORDER BY fentryid"),
                {interId});
    while (q.next()) {
        StockBillLine l;
        l.itemId = q.value(0).toInt();
        l.stockPlaceId = q.value(1).toInt();
        l.batchNo = nonNull(q.value(2).toString());
        l.sb = q.value(3).toInt();
        l.sf = q.value(4).toInt();
        l.dj = q.value(5).toInt();
        l.unitId = q.value(6).toInt();
        l.m = {decimalAt(q, 7), decimalAt(q, 8), decimalAt(q, 9), decimalAt(q, 10), decimalAt(q, 11)};
        lines->push_back(l);
    }
    return true;
}

StockDeltas StockEffect::deltasForBill(Database& db, int interId) {
    StockBillHeader h;
    std::vector<StockBillLine> lines;
    if (!loadBill(db, interId, &h, &lines)) return {};
    return linesFor(h, lines);
}

void StockEffect::apply(Database& db, const StockDeltas& deltas, int sign) {
    static const QString keyWhere = QStringLiteral(
        " WHERE fstockid = ? AND fitemid = ? AND fstockplaceid = ? AND fbatchno = ? AND fsb = ? AND fsf = ? "
        "AND fdj = ?");
    for (const auto& [key, d] : deltas) {
        const StockMeasures m = sign < 0 ? -d.m : d.m;
        if (m.isZero()) continue;
        const Params keyParams = {key.stockId, key.itemId, key.stockPlaceId, nonNull(key.batchNo), key.sb,
                                  key.sf,      key.dj};
        // One statement raises the row or inserts it, so two sessions posting a new stock line at
        // the same moment meet on the unique key instead of failing.
        Params up = keyParams;
        up.insert(up.end(), {d.unitId, m.qty, m.qty2, m.zs, m.weight, m.amount});
        QSqlQuery q = db.exec(
            QStringLiteral(
                "INSERT INTO tblTimeStock (fstockid, fitemid, fstockplaceid, fbatchno, fsb, fsf, fdj, "
                "funitid, "
                "fqty, fqty2, fzs, fweight, famount) VALUES (?, ?, ?, ?, ?, ?, ?, ?, round(?, 6), "
                "round(?, 6), "
                "round(?, 6), round(?, 6), round(?, 6)) "
                "ON CONFLICT (fstockid, fitemid, fstockplaceid, fbatchno, fsb, fsf, fdj) DO UPDATE SET "
                "fqty = round(tblTimeStock.fqty + excluded.fqty, 6), "
                "fqty2 = round(tblTimeStock.fqty2 + excluded.fqty2, 6), "
                "fzs = round(tblTimeStock.fzs + excluded.fzs, 6), "
                "fweight = round(tblTimeStock.fweight + excluded.fweight, 6), "
                "famount = round(tblTimeStock.famount + excluded.famount, 6) "
                "RETURNING fqty, fqty2, fzs, fweight, famount"),
            up);
        if (q.next())
            for (int c = 0; c < 5; ++c) writtenDecimalAt(q, c);
        db.exec(QStringLiteral("DELETE FROM tblTimeStock") + keyWhere +
                    QStringLiteral(" AND fqty = 0 AND fqty2 = 0 AND fzs = 0 AND fweight = 0 AND famount = 0"),
                keyParams);
    }
}

void StockEffect::postBill(Database& db, int interId, int sign) {
    apply(db, deltasForBill(db, interId), sign);
}

}  // namespace kv
