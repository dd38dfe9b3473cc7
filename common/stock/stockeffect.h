#pragma once

#include <QString>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

#include "common/database.h"
#include "common/decimal.h"

namespace kv {

// One stock line of current stock: warehouse, item, storage location, batch, colour, moisture, grade.
struct StockKey {
    int stockId = 0;
    int itemId = 0;
    int stockPlaceId = 0;
    QString batchNo;  // never null ("" when none)
    int sb = 0;
    int sf = 0;
    int dj = 0;

    auto tie() const { return std::tie(stockId, itemId, stockPlaceId, batchNo, sb, sf, dj); }
    bool operator<(const StockKey& o) const { return tie() < o.tie(); }
    bool operator==(const StockKey& o) const { return tie() == o.tie(); }
};

// The five measures of a stock line.
struct StockMeasures {
    Decimal qty;     // boxes
    Decimal qty2;    // quantity
    Decimal zs;      // pieces
    Decimal weight;  // square metres
    Decimal amount;

    bool isZero() const {
        return qty.isZero() && qty2.isZero() && zs.isZero() && weight.isZero() && amount.isZero();
    }
    StockMeasures& operator+=(const StockMeasures& o);
    StockMeasures operator-() const;
};

// Signed change of current stock, summed per stock line; the quantity qty2 in the base unit.
struct StockDelta {
    StockKey key;
    StockMeasures m;
};
using StockDeltas = std::map<StockKey, StockDelta>;

// What a bill's header contributes to its stock effect.
struct StockBillHeader {
    int interId = 0;
    int tranType = 0;
    int stockId1 = 0;  // warehouse; a transfer's receiving side
    int stockId2 = 0;  // a transfer's issuing side
};

// A stored bill line (values as stored: a red bill's measures are negative).
struct StockBillLine {
    int itemId = 0;
    int stockPlaceId = 0;
    QString batchNo;
    int sb = 0;
    int sf = 0;
    int dj = 0;
    int unitId = 0;
    Decimal unitFactor;  // the unit's fXS as read with the line (UnitFactors); 0 when it has none
    StockMeasures m;
};

// The one definition of each stock bill kind's effect on current stock. Saving, changing, deleting,
// voiding and re-enabling a bill, the rebuild, period closing and costing all go through it.
class StockEffect {
public:
    // A kind's stock effect is named by its record (bills/<kind>/kind.json, "stockEffect"); the build
    // makes the table kindOf reads from the records.
    enum class Kind {
        None,      // no stock effect (orders, money bills, outsourcing openings, unknown kinds)
        Receipt,   // raises stock at fstockid1
        Issue,     // lowers stock at fstockid1
        Transfer,  // raises at fstockid1, lowers at fstockid2
        Adjust,    // signed lines at fstockid1, fqty2 untouched
    };
    static Kind kindOf(int tranType);

    // What a kind does to stock, as data: for each warehouse side of the bill, the sign with which each
    // measure of a line moves current stock there (0: not at all). The C++ effect below and the SQL of
    // the rebuild and period closing are both made from it.
    struct Side {
        int warehouse = 1;  // 1: the header's fstockid1, 2: fstockid2
        int qty = 0, qty2 = 0, zs = 0, weight = 0, amount = 0;
    };
    static std::vector<Side> sidesOf(Kind k);
    static bool isReceipt(int tranType) { return kindOf(tranType) == Kind::Receipt; }
    // The kinds of effect `k`, as SQL list text for statements that select bills by kind ("0,1,2,7").
    static QString kindList(Kind k);

    // Signed deltas of one bill, summed per stock line, each line's quantity in the base unit. Red
    // bills need no special case: their stored values are already negative. Throws DbError when a
    // line with a quantity names a unit without a factor.
    static StockDeltas linesFor(const StockBillHeader& header, const std::vector<StockBillLine>& lines);
    // The line's quantity in the base unit (fqty2 × its unit's factor, as it is without a unit).
    static Decimal baseQty2(const StockBillLine& l);
    // Adds `more` (times `sign`) into `into`.
    static void merge(StockDeltas& into, const StockDeltas& more, int sign = 1);

    // Applies deltas (times `sign`) to tblTimeStock inside the caller's transaction, in key order with
    // one multi-row upsert: existing rows are changed, missing rows inserted, and a touched row whose
    // five measures are all 0 is removed. A row keeps its quantity in the base unit (funitid 0); one
    // stored in a unit of its own is brought into the base unit as it changes. Returns the touched rows as
    // they stand afterwards (an emptied row as zeros). A value too large for numeric(18,6) throws DbError
    // (Overflow). Bills do not post through this: their saves and state changes post through Posting
    // (bills/framework/posting.h), which sends the same upserts (upserts below) in its lock order; this
    // serves costing's value change and the test fixtures.
    static std::map<StockKey, StockMeasures> apply(Database& db, const StockDeltas& deltas, int sign = 1);
    // apply() in pieces, for a caller that runs the upsert inside a statement of its own: the upsert (one
    // statement for any number of rows, none when no delta moves anything), which with upsertReturning
    // returns the rows `readUpserted` reads from column `first` on, and the removal of the touched rows
    // left with nothing. The rows go as one bound JSON array, so the statement keeps one text and one
    // value: the engine prepares and plans it once, and SQLite, which looks each bound value up by its
    // name when it prepares a statement (again after anything expired its statements, a read-only run),
    // spends nothing on its count. A value past what the engine stores throws DbError (Overflow), as
    // binding it would.
    static std::vector<std::pair<QString, Params>> upserts(Engine engine, const StockDeltas& deltas,
                                                           int sign);
    // What an upsert appends to return the rows as they stand after it, for readUpserted: the key, the five
    // measures and the row's address (SQLite's rowid, PostgreSQL's ctid as text).
    static QString upsertReturning(Engine engine);
    // An upsert as the statement that returns, for readUpserted, the rows a posting reads after it: on
    // SQLite every row it wrote (SQLite keeps a figure past what it holds exactly without complaint, which
    // only the rows read back show), on PostgreSQL, which refuses such a figure itself, only the rows left
    // with negative pieces or quantity, which the negative-stock switch reads, and the addresses alone of
    // the rows left with nothing, which the removal reads.
    static QString upsertReadingLeft(Engine engine, const QString& upsert);
    // A row as upsertReturning or upsertReadingLeft gives it from column `first` on, into `after`; the
    // address of a row left with nothing into `emptied` (a row of its address alone only there).
    static void readUpserted(const QVariantList& row, int first, std::map<StockKey, StockMeasures>& after,
                             QVariantList& emptied);
    // Removes the rows an upsert left with nothing by the addresses readUpserted gave, in one statement for
    // any number of rows, each found by its address whatever the planner's statistics say, and only while
    // it still holds nothing. The addresses hold while the transaction that wrote the rows holds them.
    static void removeEmptied(Database& db, const QVariantList& emptied);
    // The statements that remove the rows of `keys` that hold nothing (none for no keys), for a caller
    // that sends them before it has read what the upserts left. Each row is found by its
    // key through an index whatever the planner's statistics say: on PostgreSQL one statement for any
    // number of keys, on SQLite one kept statement per key.
    static std::vector<std::pair<QString, Params>> emptiedRemoval(Engine engine,
                                                                  const std::vector<StockKey>& keys);

    // SQL of the summed stock effect of stock bills by stock line: `select` gives fstockid, fitemid,
    // fstockplaceid, fbatchno, fsb, fsf, fdj, funitid (0: the base unit) and the five measures (summed
    // and rounded to six decimals, the quantity of each line in the base unit, rows whose measures are
    // all 0 left out) over the non-void bills whose condition on header `a` is `billFilter`, plus, when
    // `balanceFilter` is not empty, the tblStockBal rows it selects. Each line counts once per side of
    // its kind (the table of sides, made from sidesOf, and the signed lines are the common table
    // expressions of `with`) and everything is summed once by stock line. A statement is `with` + an INSERT
    // ... or nothing + `select`; the bound values of `billFilter` come first, those of `balanceFilter` last.
    // `unconvertible` (the same bound values) gives the item and unit of a line or balance with a quantity
    // whose unit has no factor, which the sums could not count: a caller refuses to sum when it gives a row
    // (unconvertibleRefusal).
    struct EffectSql {
        QString with;
        QString select;
        QString unconvertible;
    };
    static EffectSql effectSql(Engine engine, const QString& billFilter, const QString& balanceFilter = {});
    // The refusal of an `unconvertible` row (item id, unit id); empty when there is none.
    static QString unconvertibleRefusal(Database& db, const EffectSql& e, const Params& params);
};

}  // namespace kv
