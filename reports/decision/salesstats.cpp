#include "salesstats.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>

#include "billkind.h"
#include "stockmovement.h"

namespace decision {

using kv::Decimal;

namespace {

// The lines of the statistics and the records they name; `where` ends with the bounds.
struct Source {
    QString sql;
    kv::Params params;
};

void addBound(kv::Database& db, Source& s, const QString& column, const QString& bound, bool from) {
    const QString value = bound.trimmed();
    if (value.isEmpty()) return;
    const QString code = QStringLiteral("coalesce(%1, '')").arg(column);
    const QString contains =
        db.pick(QStringLiteral("instr(%1, ?) > 0"), QStringLiteral("strpos(%1, ?) > 0")).arg(code);
    s.sql +=
        QStringLiteral(" AND (%1 OR %2)")
            .arg(kv::codeCompare(db, code, from ? QStringLiteral(">=") : QStringLiteral("<=")), contains);
    s.params.push_back(value);
    s.params.push_back(value);
}

Source sourceOf(kv::Database& db, const QDate& from, const QDate& to, const Bounds& b) {
    Source s;
    s.sql = QStringLiteral(
        " FROM icstockbill h JOIN icstockbillentry e ON e.finterid = h.finterid"
        " LEFT JOIN tblItem cu ON cu.fitemid = h.fcustomerid"
        " LEFT JOIN tblItem it ON it.fitemid = e.fitemid"
        " LEFT JOIN tblItem em ON em.fitemid = h.femperid"
        " LEFT JOIN tblItem sb ON sb.fitemid = e.fsb"
        " LEFT JOIN tblItem pg ON pg.fitemid = it.fParentid AND pg.fisDetail = 0"
        " LEFT JOIN ICItem ic ON ic.fitemid = e.fitemid"
        " WHERE h.ftrantype = ? AND h.fcancellation = 0 AND h.fdate >= ? AND h.fdate <= ?");
    s.params = {bills::kSalesIssue, from, to};
    addBound(db, s, QStringLiteral("cu.fNumber"), b.customerFrom, true);
    addBound(db, s, QStringLiteral("cu.fNumber"), b.customerTo, false);
    addBound(db, s, QStringLiteral("it.fNumber"), b.itemFrom, true);
    addBound(db, s, QStringLiteral("it.fNumber"), b.itemTo, false);
    addBound(db, s, QStringLiteral("em.fNumber"), b.salesmanFrom, true);
    addBound(db, s, QStringLiteral("em.fNumber"), b.salesmanTo, false);
    addBound(db, s, QStringLiteral("sb.fNumber"), b.colourFrom, true);
    addBound(db, s, QStringLiteral("sb.fNumber"), b.colourTo, false);
    return s;
}

QString text(const QSqlQuery& q, int i) { return q.value(i).isNull() ? QString() : q.value(i).toString(); }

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
    QString group;
    switch (key) {
        case Key::Customer:
            group = QStringLiteral("cu.fitemid, cu.fNumber, cu.fName");
            break;
        case Key::Salesman:
            group = QStringLiteral("em.fitemid, em.fNumber, em.fName");
            break;
        case Key::Item:
            group = QStringLiteral("it.fitemid, it.fNumber, it.fName, ic.fModel");
            break;
        case Key::ProductClass:
            group = QStringLiteral("pg.fitemid, pg.fNumber, pg.fName");
            break;
        case Key::Colour:
            group = QStringLiteral("sb.fitemid, sb.fNumber, sb.fName");
            break;
    }
    const QString model = key == Key::Item ? QString() : QStringLiteral(", ''");
    const Source s = sourceOf(db, from, to, b);
    QSqlQuery q = db.exec(QStringLiteral("SELECT %1%2, round(sum(coalesce(e.fweight, 0)), 6), "
                                         "round(sum(coalesce(e.famountTax, 0)), 6)")
                                  .arg(group, model) +
                              s.sql + QStringLiteral(" GROUP BY %1").arg(group),
                          s.params);
    std::vector<KeyRow> rows;
    Decimal total;
    while (q.next()) {
        KeyRow r;
        r.code = text(q, 1);
        r.name = text(q, 2);
        r.model = text(q, 3);
        r.area = kv::decimalAt(q, 4);
        r.amount = kv::decimalAt(q, 5);
        total += r.area;
        rows.push_back(r);
    }
    for (KeyRow& r : rows) r.share = shareOf(r.area, total);
    std::sort(rows.begin(), rows.end(), byArea<KeyRow>);
    return rows;
}

std::vector<SalesmanRow> salesBySalesmanAndCustomer(kv::Database& db, const QDate& from, const QDate& to,
                                                    const Bounds& b) {
    const Source s = sourceOf(db, from, to, b);
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT coalesce(em.fitemid, 0), em.fNumber, em.fName, cu.fNumber, cu.fName, "
                       "round(sum(coalesce(e.fweight, 0)), 6), round(sum(coalesce(e.famountTax, 0)), 6)") +
            s.sql +
            QStringLiteral(" GROUP BY em.fitemid, em.fNumber, em.fName, cu.fitemid, cu.fNumber, cu.fName"),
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
    QHash<qint64, int> index;
    QList<Salesman> salesmen;
    Decimal total;
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        auto it = index.constFind(id);
        if (it == index.cend()) {
            it = index.insert(id, int(salesmen.size()));
            salesmen.append(Salesman{text(q, 1), text(q, 2), Decimal(), {}});
        }
        Salesman& m = salesmen[*it];
        const Customer c{text(q, 3), text(q, 4), kv::decimalAt(q, 5), kv::decimalAt(q, 6)};
        m.area += c.area;
        total += c.area;
        m.customers.append(c);
    }
    std::sort(salesmen.begin(), salesmen.end(), byArea<Salesman>);
    std::vector<SalesmanRow> rows;
    for (Salesman& m : salesmen) {
        std::sort(m.customers.begin(), m.customers.end(), byArea<Customer>);
        for (const Customer& c : m.customers) {
            SalesmanRow r;
            r.salesman = m.name;
            r.salesmanArea = m.area;
            r.salesmanShare = shareOf(m.area, total);
            r.customer = c.name;
            r.amount = c.amount;
            r.area = c.area;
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

std::vector<ClassYearRow> salesByClassAndMonth(kv::Database& db, const QDate& from, const QDate& to,
                                               const Bounds& b) {
    const Source s = sourceOf(db, from, to, b);
    QSqlQuery q = db.exec(QStringLiteral("SELECT coalesce(pg.fitemid, 0), pg.fNumber, pg.fName, h.fdate, "
                                         "round(sum(coalesce(e.fweight, 0)), 6), "
                                         "round(sum(coalesce(e.famountTax, 0)), 6)") +
                              s.sql + QStringLiteral(" GROUP BY pg.fitemid, pg.fNumber, pg.fName, h.fdate"),
                          s.params);
    struct Class {
        QString code, name;
        ClassYearRow row;
        Decimal area;
    };
    QHash<qint64, int> index;
    QList<Class> classes;
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        auto it = index.constFind(id);
        if (it == index.cend()) {
            it = index.insert(id, int(classes.size()));
            Class c;
            c.code = text(q, 1);
            c.name = text(q, 2);
            c.row.className = c.name;
            classes.append(c);
        }
        const QDate day = kv::dateFromDb(q.value(3));
        if (!day.isValid()) continue;
        Class& c = classes[*it];
        const int m = day.month() - 1;
        c.row.area[m] += kv::decimalAt(q, 4);
        c.row.amount[m] += kv::decimalAt(q, 5);
    }
    for (Class& c : classes) c.area = c.row.totalArea();
    std::sort(classes.begin(), classes.end(), byArea<Class>);
    std::vector<ClassYearRow> rows;
    for (const Class& c : classes) rows.push_back(c.row);
    return rows;
}

QList<ChartColumn> topColumns(const QList<ChartColumn>& groups, int size) {
    if (size < 1 || groups.size() <= size) return size < 1 ? QList<ChartColumn>{} : groups;
    QList<ChartColumn> out = groups.mid(0, size - 1);
    ChartColumn rest{QStringLiteral("其它"), Decimal()};
    for (qsizetype i = size - 1; i < groups.size(); ++i) rest.value += groups[i].value;
    out << rest;
    return out;
}

}  // namespace decision
