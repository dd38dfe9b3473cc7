/*
 * Builds sales statistics from the stock bill lines of a date range, with each query grouping the
 * lines in the database and the C++ code then totalling, sharing out and sorting the result.
 * sourceOf makes the common FROM and WHERE text with its parameters, groupsOf wraps it into a
 * sub-query g summed per raw id, and the outer query joins the names to g and sums once more with
 * kSums. Nothing is kept between calls. The rows come back largest area first, the order
 * topColumns needs if it is to keep the largest groups, since it goes by position alone.
 */
#include "reports/decision/salesstats.h"

#include <QHash>
#include <algorithm>

#include "bills/framework/billkind.h"
#include "common/rowreader.h"
#include "common/stock/stockmovement.h"

namespace decision {

using kv::Decimal;

namespace {

// The sales lines of the range, the bounds applied; `sql` runs from FROM to the end of WHERE.
struct Source {
    QString sql;
    // In the order of the question marks in sql. Text put in front of sql, such as the key
    // expressions of groupsOf, must hold no placeholder, or the values shift.
    kv::Params params;
};

// Adds one end of a code range to the WHERE text; a blank bound adds nothing. A code passes when
// it compares within the bound or contains it: with the upper bound 02, the code 02.15 sorts after
// 02 but still passes because it contains 02.
void addBound(kv::Database& db, QString& where, kv::Params& params, const QString& column,
              const QString& bound, bool from) {
    const QString value = bound.trimmed();
    if (value.isEmpty()) return;
    // A line without a record has a NULL code, which would make the condition NULL and drop the
    // line; as an empty text it is compared like other codes.
    const QString code = QStringLiteral("coalesce(%1, '')").arg(column);
    const QString contains =
        db.pick(QStringLiteral("instr(%1, ?) > 0"), QStringLiteral("strpos(%1, ?) > 0")).arg(code);
    where +=
        QStringLiteral(" AND (%1 OR %2)")
            .arg(kv::codeCompare(db, code, from ? QStringLiteral(">=") : QStringLiteral("<=")), contains);
    // Pushed twice, once for the comparison and once for the contains test.
    params.push_back(value);
    params.push_back(value);
}

Source sourceOf(kv::Database& db, const QDate& from, const QDate& to, const Bounds& b) {
    Source s;
    s.params = {bills::kSalesIssue, from, to};
    QString joins, where;
    // only a bounded record is joined to the lines: the names join the groups afterwards
    auto bound = [&](const char* alias, const char* id, const QString& low, const QString& high) {
        // The same trimming as in addBound, so a range of blanks costs no join.
        if (low.trimmed().isEmpty() && high.trimmed().isEmpty()) return;
        const QString a = QLatin1String(alias);
        joins += QStringLiteral(" LEFT JOIN tblItem %1 ON %1.fitemid = %2").arg(a, QLatin1String(id));
        addBound(db, where, s.params, a + QStringLiteral(".fNumber"), low, true);
        addBound(db, where, s.params, a + QStringLiteral(".fNumber"), high, false);
    };
    bound("cu", "h.fcustomerid", b.customerFrom, b.customerTo);
    bound("it", "e.fitemid", b.itemFrom, b.itemTo);
    bound("em", "h.femperid", b.salesmanFrom, b.salesmanTo);
    bound("sb", "e.fsb", b.colourFrom, b.colourTo);
    // The joins stand before the three fixed conditions in the text but carry no placeholders, so
    // type, from and to remain the first parameters and the bounds follow in the order they were
    // added. Both end dates are included.
    s.sql =
        QStringLiteral(" FROM icstockbill h JOIN icstockbillentry e ON e.finterid = h.finterid") + joins +
        QStringLiteral(" WHERE h.ftrantype = ? AND h.fcancellation = 0 AND h.fdate >= ? AND h.fdate <= ?") +
        where;
    return s;
}

// The lines summed per `keys` (ids, each "expression AS name"), as a table g with the columns w (m²) and
// m (amount including tax); a sum of NULLs reads as 0.
QString groupsOf(const Source& s, const QStringList& keys) {
    QStringList exprs;
    // The last AS is the one that names the key; the month key has another inside its CAST, and
    // cutting at the first would leave a broken expression in GROUP BY.
    for (const QString& k : keys) exprs << k.left(k.lastIndexOf(QStringLiteral(" AS ")));
    return QStringLiteral("(SELECT %1, sum(e.fweight) AS w, sum(e.famountTax) AS m")
               .arg(keys.join(QStringLiteral(", "))) +
           s.sql + QStringLiteral(" GROUP BY %1) g").arg(exprs.join(QStringLiteral(", ")));
}

// Sums the sums of g, because several ids can end in one outer group: the items of one class, or
// all ids without a record.
constexpr char kSums[] = "round(sum(g.w), 6), round(sum(g.m), 6)";

// A fraction, not a percentage: 30 of 120 gives 0.25. A total of zero gives 0 instead of a
// division by zero.
Decimal shareOf(Decimal part, Decimal whole) { return whole.isZero() ? Decimal() : part / whole; }

// Largest area first, then by code and name.
template <typename R>
bool byArea(const R& a, const R& b) {
    if (a.area != b.area) return a.area > b.area;
    if (a.code != b.code) return a.code < b.code;
    return a.name < b.name;
}

}  // namespace

std::vector<KeyRow> salesByKey(kv::Database& db, Key key, const QDate& from, const QDate& to,
                               const Bounds& b) {
    // the id the lines are grouped by and how the group's record n joins it; ids without a record (0,
    // NULL, a removed one) come together as one group without a name
    QString id, joins = QStringLiteral(" LEFT JOIN tblItem n ON n.fitemid = g.k");
    switch (key) {
        case Key::Customer:
            id = QStringLiteral("h.fcustomerid");
            break;
        case Key::Salesman:
            id = QStringLiteral("h.femperid");
            break;
        case Key::Item:
            id = QStringLiteral("e.fitemid");
            joins += QStringLiteral(" LEFT JOIN ICItem ic ON ic.fitemid = g.k");
            break;
        case Key::ProductClass:
            id = QStringLiteral("e.fitemid");
            // Replaces the default join instead of adding to it: n becomes the parent of the item,
            // and only if that is a group record. The lines are still grouped by item in g; the
            // outer GROUP BY merges the items of a class.
            joins = QStringLiteral(
                " LEFT JOIN tblItem it ON it.fitemid = g.k"
                " LEFT JOIN tblItem n ON n.fitemid = it.fParentid AND n.fisDetail = 0");
            break;
        case Key::Colour:
            id = QStringLiteral("e.fsb");
            break;
    }
    const bool item = key == Key::Item;
    const Source s = sourceOf(db, from, to, b);
    kv::RowReader q(
        db,
        QStringLiteral("SELECT n.fitemid, n.fNumber, n.fName, %1, %2 FROM ")
                .arg(item ? QStringLiteral("ic.fModel") : QStringLiteral("''"), QLatin1String(kSums)) +
            groupsOf(s, {id + QStringLiteral(" AS k")}) + joins +
            QStringLiteral(" GROUP BY n.fitemid, n.fNumber, n.fName") +
            (item ? QStringLiteral(", ic.fModel") : QString()),
        s.params);
    std::vector<KeyRow> rows;
    Decimal total;
    while (q.next()) {
        KeyRow r;
        r.code = q.text(1);
        r.name = q.text(2);
        r.model = q.text(3);
        r.area = q.decimal(4);
        r.amount = q.decimal(5);
        total += r.area;
        rows.push_back(r);
    }
    // Needs the finished total, hence a second pass. The group without a name counts in it too.
    for (KeyRow& r : rows) r.share = shareOf(r.area, total);
    std::sort(rows.begin(), rows.end(), byArea<KeyRow>);
    return rows;
}

std::vector<SalesmanRow> salesBySalesmanAndCustomer(kv::Database& db, const QDate& from, const QDate& to,
                                                    const Bounds& b) {
    const Source s = sourceOf(db, from, to, b);
    kv::RowReader q(
        db,
        QStringLiteral("SELECT coalesce(em.fitemid, 0), em.fNumber, em.fName, cu.fNumber, cu.fName, ") +
            QLatin1String(kSums) + QStringLiteral(" FROM ") +
            groupsOf(s, {QStringLiteral("h.femperid AS s"), QStringLiteral("h.fcustomerid AS c")}) +
            QStringLiteral(" LEFT JOIN tblItem em ON em.fitemid = g.s LEFT JOIN tblItem cu ON "
                           "cu.fitemid = g.c GROUP BY em.fitemid, em.fNumber, em.fName, "
                           "cu.fitemid, cu.fNumber, cu.fName"),
        s.params);
    struct Customer {
        QString code, name;
        Decimal area, amount;
    };
    struct Salesman {
        QString code, name;
        Decimal area;
        QList<Customer> customers;
    };
    // Maps a salesman's id to the position in the list; positions stay valid when append moves the
    // elements. Id 0 stands for lines without a salesman record.
    QHash<qint64, int> index;
    QList<Salesman> salesmen;
    Decimal total;
    while (q.next()) {
        const qint64 id = q.integer(0);
        auto it = index.constFind(id);
        if (it == index.cend()) {
            // The size before the append is the position the new entry gets.
            it = index.insert(id, int(salesmen.size()));
            salesmen.append(Salesman{q.text(1), q.text(2), Decimal(), {}});
        }
        Salesman& m = salesmen[*it];
        const Customer c{q.text(3), q.text(4), q.decimal(5), q.decimal(6)};
        m.area += c.area;
        total += c.area;
        m.customers.append(c);
    }
    // Positions in index no longer hold after this sort.
    std::sort(salesmen.begin(), salesmen.end(), byArea<Salesman>);
    std::vector<SalesmanRow> rows;
    for (Salesman& m : salesmen) {
        std::sort(m.customers.begin(), m.customers.end(), byArea<Customer>);
        for (const Customer& c : m.customers) {
            SalesmanRow r;
            r.salesman = m.name;
            // The salesman's figures repeat on each customer row, so adding them up over the rows
            // would count them several times.
            r.salesmanArea = m.area;
            r.salesmanShare = shareOf(m.area, total);
            r.customer = c.name;
            r.amount = c.amount;
            r.area = c.area;
            // The number of salesmen, not of rows: two salesmen with three and two customers give
            // five rows, each with 2 here.
            r.salesmen = int(salesmen.size());
            rows.push_back(r);
        }
    }
    return rows;
}

Decimal ClassYearRow::totalArea() const {
    Decimal t;
    for (const Decimal& d : area) t += d;
    return t;
}

Decimal ClassYearRow::totalAmount() const {
    Decimal t;
    for (const Decimal& d : amount) t += d;
    return t;
}

// Only the month is a key, not the year, so in a range over several years the same months add up
// in one place.
std::vector<ClassYearRow> salesByClassAndMonth(kv::Database& db, const QDate& from, const QDate& to,
                                               const Bounds& b) {
    const Source s = sourceOf(db, from, to, b);
    // the month of the bill's day
    const QString month = db.pick(QStringLiteral("CAST(substr(h.fdate, 6, 2) AS INTEGER)"),
                                  QStringLiteral("CAST(EXTRACT(MONTH FROM h.fdate) AS INTEGER)"));
    kv::RowReader q(db,
                    QStringLiteral("SELECT coalesce(pg.fitemid, 0), pg.fNumber, pg.fName, g.mo, ") +
                        QLatin1String(kSums) + QStringLiteral(" FROM ") +
                        groupsOf(s, {QStringLiteral("e.fitemid AS i"), month + QStringLiteral(" AS mo")}) +
                        QStringLiteral(" LEFT JOIN tblItem it ON it.fitemid = g.i LEFT JOIN tblItem pg ON "
                                       "pg.fitemid = it.fParentid AND pg.fisDetail = 0 GROUP BY pg.fitemid, "
                                       "pg.fNumber, pg.fName, g.mo"),
                    s.params);
    struct Class {
        QString code, name;
        ClassYearRow row;
        Decimal area;
    };
    QHash<qint64, int> index;
    QList<Class> classes;
    while (q.next()) {
        const qint64 id = q.integer(0);
        auto it = index.constFind(id);
        if (it == index.cend()) {
            it = index.insert(id, int(classes.size()));
            Class c;
            c.code = q.text(1);
            c.name = q.text(2);
            c.row.className = c.name;
            classes.append(c);
        }
        const qint64 m = q.integer(3) - 1;
        // Keeps the index within the twelve months: March is 3 and goes to index 2. The class was
        // added above, so it keeps its row even when a month is skipped.
        if (m < 0 || m > 11) continue;
        Class& c = classes[*it];
        c.row.area[size_t(m)] += q.decimal(4);
        c.row.amount[size_t(m)] += q.decimal(5);
    }
    // byArea sorts by this field, so it must be filled first.
    for (Class& c : classes) c.area = c.row.totalArea();
    std::sort(classes.begin(), classes.end(), byArea<Class>);
    std::vector<ClassYearRow> rows;
    for (const Class& c : classes) rows.push_back(c.row);
    return rows;
}

// With five groups and size 3, the first two stay and the other three are summed into one last
// column, making three. With size 1 everything falls into that column; up to size groups come back
// unchanged, and a size below 1 gives an empty list.
QList<ChartColumn> topColumns(const QList<ChartColumn>& groups, int size) {
    if (size < 1 || groups.size() <= size) return size < 1 ? QList<ChartColumn>{} : groups;
    QList<ChartColumn> out = groups.mid(0, size - 1);
    ChartColumn rest{QStringLiteral("其它"), Decimal()};
    for (qsizetype i = size - 1; i < groups.size(); ++i) rest.value += groups[i].value;
    out << rest;
    return out;
}

}  // namespace decision
