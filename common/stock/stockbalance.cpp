/*
 * Adds up opening stock, receipts and issues over a date range and turns them into sorted report
 * rows. Both reports start from sums(), which merges the openings and the grouped movements into
 * one map, then look up codes and names through namedRecords() and sort by code. dailyInOut()
 * keeps all five measures and adds subtotals; quantities() reduces them to one quantity per item,
 * converting units on the way. The lookups go through byIds(), which relies on sorted, distinct
 * ids and may hand back rows nobody asked for, so its callbacks filter them. Nothing is kept
 * between calls apart from what the database holds.
 */
#include "common/stock/stockbalance.h"

#include <QStringList>
#include <algorithm>
#include <map>
#include <tuple>

#include "common/rowreader.h"
#include "common/rows.h"

namespace kv {

namespace {

// Ids go into IN lists of bound values, this many at a time.
constexpr size_t kIdsPerStatement = 500;

// The records of the sorted, distinct `ids`: `fn` gets a condition on `column` and its bound values,
// and keeps the rows whose id `wanted` holds. Ids that lie densely (at least every other id of
// their span) are read as one range, which binds two values instead of one per id (the driver
// rewrites every bound value when it prepares a statement); the rows between them are passed over.
template <class F>
void byIds(const std::vector<int>& ids, const QString& column, F&& fn) {
    // For sorted distinct ids, compares the span with the count: 10, 12, 14 gives 4 < 6 and is
    // read as a range, while 10, 20 gives 10 < 4 and is not. A single id is always dense. The
    // widening to 64 bits keeps the subtraction from overflowing for ids far apart.
    auto dense = [](const int* first, size_t n) {
        return n > 0 && int64_t(first[n - 1]) - first[0] < 2 * int64_t(n);
    };
    auto range = [&](const int* first, size_t n) {
        fn(QStringLiteral("%1 >= ? AND %1 <= ?").arg(column), Params{first[0], first[n - 1]});
    };
    // The whole list is tried first, so a dense list of any length costs one statement. An empty
    // list is not dense and skips the loop too, so `fn` is never called and no invalid "IN ()"
    // arises.
    if (dense(ids.data(), ids.size())) return range(ids.data(), ids.size());
    for (size_t i = 0; i < ids.size(); i += kIdsPerStatement) {
        const size_t n = std::min(kIdsPerStatement, ids.size() - i);
        // A scattered list can still have dense stretches, so each slice is tested again by
        // itself.
        if (dense(ids.data() + i, n)) {
            range(ids.data() + i, n);
            continue;
        }
        Params p;
        QStringList marks;
        for (size_t j = 0; j < n; ++j) {
            p.push_back(ids[i + j]);
            marks << QStringLiteral("?");
        }
        fn(QStringLiteral("%1 IN (%2)").arg(column, marks.join(u',')), p);
    }
}

// Binary search, so `ids` must be sorted ascending; the callers pass the result of distinct().
bool wanted(const std::vector<int>& ids, int id) { return std::binary_search(ids.begin(), ids.end(), id); }

// Works on its own copy, leaving the caller's list untouched. The sort has to come first, because
// std::unique drops only neighbouring duplicates.
std::vector<int> distinct(std::vector<int> ids) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// The kinds that the options leave out of the range, as an SQL list of the view's kinds.
QString leftOut(const StockBalance::Kinds& k) {
    // Stays empty when both options are on, which sums() takes as "no condition". The issue half
    // of a transfer has its own number in the view and is added by hand: leaving out one half
    // alone would count the other as a plain receipt or issue.
    QStringList kinds;
    if (!k.transfers) {
        const QString t = StockEffect::kindList(StockEffect::Kind::Transfer);
        if (!t.isEmpty()) kinds << t;
        kinds << QString::number(StockMovement::kTransferIssue);
    }
    if (!k.adjustments) {
        const QString a = StockEffect::kindList(StockEffect::Kind::Adjust);
        if (!a.isEmpty()) kinds << a;
    }
    return kinds.join(u',');
}

// Map key of sums(). A dimension that is not asked for is held at 0, so rows that differ only
// there fall together.
struct SumKey {
    int item, stock, unit;
    bool operator<(const SumKey& o) const {
        return std::tie(item, stock, unit) < std::tie(o.item, o.stock, o.unit);
    }
};

// Items by code, then warehouses by code (ids where codes tie).
template <class R>
void sortByCodes(std::vector<R>& rows) {
    // The id comparisons do more than settle ties: if items 5 and 8 share a code, their rows would
    // otherwise mix by warehouse, and the subtotal loop of dailyInOut(), which expects an item's
    // rows to be adjacent, would split them into several groups.
    std::sort(rows.begin(), rows.end(), [](const R& a, const R& b) {
        if (const int c = a.item.number.compare(b.item.number); c != 0) return c < 0;
        if (a.itemId != b.itemId) return a.itemId < b.itemId;
        if (const int c = a.stockNumber.compare(b.stockNumber); c != 0) return c < 0;
        return a.stockId < b.stockId;
    });
}

}  // namespace

// ---- sums ----

StockMeasures StockBalance::Sum::closing() const {
    // `out` is held as the amount issued, not as a negative, so it is subtracted here: opening 10,
    // in 4, out 3 gives 11 in that measure.
    StockMeasures m = opening;
    m += in;
    m += -out;
    return m;
}

StockMeasures StockBalance::Row::closing() const {
    StockMeasures m = opening;
    m += in;
    m += -out;
    return m;
}

std::vector<StockBalance::Sum> StockBalance::sums(Database& db, const QDate& from, const QDate& to,
                                                  const MovementFilter& f, Group g, Kinds kinds,
                                                  bool byUnit) {
    const bool byStock = g == Group::ItemStock;
    std::map<SumKey, Sum> sums;
    // Finds or creates the row of a key. Openings and movements both come through here, so an item
    // with only one of them still gets a row, with zeros for the other.
    auto at = [&](int item, int stock, int unit) -> Sum& {
        Sum& s = sums[{item, byStock ? stock : 0, byUnit ? unit : 0}];
        s.itemId = item;
        s.stockId = byStock ? stock : 0;
        s.unitId = byUnit ? unit : 0;
        return s;
    };

    // `byUnit` wins over the grouping: per item and unit, the openings still arrive per warehouse,
    // and at() folds them together under warehouse 0. That is why the loop below adds to the
    // opening instead of assigning it.
    const StockOpening::Group og = byUnit    ? StockOpening::Group::ItemStockUnit
                                   : byStock ? StockOpening::Group::ItemStock
                                             : StockOpening::Group::Item;
    for (const StockOpening::Row& r : StockOpening::at(db, from, f, og))
        at(r.itemId, r.stockId, r.unitId).opening += r.m;

    QStringList keys{QStringLiteral("v.fitemid")};
    if (byStock) keys << QStringLiteral("v.fstockid");
    if (byUnit) keys << QStringLiteral("v.funitid");
    // Values are bound by position: the two dates come first in the text, and movementCondition()
    // gets `p` for its own values, so its text must follow theirs. The excluded kinds are written
    // as plain numbers and bind nothing.
    Params p{from, to};
    // A dimension not grouped by is selected as the constant 0, so the column positions read below
    // are the same for every grouping.
    QString sql =
        QStringLiteral(
            "SELECT v.fitemid, %1, %2, v.fside, round(sum(v.fqty), 6), round(sum(v.fqty2), 6), "
            "round(sum(v.fzs), 6), round(sum(v.fweight), 6), round(sum(v.famount), 6) FROM %3 v "
            "WHERE v.fdate >= ? AND v.fdate <= ?")
            .arg(byStock ? QStringLiteral("v.fstockid") : QStringLiteral("0"),
                 byUnit ? QStringLiteral("v.funitid") : QStringLiteral("0"), StockMovement::viewName());
    const QString out = leftOut(kinds);
    if (!out.isEmpty()) sql += QStringLiteral(" AND v.fTrantype NOT IN (%1)").arg(out);
    sql += movementCondition(db, f, QStringLiteral("v.fitemid"), QStringLiteral("v.fstockid"),
                             QStringLiteral("v.fstockplaceid"), p);
    // Grouping by side as well gives separate rows for a key's receipts and issues, which the loop
    // below puts into `in` and `out` of the same Sum.
    sql += QStringLiteral(" GROUP BY %1, v.fside").arg(keys.join(QStringLiteral(", ")));
    RowReader q(db, sql, p);
    while (q.next()) {
        Sum& s = at(int(q.integer(0)), int(q.integer(1)), int(q.integer(2)));
        const StockMeasures m{q.decimal(4), q.decimal(5), q.decimal(6), q.decimal(7), q.decimal(8)};
        (q.integer(3) < 0 ? s.out : s.in) += m;
    }

    std::vector<Sum> rows;
    rows.reserve(sums.size());
    for (auto& [key, s] : sums) rows.push_back(s);
    return rows;
}

// ---- descriptions ----

QHash<int, BalanceItem> StockBalance::items(Database& db, const std::vector<int>& ids) {
    // An id without a tblItem row is simply absent from the result; the reports then get a default
    // BalanceItem from value().
    QHash<int, BalanceItem> out;
    const std::vector<int> wantedIds = distinct(ids);
    byIds(wantedIds, QStringLiteral("i.fitemid"), [&](const QString& condition, const Params& p) {
        // The left joins keep items that have no ICItem row or no known unit: their type reads as
        // 0, and the unit id as 0 where it is NULL.
        kv::Rows q = db.exec(
            QStringLiteral(
                "SELECT i.fitemid, i.fNumber, i.fName, c.fModel, c.ftype, c.fzsper, coalesce(c.fUnitId, 0), "
                "coalesce(u.fName, c.fUnit), c.fMinQty, c.fMaxQty, coalesce(i.fIsLock, 0) FROM tblItem i "
                "LEFT JOIN ICItem c ON c.fitemid = i.fitemid "
                "LEFT JOIN tblMeasureUnit u ON u.fitemid = c.fUnitId WHERE %1")
                .arg(condition),
            p);
        while (q.next()) {
            const int id = q.value(0).toInt();
            // A dense list is read as a range, so ids 10, 12, 14 also bring in item 11 if it
            // exists; it is dropped here.
            if (!wanted(wantedIds, id)) continue;
            BalanceItem it;
            it.number = q.value(1).toString();
            it.name = q.value(2).toString();
            it.model = q.value(3).toString();
            it.type = q.value(4).toInt();
            // Left unset on NULL, so that "not given" stays distinct from a stored 0.
            if (!q.value(5).isNull()) it.piecesPerBox = decimalAt(q, 5);
            it.unitId = q.value(6).toInt();
            it.unitName = q.value(7).toString();
            it.minQty = decimalAt(q, 8);
            it.maxQty = decimalAt(q, 9);
            it.locked = q.value(10).toInt() == 1;
            out.insert(id, it);
        }
    });
    return out;
}

QHash<int, QPair<QString, QString>> StockBalance::stocks(Database& db, const std::vector<int>& ids) {
    // Warehouses are read from tblItem as well, so an id of another sort of record would be found
    // just the same; the caller must pass warehouse ids.
    QHash<int, QPair<QString, QString>> out;
    const std::vector<int> wantedIds = distinct(ids);
    byIds(wantedIds, QStringLiteral("fitemid"), [&](const QString& condition, const Params& p) {
        kv::Rows q =
            db.exec(QStringLiteral("SELECT fitemid, fNumber, fName FROM tblItem WHERE %1").arg(condition), p);
        while (q.next()) {
            const int id = q.value(0).toInt();
            if (wanted(wantedIds, id)) out.insert(id, {q.value(1).toString(), q.value(2).toString()});
        }
    });
    return out;
}

// ---- the reports' rows ----

namespace {

// The items and warehouses that sums name, each read once.
struct NamedRecords {
    QHash<int, BalanceItem> items;
    QHash<int, QPair<QString, QString>> stocks;  // code and name
};

NamedRecords namedRecords(Database& db, const std::vector<StockBalance::Sum>& sums) {
    // Item ids repeat here, once per warehouse or unit; items() removes the duplicates. Warehouse
    // 0 means "not split by warehouse", so per item the second list stays empty and stocks() runs
    // no statement.
    std::vector<int> itemIds, stockIds;
    for (const StockBalance::Sum& s : sums) {
        itemIds.push_back(s.itemId);
        if (s.stockId != 0) stockIds.push_back(s.stockId);
    }
    return {StockBalance::items(db, itemIds), StockBalance::stocks(db, stockIds)};
}

}  // namespace

std::vector<StockBalance::Row> StockBalance::dailyInOut(Database& db, const QDate& from, const QDate& to,
                                                        Group g, const CodeBounds& items,
                                                        const CodeBounds& stocks, const QString& namePart) {
    MovementFilter f;
    f.items = items;
    f.stocks = stocks;
    const std::vector<Sum> sums = StockBalance::sums(db, from, to, f, g);
    const NamedRecords named = namedRecords(db, sums);
    const QHash<int, BalanceItem>& info = named.items;
    const QHash<int, QPair<QString, QString>>& stockInfo = named.stocks;
    const QString part = namePart.trimmed();

    std::vector<Row> rows;
    rows.reserve(sums.size());
    for (const Sum& s : sums) {
        Row r;
        r.itemId = s.itemId;
        r.stockId = s.stockId;
        r.item = info.value(s.itemId);
        // All rows of an item share its name, so an item passes or drops out as a whole and the
        // subtotals formed later match the rows shown.
        if (!part.isEmpty() && !r.item.name.contains(part, Qt::CaseInsensitive)) continue;
        const QPair<QString, QString> st = stockInfo.value(s.stockId);
        r.stockNumber = st.first;
        r.stockName = st.second;
        r.opening = s.opening;
        r.in = s.in;
        r.out = s.out;
        rows.push_back(r);
    }
    sortByCodes(rows);
    if (g != Group::ItemStock) return rows;

    // per warehouse: each item's warehouses, then the item's subtotal
    std::vector<Row> out;
    out.reserve(rows.size() * 2);
    // Each pass takes the run of rows with one item id, copies it and closes it with its total:
    // A/1, A/2, B/1 becomes A/1, A/2, A total, B/1, B total. An item in a single warehouse gets a
    // total too, hence at most twice the rows.
    for (size_t i = 0; i < rows.size();) {
        Row sub;
        sub.subtotal = true;
        sub.itemId = rows[i].itemId;
        sub.item = rows[i].item;
        size_t j = i;
        for (; j < rows.size() && rows[j].itemId == rows[i].itemId; ++j) {
            sub.opening += rows[j].opening;
            sub.in += rows[j].in;
            sub.out += rows[j].out;
            out.push_back(rows[j]);
        }
        out.push_back(sub);
        i = j;
    }
    return out;
}

std::vector<StockBalance::QuantityRow> StockBalance::quantities(Database& db, const QDate& from,
                                                                const QDate& to, const MovementFilter& f,
                                                                Group g, Kinds kinds) {
    // Summed apart by unit, because quantities in different units must be converted before they
    // can be added.
    const std::vector<Sum> sums = StockBalance::sums(db, from, to, f, g, kinds, true);
    const NamedRecords named = namedRecords(db, sums);
    const QHash<int, BalanceItem>& info = named.items;
    const QHash<int, QPair<QString, QString>>& stockInfo = named.stocks;
    // Read at the first item that is not finished goods, so a report of finished goods alone skips
    // the query. Whenever `bases` has an entry, this is set.
    std::optional<UnitFactors> units;

    // raw materials sum in the base unit and show the sum in the default unit, as current stock does
    struct Base {
        Decimal opening, in, out;
    };
    std::map<std::pair<int, int>, QuantityRow> rows;
    std::map<std::pair<int, int>, Base> bases;
    for (const Sum& s : sums) {
        const BalanceItem it = info.value(s.itemId);
        QuantityRow& r = rows[{s.itemId, s.stockId}];
        // An item id of 0 marks a row the map has just created; later units of the same item and
        // warehouse only add to it.
        if (r.itemId == 0) {
            r.itemId = s.itemId;
            r.stockId = s.stockId;
            r.item = it;
            const QPair<QString, QString> st = stockInfo.value(s.stockId);
            r.stockNumber = st.first;
            r.stockName = st.second;
            r.unitName = it.type == 1 ? QStringLiteral("片") : it.unitName;
        }
        // Amounts are money and need no conversion, so they add up across units for both sorts of
        // item.
        r.openingAmount += s.opening.amount;
        r.inAmount += s.in.amount;
        r.outAmount += s.out.amount;
        if (it.type == 1) {
            r.opening += s.opening.zs;
            r.in += s.in.zs;
            r.out += s.out.zs;
            continue;
        }
        if (!units) units = UnitFactors::read(db);
        const QString number = it.number.isEmpty() ? QString::number(s.itemId) : it.number;
        // With a unit of factor 1000, 2 of it plus 500 in the base unit make 2500 here, shown
        // below as 2.5 if that unit is the item's default.
        Base& b = bases[{s.itemId, s.stockId}];
        b.opening += units->baseOf(s.opening.qty2, s.unitId, number);
        b.in += units->baseOf(s.in.qty2, s.unitId, number);
        b.out += units->baseOf(s.out.qty2, s.unitId, number);
    }
    for (const auto& [key, b] : bases) {
        QuantityRow& r = rows[key];
        const QString number = r.item.number.isEmpty() ? QString::number(r.itemId) : r.item.number;
        r.opening = units->shownOf(b.opening, r.item.unitId, number);
        r.in = units->shownOf(b.in, r.item.unitId, number);
        r.out = units->shownOf(b.out, r.item.unitId, number);
        // Converted from the base sum rather than from the three shown figures, whose roundings
        // could add up. With a factor of 3 and six decimals, 1 opening and 1 in show as 0.333333
        // each, 0.666666 together, while the closing of 2 is 0.666667.
        r.shownClosing = units->shownOf(b.opening + b.in - b.out, r.item.unitId, number);
    }
    std::vector<QuantityRow> out;
    out.reserve(rows.size());
    for (auto& [key, r] : rows) out.push_back(r);
    // The map ran in id order; the reports want code order.
    sortByCodes(out);
    return out;
}

PeriodRange StockBalance::periodOf(Database& db, const QDate& day) {
    // Both ends of a period count as inside it. Should several periods hold the day, the one that
    // starts last is taken.
    kv::Rows q =
        db.exec(QStringLiteral("SELECT fYear, fPeriod, fStartDate, fEndDate FROM tblPeriod WHERE fTypeId = 1 "
                               "AND fStartDate <= ? AND fEndDate >= ? ORDER BY fStartDate DESC"),
                {day, day});
    if (!q.next())
        throw DbError(DbErrorKind::Statement,
                      QStringLiteral("日期%1不在期间表中!").arg(day.toString(Qt::ISODate)));
    return {{q.value(0).toInt(), q.value(1).toInt()}, dateFromDb(q.value(2)), dateFromDb(q.value(3))};
}

}  // namespace kv
