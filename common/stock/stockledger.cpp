/*
 * Lists the items a stock ledger can page through and builds the rows of one item's ledger:
 * opening, movements, totals. Balances come from StockOpening, which gives the stock at the start
 * of a day, so a closing balance is read as the next day's opening. Movements come from the bill
 * lines: ledgerLines writes the SQL and binds the location values, then movements binds item and
 * dates, turns stored lines into receiving and issuing rows and sorts them. No state is kept
 * between calls.
 */
#include "common/stock/stockledger.h"

#include <QSet>
#include <algorithm>
#include <map>
#include <tuple>

#include "common/rowreader.h"
#include "common/rows.h"
#include "common/stock/unitfactors.h"

namespace kv {

std::vector<int> StockLedger::itemInfo(Database& db, const QDate& from, const QDate& to,
                                       const MovementFilter& filter, bool movedOnly, bool nonZeroOnly) {
    // The filter is split because its parts test different columns: the items go against
    // c.fitemid, the warehouses and locations against the view's rows inside EXISTS. The outer
    // query has no warehouse column to test.
    MovementFilter items;
    items.items = filter.items;
    items.items.prefixes = false;
    MovementFilter places;
    places.stocks = filter.stocks;
    places.places = filter.places;

    const int type = filter.itemType != 0 ? filter.itemType : 1;
    // Values bind by position, so params must grow in the order the question marks stand in the
    // text: type, item condition, from, to, location condition.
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
    // PostgreSQL would otherwise sort codes by the collation in force, which can differ from plain
    // byte order.
    sql += db.pick(QStringLiteral(" ORDER BY i.fNumber, c.fitemid"),
                   QStringLiteral(" ORDER BY i.fNumber COLLATE \"C\", c.fitemid"));
    std::vector<int> out;
    kv::Rows q = db.exec(sql, params);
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
    // The balance at the end of `to` is the opening of the day after. Grouping by unit as well
    // keeps quantities of different units apart until they are converted below.
    for (const StockOpening::Row& r :
         StockOpening::at(db, to.addDays(1), balances, StockOpening::Group::ItemStockUnit)) {
        StockMeasures m = r.m;
        // For example, 2 in a unit of factor 10 and -20 in a unit of factor 1 become 20 and -20
        // and cancel; added unconverted they would leave -18 and keep the item.
        const std::optional<Decimal> base = units.toBase(m.qty2, r.unitId);
        if (!base) unconverted.insert(r.itemId);
        m.qty2 = base.value_or(Decimal());
        closing[r.itemId] += m;
    }
    std::vector<int> kept;
    for (int id : out) {
        const auto it = closing.find(id);
        // An item without any balance row counts as 0 and drops out. Walking `out` rather than the
        // map keeps the order by code.
        if (unconverted.contains(id) || (it != closing.end() && !it->second.isZero())) kept.push_back(id);
    }
    return kept;
}

// Kinds with a null name are left out of the map, so that a caller's value(kind, fallback) yields
// the fallback.
QMap<int, QString> StockLedger::kindCaptions(Database& db) {
    QMap<int, QString> out;
    // kept prepared: a ledger reads them on every page
    for (const QVariantList& r : db.select(QStringLiteral("SELECT fTypeId, fNewBillName FROM tblMaxBillNo")))
        if (!r[1].isNull()) out.insert(r[0].toInt(), r[1].toString());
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
    // With no balance row the loop adds nothing and the opening row stands with zeros.
    for (const StockOpening::Row& r : StockOpening::at(db, from, f, StockOpening::Group::Item))
        opening.opening += r.m;
    out.push_back(opening);

    // Appends to `out`, so it has to run after the opening row is pushed and before the totals
    // row.
    movements(db, from, to, itemId, f, out);

    Row totals;
    totals.type = Row::Totals;
    totals.date = to;
    totals.transType = QStringLiteral("本期合计");
    out.push_back(totals);
    return out;
}

namespace {

// The item's lines of the days as the movement view places them, read item first in one pass: the
// view reads the bills of its range first, which suits a report of every item, while a ledger wants
// one item's lines of a long range. A line's measures as placed on its receiving side (at fstockid1);
// a transfer is issued at fstockid2 with its measures as stored. `within1` and `within2` say whether
// each side lies inside the locations (1 without any).
QString ledgerLines(Database& db, const MovementFilter& locations, Params& params) {
    auto kinds = [](StockEffect::Kind k) { return StockEffect::kindList(k); };
    QStringList flips, moving;
    // An adjustment whose deciding measure is negative is turned into an issue with all its
    // measures negated: a stored -5 becomes direction -1 and measure 5. Red receipts and issues
    // are not flipped; a red receipt of -5 stays a receipt of -5.
    for (const QString& k : kinds(StockEffect::Kind::Adjust).split(u',', Qt::SkipEmptyParts))
        flips
            << QStringLiteral("(a.ftrantype = %1 AND %2 < 0)").arg(k, StockMovement::sideMeasure(k.toInt()));
    const QString flip =
        flips.isEmpty() ? QStringLiteral("1 = 0") : u'(' + flips.join(QStringLiteral(" OR ")) + u')';
    for (StockEffect::Kind k : {StockEffect::Kind::Receipt, StockEffect::Kind::Issue,
                                StockEffect::Kind::Transfer, StockEffect::Kind::Adjust})
        if (!kinds(k).isEmpty()) moving << kinds(k);
    // An empty IN () is a syntax error on PostgreSQL, while IN (NULL) is valid and matches no row.
    auto orNull = [](const QString& list) { return list.isEmpty() ? QStringLiteral("NULL") : list; };
    // The second argument puts a %1 back in place of %2, leaving a template that each later arg()
    // call fills with a column name.
    const QString measure = QStringLiteral("CASE WHEN %1 THEN -coalesce(b.%2, 0) ELSE coalesce(b.%2, 0) END")
                                .arg(flip, QStringLiteral("%1"));
    // adjustments never move the quantity fqty2
    const QString qty2 =
        QStringLiteral("CASE WHEN a.ftrantype IN (%1) THEN 0 ELSE %2 END")
            .arg(orNull(kinds(StockEffect::Kind::Adjust)), measure.arg(QStringLiteral("fqty2")));
    const MovementFilter where{std::nullopt, {}, locations.stocks, locations.places, false};
    // movementCondition returns text that starts with AND, hence the 1 = 1 before it, and appends
    // its values to `params`.
    auto within = [&](const QString& stock) {
        const QString c =
            movementCondition(db, where, QString(), stock, QStringLiteral("b.fstockplaceid"), params);
        return c.isEmpty() ? QStringLiteral("1")
                           : QStringLiteral("CASE WHEN 1 = 1%1 THEN 1 ELSE 0 END").arg(c);
    };
    // Both calls bind values for the select list, which stands before the WHERE clause, so they
    // must come ahead of the item and dates that movements adds.
    const QString within1 = within(QStringLiteral("coalesce(a.fstockid1, 0)"));
    const QString within2 = within(QStringLiteral("coalesce(a.fstockid2, 0)"));
    // movements reads these columns by position, so a change to the select list must be matched
    // there. On SQLite, CROSS JOIN fixes the join order, so the item's lines are read before their
    // bills.
    return QStringLiteral(
               "SELECT a.finterid, a.fdate, a.ftrantype, a.fbillno, s1.fName, s2.fName, "
               "CASE WHEN %1 OR a.ftrantype IN (%2) THEN -1 ELSE 1 END, %3, %4, %5, %6, %7, b.fmemory, "
               "coalesce(b.funitid, 0), %8, %9 FROM icstockbillentry b %10 icstockbill a ON a.finterid = "
               "b.finterid LEFT JOIN ICItem c ON c.fitemid = b.fitemid LEFT JOIN tblItem s1 ON s1.fitemid = "
               "a.fstockid1 LEFT JOIN tblItem s2 ON s2.fitemid = a.fstockid2 WHERE b.fitemid = ? AND a.fdate "
               ">= ? "
               "AND a.fdate <= ? AND coalesce(a.fcancellation, 0) = 0 AND a.ftrantype IN (%11) "
               "ORDER BY a.fdate, a.ftrantype, a.finterid, b.fentryid")
        .arg(flip, orNull(kinds(StockEffect::Kind::Issue)), measure.arg(QStringLiteral("fqty")), qty2,
             measure.arg(QStringLiteral("fzs")), measure.arg(QStringLiteral("fweight")),
             measure.arg(QStringLiteral("famount")), within1, within2,
             db.pick(QStringLiteral("CROSS JOIN"), QStringLiteral("JOIN")), orNull(moving.join(u',')));
}

}  // namespace

void StockLedger::movements(Database& db, const QDate& from, const QDate& to, int itemId,
                            const MovementFilter& locations, std::vector<Row>& out) {
    const QMap<int, QString> captions = kindCaptions(db);
    Params params;
    const QString sql = ledgerLines(db, locations, params);
    params.insert(params.end(), {itemId, from, to});
    RowReader q(db, sql, params);
    const QString transfer = transferCaption();
    // a transfer's issuing rows (kind 10) follow the other kinds of their day, as the view orders them
    std::vector<std::pair<int, Row>> rows;
    while (q.next()) {
        const int kind = int(q.integer(2));
        Row r;
        r.type = Row::Movement;
        r.interId = q.integer(0);
        r.date = q.date(1);
        r.billNo = q.text(3);
        const StockMeasures m{q.decimal(7), q.decimal(8), q.decimal(9), q.decimal(10), q.decimal(11)};
        r.memory = q.text(12);
        r.unitId = int(q.integer(13));
        // One stored line can give no row, one or two: a transfer between two warehouses inside
        // the locations gives a receiving and an issuing row. `r` is copied here because the
        // issuing row below still needs it.
        if (q.integer(14) == 1) {
            Row in = r;
            in.transType = captions.value(kind, transfer);
            in.exp = q.text(4);
            (q.integer(6) < 0 ? in.out : in.in) = m;
            rows.emplace_back(kind, std::move(in));
        }
        // The kind must be tested too, since without locations column 15 is 1 for every kind.
        if (StockEffect::kindOf(kind) == StockEffect::Kind::Transfer && q.integer(15) == 1) {
            r.transType = captions.value(StockMovement::kTransferIssue, transfer);
            r.exp = q.text(5);
            r.out = m;
            rows.emplace_back(StockMovement::kTransferIssue, std::move(r));
        }
    }
    // The sort must be stable: it compares only date and kind, and bill and line order within them
    // comes from the query's ORDER BY. Two transfer lines arrive as in, out, in, out and leave as
    // in, in, out, out.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& x, const auto& y) {
        return std::tie(x.second.date, x.first) < std::tie(y.second.date, y.first);
    });
    out.reserve(out.size() + rows.size());
    for (auto& [kind, r] : rows) out.push_back(std::move(r));
}

}  // namespace kv
