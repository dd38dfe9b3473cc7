#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <array>
#include <vector>

#include "common/database.h"
#include "common/decimal.h"

// The sales statistics of the decision analysis: non-void sales issues (audited or not) of a date
// range, narrowed by code bounds, totalled by one key, by salesman and customer, or by product
// class and month. Typed functions over the bill tables; the window lays out what they return.
namespace decision {

// The eight code bounds. A From bound keeps codes not below it or containing it, a To bound codes
// not above it or containing it; the typed text is taken literally. Empty: no bound.
struct Bounds {
    QString customerFrom, customerTo;
    QString itemFrom, itemTo;
    QString salesmanFrom, salesmanTo;
    QString colourFrom, colourTo;
};

// What a one-key statistic totals by.
enum class Key { Customer = 1, Salesman = 2, Item = 4, ProductClass = 5, Colour = 6 };

struct KeyRow {
    QString code;        // the key's code (empty for a class or colour without one)
    QString name;        // the group's name: customer, salesman, item, product class or colour
    QString model;       // the item's model, 规格型号 (by item only)
    kv::Decimal amount;  // sales amount including tax
    kv::Decimal area;    // square metres
    kv::Decimal share;   // area ÷ all areas, a fraction (0 when there is no area)
};

// Rows by square metres, largest first, then by code and name.
std::vector<KeyRow> salesByKey(kv::Database& db, Key key, const QDate& from, const QDate& to,
                               const Bounds& b);

struct SalesmanRow {
    QString salesman;
    kv::Decimal salesmanArea;   // the salesman's square metres
    kv::Decimal salesmanShare;  // of all square metres, a fraction
    QString customer;
    kv::Decimal amount;
    kv::Decimal area;
    int salesmen = 0;  // the number of salesmen of the result
};

// One row per salesman and customer, a salesman's rows together; salesmen and their customers by
// square metres, largest first.
std::vector<SalesmanRow> salesBySalesmanAndCustomer(kv::Database& db, const QDate& from, const QDate& to,
                                                    const Bounds& b);

struct ClassYearRow {
    QString className;  // the item's parent group; empty for an item at the top
    std::array<kv::Decimal, 12> area{};
    std::array<kv::Decimal, 12> amount{};
    kv::Decimal totalArea() const;
    kv::Decimal totalAmount() const;
};

// One row per product class with each month's square metres and amount (by the month of the
// bill's date), largest total first.
std::vector<ClassYearRow> salesByClassAndMonth(kv::Database& db, const QDate& from, const QDate& to,
                                               const Bounds& b);

// The chart of a statistic: with more groups than `size`, groups 1 to size - 1 keep their names and
// the last column, "其它", holds the rest; otherwise every group has a column.
struct ChartColumn {
    QString label;
    kv::Decimal value;
};
QList<ChartColumn> topColumns(const QList<ChartColumn>& groups, int size);

}  // namespace decision
