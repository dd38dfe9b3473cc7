#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVariant>
#include <optional>
#include <stdexcept>

#include "common/accesscodes.h"
#include "common/database.h"
#include "common/decimal.h"

namespace kv::basedata {

// Access codes compared by the windows of this library (callers pass the same constants).
inline constexpr const char* kBaseDataCode = vusk::access::kBaseData;        // showBaseData, both modes
inline constexpr const char* kOtherDataCode = vusk::access::kOtherData;      // showOtherData
inline constexpr const char* kOtherPickCode = vusk::access::kOtherDataPick;  // pickOtherData
inline constexpr const char* kClassDefCode = vusk::access::kBaseDataClass;   // showCustomizer
inline constexpr const char* kMeasureUnitCode = vusk::access::kMeasureUnit;  // showUnits, pickUnit

// Class ids other parts of the program name directly.
enum ClassId : int {
    kCustomers = 1,
    kSuppliers = 2,
    kItems = 3,
    kWarehouses = 4,
    kDepartments = 5,
    kEmployees = 9,
    kStoragePlaces = 10,
    kColours = 11,
    kMoistureGrades = 12,
    kQualityGrades = 13,
};

// A refusal the user is told about, with its message.
class BaseDataError : public std::runtime_error {
public:
    explicit BaseDataError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

struct ClassInfo {
    int id = 0;
    QString name;
    QString table;  // class table of a tree class
    QString type;   // "0" tree class, "1" list class
    QString view;
    bool isTree() const { return type != QLatin1String("1"); }
};

// How a column stores its values, as the database describes it.
struct ColumnSpec {
    enum Kind { Unknown, Text, Integer, Decimal, Date };
    Kind kind = Unknown;
    int width = 0;          // text: most characters (0: no limit)
    int integerDigits = 0;  // decimal: most digits before the point (0: no limit)
};

// A field of a class table (tblTableInfo), beside the code and the name.
struct FieldInfo {
    int order = 0;
    QString caption;
    QString fieldName;
    QString fieldType;  // "0" date, "12" decimal, "13" integer, other text
    QString linkType;   // "0" tree record, "1" list entry, "2" measuring unit, empty plain
    int linkClass = 0;
    bool required = false;
    bool isDate() const { return fieldType == QLatin1String("0"); }
    bool isDecimal() const { return fieldType == QLatin1String("12"); }
    bool isInteger() const { return fieldType == QLatin1String("13"); }
    bool isLink() const {
        return linkType == QLatin1String("0") || linkType == QLatin1String("1") || isUnit();
    }
    // A measuring unit (tblMeasureUnit), named by its code in the windows and the sheets.
    bool isUnit() const { return linkType == QLatin1String("2"); }
    ColumnSpec column;  // the class-table column
    // What the value is stored as: a link's id, else the column's own kind, else by the type code.
    ColumnSpec::Kind valueKind() const;
};

// A record of tblItem (group or detail), or an entry of a list class.
struct Record {
    int id = 0;
    QString number;
    QString name;
    int classId = 0;
    int parentId = 0;
    bool isDetail = true;
    int depth = 1;
    bool locked = false;
    QString nbNumber;
    QString shortNumber;
};

// What a list of details shows: see RecordSearch::search.
struct DetailQuery {
    int classId = 0;
    QString keyField;
    QString text;
    int groupId = 0;
    bool unlockedOnly = true;
    int itemType = 0;
};

// Where a page of a search lies: among the codes after `after` and before `before`, both left out
// (none: from the search's first code, to its last). Codes are unique among a class's details, so a
// page read after the last code of another follows it without a gap or an overlap.
struct CodeRange {
    std::optional<QString> after;
    std::optional<QString> before;
};

// Class-table values by column name. Links hold the linked record's id.
using FieldValues = QMap<QString, QVariant>;

// One row of an import: a record as a sheet gives it, its class-table values typed (links as
// ids), one per field the plan names as given (ImportPlan's given fields, in their order). The
// other fields keep their values when a record is updated and take the table's defaults when one
// is added.
struct ImportRow {
    QString number;
    QString name;
    bool isGroup = false;
    QVariantList cells;
    QVariantList stored;  // the class-table values as written, set when the row is checked
};

enum class ImportMode {
    Append,     // a code that exists is refused
    Overwrite,  // the record with that code is updated in place
};

// How a checked import row is written.
enum class ImportAction {
    Add,                 // a new record
    UpdateStoredDetail,  // a detail that stood before the import, overwritten in place
    Other,               // any other overwrite, one row at a time
};

// A table whose columns may point to base-data records. Ids are unique over all classes,
// so one column list serves every class.
struct UsageTable {
    QString table;
    QStringList columns;
    QString caption;  // what the message names
    // The bill kinds whose layouts name look-up fields stored in this table: their header fields
    // (tblBillInfo), or their stored line columns (tblBillInfoEntry) when `layoutLines` is set.
    // Those columns count besides `columns`, user fields the layout designer added included.
    QList<int> layoutKinds = {};
    bool layoutLines = false;
};

}  // namespace kv::basedata
