/*
 * Turns stock bill lines into signed movement rows through generated SQL, and works out opening
 * balances from them. The kind lists of StockEffect become conditions, legs() combines these into
 * the sides of a movement, and createView() stores their union as the view. StockOpening::at()
 * asks basisFor() which stored period to start from, then adds the view's rows dated between that
 * start and the requested day, so the view must exist by then. Statements are assembled as text
 * with positional placeholders: values must enter the shared Params in the order in which their
 * `?` appear.
 */
#include "common/stock/stockmovement.h"

#include <QStringList>

#include "common/rowreader.h"
#include "common/rows.h"
#include "common/stock/kindtraits.h"

namespace kv {

namespace {

// Splitting an empty string gives one empty element, not none, so an empty kind list is caught
// first; otherwise a blank kind would get into the SQL.
QStringList kindsOf(StockEffect::Kind k) {
    const QString list = StockEffect::kindList(k);
    return list.isEmpty() ? QStringList{} : list.split(u',');
}

// An empty `IN ()` is a syntax error on PostgreSQL. `IN (NULL)` is true for no row, so a CASE
// moves on to its ELSE and a WHERE drops the row.
QString inList(const QStringList& kinds) {
    return kinds.isEmpty() ? QStringLiteral("NULL") : kinds.join(u',');
}

// True on the rows of an adjustment line that goes to the issue side.
QString flipCondition() {
    QStringList parts;
    // Each kind is tested on its own, since the measure that decides the side depends on the kind.
    // The comparison is strict: a line whose measure is 0 stays on the receipt side.
    for (const QString& k : kindsOf(StockEffect::Kind::Adjust))
        parts
            << QStringLiteral("(a.ftrantype = %1 AND %2 < 0)").arg(k, StockMovement::sideMeasure(k.toInt()));
    // With no adjustment kinds the text is still a valid condition, false on every row. The outer
    // parentheses let the ORs stand as one term inside a larger condition.
    return parts.isEmpty() ? QStringLiteral("1 = 0") : QStringLiteral("(") + parts.join(" OR ") + u')';
}

// One arg() call fills all the places: %3, the warehouse column, serves both the id and the join
// for its name, and %10 is read as place ten, not as %1 followed by a 0. Master data is
// left-joined, so a line whose item, location or unit has no row there still gives a movement.
QString leg(Database& db, const StockMovement::Leg& l) {
    // The reports read the bills of a date range: SQLite takes the bills first and finds each one's
    // lines of an item by the (item, bill) index, as it would with statistics, instead of reading
    // the item's whole history when it has none (PostgreSQL plans by its statistics).
    return QStringLiteral(
               "SELECT a.finterid, b.fentryid, b.forderid, a.fdate, a.fbillno, %1 AS fTrantype, a.fstatus, "
               "a.frob, %2 AS fside, coalesce(%3, 0) AS fstockid, st.fNumber AS fStockIdNumber, "
               "st.fName AS fStockIdName, s1.fName AS fstockName1, s2.fName AS fstockName2, "
               "coalesce(b.fstockplaceid, 0) AS fstockplaceid, pl.fNumber AS fstockplaceIdNumber, "
               "pl.fName AS fstockplaceIdName, b.fitemid, it.fNumber AS fitemidNumber, "
               "it.fName AS fitemidName, c.fModel AS fmodel, c.ftype AS fItemType, c.fzsper, "
               "coalesce(b.fbatchno, '') AS fbatchno, b.fmemory, coalesce(b.funitid, 0) AS funitid, "
               "coalesce(u.fName, c.fUnit) AS funitname, %4 AS fqty, %5 AS fqty2, %6 AS fzs, %7 AS fweight, "
               "coalesce(b.fprice, 0) AS fprice, %8 AS famount, coalesce(a.fdeptid, 0) AS fdeptid, "
               "coalesce(b.fsb, 0) AS fsb "
               "FROM icstockbill a %10 icstockbillentry b ON b.finterid = a.finterid "
               "LEFT JOIN tblItem it ON it.fitemid = b.fitemid LEFT JOIN ICItem c ON c.fitemid = b.fitemid "
               "LEFT JOIN tblItem st ON st.fitemid = %3 LEFT JOIN tblItem s1 ON s1.fitemid = a.fstockid1 "
               "LEFT JOIN tblItem s2 ON s2.fitemid = a.fstockid2 "
               "LEFT JOIN tblItem pl ON pl.fitemid = b.fstockplaceid "
               "LEFT JOIN tblMeasureUnit u ON u.fitemid = b.funitid "
               "WHERE coalesce(a.fcancellation, 0) = 0 AND %9")
        .arg(l.kind, l.side, l.stock, l.placed(QStringLiteral("fqty")), l.typedQuantity(),
             l.placed(QStringLiteral("fzs")), l.placed(QStringLiteral("fweight")),
             l.placed(QStringLiteral("famount")), l.bills,
             db.pick(QStringLiteral("CROSS JOIN"), QStringLiteral("JOIN")));
}

// The text starts with AND, so it can only follow an existing condition; two blank bounds add
// nothing. The class id keeps a warehouse or location with a similar code out of an item range, as
// they share tblItem.
QString boundCondition(Database& db, const CodeBounds& b, int classId, const QString& column,
                       Params& params) {
    const QString from = b.from.trimmed(), to = b.to.trimmed();
    if (from.isEmpty() && to.isEmpty()) return {};
    QStringList parts;
    auto add = [&](const QString& bound, const QString& op) {
        if (bound.isEmpty()) return;
        if (b.prefixes) {
            // With the upper bound "01.02", the code "01.02.003" sorts after the bound and fails
            // `<=`, but its first 5 characters equal the bound, so it is taken in.
            parts << QStringLiteral("(%1 OR substr(fNumber, 1, CAST(? AS INTEGER)) = ?)")
                         .arg(codeCompare(db, QStringLiteral("fNumber"), op));
            params.push_back(bound);
            // substr counts characters while QString::size() counts UTF-16 units, where a
            // character outside the basic plane takes two; the length is therefore taken from
            // UCS-4.
            params.push_back(int(bound.toUcs4().size()));
            params.push_back(bound);
        } else {
            parts << codeCompare(db, QStringLiteral("fNumber"), op);
            params.push_back(bound);
        }
    };
    add(from, QStringLiteral(">="));
    add(to, QStringLiteral("<="));
    return QStringLiteral(" AND %1 IN (SELECT fitemid FROM tblItem WHERE fitemclassid = %2 AND %3)")
        .arg(column)
        .arg(classId)
        .arg(parts.join(QStringLiteral(" AND ")));
}

}  // namespace

// A line without an ICItem row has a NULL c.ftype, which fails both ftype tests, so its side comes
// from the pieces fzs.
QString StockMovement::sideMeasure(int tranType) {
    if (!KindTraits::has(tranType, KindTrait::Counted)) return QStringLiteral("coalesce(b.famount, 0)");
    // a raw material's count is its typed quantity, which stock never takes: its sign, else the amount's
    return QStringLiteral(
        "CASE WHEN c.ftype = 2 AND coalesce(b.fqty2, 0) <> 0 THEN b.fqty2 WHEN c.ftype = 2 THEN "
        "coalesce(b.famount, 0) ELSE coalesce(b.fzs, 0) END");
}

QString StockMovement::Leg::placed(const QString& measure) const {
    // Example: a counted line of finished goods with fzs -3 and famount -60 meets the flip, so its
    // fside is -1 and its placed measures are 3 and 60. Their product gives back -3 and -60, the
    // stored effect.
    if (flip.isEmpty()) return QStringLiteral("coalesce(b.%1, 0)").arg(measure);
    return QStringLiteral("CASE WHEN %1 THEN -coalesce(b.%2, 0) ELSE coalesce(b.%2, 0) END")
        .arg(flip, measure);
}

QString StockMovement::Leg::typedQuantity() const {
    return QStringLiteral("CASE WHEN a.ftrantype IN (%1) THEN 0 ELSE %2 END")
        .arg(inList(kindsOf(StockEffect::Kind::Adjust)), placed(QStringLiteral("fqty2")));
}

std::vector<StockMovement::Leg> StockMovement::legs() {
    Leg in;
    in.flip = flipCondition();
    in.kind = QStringLiteral("a.ftrantype");
    // The flip tests a.ftrantype itself, so it can only turn adjustment lines; a transfer falls
    // through to 1 here and gets its -1 row from the second leg.
    in.side = QStringLiteral("CASE WHEN %1 OR a.ftrantype IN (%2) THEN -1 ELSE 1 END")
                  .arg(in.flip, inList(kindsOf(StockEffect::Kind::Issue)));
    in.stock = QStringLiteral("a.fstockid1");
    QStringList moving;
    for (StockEffect::Kind k : {StockEffect::Kind::Receipt, StockEffect::Kind::Issue,
                                StockEffect::Kind::Transfer, StockEffect::Kind::Adjust})
        moving += kindsOf(k);
    in.bills = QStringLiteral("a.ftrantype IN (%1)").arg(inList(moving));
    Leg out;
    // The flip stays empty on this leg, so placed() returns the stored measures and the fixed side
    // alone makes them an issue.
    out.fixedKind = kTransferIssue;
    out.kind = QString::number(kTransferIssue);
    out.side = QStringLiteral("-1");
    out.stock = QStringLiteral("a.fstockid2");
    out.bills = QStringLiteral("a.ftrantype IN (%1)").arg(inList(kindsOf(StockEffect::Kind::Transfer)));
    return {in, out};
}

// The kind lists are written into the view as literals, so a change of kinds in StockEffect
// reaches the reports only after the view is created again.
QString StockMovement::viewStatement(Database& db) {
    QStringList parts;
    for (const Leg& l : legs()) parts << leg(db, l);
    return QStringLiteral("CREATE VIEW %1 AS ").arg(viewName()) + parts.join(QStringLiteral(" UNION ALL "));
}

void StockMovement::createView(Database& db) {
    // Dropping and creating in one transaction keeps other connections from finding the database
    // without the view in between.
    JoiningTransaction tx(db);
    db.exec(QStringLiteral("DROP VIEW IF EXISTS %1").arg(viewName()));
    db.exec(viewStatement(db));
    tx.commit();
}

QString codeCompare(Database& db, const QString& column, const QString& op) {
    // The text holds exactly one `?`, which the caller must bind. SQLite compares text by its
    // bytes by default; PostgreSQL would otherwise follow the collation of the column.
    return db.pick(QStringLiteral("%1 %2 ?"), QStringLiteral("%1 COLLATE \"C\" %2 ?")).arg(column, op);
}

QString movementCondition(Database& db, const MovementFilter& f, const QString& itemColumn,
                          const QString& stockColumn, const QString& placeColumn, Params& params) {
    QString sql;
    if (f.itemId) {
        sql += QStringLiteral(" AND %1 = ?").arg(itemColumn);
        params.push_back(*f.itemId);
    }
    sql += boundCondition(db, f.items, 3, itemColumn, params);
    sql += boundCondition(db, f.stocks, 4, stockColumn, params);
    sql += boundCondition(db, f.places, 10, placeColumn, params);
    if (f.finishedGoodsOnly)
        sql += QStringLiteral(" AND %1 IN (SELECT fitemid FROM ICItem WHERE ftype = 1)").arg(itemColumn);
    // This adds to the finished-goods condition and does not replace it, so both can narrow the
    // same query.
    if (f.itemType != 0) {
        sql += QStringLiteral(" AND %1 IN (SELECT fitemid FROM ICItem WHERE ftype = ?)").arg(itemColumn);
        params.push_back(f.itemType);
    }
    return sql;
}

StockOpening::Basis StockOpening::basisFor(Database& db, const QDate& day) {
    Basis b;
    const PeriodRef start = StockPeriods::readStart(db);
    if (start.year == 0) {
        b.none = true;
        return b;
    }
    const auto first = StockPeriods::range(db, start);
    if (!first) throw DbError(DbErrorKind::Statement, QStringLiteral("启用期间不在期间表中!"));
    if (day < first->start) {
        b.none = true;
        return b;
    }
    const PeriodRef cur = StockPeriods::readCurrent(db);
    const auto current = StockPeriods::range(db, cur);
    if (!current) throw DbError(DbErrorKind::Statement, QStringLiteral("当前期间不在期间表中!"));
    // A day after the current period still starts from the current opening, as later periods have
    // none stored yet. With March current, 15 April takes March's opening plus the movements from
    // 1 March to 14 April, while 10 February takes February's opening plus 1 to 9 February.
    if (day >= current->start) {
        b.period = cur;
        b.from = current->start;
    } else {
        // If period rows overlap, the one that starts latest wins.
        kv::Rows q =
            db.exec(QStringLiteral("SELECT fYear, fPeriod, fStartDate FROM tblPeriod WHERE fTypeId = 1 "
                                   "AND fStartDate <= ? AND fEndDate >= ? ORDER BY fStartDate DESC"),
                    {day, day});
        if (!q.next())
            throw DbError(DbErrorKind::Statement,
                          QStringLiteral("日期%1不在期间表中!").arg(day.toString(Qt::ISODate)));
        b.period = {q.value(0).toInt(), q.value(1).toInt()};
        b.from = dateFromDb(q.value(2));
    }
    b.toExclusive = day;
    return b;
}

std::vector<StockOpening::Row> StockOpening::at(Database& db, const QDate& day, const MovementFilter& f,
                                                Group g) {
    std::vector<Row> out;
    const Basis b = basisFor(db, day);
    if (b.none) return out;
    const bool byUnit = g == Group::ItemStockUnit;
    const bool byStock = g == Group::ItemStock || byUnit;
    auto unitOf = [byUnit](const QString& alias) {
        return byUnit ? QStringLiteral(", coalesce(%1.funitid, 0) AS funitid").arg(alias) : QString();
    };
    // The values follow the statement's text: year, period and filter for the stored part, then
    // the two dates and the filter once more for the movements.
    Params params{b.period.year, b.period.period};
    // The first SELECT of the union names its columns, so the outer query's x.fqty and the rest
    // depend on the names and order here; the movement part must list the same columns in the same
    // order.
    const QString stored = QStringLiteral(
                               "SELECT s.fitemid, s.fstockid, s.fqty, s.fqty2, s.fzs, s.fweight, s.famount%1 "
                               "FROM tblStockBal s WHERE s.fyear = ? AND s.fperiod = ? AND s.fTypeId = 1")
                               .arg(unitOf(QStringLiteral("s"))) +
                           movementCondition(db, f, QStringLiteral("s.fitemid"), QStringLiteral("s.fstockid"),
                                             QStringLiteral("s.fstockplaceid"), params);
    // at a period's first day the stored opening alone, without reading the movements at all
    QString moved;
    if (b.from < b.toExclusive) {
        params.push_back(b.from);
        params.push_back(b.toExclusive);
        moved = QStringLiteral(
                    " UNION ALL SELECT v.fitemid, v.fstockid, v.fside * v.fqty, v.fside * v.fqty2, v.fside * "
                    "v.fzs, v.fside * v.fweight, v.fside * v.famount%2 FROM %1 v WHERE v.fdate >= ? AND "
                    "v.fdate < ?")
                    .arg(StockMovement::viewName(), unitOf(QStringLiteral("v"))) +
                movementCondition(db, f, QStringLiteral("v.fitemid"), QStringLiteral("v.fstockid"),
                                  QStringLiteral("v.fstockplaceid"), params);
    }
    QString group = byStock ? QStringLiteral("x.fitemid, x.fstockid") : QStringLiteral("x.fitemid");
    if (byUnit) group += QStringLiteral(", x.funitid");
    // Grouped by item, a constant 0 stands in for the warehouse so that the columns keep their
    // positions. It is left out of GROUP BY, where a bare integer means a column position.
    const QString keys = byStock ? group : QStringLiteral("x.fitemid, 0");
    RowReader q(
        db,
        QStringLiteral("SELECT %1, round(sum(x.fqty), 6), round(sum(x.fqty2), 6), round(sum(x.fzs), 6), "
                       "round(sum(x.fweight), 6), round(sum(x.famount), 6) FROM (%2%3) x "
                       "GROUP BY %4")
            .arg(keys, stored, moved, group),
        params);
    const int first = byUnit ? 3 : 2;
    while (q.next()) {
        Row r;
        r.itemId = int(q.integer(0));
        r.stockId = int(q.integer(1));
        if (byUnit) r.unitId = int(q.integer(2));
        r.m = {q.decimal(first), q.decimal(first + 1), q.decimal(first + 2), q.decimal(first + 3),
               q.decimal(first + 4)};
        out.push_back(r);
    }
    return out;
}

}  // namespace kv
