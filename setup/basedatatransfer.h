#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "basedata/basedatastore.h"
#include "common/database.h"
#include "common/spreadsheet/spreadsheet.h"

namespace vusksetup {

// The item class seen as its raw materials and as its finished goods: both stand for class 3
// and set the items' kind.
inline constexpr int kRawMaterials = 9001;
inline constexpr int kFinishedGoods = 9002;

// A class the wizard offers.
struct TransferClass {
    QString caption;
    int id = 0;
    QString table;
};

// The tree classes but the items, by id, then the items as raw materials and as finished goods.
QList<TransferClass> transferClasses(kv::Database& db);
// The class the records are stored under (9001 and 9002 are the items).
int storedClassId(int classId);

// The columns of a class's sheet, one list for the export and the import: the code, the name,
// the group flag, then the further fields in field order. The items' kind is left out under
// 9001 and 9002, which set it.
struct TransferLayout {
    QString codeCaption = QStringLiteral("代码");
    QString nameCaption = QStringLiteral("名称");
    bool codeRequired = true;
    bool nameRequired = true;
    QList<kv::basedata::FieldInfo> fields;
    QStringList captions() const;
};
TransferLayout transferLayout(kv::Database& db, int classId);

// The unlocked records of a class as a sheet: every group (code, name, "是") and detail (code,
// name, an empty flag, its values; a linked field by the linked record's name), each group
// before its members. Throws DbError or BaseDataError.
kv::SheetTable exportSheet(kv::Database& db, int classId);

// Imports the rows of a sheet into one class row by row: every good row is written and kept,
// every refused row is listed with its reason, and the counts add up to the sheet's rows.
class BaseDataImport {
public:
    BaseDataImport(kv::Database& db, int classId, kv::basedata::ImportMode mode);

    const TransferLayout& layout() const { return layout_; }
    // The sheet column (0-based) that feeds each entry of the layout, in layout order: code,
    // name, group flag, then the fields. Columns beyond the last field are left out; a field
    // without a column is not written.
    void setColumns(const QList<int>& columns);

    struct Progress {
        int done = 0;   // data rows gone through
        int total = 0;  // data rows of the sheet
        QString label;  // the outcome label as it stands
    };
    struct Outcome {
        int correct = 0;      // rows stored
        int failed = 0;       // rows refused
        int notImported = 0;  // rows from a stop on
        bool cancelled = false;
        bool written = false;  // some row was written
        QString label;         // the closing text
    };
    // What else asks the import to stop besides the program's end (a job's 取消): it is asked before
    // each set of rows and each row written on its own.
    void stopWhen(std::function<bool()> asked) { stopAsked_ = std::move(asked); }
    // Runs the import. `progress` gets the label and the rows done at the start, after each set of
    // rows is committed and at the end; when it returns false the import stops there. A stop ends the
    // import at a row: the rows before it stay as stored (every set committed, or on a refusal each
    // row on its own), none from it on is written, and no row is left half-written; a statement the
    // stop ended is the stop, never a row's refusal. `refused` gets each line of the error list
    // ("行号：" + sheet row + two blanks + reason) of the rows before the stop.
    Outcome run(const kv::Sheet& sheet, const std::function<bool(const Progress&)>& progress,
                const std::function<void(const QString&)>& refused);
    // The outcome of an import of `sheet` stopped before its first row.
    static Outcome notStarted(const kv::Sheet& sheet);

private:
    // A sheet row of a chunk: the row as the store takes it, and what writing it does.
    struct Line {
        int sheetRow;
        kv::basedata::ImportRow row;
        kv::basedata::ImportAction action = kv::basedata::ImportAction::Other;
    };

    // The steps of a run: the fields fed, then per chunk its rows read, their stored records and
    // links found, the rows checked (the refused into `failures`, by sheet row), the good written.
    QStringList chooseGivenFields();
    QList<Line> readLines(const kv::Sheet& sheet, int first, int end) const;
    void findStored(kv::basedata::ImportPlan& plan, const kv::Sheet& sheet, const QList<Line>& lines);
    QList<Line> checkLines(kv::basedata::ImportPlan& plan, const kv::Sheet& sheet, QList<Line>& lines,
                           QMap<int, QString>* failures);
    // A chunk's rows checked and the good written in one transaction, run again whole while other
    // sessions keep it from its end; should the database refuse it, each good row on its own. The sheet
    // row a stop ended it at (none of it from there on written), else 0.
    int importChunk(kv::basedata::ImportPlan& plan, const kv::Sheet& sheet, QList<Line>& lines,
                    QMap<int, QString>* failures);
    void writeChunk(kv::basedata::ImportPlan& plan, const QList<Line>& good);
    int writeOneByOne(kv::basedata::ImportPlan& plan, const QList<Line>& good, QMap<int, QString>* failures);
    // A stop was asked for: the program ends, or stopAsked_ says so.
    bool stopped() const;
    // Whether a failure is the stop's: a stop was asked for, or the statement was stopped.
    bool stoppedBy(const kv::DbError& e) const;

    // The row's given fields as the store takes them; empty when every cell is good, else the
    // reason.
    QString convert(const kv::Sheet& sheet, int row, QVariantList* cells);

    // rows checked and written together
    static constexpr int kChunkRows = 500;

    kv::Database& db_;
    kv::basedata::BaseDataStore store_;
    // per linked field (by layout index), the records of the chunk's names
    QHash<int, QHash<QString, QList<int>>> links_;
    int classId_;
    kv::basedata::ImportMode mode_;
    TransferLayout layout_;
    QList<int> columns_;
    QList<int> given_;  // the fields (layout indexes) a sheet column feeds
    std::function<bool()> stopAsked_;
    void freshenStatistics(int written);
    qint64 recordsAtAnalyze_ = -1;
    qint64 writtenSinceAnalyze_ = 0;
};

}  // namespace vusksetup
