/*
 * Times the sales statistics by key, by salesman and customer, and by class and month against
 * hand-written SQL. productClasses runs first, because the class statistics need the items to have
 * parents. The hand statements share linesBy, which sums the sales lines by id in a subselect, and
 * join names onto the smaller result. Both sides end in figuresOf, so equal counts and sums give
 * equal text.
 */
#include "bench/report_bench_sales.h"

#include <QSet>

#include "common/rowreader.h"
#include "reports/decision/salesstats.h"

using namespace benchsupport;

namespace {

constexpr int kClasses = 20;
constexpr int kClassBase = 600000;  // base-data ids of the product classes

// The bench's finished goods under twenty product classes, item i under class i mod 20.
void productClasses(kv::Database& db) {
    // The class rows and the items' new parents are committed together, so no item points at a
    // class that was not written.
    kv::Transaction tx(db);
    std::vector<kv::Value> rows;
    for (int c = 0; c < kClasses; ++c)
        for (const kv::Value& v :
             {kv::Value(kClassBase + c), kv::Value(QStringLiteral("BG%1").arg(c, 2, 10, QChar(u'0'))),
              kv::Value(QStringLiteral("类别%1").arg(c))})
            rows.push_back(v);
    // The classes get fisDetail 0, which the hand-written class joins test for.
    insertRows(
        db, QStringLiteral("INSERT INTO tblItem (fitemid, fNumber, fName, fitemclassid, fisDetail) VALUES "),
        QStringLiteral("(?, ?, ?, 3, 0)"), 3, rows);
    // The test for fisDetail = 1 keeps the new class rows from being given a parent themselves,
    // and the code pattern leaves other goods alone. Item id 1234 goes under 600000 + 14 = 600014.
    db.exec(
        "UPDATE tblItem SET fParentid = ? + fitemid % ? WHERE fitemclassid = 3 AND fisDetail = 1 AND fNumber "
        "LIKE 'BI%'",
        {kClassBase, kClasses});
    tx.commit();
    db.exec(QStringLiteral("ANALYZE"));
}

// The number of groups stands in front of the two sums, so a group that is split or missing shows
// even where the totals agree.
QString figuresOf(qsizetype n, const kv::Decimal& area, const kv::Decimal& amount) {
    return QStringLiteral("%1: %2/%3").arg(n).arg(area.toString(), amount.toString());
}

// The sales lines of the days summed per `keys` (ids) as g(…, w, m); the names are joined on by the caller.
QString linesBy(const QString& keys, const QString& groupBy) {
    // keys carries the aliases the outer statement uses, while groupBy repeats the same
    // expressions without them; the two must be changed together. The text holds two date
    // placeholders, first day before last, and a caller must bind them in that order.
    return QStringLiteral(
               "(SELECT %1, sum(e.fweight) AS w, sum(e.famountTax) AS m FROM icstockbill h JOIN "
               "icstockbillentry e ON e.finterid = h.finterid WHERE h.ftrantype = 3 AND h.fcancellation = 0 "
               "AND "
               "h.fdate >= ? AND h.fdate <= ? GROUP BY %2) g")
        .arg(keys, groupBy);
}

// One key's groups by hand: code, name (and model), m² and amount, largest first.
QString keyHand(kv::Database& db, decision::Key key, const QDate& from, const QDate& to) {
    QString sql;
    // The number of text columns in front of the figures. It also gives the place of the area,
    // with the amount right after it, so a case that selects another text column must raise it.
    int texts = 2;
    switch (key) {
        case decision::Key::Customer:
        case decision::Key::Salesman:
        case decision::Key::Colour: {
            const QString id = key == decision::Key::Customer   ? QStringLiteral("h.fcustomerid")
                               : key == decision::Key::Salesman ? QStringLiteral("h.femperid")
                                                                : QStringLiteral("e.fsb");
            // The left join keeps a group whose id has no row in tblItem; its code and name are
            // then null, but its sums still count. ORDER BY 3 is the rounded weight, and the code
            // settles ties.
            sql = QStringLiteral("SELECT n.fNumber, n.fName, round(g.w, 6), round(g.m, 6) FROM ") +
                  linesBy(id + QStringLiteral(" AS k"), id) +
                  QStringLiteral(" LEFT JOIN tblItem n ON n.fitemid = g.k ORDER BY 3 DESC, n.fNumber");
            break;
        }
        case decision::Key::Item:
            // The model is a third text column, which moves the weight to position 4 in the ORDER
            // BY and to index 3 when read.
            texts = 3;
            sql = QStringLiteral("SELECT n.fNumber, n.fName, c.fModel, round(g.w, 6), round(g.m, 6) FROM ") +
                  linesBy(QStringLiteral("e.fitemid AS k"), QStringLiteral("e.fitemid")) +
                  QStringLiteral(
                      " LEFT JOIN tblItem n ON n.fitemid = g.k LEFT JOIN ICItem c ON c.fitemid = g.k ORDER "
                      "BY 4 "
                      "DESC, n.fNumber");
            break;
        case decision::Key::ProductClass:
            // The class is reached through the item, so the lines are summed per item first and
            // those sums again per class. Rounding waits for the outer sum, so the parts are added
            // unrounded. Items without a class row fall together into one group with null code and
            // name.
            sql =
                QStringLiteral("SELECT p.fNumber, p.fName, round(sum(g.w), 6), round(sum(g.m), 6) FROM ") +
                linesBy(QStringLiteral("e.fitemid AS k"), QStringLiteral("e.fitemid")) +
                QStringLiteral(
                    " LEFT JOIN tblItem i ON i.fitemid = g.k LEFT JOIN tblItem p ON p.fitemid = i.fParentid "
                    "AND p.fisDetail = 0 GROUP BY p.fitemid, p.fNumber, p.fName ORDER BY 3 DESC, p.fNumber");
            break;
    }
    kv::RowReader q(db, sql, {from, to});
    kv::Decimal area, amount;
    int n = 0;
    while (q.next()) {
        ++n;
        for (int i = 0; i < texts; ++i) (void)q.text(i);
        area += q.decimal(texts);
        amount += q.decimal(texts + 1);
    }
    return figuresOf(n, area, amount);
}

// Per salesman and customer by hand: both codes and names, m² and amount, a salesman's rows together.
QString salesmanHand(kv::Database& db, const QDate& from, const QDate& to) {
    // Sorting by the salesman's code first keeps his customers together; column 5, the weight,
    // then puts the largest first.
    kv::RowReader q(
        db,
        QStringLiteral("SELECT s.fNumber, s.fName, c.fNumber, c.fName, round(g.w, 6), round(g.m, 6) FROM ") +
            linesBy(QStringLiteral("h.femperid AS s, h.fcustomerid AS c"),
                    QStringLiteral("h.femperid, h.fcustomerid")) +
            QStringLiteral(" LEFT JOIN tblItem s ON s.fitemid = g.s LEFT JOIN tblItem c ON c.fitemid = g.c "
                           "ORDER BY s.fNumber, 5 DESC"),
        {from, to});
    kv::Decimal area, amount;
    int n = 0;
    while (q.next()) {
        ++n;
        for (int i = 0; i < 4; ++i) (void)q.text(i);
        area += q.decimal(4);
        amount += q.decimal(5);
    }
    return figuresOf(n, area, amount);
}

// Per product class and month by hand.
QString classMonthHand(kv::Database& db, const QDate& from, const QDate& to) {
    // SQLite takes the month out of the date text, '2026-03-15' giving '03' and then 3; PostgreSQL
    // extracts it from the date. The same expression has to go into both the select list and the
    // grouping.
    const QString month = db.pick(QStringLiteral("CAST(substr(h.fdate, 6, 2) AS INTEGER)"),
                                  QStringLiteral("CAST(EXTRACT(MONTH FROM h.fdate) AS INTEGER)"));
    kv::RowReader q(
        db,
        QStringLiteral("SELECT p.fNumber, p.fName, g.mo, round(sum(g.w), 6), round(sum(g.m), 6) FROM ") +
            linesBy(QStringLiteral("e.fitemid AS k, ") + month + QStringLiteral(" AS mo"),
                    QStringLiteral("e.fitemid, ") + month) +
            QStringLiteral(" LEFT JOIN tblItem i ON i.fitemid = g.k LEFT JOIN tblItem p ON p.fitemid = "
                           "i.fParentid AND p.fisDetail = 0 GROUP BY p.fitemid, p.fNumber, p.fName, "
                           "g.mo"),
        {from, to});
    // The statement returns a row per class and month, while the report returns a row per class
    // with yearly totals. Counting distinct codes makes the two comparable: a class sold in twelve
    // months gives twelve rows but counts once.
    QSet<QString> classes;
    kv::Decimal area, amount;
    while (q.next()) {
        classes.insert(q.text(0));
        (void)q.text(1);
        (void)q.integer(2);
        area += q.decimal(3);
        amount += q.decimal(4);
    }
    return figuresOf(classes.size(), area, amount);
}

}  // namespace

std::vector<Step> salesStatSteps(kv::Database& db, int runs) {
    productClasses(db);
    const QDate from(2026, 1, 1), to(2026, 12, 31);
    const decision::Bounds none;
    std::vector<Step> steps;
    // key is copied into the lambdas by an init-capture because C++17 does not let a lambda
    // capture a structured binding directly.
    for (const auto& [what, key] : {std::pair{"决策 by customer", decision::Key::Customer},
                                    {"决策 by salesman", decision::Key::Salesman},
                                    {"决策 by item", decision::Key::Item},
                                    {"决策 by class", decision::Key::ProductClass},
                                    {"决策 by colour", decision::Key::Colour}})
        steps.push_back(measure(
            QString::fromUtf8(what), runs,
            [&, key = key] {
                kv::Decimal area, amount;
                const std::vector<decision::KeyRow> rows = decision::salesByKey(db, key, from, to, none);
                for (const decision::KeyRow& r : rows) {
                    area += r.area;
                    amount += r.amount;
                }
                return figuresOf(qsizetype(rows.size()), area, amount);
            },
            [&, key = key] { return keyHand(db, key, from, to); }));
    steps.push_back(measure(
        QStringLiteral("决策 salesman, customer"), runs,
        [&] {
            kv::Decimal area, amount;
            const std::vector<decision::SalesmanRow> rows =
                decision::salesBySalesmanAndCustomer(db, from, to, none);
            for (const decision::SalesmanRow& r : rows) {
                area += r.area;
                amount += r.amount;
            }
            return figuresOf(qsizetype(rows.size()), area, amount);
        },
        [&] { return salesmanHand(db, from, to); }));
    steps.push_back(measure(
        QStringLiteral("决策 class, month"), runs,
        [&] {
            kv::Decimal area, amount;
            const std::vector<decision::ClassYearRow> rows =
                decision::salesByClassAndMonth(db, from, to, none);
            // A report row covers the whole year of a class, so its totals are added here instead
            // of single months.
            for (const decision::ClassYearRow& r : rows) {
                area += r.totalArea();
                amount += r.totalAmount();
            }
            return figuresOf(qsizetype(rows.size()), area, amount);
        },
        [&] { return classMonthHand(db, from, to); }));
    return steps;
}
