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

// What the first step asks of the account set's tables, looked up before the transaction and kept by
// the connection, so that on PostgreSQL the transaction's BEGIN still waits to go with a new bill's
// identifier and the reads.
void lookUpTablesFirst(kv::Database& db, const BillKindDef& kind);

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
    // bill's date, read once, and the width of fbillno; the refusal of the date. On PostgreSQL the reads
    // travel together.
    QString placeNewLinesAndReadPeriod();
    // 2. A changed bill's own header row, held; the refusal of a bill audited, void or of an earlier
    // period.
    QString holdStoredHeader();
    // The number: a typed one must be free; a changed bill keeps its sequence with its new date's parts,
    // refused when that number is longer than fbillno holds.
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
    // already when it went with the posting), and the transaction committed with it (on PostgreSQL the
    // header's statement and the COMMIT go together, so the number waits for no round trip); a changed
    // bill only commits.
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
    void numberedHeader(kv::JoiningTransaction& tx);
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
    int numberWidth_ = 0;         // fbillno's, read with the period; 0: none
};

// The refusal of a stored bill whose lines draw on source lines that are gone, no longer audited,
// void, of another kind or of another partner than the bill's; empty when every source line is
// there. Read as the save reads it (the source headers held); for a re-enable, which applies the
// bill's effects again.
QString sourceLineRefusal(kv::Database& db, const BillKindDef& kind, const EffectBill& bill);

// Told the name of each step of saveInTransaction once it has run (a test's look at the locks held).
using StepWatch = std::function<void(const char* step)>;

// The save's steps in their order, in one transaction (joined when the caller holds one). `in` keeps
// the identifier an attempt drew. A new bill on PostgreSQL whose posting lowers no stock commits with
// its posting (postUpToLastTrip, commitLastTrip); every other save commits with its numbered header
// (writeNumberedHeaderAndCommit). Nothing that can refuse the save runs after its COMMIT was sent.
SaveResult saveInTransaction(kv::Database& db, const BillKindDef& kind, const SaveContext& ctx, SaveInput& in,
                             kv::JoiningTransaction& tx, const StepWatch& watch = {});

}  // namespace bills
