#pragma once

#include <QList>
#include <QString>

namespace kv {

// A bill kind's nature, as its record names it (bills/<kind>/kind.json, "traits"). A report, a view or
// costing that needs "the kinds that sell" asks for the kinds of that trait, so a new kind of the same
// nature joins them by its record alone.
enum class KindTrait {
    Opening,        // the account set's opening stock
    Produced,       // goods come out of production into stock
    FromSupplier,   // goods received from a supplier
    Sold,           // goods issued to a customer
    ToProduction,   // materials issued to production
    Counted,        // signed corrections of counted stock
    AmountOnly,     // changes the amount of stock, never its quantities of its own accord
    SupplierOrder,  // an order placed with a supplier
    CustomerOrder,  // an order taken from a customer
};

class KindTraits {
public:
    // The kinds whose records name `t`, by number, ascending.
    static QList<int> kindsWith(KindTrait t);
    static bool has(int kind, KindTrait t);
    // "column IN (n, ...)" over the kinds of `t` (a condition no row meets when no kind has it), and
    // its negation, for statements that select bills by kind; the numbers are the records', never input.
    static QString in(KindTrait t, const QString& column);
    static QString notIn(KindTrait t, const QString& column);
    // The trait's name in the records ("sold"), and the trait of a name (false for none).
    static QString nameOf(KindTrait t);
    static bool named(const QString& name, KindTrait* t);
    // `sql` with every "{kinds:name}" replaced by the comma-separated kinds of the trait so named
    // (a schema script's views select bills by trait so). An unknown name throws DbError.
    static QString expand(const QString& sql);
};

// Where a kind's bills live, as its record names it (its base's tables unless it names its own). What
// looks for a record in the bills asks for the kinds of a table, so a new kind's fields are searched by
// its record alone.
class KindTables {
public:
    // The kinds whose header table, or whose line table, is `table` (letter case ignored), by number,
    // ascending.
    static QList<int> withHeader(const QString& table);
    static QList<int> withLines(const QString& table);
};

}  // namespace kv
