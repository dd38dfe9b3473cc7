#pragma once

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

#include "bills/framework/billkind.h"
#include "bills/framework/posting.h"
#include "common/database.h"

namespace bills {

// A column and its stored value (look-ups as ids, red columns already negated).
using ColumnValue = QPair<QString, kv::Value>;

struct BillHeaderInput {
    QDate date;
    bool red = false;
    QString typedBillNo;        // used when numbers are typed
    QList<ColumnValue> fields;  // the layout's header fields
};

// A source line a line was copied from without a stored link: checked at save, stored nowhere.
struct SourceRef {
    int sourceKind = 0;
    qint64 billId = 0;
    qint64 lineId = 0;
};

struct BillLineInput {
    qint64 entryId = 0;          // a stored line's fentryid; 0 for a line added in the window
    QList<ColumnValue> columns;  // fitemid, measures, amounts, source links, layout columns
    QList<SourceRef> sourceRefs;
};

struct SaveContext {
    int userId = 0;
    bool typedNumbers = false;       // gIsUpdateBillNo
    bool reuseFreedNumbers = false;  // gIsAddDelNumber
};

struct SaveResult : Outcome {
    qint64 id = 0;
    QString billNo;  // the number actually stored
    // The connection broke after the save's COMMIT was sent: the bill may be stored. `id` is then the
    // bill's identifier (a new bill's, drawn for it), which storedNumber looks up before it is saved
    // again, and `lineIds` a new bill's line identifiers, in the order of its lines, which a change of
    // the bill found stored keeps.
    bool outcomeUnknown = false;
    QList<qint64> lineIds = {};
};

// Writes a bill with its effects in one transaction: the period is read inside it, the stock
// deltas, partner amount and bill total are computed from the lines in memory, and the writes follow
// the lock order of posting.h, the number drawn last (a failed save gives it back). On PostgreSQL a
// new bill's identifier is drawn before the transaction; a save known to have written nothing gives it
// back unless another session has drawn one since; once a COMMIT was sent it stays spent.
// A deadlock or busy file runs the whole transaction again (kv::inRetriedTransaction).
class BillSaveService {
public:
    BillSaveService(kv::Database& db, const BillKindDef& kind, SaveContext ctx);

    SaveResult insert(const BillHeaderInput& header, const QList<BillLineInput>& lines,
                      bool confirmed = false);
    SaveResult update(qint64 id, const BillHeaderInput& header, const QList<BillLineInput>& lines,
                      bool confirmed = false);
    // The number of the kind's bill `id` when it is stored: after a save whose outcome was unknown,
    // whether it was stored (then it is shown, not saved a second time).
    std::optional<QString> storedNumber(qint64 id);

    // The refusal of a stock bill whose warehouse (BillKindDef::warehouseFields) is 0.
    static QString noWarehouseText();
    // The refusals of a change to an audited or a voided bill.
    static QString auditedText();
    static QString voidedText();

private:
    SaveResult run(bool isNew, qint64 id, const BillHeaderInput& header, const QList<BillLineInput>& lines,
                   bool confirmed);
    kv::Database& db_;
    const BillKindDef& kind_;
    SaveContext ctx_;
};

// A save's column values by name, as it reads them.
namespace columns {
bool isNumericValue(const kv::Value& v);
// The value mark of a column: numbers are stored rounded to 6 decimals.
QString markOf(const kv::Value& v);
// Two column names alike but for letter case, as the engines read names.
bool sameName(QStringView a, QStringView b);
// A column's value by name (letter case ignored); nullptr when absent.
const kv::Value* find(const QList<ColumnValue>& cols, QStringView name);
// What a stored value reads back as: an absent column takes its default 0 or '', NULL reads as 0.
qint64 wholeOf(const kv::Value* v, qint64 absent = 0);
QString textOf(const kv::Value* v);
kv::Decimal decimalOf(const kv::Value* v);
}  // namespace columns

// A typed number another bill has: a new bill's text, and a changed bill's.
QString duplicateNumberText(bool isNew);
// The unique index on the header table's number refused the row: another session stored the number
// after this save had found it free.
bool isDuplicateNumber(const kv::DbError& e, const QString& headerTable);

// A line ready to write: its columns as given and what its effects read of them.
struct NewLine {
    qint64 entryId = 0;
    QList<ColumnValue> columns;
    EffectLine effect;
};

// A save's input as checked before its transaction.
struct CheckedInput {
    QString refusal;       // empty when the input may go on to the transaction
    QList<NewLine> lines;  // the lines with what they move (none after a refusal)
    kv::Decimal total;     // the lines' famount
};

// The refusals that need no database, in the order a save gives them: no lines, no amount, no typed
// number, an invalid date, figures that do not fit. The lines come with their texts as they will be
// stored (kv::storableText), so that every key of the save is the stored one. Throws DbError for a
// column name that is no plain identifier.
CheckedInput checkInput(const BillKindDef& kind, const SaveContext& ctx, bool isNew,
                        const BillHeaderInput& header, const QList<BillLineInput>& lines);

// What one save's transaction is given.
struct SaveInput {
    bool isNew = true;
    qint64 id = 0;  // the bill a change changes
    // PostgreSQL: a new bill's identifier, drawn by the first attempt and kept for the next ones
    qint64 drawnId = 0;
    // a new bill's line identifiers, in the order of its lines, as the last attempt placed them
    QList<qint64> entryIds;
    // PostgreSQL: the save runs its own transaction, so the identifier is drawn outside it, committed
    // at once (else in the caller's transaction)
    bool drawnOutside = false;
    BillHeaderInput header;             // its texts as they will be stored (kv::storableText)
    const QList<BillLineInput>& lines;  // as given: the sources copied lines name
    CheckedInput checked;
    QStringList keptNames;  // a change: the running totals other kinds keep on its lines
    bool confirmed = false;
};

// Before the transaction: the header's texts made storable, the input checked (checkInput) and the running
// totals a change keeps. After a refusal nothing else is done.
SaveInput prepareSave(kv::Database& db, const BillKindDef& kind, const SaveContext& ctx, bool isNew,
                      qint64 id, const BillHeaderInput& header, const QList<BillLineInput>& lines,
                      bool confirmed);

}  // namespace bills
