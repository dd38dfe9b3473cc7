#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "bills/framework/billkind.h"
#include "common/database.h"

namespace bills {

// One query field a kind offers (tblFindInfoEntry2, with the class kind of its base-data class).
struct QueryField {
    QString caption;     // fTitleName
    QString fieldName;   // fFieldName, a column of the kind's view
    int numType = 2;     // 1 number, 2 text, 3 date
    int classId = 0;     // fItemClassId, 0 no look-up
    int numberName = 0;  // 0 the picked record's code, 1 its name
    int classKind = 0;   // tblItemClass.fItemType: 0 tree class, other a list class
};

// The kind's query fields in fEntryId order; rows with an empty caption or a field name that is
// not a plain identifier are left out.
QList<QueryField> loadQueryFields(kv::Database& db, int kind);

// One row of the criteria grid: the eight kept cells (join word, caption, field name, field
// type, comparison word, operator, value, class id) and the two that are not kept.
struct CriteriaRow {
    QString cells[10];
    QString& at(int col) { return cells[col - 1]; }  // col 1..10
    const QString& at(int col) const { return cells[col - 1]; }
    bool isEmpty(int lastCol = 8) const;
};

// The comparison words a field type offers, in the order of the drop-down, and their operators.
QStringList comparisonWords(int numType);
QStringList comparisonOperators(int numType);

// A text criterion every row of a condition meets: the field equal to, or containing, a value that an
// empty text does not meet. The query reads a look-up's terms through its records' table.
struct TextTerm {
    QString fieldName;
    bool contains = false;  // its text contains the value (a LIKE pattern), else it equals the value
    kv::Value value;        // as bound for the criterion: the pattern of a containment
};

struct ConditionSql {
    bool ok = true;
    QString error;  // why the criteria were refused
    QString sql;    // " AND ( ... )" or empty
    kv::Params params;
    // the terms of sql that every row it passes meets; empty when its rows are joined by 或
    QList<TextTerm> textTerms;
};

// Turns criteria rows into one bound condition. Each counting row is resolved again against the
// kind's query fields by its field name: the field's own type decides the comparison, the word
// must be one of the fixed map's words for that type, and the value is always a bound parameter.
class ConditionBuilder {
public:
    explicit ConditionBuilder(QList<QueryField> fields) : fields_(std::move(fields)) {}
    ConditionSql build(const QList<CriteriaRow>& rows) const;
    const QueryField* field(const QString& fieldName) const;
    const QList<QueryField>& fields() const { return fields_; }

    // The row refusals.
    static QString unknownFieldText(int row, const QString& name);
    static QString unknownWordText(int row, const QString& word);
    static QString badNumberText(int row, const QString& value);
    static QString badDateText(int row, const QString& value);
    static QString controlCharsText(int row);

private:
    QList<QueryField> fields_;
};

// Codes of the period and state choices.
enum class PeriodChoice { Today = 1, Month = 2, Year = 3, CurrentPeriod = 4, All = 10 };
struct StateChoices {
    PeriodChoice period = PeriodChoice::Year;
    int audit = 10;  // 1 audited, 2 not audited, 10 all
    int voided = 2;  // 1 void, 2 normal, 10 all
    int red = 10;    // 1 red, 0 blue, 10 all
};

// The period and state conditions, which read the bill's header alone (fdate, fstatus, fcancellation,
// frob). The period goes by fdate as half-open date ranges; the current period by its tblPeriod range
// (refused when the account set has none).
ConditionSql buildMainCondition(kv::Database& db, const StateChoices& c, const QDate& today);

// The condition of the option with `code` of a kind's choice list; empty for an option without a
// comparison or an unknown code. Refused when the option names a column or operator that is not valid.
ConditionSql buildChoiceCondition(const QueryChoice& choice, int code);

// The kept criteria text: per row ",G," before each of the cells 1 to 8, rows joined by ",A,U,".
QString criteriaToText(const QList<CriteriaRow>& rows);
QList<CriteriaRow> criteriaFromText(const QString& text);
// Rows 1 to the last row holding any of cells 1 to 8.
QList<CriteriaRow> trimmedRows(const QList<CriteriaRow>& rows);

}  // namespace bills
