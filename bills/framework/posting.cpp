#include "posting.h"

#include <QSqlQuery>

#include "billstate.h"

namespace bills {

QString Posting::negativeStockRefusal() {
    return QStringLiteral("库存数量不足，不允许出现负库存，操作不成功！");
}

QString Posting::negativeStockQuestion() {
    return QStringLiteral("库存数量不足，操作后将出现负库存，是否继续？");
}

bool Posting::negativeStockRefused(kv::Database& db) {
    return db.scalar(QStringLiteral("SELECT fValue FROM tblSystemInfo WHERE fTypeId = 42"))
               .toString()
               .trimmed() == QLatin1String("1");
}

QList<kv::StockKey> Posting::negativeAfter(kv::Database& db, const kv::StockDeltas& deltas, int sign) {
    QList<kv::StockKey> out;
    for (const auto& [key, d] : deltas) {
        const bool lowers = (sign > 0 ? d.m.qty2.isNegative() || d.m.zs.isNegative()
                                      : (-d.m.qty2).isNegative() || (-d.m.zs).isNegative());
        if (!lowers) continue;
        QSqlQuery q = db.exec(
            QStringLiteral("SELECT fqty2, fzs FROM tblTimeStock WHERE fstockid = ? AND fitemid = ? AND "
                           "fstockplaceid = ? AND fbatchno = ? AND fsb = ? AND fsf = ? AND fdj = ?"),
            {key.stockId, key.itemId, key.stockPlaceId, key.batchNo, key.sb, key.sf, key.dj});
        if (q.next() && (kv::decimalAt(q, 0).isNegative() || kv::decimalAt(q, 1).isNegative())) out << key;
    }
    return out;
}

void Posting::applySources(kv::Database& db, const BillKindDef& kind, const QList<qint64>& ids, int sign) {
    if (kind.lineTable.isEmpty()) return;
    const QString in = placeholders(ids.size());
    for (const SourceLink& s : kind.sources) {
        if (!db.hasTable(s.sourceLineTable)) continue;
        const QString counted =
            s.countByItemType
                ? QStringLiteral(
                      "CASE WHEN i.ftype = 1 THEN coalesce(l.fzs, 0) ELSE coalesce(l.fqty2, 0) END")
                : QStringLiteral("coalesce(l.fqty2, 0)");
        QSqlQuery q =
            db.exec(QStringLiteral("SELECT l.%1, l.%2, sum(%3), sum(coalesce(l.fzs, 0)) FROM %4 l "
                                   "LEFT JOIN icitem i ON i.fitemid = l.fitemid "
                                   "WHERE l.finterid IN (%5) AND coalesce(l.%1, 0) <> 0 GROUP BY l.%1, l.%2")
                        .arg(s.lineInterField, s.lineEntryField, counted, kind.lineTable, in),
                    idParams(ids));
        struct Row {
            qint64 inter, entry;
            kv::Decimal qty, pieces;
        };
        QList<Row> rows;
        while (q.next())
            rows << Row{q.value(0).toLongLong(), q.value(1).toLongLong(), kv::decimalAt(q, 2),
                        kv::decimalAt(q, 3)};
        for (const Row& r : rows) {
            const kv::Decimal qty = sign > 0 ? r.qty : -r.qty;
            const kv::Decimal pieces = sign > 0 ? r.pieces : -r.pieces;
            QSqlQuery u =
                s.pieceTotalField.isEmpty()
                    ? db.exec(
                          QStringLiteral("UPDATE %1 SET %2 = round(coalesce(%2, 0) + ?, 6) WHERE fInterId = "
                                         "? AND fEntryId = ? RETURNING %2, 0")
                              .arg(s.sourceLineTable, s.qtyTotalField),
                          {qty, r.inter, r.entry})
                    : db.exec(QStringLiteral("UPDATE %1 SET %2 = round(coalesce(%2, 0) + ?, 6), %3 = "
                                             "round(coalesce(%3, 0) + ?, 6) "
                                             "WHERE fInterId = ? AND fEntryId = ? RETURNING %2, %3")
                                  .arg(s.sourceLineTable, s.qtyTotalField, s.pieceTotalField),
                              {qty, pieces, r.inter, r.entry});
            if (u.next()) {
                kv::writtenDecimalAt(u, 0);
                kv::writtenDecimalAt(u, 1);
            }
        }
    }
}

void Posting::applyPartner(kv::Database& db, const BillKindDef& kind, const QList<qint64>& ids, int sign) {
    if (kind.partner == Partner::None || kind.balanceSign == 0) return;
    const QString table =
        kind.partner == Partner::Supplier ? QStringLiteral("tblSupply") : QStringLiteral("tblOrganization");
    if (!db.hasTable(table)) return;
    const QString in = placeholders(ids.size());
    QString sql;
    if (kind.lineTable.isEmpty())
        sql = QStringLiteral(
                  "SELECT h.%1, sum(coalesce(h.famount, 0)) FROM %2 h WHERE h.finterid IN (%3) GROUP BY h.%1")
                  .arg(kind.partnerField, kind.headerTable, in);
    else
        sql = QStringLiteral(
                  "SELECT h.%1, sum(coalesce(l.famount, 0)) FROM %2 h JOIN %3 l ON l.finterid = h.finterid "
                  "WHERE h.finterid IN (%4) GROUP BY h.%1")
                  .arg(kind.partnerField, kind.headerTable, kind.lineTable, in);
    QSqlQuery q = db.exec(sql, idParams(ids));
    QList<QPair<qint64, kv::Decimal>> totals;
    while (q.next()) totals << qMakePair(q.value(0).toLongLong(), kv::decimalAt(q, 1));
    for (const auto& [partner, total] : totals) {
        if (partner == 0 || total.isZero()) continue;
        const kv::Decimal delta = (sign * kind.balanceSign) > 0 ? total : -total;
        QSqlQuery u =
            db.exec(QStringLiteral("UPDATE %1 SET famount = round(coalesce(famount, 0) + ?, 6) WHERE "
                                   "fitemid = ? RETURNING famount")
                        .arg(table),
                    {delta, partner});
        if (u.next()) kv::writtenDecimalAt(u, 0);
    }
}

PostingResult Posting::apply(kv::Database& db, const BillKindDef& kind, const QList<qint64>& ids, int sign,
                             bool confirmed, kv::StockDeltas* applied, bool checkNegative) {
    PostingResult r;
    if (ids.isEmpty()) return r;
    applySources(db, kind, ids, sign);
    applyPartner(db, kind, ids, sign);
    if (!kind.movesStock) return r;

    kv::StockDeltas all;
    for (qint64 id : ids) kv::StockEffect::merge(all, kv::StockEffect::deltasForBill(db, int(id)));
    kv::StockEffect::apply(db, all, sign);
    if (applied) *applied = all;
    if (!checkNegative) return r;
    return checkNegativeStock(db, all, sign, confirmed);
}

PostingResult Posting::checkNegativeStock(kv::Database& db, const kv::StockDeltas& deltas, int sign,
                                          bool confirmed) {
    PostingResult r;
    if (negativeAfter(db, deltas, sign).isEmpty()) return r;
    if (negativeStockRefused(db)) {
        r.ok = false;
        r.message = negativeStockRefusal();
    } else if (!confirmed) {
        r.ok = false;
        r.needsConfirmation = true;
        r.message = negativeStockQuestion();
    }
    return r;
}

}  // namespace bills
