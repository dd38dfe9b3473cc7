#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "basedata/basedatatypes.h"
#include "basedata/importplan.h"
#include "basedata/listentries.h"

namespace kv::basedata {

// The import of base data from a sheet: its rows checked in sets against the database and the rows
// before them (ImportPlan), then written in batches, or one at a time.
class ImportStore : public ListEntries {
public:
    using ListEntries::ListEntries;

    // Readies a plan for rows that give these fields of the class (by name, in the order of
    // their cells). Throws BaseDataError for a class or a field that does not exist.
    void prepareImport(ImportPlan& plan, const QStringList& givenFields);
    // Checks an import row against the database and the rows checked before it in `plan`;
    // writes nothing. Empty when the row can go in (it then joins the plan, its stored values
    // set), else the refusal. `action` is set to how the row is to be written.
    QString checkImport(ImportPlan& plan, ImportRow& row, ImportAction* action = nullptr);
    // The names of a linked field's records that a set of rows gives.
    struct LinkNames {
        QString linkType;
        int classId = 0;
        QStringList names;
    };
    // Reads, in one round trip, the stored records of these codes (and of their parents), for the checks
    // and the writes of the plan that follow, and the records each linked field can name by `links`'
    // names (the ids found count as existing for the plan's checks), per link by name. Inside a
    // transaction the class's codes are held first (SQLite: the transaction holds the file), and what the
    // plan read before is read again under the hold: the rows checked against it until the transaction
    // ends are written without reading their codes again.
    QList<QHash<QString, QList<int>>> readSet(ImportPlan& plan, const QStringList& numbers,
                                              const QList<LinkNames>& links = {});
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

private:
    // An import row's class-table values, the given fields'; for a new record the others are
    // checked as empty.
    QVariantList importColumns(ImportPlan& plan, const ImportRow& row, bool forInsert);
    // Reads `sql`, whose "%1" stands for an IN list of `keys`, in statements of a few fixed sizes
    // (kept prepared on SQLite); `head` binds before the keys. `mark` is the placeholder of one key.
    std::vector<QVariantList> selectIn(const QString& sql, const Params& head, const QVariantList& keys,
                                       const QString& mark = QStringLiteral("?"));
    // Those statements, added to `out`.
    static void inStatements(const QString& sql, const Params& head, const QVariantList& keys,
                             const QString& mark, kv::Statements* out);
    // Inserts rows of `width` values each (`rowMarks` one row's placeholders) in statements of a
    // few fixed sizes that stay prepared.
    void insertRows(const QString& head, const QString& rowMarks, int width, const Params& values);
    // Those statements, added to `out`; sendInserts runs them (on PostgreSQL inside a transaction in
    // one round trip).
    static void insertStatements(const QString& head, const QString& rowMarks, int width,
                                 const Params& values, kv::Statements* out);
    void sendInserts(const kv::Statements& statements);
    // The record of the class with that code, the one of the wanted kind first.
    std::optional<Record> recordByCode(int classId, const QString& number, bool group);
    // Refuses rows whose codes another session placed since they were checked, unless their checks held
    // the class's codes in the transaction open now.
    void refuseTakenCodes(const ImportPlan& plan, const QList<ImportRow>& rows);
    // The import's refusal of a row whose code a stored one takes.
    static QString takenText(const QString& storedCode, bool group);
    // Refuses, in the import's words, a new record's row whose code another session placed, or whose
    // group it removed, since the row was checked.
    void refuseOutOfPlace(int classId, const ImportRow& row);
    void overwriteDetail(const ClassInfo& c, const Record& r, const QString& name, const FieldValues& values);
    // `values`: the row's fields, asked for only when the detail has no class row to update.
    void updateDetail(const ClassInfo& c, const Record& r, const QString& name,
                      const std::function<FieldValues()>& values, const QList<QPair<QString, QVariant>>& cols,
                      const QVariantList* stored);
};

}  // namespace kv::basedata
