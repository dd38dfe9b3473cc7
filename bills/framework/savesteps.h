#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "bills/framework/billkind.h"
#include "bills/framework/billsave.h"
#include "bills/framework/periodlock.h"
#include "bills/framework/posting.h"
#include "common/database.h"

namespace bills {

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
// number, an invalid date, figures that do not fit. Throws DbError for a column name that is no plain
// identifier.
CheckedInput checkInput(const BillKindDef& kind, const SaveContext& ctx, bool isNew,
                        const BillHeaderInput& header, const QList<BillLineInput>& lines);

// What the first step asks of the account set's tables, looked up before the transaction and kept by
// the connection, so that on PostgreSQL the transaction's BEGIN still waits to go with a new bill's
// identifier and the reads.
void lookUpTablesFirst(kv::Database& db, const BillKindDef& kind);

// What one save's transaction is given.
struct SaveInput {
    bool isNew = true;
    qint64 id = 0;  // the bill a change changes
    // PostgreSQL: a new bill's identifier, drawn by the first attempt and kept for the next ones
    qint64 drawnId = 0;
    // PostgreSQL: the save runs its own transaction, so the identifier is drawn outside it, committed
    // at once (else in the caller's transaction)
    bool drawnOutside = false;
    const BillHeaderInput& header;
    const QList<BillLineInput>& lines;  // as given: the sources copied lines name
    CheckedInput checked;
    QStringList keptNames;  // a change: the running totals other kinds keep on its lines
    bool confirmed = false;
};

// Before the transaction: the input checked (checkInput) and the running totals a change keeps. After
// a refusal nothing else is done.
SaveInput prepareSave(kv::Database& db, const BillKindDef& kind, const SaveContext& ctx, bool isNew,
                      qint64 id, const BillHeaderInput& header, const QList<BillLineInput>& lines,
                      bool confirmed);

// A new bill's header row but for its number: columns, their value marks and their values.
struct NewHeader {
    QStringList columns, marks;
    kv::Params params;
};

// One attempt of a save's transaction, one function per step, called in the order of its members
// below, which is the lock order of posting.h. A step that refuses returns the refusal (empty to go
// on); the caller then rolls back, and nothing it wrote stays. The steps that write the bill's own
// rows return their statements, as Posting::writesOf returns the effects'; write() sends them.
class SaveAttempt {
public:
    SaveAttempt(kv::Database& db, const BillKindDef& kind, const SaveContext& ctx, SaveInput& in);

    // On PostgreSQL a new bill's identifier, drawn when no attempt drew it yet: outside the
    // transaction, committed at once, so that no transaction holds its counter row, in the round trip
    // of the BEGIN and the reads below. A new bill's lines: their identifiers and default units; on
    // PostgreSQL the lines' units held with that look-up. 1. The period guard and the periods of the
    // bill's date, read once; the refusal of the date. On PostgreSQL the reads travel together.
    QString placeNewLinesAndReadPeriod();
    // 2. A changed bill's own header row, held; the refusal of a bill audited, void or of an earlier
    // period.
    QString holdStoredHeader();
    // The number: a typed one must be free; a changed bill keeps its sequence with its new date's parts.
    QString checkNumber();
    // A changed bill's stored lines: the effects it takes back and the running totals its lines keep.
    void readStoredLines();
    // 3. What the lines draw on: the warehouse, the items' kinds and units, the source lines (their
    // headers held) and the lines' units (held).
    QString checkLines();
    // The bill's effects in memory: a new bill's, or a change's new less its stored.
    BillEffects effects() const;
    // A changed bill's header row (held since 2.); nothing for a new bill. A total it keeps comes back
    // to be checked as written.
    OwnRows changedHeader() const;
    // 3.-5. Source totals, current stock and the partner balance written by Posting, in that order, a
    // new bill's lines (newLines) with them (on SQLite its identifier drawn first); the negative-stock
    // switch applied to what they left.
    Outcome postEffects();
    // The same for a new bill on PostgreSQL whose posting lowers no stock, so that nothing can refuse it:
    // the posting sent but its last round trip, whose statements come back with 6. (the numbered
    // header) after them, for commitLastTrip. nullopt, nothing sent, for any other save: postEffects.
    std::optional<OwnRows> postUpToLastTrip();
    // Sends that last round trip with the COMMIT: the number's rows are held for no round trip.
    void commitLastTrip(kv::JoiningTransaction& tx, const OwnRows& trip);
    // A new bill's lines, sent with its posting; nothing for a change.
    OwnRows newLines() const;
    // A change's lines replacing its stored ones; nothing for a new bill.
    OwnRows changedLines() const;
    // Sends statements of the bill's own rows (changedHeader, changedLines) in their order; the values
    // they return are sums they wrote, checked to fit.
    void write(const OwnRows& rows);
    // A new bill's header but for its number.
    NewHeader newHeader() const;
    // 6. A new bill's number drawn and its header (newHeader) written with it, the last write (done
    // already when it went with the posting).
    void writeNumberedHeader();
    // The same, and the transaction committed with it (on PostgreSQL the header's statement and the
    // COMMIT go together, so the number waits for no round trip); a changed bill only commits.
    void writeNumberedHeaderAndCommit(kv::JoiningTransaction& tx);
    // What the save returns once committed.
    SaveResult saved() const;

    const DatedPeriods& periods() const { return periods_; }
    const QList<NewLine>& lines() const { return write_; }
    const QString& billNo() const { return billNo_; }
    qint64 id() const { return id_; }

private:
    // PostgreSQL, a new bill: `reads` with the identifier drawn first, unless an attempt drew it.
    std::vector<std::vector<QVariantList>> readDrawingId(
        const std::vector<std::pair<QString, kv::Params>>& reads);
    void numberedHeader(kv::JoiningTransaction* tx);
    void assignEntries();
    void fillNewBill();
    QString warehouseRefusal() const;

    kv::Database& db_;
    const BillKindDef& kind_;
    const SaveContext& ctx_;
    SaveInput& in_;
    const bool pg_;
    const bool hasLines_;
    qint64 id_ = 0;
    QList<NewLine> write_;
    qint64 nextEntry_ = 1;
    QHash<qint64, QList<kv::Decimal>> kept_;  // stored line -> the running totals it keeps
    EffectBill oldBill_, newBill_;
    std::optional<QHash<int, kv::Decimal>> heldUnits_;  // a new bill's units, held with its items' units
    DatedPeriods periods_;
    int stampYear_ = 0;
    int stampPeriod_ = 0;
    QString oldSequence_, oldBillNo_, billNo_;
    QDate oldDate_;
    kv::Decimal oldTotal_;
    bool headerWritten_ = false;  // a new bill's numbered header, written (with the commit on PostgreSQL)
};

// Told the name of each step of saveInTransaction once it has run (a test's look at the locks held).
using StepWatch = std::function<void(const char* step)>;

// The save's steps in their order, in one transaction (joined when the caller holds one). `in` keeps
// the identifier an attempt drew. A new bill on PostgreSQL whose posting lowers no stock commits with
// its posting (postUpToLastTrip, commitLastTrip); every other save commits with its numbered header
// (writeNumberedHeaderAndCommit). Nothing that can refuse the save runs after its COMMIT was sent.
SaveResult saveInTransaction(kv::Database& db, const BillKindDef& kind, const SaveContext& ctx, SaveInput& in,
                             kv::JoiningTransaction& tx, const StepWatch& watch = {});

}  // namespace bills
