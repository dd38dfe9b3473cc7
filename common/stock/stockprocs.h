#pragma once

#include <QDate>
#include <QSet>
#include <QString>
#include <optional>

#include "common/database.h"
#include "common/stock/stockeffect.h"

namespace kv {

struct PeriodRef {
    int year = 0;
    int period = 0;
    bool operator==(const PeriodRef&) const = default;
    auto operator<=>(const PeriodRef&) const = default;
};

struct PeriodRange {
    PeriodRef ref;
    QDate start;
    QDate end;  // last day, inclusive
};

// Periods of the account set: tblSystemInfo rows 1/2 (start) and 4/5 (current), tblPeriod ranges.
class StockPeriods {
public:
    static PeriodRef next(PeriodRef p);      // 12 of Y -> 1 of Y + 1
    static PeriodRef previous(PeriodRef p);  // 1 of Y -> 12 of Y - 1
    static PeriodRef readCurrent(Database& db);
    static PeriodRef readStart(Database& db);  // year 0 when the account set is not started
    static std::optional<PeriodRange> range(Database& db, PeriodRef p);

    // Inside the caller's transaction: serialises closing, reopening, rebuilding and costing of one
    // account set, and holds off postings (which take guardPeriod first) until it ends.
    // On SQLite the write transaction (BEGIN IMMEDIATE) already serialises every writer.
    static void lockForStockMaintenance(Database& db);
    // For postings, first thing inside their transaction: the period guard. On PostgreSQL the current
    // period's rows (tblSystemInfo 4 and 5) are read FOR SHARE, row 4 first as stock maintenance
    // takes them, which postings share with each other and which stock maintenance's lock of those
    // rows waits for: a closing waits for running postings, and a posting that starts meanwhile reads
    // the period only after the closing committed.
    static void guardPeriod(Database& db);
    // The guard and the current period in one read.
    static PeriodRef lockCurrentShared(Database& db);

    // Opening balance (tblStockBal fTypeId 1) of a period, per stock line.
    static StockDeltas openingBalance(Database& db, PeriodRef p);
    // Effect of every non-void stock bill dated from `from` on (before `toExclusive` when given).
    static StockDeltas billEffects(Database& db, const QDate& from, const std::optional<QDate>& toExclusive);
};

// sp_QT_adjustTimeStock: tblTimeStock = opening balance of the current period + every non-void stock
// bill dated in or after the current period. -1 when the account set is not started.
class StockRebuild {
public:
    static int run(Database& db, QString* message);
};

// sp_QT_closeStock / sp_QT_uncloseStock.
class PeriodClosing {
public:
    static int close(Database& db, QString* message);
    static int reopen(Database& db, QString* message);
};

// sp_QT_hsCB: weighted-average cost of the current period's issue lines, per item.
class IssueCosting {
public:
    // Items priced by square metres (finished goods); every other item is priced by quantity fqty2.
    static QSet<int> itemsPricedByArea(Database& db);
    static int run(Database& db, QString* message, int* pricedLines = nullptr);
};

// Registers sp_QT_closeStock, sp_QT_uncloseStock, sp_QT_adjustTimeStock and sp_QT_hsCB in the
// procedure registry (safe to call more than once).
void registerStockProcedures();

}  // namespace kv
