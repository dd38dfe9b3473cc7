#include "stockledger.h"

#include <QSet>
#include <QSqlQuery>
#include <map>

#include "rowreader.h"
#include "unitfactors.h"

namespace kv {

std::vector<int> StockLedger::itemInfo(Database& db, const QDate& from, const QDate& to,
                                       const MovementFilter& filter, bool movedOnly, bool nonZeroOnly) {
    MovementFilter items;
    items.items = filter.items;
    items.items.prefixes = false;
    MovementFilter places;
    places.stocks = filter.stocks;
    places.places = filter.places;

    const int type = filter.itemType != 0 ? filter.itemType : 1;
    Params params{type};
    QString sql =
        QStringLiteral(
            "SELECT c.fitemid FROM ICItem c JOIN tblItem i ON i.fitemid = c.fitemid WHERE c.ftype = ?") +
        movementCondition(db, items, QStringLiteral("c.fitemid"), QString(), QString(), params);
    if (movedOnly) {
        params.push_back(from);
        params.push_back(to);
        sql += QStringLiteral(
                   " AND EXISTS (SELECT 1 FROM %1 v WHERE v.fitemid = c.fitemid AND v.fdate >= ? AND "
                   "v.fdate <= ?")
                   .arg(StockMovement::viewName()) +
               movementCondition(db, places, QStringLiteral("v.fitemid"), QStringLiteral("v.fstockid"),
                                 QStringLiteral("v.fstockplaceid"), params) +
               u')';
    }
    sql += db.pick(QStringLiteral(" ORDER BY i.fNumber, c.fitemid"),
                   QStringLiteral(" ORDER BY i.fNumber COLLATE \"C\", c.fitemid"));
    std::vector<int> out;
    QSqlQuery q = db.exec(sql, params);
    while (q.next()) out.push_back(q.value(0).toInt());
    if (!nonZeroOnly || out.empty()) return out;

    MovementFilter balances = places;
    balances.items = items.items;
    balances.itemType = type;
    // the quantities of one item in several units count in the base unit; one that cannot be
    // converted counts as not 0
    const UnitFactors units = UnitFactors::read(db);
    std::map<int, StockMeasures> closing;
    QSet<int> unconverted;
    for (const StockOpening::Row& r :
         StockOpening::at(db, to.addDays(1), balances, StockOpening::Group::ItemStockUnit)) {
        StockMeasures m = r.m;
        const std::optional<Decimal> base = units.toBase(m.qty2, r.unitId);
        if (!base) unconverted.insert(r.itemId);
        m.qty2 = base.value_or(Decimal());
        closing[r.itemId] += m;
    }
    std::vector<int> kept;
    for (int id : out) {
        const auto it = closing.find(id);
        if (unconverted.contains(id) || (it != closing.end() && !it->second.isZero())) kept.push_back(id);
    }
    return kept;
}

QMap<int, QString> StockLedger::kindCaptions(Database& db) {
    QMap<int, QString> out;
    QSqlQuery q = db.exec(QStringLiteral("SELECT fTypeId, fNewBillName FROM tblMaxBillNo"));
    while (q.next())
        if (!q.value(1).isNull()) out.insert(q.value(0).toInt(), q.value(1).toString());
    return out;
}

std::vector<StockLedger::Row> StockLedger::deskTop(Database& db, const QDate& from, const QDate& to,
                                                   int itemId, const MovementFilter& locations) {
    std::vector<Row> out;
    MovementFilter f;
    f.itemId = itemId;
    f.stocks = locations.stocks;
    f.places = locations.places;

    Row opening;
    opening.type = Row::Opening;
    opening.date = from;
    opening.transType = QStringLiteral("期初结存");
    for (const StockOpening::Row& r : StockOpening::at(db, from, f, StockOpening::Group::Item))
        opening.opening += r.m;
    out.push_back(opening);

    movements(db, from, to, itemId, f, out);

    Row totals;
    totals.type = Row::Totals;
    totals.date = to;
    totals.transType = QStringLiteral("本期合计");
    out.push_back(totals);
    return out;
}

void StockLedger::movements(Database& db, const QDate& from, const QDate& to, int itemId,
                            const MovementFilter& locations, std::vector<Row>& out) {
    const QMap<int, QString> captions = kindCaptions(db);
    Params params{itemId, from, to};
    const QString sql =
        QStringLiteral(
            "SELECT v.finterid, v.fdate, v.fTrantype, v.fbillno, v.fStockIdName, v.fside, "
            "v.fqty, v.fqty2, v.fzs, v.fweight, v.famount, v.fmemory, v.funitid FROM %1 v "
            "WHERE v.fitemid = ? AND v.fdate >= ? AND v.fdate <= ?")
            .arg(StockMovement::viewName()) +
        movementCondition(db, MovementFilter{std::nullopt, {}, locations.stocks, locations.places, false},
                          QString(), QStringLiteral("v.fstockid"), QStringLiteral("v.fstockplaceid"),
                          params) +
        QStringLiteral(" ORDER BY v.fdate, v.fTrantype, v.finterid, v.fentryid");
    RowReader q(db, sql, params);
    const QString transfer = transferCaption();
    while (q.next()) {
        Row r;
        r.type = Row::Movement;
        r.interId = q.integer(0);
        r.date = q.date(1);
        r.transType = captions.value(int(q.integer(2)), transfer);
        r.billNo = q.text(3);
        r.exp = q.text(4);
        const StockMeasures m{q.decimal(6), q.decimal(7), q.decimal(8), q.decimal(9), q.decimal(10)};
        (q.integer(5) < 0 ? r.out : r.in) = m;
        r.memory = q.text(11);
        r.unitId = int(q.integer(12));
        out.push_back(r);
    }
}

}  // namespace kv
