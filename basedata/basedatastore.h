#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVariant>
#include <functional>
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

// What a list of details shows: see BaseDataStore::search.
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

// The rows of one import checked so far: the codes they place and how they stand afterwards, so
// every later row is checked against the database as those rows will leave it. It also keeps
// what the import has read in sets (codes, linked records, the class's fields), so a sheet is
// checked with one statement per chunk of rows, not several per row.
class ImportPlan {
public:
    ImportPlan(int classId, ImportMode mode) : classId_(classId), mode_(mode) {}
    int classId() const { return classId_; }
    ImportMode mode() const { return mode_; }
    // Drops a row that was checked but could not be written.
    void forget(const QString& number);
    // Drops what was read from the database (after a write was rolled back).
    void forgetStored();
    // A row's given values by field name, as a window hands them over.
    FieldValues values(const ImportRow& row) const;

private:
    friend class BaseDataStore;
    QStringList columnNames() const;  // the given fields'
    // Codes are keyed without the case of their letters (codeKey): one code, one record.
    struct Code {
        bool isGroup = false;
        int storedId = 0;  // the stored record the row updates, 0 for a new one
        QString parent;    // its key
        QString number;    // as the row gives it
    };
    // A stored record of a code, as read in a set.
    struct Stored {
        int id = 0;
        QString number;
        bool isGroup = false;
        int depth = 0;
        QString nb;
    };
    // Of the stored records of `number`'s key and kind, the one the code names: the exact code, else
    // the only one. Null when there is none, or (`several` set) when only codes of another case are
    // there, more than one.
    const Stored* storedOf(const QString& number, bool group, bool* several = nullptr) const;
    int classId_;
    ImportMode mode_;
    QHash<QString, Code> codes_;
    QHash<QString, int> members_;  // rows placed under each code
    // codes read in sets; a code without a record maps to an empty list
    QHash<QString, QList<Stored>> stored_;
    std::optional<ClassInfo> class_;
    std::optional<QList<FieldInfo>> fields_;
    QList<int> given_;   // the fields the rows give (indexes into fields_), in the order of their cells
    QList<int> cellOf_;  // per field, its cell in a row; -1 when not given
    QHash<QString, QSet<int>> knownLinks_;  // link kind -> records known to exist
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

// The rules of base data: placing records in the tree, codes, locks, deleting, look-ups.
// Every write runs in one transaction (joining the caller's when one is open).
class BaseDataStore {
public:
    explicit BaseDataStore(Database& db) : db_(db) {}
    Database& db() { return db_; }

    QList<ClassInfo> classes();
    std::optional<ClassInfo> classInfo(int classId);
    // Fields of a tree class beyond the code and the name, in field order (visible ones).
    QList<FieldInfo> fields(int classId);

    int addGroup(int classId, const QString& number, const QString& name);
    int addDetail(int classId, const QString& number, const QString& name, const FieldValues& values = {});
    // Changes code, name and (for a detail) the class-table fields given.
    void change(int itemId, const QString& number, const QString& name, const FieldValues& values = {});
    void setLocked(int itemId, bool locked);
    // Refuses a group with members and a record that bills, stock or balances use.
    void remove(int itemId);

    std::optional<Record> record(int itemId);
    FieldValues values(int itemId);
    // Groups and details directly under `parentId` (0: top level), ordered by code.
    QList<Record> children(int classId, int parentId);
    // Details under a group (all levels below it; 0: the whole class) whose key field matches
    // the text: a code that starts with it, a name that contains it. Empty text: all. `itemType`
    // other than 0: items of that kind (ICItem.ftype) only.
    QList<Record> search(int classId, const QString& keyField, const QString& text, int groupId = 0,
                         bool unlockedOnly = true, int itemType = 0);
    // The groups of a class, every level, ordered by code.
    QList<Record> groups(int classId);
    // A page of a search in code order: at most `limit` details (0: no bound) of those whose codes lie
    // within `range`, the first ones past `skip` of them.
    QList<Record> searchPage(const DetailQuery& query, const CodeRange& range, int limit, int skip = 0);
    // The last `limit` details (limit > 0) of those whose codes lie within `range`, in code order.
    QList<Record> searchLastPage(const DetailQuery& query, const CodeRange& range, int limit);
    // How many details a search finds; with `below`, how many of them have a code before it.
    int searchCount(const DetailQuery& query, const QString& below = QString());
    // The one unlocked detail whose key field equals the text exactly.
    std::optional<Record> findDetail(int classId, const QString& keyField, const QString& text);

    // Why a record may not be deleted: the caption of the first table that uses it, empty when none.
    QString usedBy(int itemId);
    // Later bill kinds add their tables here.
    static void addUsageTables(const QList<UsageTable>& tables);
    static QList<UsageTable> usageTables();

    // Next id of the counter 'tblItem' (shared by tree records and list entries).
    int nextItemId();

    // The columns of a table by lower-case name.
    QHash<QString, ColumnSpec> columnSpecs(const QString& table);
    // Ids of the records a linked field can name by `name`: details of a tree class (link kind
    // "0") or entries of a list class ("1"); measuring units ("2") by their code.
    QList<int> idsByName(const QString& linkType, int classId, const QString& name);

    // Readies a plan for rows that give these fields of the class (by name, in the order of
    // their cells). Throws BaseDataError for a class or a field that does not exist.
    void prepareImport(ImportPlan& plan, const QStringList& givenFields);
    // Checks an import row against the database and the rows checked before it in `plan`;
    // writes nothing. Empty when the row can go in (it then joins the plan, its stored values
    // set), else the refusal. `action` is set to how the row is to be written.
    QString checkImport(ImportPlan& plan, ImportRow& row, ImportAction* action = nullptr);
    // Reads the stored records of these codes (and of their parents) in one statement, for the
    // checks and the writes of the plan that follow.
    void readCodes(ImportPlan& plan, const QStringList& numbers);
    // The records a linked field can name, for many names in one statement; the ids found count
    // as existing for the plan's checks.
    QHash<QString, QList<int>> idsByNames(ImportPlan& plan, const QString& linkType, int classId,
                                          const QStringList& names);
    // Writes rows that checkImport found to add records, in order, with one statement per batch of
    // rows for the tree and one for the class table (joining the caller's transaction).
    void writeNewImportRows(ImportPlan& plan, const QList<ImportRow>& rows);
    // Overwrites stored details with import rows (ImportAction::UpdateStoredDetail, each code once),
    // reading them in sets and writing only what differs (joining the caller's transaction).
    void updateStoredImportRows(ImportPlan& plan, const QList<ImportRow>& rows);
    // Writes one import row on its own: a new record, or in overwrite mode the record with that
    // code updated in place (its id, the counter and the columns the row does not give are kept;
    // only what differs is written; the record is unlocked). A group without members that a
    // detail row overwrites becomes a detail under the same id.
    int writeImport(const ImportPlan& plan, const ImportRow& row);

    // List classes (fItemType "1") and their entries in tblSubType.
    QList<Record> listEntries(int classId);
    int addListEntry(int classId, const QString& number, const QString& name);
    void changeListEntry(int entryId, const QString& number, const QString& name);
    void removeListEntry(int entryId);
    std::optional<Record> listEntry(int entryId);

    // Class definitions.
    int addListClass(const QString& name);
    void renameClass(int classId, const QString& name);
    void removeListClass(int classId);

private:
    struct Placement {
        int parentId = 0;
        int depth = 1;
        QString nbPrefix = QStringLiteral(".");
        QString shortNumber;
    };
    ClassInfo treeClass(int classId);
    Placement place(int classId, const QString& number, int selfId);
    // Holds the codes of a class until the transaction ends, so that no other session places a code
    // that differs from one being checked only in case (the unique index sees exact codes only).
    void holdCodes(int classId);
    // `ownCode`: the code the record `selfId` has now, which it may keep.
    void checkCode(int classId, const QString& number, const QString& name, int selfId,
                   const QString& ownCode = QString());
    QList<QPair<QString, QVariant>> columnValues(int classId, const FieldValues& values, bool forInsert);
    // A field's value as stored, checked by the field's rules; typed values pass without a round
    // trip through text.
    QVariant storedValue(int classId, const FieldInfo& f, const QVariant& v, ImportPlan* plan = nullptr);
    // An import row's class-table values, the given fields'; for a new record the others are
    // checked as empty.
    QVariantList importColumns(ImportPlan& plan, const ImportRow& row, bool forInsert);
    // Reads `sql`, whose "%1" stands for an IN list of `keys`, in statements of a few fixed sizes
    // (kept prepared on SQLite); `head` binds before the keys.
    // `mark` is the placeholder of one key.
    std::vector<QVariantList> selectIn(const QString& sql, const Params& head, const QVariantList& keys,
                                       const QString& mark = QStringLiteral("?"));
    // Inserts rows of `width` values each (`rowMarks` one row's placeholders) in statements of a
    // few fixed sizes that stay prepared.
    void insertRows(const QString& head, const QString& rowMarks, int width, const Params& values);
    QStringList columnsOf(const QString& table);
    Record readRecord(const kv::Rows& q);
    // The WHERE clause of a search, its values added to `params`; none when nothing can match.
    std::optional<QString> searchWhere(const DetailQuery& query, Params* params);
    // The details of a search within `bounds` (their values in `bound`), in `order`.
    QList<Record> readSearch(const DetailQuery& query, const QString& bounds, Params bound,
                             const QString& order);
    static Record recordOf(const QVariantList& row);
    // The record of the class with that code, the one of the wanted kind first.
    std::optional<Record> recordByCode(int classId, const QString& number, bool group);
    int memberCount(int itemId);
    void overwriteDetail(const ClassInfo& c, const Record& r, const QString& name, const FieldValues& values);
    // `values`: the row's fields, asked for only when the detail has no class row to update.
    void updateDetail(const ClassInfo& c, const Record& r, const QString& name,
                      const std::function<FieldValues()>& values, const QList<QPair<QString, QVariant>>& cols,
                      const QVariantList* stored);
    void insertClassRow(const ClassInfo& c, int id, const QString& number, const QString& name,
                        const FieldValues& values);

    Database& db_;
    QHash<QString, QHash<QString, ColumnSpec>> specs_;
};

// Rows of a multiple item pick, in tblItemInput, kept per picking session.
struct ItemInputRow {
    int itemId = 0;
    Decimal qty;
    Decimal zs;
    Decimal weight;
    int stockId = 0;
    int unitId = 0;
};

class ItemInputBuffer {
public:
    // The key of this process's rows (one per running program).
    static QString sessionKey();
    // Replaces this session's rows by `rows` (fEntryId 1..n in order).
    static void replace(Database& db, int userId, const QList<ItemInputRow>& rows);
    static QList<ItemInputRow> read(Database& db);
    static void clear(Database& db);
};

}  // namespace kv::basedata
