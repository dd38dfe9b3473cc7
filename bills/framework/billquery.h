#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "bills/framework/billkind.h"
#include "bills/framework/layoutprofile.h"
#include "bills/framework/querycondition.h"
#include "common/database.h"
#include "common/decimal.h"

namespace bills {

// Who runs the query: bill visibility and hidden columns are theirs.
struct Viewer {
    int userId = 0;
    bool isAdmin = false;
    int userType = 1;  // 1 all bills, 2 the group's bills, 3 own bills
    static Viewer fromSession();
};

// One result-list column (tblFindInfoEntry).
struct ResultColumn {
    QString fieldName;
    QString title;
    int align = 1;  // 1 left, 4 centre, 7 right
    QString format;
    bool merge = false;  // bill-level: filled on a bill's first line only
    bool sum = false;
    bool hidden = false;  // hidden for this user (tblEntryVisible)
};

struct ResultLine {
    qint64 billId = 0;
    qint64 entryId = 0;
    QString billNo;
    int status = 0;
    bool firstOfBill = false;
    QList<QVariant> values;  // one per column; merged columns empty on later lines
};

struct QueryResult {
    QList<ResultColumn> columns;
    QList<ResultLine> lines;
    QList<std::optional<kv::Decimal>> totals;  // per column; set for summed columns
    QList<qint64> billIds;                     // each listed bill once, in list order
    int billCount = 0;
    int lineCount = 0;
    bool truncated = false;  // more lines matched than the cap; the list ends at a whole bill
    qint64 elapsedMs = 0;
    QString countText() const;
};

// The query of a kind's bills on its view, with the pieces in this order: the visibility of the
// viewer, the user's fixed condition (in parentheses), the criteria (the kind's own choice with them),
// the period and state choices (`main`, which reads the bill's header alone), a picker's filter (in
// parentheses) and the order.
class BillQuery {
public:
    static constexpr int kLineCap = 20000;

    BillQuery(kv::Database& db, const BillKindDef& kind, Viewer viewer);
    void setLineCap(int cap) { cap_ = cap; }
    // A calling library's extra condition for a pick ("and fAllQty>fAllInQty"); must be one condition.
    void setPickerFilter(const QString& filter) { pickerFilter_ = filter; }

    // The statement and its values; throws DbError for a view name or picker filter that is not valid.
    QString statement(const ConditionSql& criteria, const ConditionSql& main, kv::Params* params) const;
    QList<ResultColumn> columns() const;
    // The view's columns the statement reads, as its select list names them.
    QString readColumns() const { return selectList(columns()); }
    // Runs the query. Throws DbError on a database failure.
    QueryResult run(const ConditionSql& criteria, const ConditionSql& main) const;

    static QString visibilityClause(const Viewer& v, kv::Params* params);
    static QString truncatedText(int cap);
    // What the list's transaction sets on PostgreSQL before its statement; a read of the statement by
    // hand sets the same to read it as the list does.
    static const QStringList& postgresSettings();

private:
    // A piece of a statement with the values of its placeholders, in their order: pieces joined keep
    // their values in the order of their text. A text alone is a piece without values.
    struct Sql {
        Sql() = default;
        Sql(QString t, kv::Params v = {}) : text(std::move(t)), values(std::move(v)) {}
        QString text;
        kv::Params values;
        Sql& operator+=(const Sql& other);
    };
    friend Sql operator+(Sql a, const Sql& b) { return a += b; }

    // A look-up's criterion read through its records' table: a condition on the view, and for a
    // header's look-up the same on the header table.
    struct LookupCondition {
        Sql onView;
        Sql onHeader;
        bool onLines = false;
    };
    // The list's condition in its pieces, each with its values.
    struct Conditions {
        Sql visibility;      // the viewer's, on the header's columns
        Sql onView;          // the fixed condition and the criteria
        Sql throughRecords;  // the look-ups' criteria read through their records' tables, on the view
        Sql onHeaders;       // a header's look-ups read through their records, on the header table
        Sql main;            // the period and the states, on the header's columns
        Sql picker;          // a calling library's filter
        bool lookups = false;
        bool lineLookups = false;
        // the whole condition on the view, in the list's order of pieces
        Sql where() const { return visibility + onView + throughRecords + main + picker; }
    };

    static LookupCondition throughRecords(kv::Engine engine, const LookupColumn& l, const TextTerm& t,
                                          const QString& lineTable);
    void tryFixedCondition(const QString& fixed) const;
    QString statement(const QList<ResultColumn>& cols, const QString& fixed, const ConditionSql& criteria,
                      const ConditionSql& main, kv::Params* params) const;
    Conditions conditions(const QString& fixed, const ConditionSql& criteria, const ConditionSql& main) const;
    // The steps of the statement, one per form.
    Sql plainStatement(const QString& columns, const Conditions& c, const QString& order) const;
    Sql linesStatement(const QString& columns, const Conditions& c) const;
    Sql firstBillsThenLines(const QString& columns, const Conditions& c) const;
    Sql firstBills(const Conditions& c) const;
    Sql billsWalkedOnSqlite(const QString& columns, const Conditions& c) const;
    Sql limit() const;
    // The view's columns the list reads; all of them when the view's columns cannot be told.
    QString selectList(const QList<ResultColumn>& cols) const;
    // Whether the kind's view is the one its layout generates (its header table's rows of the kind, each
    // with its lines, joined to their records).
    bool generatedView() const;
    // The criteria's look-up terms read through their records' tables.
    QList<LookupCondition> lookupConditions(const ConditionSql& criteria) const;

    kv::Database& db_;
    const BillKindDef& kind_;
    Viewer viewer_;
    int cap_ = kLineCap;
    QString pickerFilter_;
};

}  // namespace bills
