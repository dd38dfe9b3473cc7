#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <optional>
#include <stdexcept>

#include "accesscodes.h"
#include "database.h"
#include "decimal.h"

namespace kv::basedata {

// Access codes compared by the windows of this library (callers pass the same constants).
inline constexpr const char* kBaseDataCode = vusk::access::kBaseData;        // showBaseData, both modes
inline constexpr const char* kOtherDataCode = vusk::access::kOtherData;      // showOtherData
inline constexpr const char* kOtherPickCode = vusk::access::kOtherDataPick;  // pickOtherData
inline constexpr const char* kClassDefCode = vusk::access::kBaseDataClass;   // showCustomizer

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

// A field of a class table (tblTableInfo), beside the code and the name.
struct FieldInfo {
    int order = 0;
    QString caption;
    QString fieldName;
    QString fieldType;  // "0" date, "12" decimal, "13" integer, other text
    QString linkType;   // "0" tree record, "1" list entry, empty plain
    int linkClass = 0;
    bool required = false;
    bool isDate() const { return fieldType == QLatin1String("0"); }
    bool isDecimal() const { return fieldType == QLatin1String("12"); }
    bool isInteger() const { return fieldType == QLatin1String("13"); }
    bool isLink() const { return linkType == QLatin1String("0") || linkType == QLatin1String("1"); }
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

// Class-table values by column name. Links hold the linked record's id.
using FieldValues = QMap<QString, QVariant>;

// A table whose columns may point to base-data records. Ids are unique over all classes,
// so one column list serves every class.
struct UsageTable {
    QString table;
    QStringList columns;
    QString caption;  // what the message names
};

// The rules of base data: placing records in the tree, codes, locks, deleting, look-ups.
// Every write runs in one transaction (joining the caller's when one is open).
class BaseDataStore {
public:
    explicit BaseDataStore(Database& db) : db_(db) {}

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
    // the text: a code that starts with it, a name that contains it. Empty text: all.
    QList<Record> search(int classId, const QString& keyField, const QString& text, int groupId = 0,
                         bool unlockedOnly = true);
    // The one unlocked detail whose key field equals the text exactly.
    std::optional<Record> findDetail(int classId, const QString& keyField, const QString& text);

    // Why a record may not be deleted: the caption of the first table that uses it, empty when none.
    QString usedBy(int itemId);
    // Later bill kinds add their tables here.
    static void addUsageTables(const QList<UsageTable>& tables);
    static QList<UsageTable> usageTables();

    // Next id of the counter 'tblItem' (shared by tree records and list entries).
    int nextItemId();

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
    void checkCode(int classId, const QString& number, const QString& name, int selfId);
    QList<QPair<QString, QVariant>> columnValues(int classId, const FieldValues& values, bool forInsert);
    QStringList columnsOf(const QString& table);
    Record readRecord(const QSqlQuery& q);

    Database& db_;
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
