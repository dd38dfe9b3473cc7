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
constexpr int kFirstItem = 100000 + 100;  // lists_bench's first item after its 100 groups

// A company's size, as the backdrop fills the account set: its warehouses and suppliers, the demo's
// among them.
constexpr int kCompanyWarehouses = 50;
constexpr int kCompanySuppliers = 10000;

// Where a bill's lines go among `items` items and `warehouses` warehouses: the bill of place `bill` (from
// 0) is at the warehouse of place bill % warehouses, and its line `line` (from 0) takes an item of one
// residue modulo `warehouses`, spread over all items: for the backdrop's bills (`set` -1) the residue of
// the warehouse, for the commands' `set`-th set of bills another. So every line of the commands' bills has
// a stock row of its own, none of the backdrop's nor of the sets before, while its item's rows lie among
// theirs in every index.
int placedItem(int bill, int line, int warehouses, int items, int set);
// The same for the backdrop's bills in SQL, over `b` (the bill's place) and `l` (its line, from 1); bound:
// the first item, the warehouses three times and the items' slots per warehouse (placedItemValues).
QString placedItemSql(const QString& b, const QString& l);
kv::Params placedItemValues(int warehouses, int items);

// `count` purchase receipts of kReceiptLines lines of 2 at 20 from `firstId` on, numbered
// `numberPrefix` and the id, line `line` (counted over all the bills, from 0) on item `itemOf(line)`,
// dated `dateOf(bill's place, from 0)` or 2026-01-05, at the warehouse and of the supplier
// `placeOf(bill's place)` or the first of each, posted as saved, in one transaction.
QList<qint64> loadReceipts(kv::Database& db, const bills::BillKindDef& kind, qint64 firstId, int count,
                           const QString& numberPrefix, const std::function<int(int line)>& itemOf,
                           const std::function<QDate(int bill)>& dateOf,
                           const std::function<std::pair<int, int>(int bill)>& placeOf = {});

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
