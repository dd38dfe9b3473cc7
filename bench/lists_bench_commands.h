#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

#include "common/database.h"

namespace bills {
struct BillKindDef;
}

namespace listcommands {

constexpr int kReceiptLines = 20;

// `count` purchase receipts of kReceiptLines lines of 2 at 20 from `firstId` on, numbered
// `numberPrefix` and the id, line `line` (counted over all the bills, from 0) on item `itemOf(line)`,
// dated `dateOf(bill's place, from 0)` or 2026-01-05, posted as saved, in one transaction.
QList<qint64> loadReceipts(kv::Database& db, const bills::BillKindDef& kind, qint64 firstId, int count,
                           const QString& numberPrefix, const std::function<int(int line)>& itemOf,
                           const std::function<QDate(int bill)>& dateOf);

// The bill list's commands (审核, 反审核, 作废, 反作废, 删除) as the window runs them: the list opened with
// the query window's defaults, the bills' lines marked, the command through the list (its wait window's
// job and the list read again), with the longest the window's thread went without its event loop; beside
// them, in the same run, hand-written SQL of the same writes and the list's statement read by position.
// `items`: the items there are (each line of a bill takes a stock row of its own among them); `backdrop`:
// the account set holds the backdrop of lists_bench, whose bills come after the commands' own;
// `theirDay`: the list shows only the day of the commands' bills (a criterion the user types), not the
// year the query window opens on.
void commandSteps(kv::Database& db, int runs, int items, bool backdrop, bool theirDay);

}  // namespace listcommands
