#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <map>
#include <optional>
#include <vector>

#include "bills/framework/billkind.h"
#include "common/database.h"
#include "common/stock/stockeffect.h"

namespace bills {

// Lock order. Every write transaction on bills (save, change, audit, undo audit, void, re-enable,
// delete) takes its locks in this order, so two of them can wait on each other only one way and
// never deadlock:
//   1. the period guard (kv::StockPeriods::guardPeriod), first thing in the transaction: the period
//      rows of tblSystemInfo by fTypeId (4, then 5), as closing, reopening, costing and the rebuild
//      take them;
//   2. the bills' own header rows, by finterid (FOR UPDATE on PostgreSQL);
//   3. source bills: their header rows FOR SHARE, then their lines' running totals, by line table,
//      fInterId and fEntryId;
//   4. current stock (tblTimeStock), by fstockid, fitemid, fstockplaceid, fbatchno, fsb, fsf, fdj;
//   5. partner balances (tblSupply, tblOrganization), by fitemid;
//   6. the counters last: the bill number (tblBillNoAdd when a freed number is reused, skipping one
//      another session holds; else tblMaxBillNo), with the new header. On SQLite the one writer that
//      holds the file draws a new bill's identifier (tblMaxNum) before 3.
// Posting::writesOf turns a bill's effects into the statements of 3.-5. in this order; the executor of
// the engine (Posting::send) sends them with a new bill's lines: on SQLite one after another, on
// PostgreSQL the lines and every write in their order together in one round trip, source lines before
// stock before partners, however many (a stock row they leave empty is removed after them), so that
// rows many bills share are held the shortest time. A posting never commits. The save sends its
// number's statement with the COMMIT: in the posting's last round trip when the posting lowers no stock
// row (Posting::postUpToLastTrip), else in one of its own after the negative-stock check.
// On PostgreSQL a new bill's identifier (tblMaxNum) is drawn before its transaction, in a statement
// that commits at once, so no transaction holds that row. No other session can hold a new bill's header
// and lines.
// The lines' units (tblMeasureUnit, FOR SHARE) stand outside this order: only a unit's own change
// waits for them, and it holds nothing a posting takes. A change holds them after its source bills; a
// new bill on PostgreSQL with the look-up of its items' default units, before 1.
// A transaction that still meets a deadlock (or a busy SQLite file) is run again whole
// (kv::inRetriedTransaction).

// A stock line an operation leaves with negative pieces or quantity, as the negative-stock window
// lists it: names of its stock key and its measures after the operation.
struct NegativeStockLine {
    QString warehouse, place, itemNumber, itemName, model, batchNo, colour, moisture, grade;
    kv::Decimal qty2, qty, zs, weight;
    int itemType = 0;  // 1 finished goods, 2 raw material, 0 unknown
};

// What an operation on bills reports (a save, a posting, a state change): done, or refused with its
// text; stopped for negative stock, with the lines it would leave negative.
struct Outcome {
    bool ok = false;
    QString message;  // refusal or failure text; empty on success
    // stock would go negative and the account set asks first: nothing was written; run again with
    // `confirmed` after the user agreed
    bool needsConfirmation = false;
    // the stock lines left negative, in item code order; filled when the operation stopped for them
    QList<NegativeStockLine> negativeLines;
    // the keys of those stock lines, in key order
    QList<kv::StockKey> negativeKeys;

    static Outcome done() {
        Outcome o;
        o.ok = true;
        return o;
    }
    static Outcome refused(const QString& why) {
        Outcome o;
        o.message = why;
        return o;
    }
};

// A bill line as its effects read it: stock key, unit and measures (the amount is famount), the
// source lines it draws on (one pair per SourceLink of its kind; 0 when none) and its item's kind
// where a source counts by it.
struct EffectLine {
    qint64 entryId = 0;
    kv::StockBillLine stock;
    QList<QPair<qint64, qint64>> sources;
    int itemType = 0;
    kv::Decimal partnerAmount;  // the kind's partnerAmountField, when it has one
    QList<kv::Decimal> extra;   // further columns a loader was asked for, in its order
};

// A bill as its effects read it (values as stored, or as they will be stored).
struct EffectBill {
    qint64 id = 0;
    int stockId1 = 0;
    int stockId2 = 0;
    qint64 partnerId = 0;
    kv::Decimal headerAmount;  // header-only kinds: the header's famount
    bool red = false;          // header-only kinds: frob 1, the amount counts negated
    QList<EffectLine> lines;
};

// A bill's header row as a change or a state change holds it: its state, its number and what its
// effects read of the header (the lines are not read).
struct HeldHeader {
    QString billNo;
    QString sequence;  // fBillNumber
    int status = 0;
    int cancelled = 0;  // 1 for any value that is not 0
    QDate date;
    EffectBill bill;
};

// A source line whose running totals a bill moves, ordered as the lock order takes them.
struct SourceLineKey {
    QString table;  // lower case
    qint64 inter = 0;
    qint64 entry = 0;
    auto tie() const { return std::tie(table, inter, entry); }
    bool operator<(const SourceLineKey& o) const { return tie() < o.tie(); }
};

// The effects of one or more bills, computed in memory: stock deltas, partner balance changes and
// source running totals (field -> change).
struct BillEffects {
    kv::StockDeltas stock;
    std::map<qint64, kv::Decimal> partners;
    std::map<SourceLineKey, std::map<QString, kv::Decimal>> sources;
    QString partnerTable;  // tblSupply or tblOrganization; empty when the kind moves no balance

    void add(const BillEffects& o, int sign = 1);
    // True when a sum left what numeric(18,6) holds.
    bool overflowed() const;
};

// One statement of a posting (3.-5. of the lock order), and what the rows it returns hold.
struct PostingWrite {
    enum class Part { Source, Stock, Partner };
    Part part = Part::Source;
    QString sql;
    kv::Params params;
    QString table;                   // the table written
    std::vector<kv::StockKey> keys;  // Stock: the rows it writes
    // Stock: the same write as the statement that returns the rows a posting reads after it, as they
    // stand then (kv::StockEffect::upsertReadingLeft)
    QString reading;
};

// Statements that write a bill's own new rows (its lines), which no other session can hold: they go
// with a posting's statements, as its engine's executor sends them. Plain INSERT ... VALUES (the
// executor may add a RETURNING clause).
using OwnRows = std::vector<std::pair<QString, kv::Params>>;

// The only code that applies a bill's effects: current stock, the partner's running balance and
// the running totals of source lines. Runs inside the caller's transaction; on a refusal the caller
// rolls back.
class Posting {
public:
    static QString negativeStockRefusal();
    static QString negativeStockQuestion();

    // 2. of the lock order: the header rows of `ids` (sorted, distinct), held (FOR UPDATE on
    // PostgreSQL), in finterid order. A bill that is gone, or of another kind in a shared table, is
    // missing from the result.
    static QList<HeldHeader> holdHeaders(kv::Database& db, const BillKindDef& kind, const QList<qint64>& ids);
    // 3.-5. of the lock order: writes `effects` (times `sign`), with a new bill's own rows, and applies
    // the negative-stock switch to the stock rows they lowered. It never commits.
    static Outcome post(kv::Database& db, const BillKindDef& kind, const BillEffects& effects, int sign,
                        bool confirmed, const OwnRows& own = {});
    // True when nothing of `effects` (times `sign`) can refuse the posting once it is written: it lowers
    // no stock row, so the negative-stock switch has nothing to read.
    static bool cannotBeRefused(const BillKindDef& kind, const BillEffects& effects, int sign);
    // PostgreSQL, for a posting that cannotBeRefused: returns its round trip's statements unsent (the own
    // rows, the source lines, the stock upsert, the partner balances, the removal of the stock rows left
    // empty by their contents), for the caller to send with its own last statements and its COMMIT; they
    // return nothing the posting reads. nullopt, nothing sent, on SQLite: post() then.
    static std::optional<OwnRows> postUpToLastTrip(kv::Database& db, const BillEffects& effects, int sign,
                                                   const OwnRows& own);

    // The effects of one bill of `kind`.
    static BillEffects effectsOf(const BillKindDef& kind, const EffectBill& bill);
    // Reads the stored lines of `bills` (of `kind`, their header values read by holdHeaders) for their
    // effects, in one statement. `extraLineColumns` (plain identifiers of the line table) are read into
    // EffectLine::extra.
    static void loadLines(kv::Database& db, const BillKindDef& kind, QList<EffectBill>& bills,
                          const QStringList& extraLineColumns = {});

    // The negative-stock switch (tblSystemInfo row 42): "1" refuses, anything else asks.
    static bool negativeStockRefused(kv::Database& db);

private:
    // `effects` (times `sign`) as the statements that write them, in the lock order above: source
    // running totals by key, current stock by key (one upsert of every row, kv::StockEffect::upserts), the
    // partner balances by id. A value too large for numeric(18,6) throws DbError (Overflow).
    static std::vector<PostingWrite> writesOf(kv::Database& db, const BillEffects& effects, int sign);
    // The UPDATE of one partner's balance (bound: the change, the partner).
    static QString partnerUpdate(const QString& table);
    // Sends `writes`, in their order, and `own` by the executor of the database's engine: on SQLite one
    // statement after another, the own rows last; on PostgreSQL the own rows, then the writes, in one round
    // trip (Database::selectEach). A stock row left with nothing is removed then, by the address its upsert
    // returned. Returns current stock as it stands afterwards for the keys touched (a row left with
    // nothing given as zeros; on PostgreSQL only the rows left negative).
    static std::map<kv::StockKey, kv::StockMeasures> send(kv::Database& db,
                                                          const std::vector<PostingWrite>& writes,
                                                          const OwnRows& own = {});
    // writesOf and send.
    static std::map<kv::StockKey, kv::StockMeasures> write(kv::Database& db, const BillEffects& effects,
                                                           int sign, const OwnRows& own = {});
    // The stock lines of `keys` as the negative-stock window lists them, with the measures `after`
    // holds, ordered by item code.
    static QList<NegativeStockLine> describe(kv::Database& db, const QList<kv::StockKey>& keys,
                                             const std::map<kv::StockKey, kv::StockMeasures>& after);
    // The negative-stock switch for stock `deltas` already written, given the rows after them; a
    // refusal or a question carries the lines left negative.
    static Outcome checkNegative(kv::Database& db, const kv::StockDeltas& deltas,
                                 const std::map<kv::StockKey, kv::StockMeasures>& after, bool confirmed);
};

}  // namespace bills
