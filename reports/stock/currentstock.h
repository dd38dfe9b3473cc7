#pragma once

#include <functional>

#include "reports/frame/findwindow.h"
#include "reports/frame/reportdef.h"
#include "reports/frame/reportenv.h"

// Current stock of the stock report library: finished goods (query fields 3000, view vDBTimeStock,
// report 60) and raw materials (3001, vYCLTimeStock, report 61), one row per stock line, and the
// sums per warehouse and item of either.
namespace stockreport {

enum class StockKind { Finished, RawMaterial };

// The stock lines' columns before the kind's own: the item id hidden (what the drills and the
// push-down read), the warehouse, place, item code, name and model, the internal code and the batch.
enum StockLineColumn {
    kStockLineItem,
    kStockLineStock,
    kStockLinePlace,
    kStockLineNumber,
    kStockLineName,
    kStockLineModel,
    kStockLineCode,
    kStockLineBatch,
    kStockLineLeadCount
};

// The decimals the figures are shown with (the session's quantity and price decimals).
struct Figures {
    int qtyDecimals = 0;
    int priceDecimals = 2;
};

// The condition of the criteria grid against the kind's query fields; refused with the row's text.
bills::ConditionSql stockCondition(const reportframe::Criteria& c);

// The statement: the kind's stock lines matching the criteria grid, by item then warehouse (sort 0)
// or by warehouse then item (sort 1); the unit price is amount ÷ square metres (finished goods) or
// ÷ quantity (raw materials), halves to even, empty over 0. Throws kv::DbError, also for criteria
// that are refused.
reportframe::ReportResult currentStockRows(kv::Database& db, StockKind kind, const reportframe::Criteria& c,
                                           Figures f, const reportframe::CancelFlag& cancel);

// Sums per warehouse and item: variant 1 also per batch (sorted by item, or by warehouse with sort
// 1), variant 2 with the item's minimum and maximum stock (sorted by item); a group whose quantity
// is 0 is left out. The quantity is pieces for finished goods and the quantity in the item's unit
// for raw materials.
reportframe::ReportResult stockGroupRows(kv::Database& db, StockKind kind, int variant,
                                         const reportframe::Criteria& c, Figures f,
                                         const reportframe::CancelFlag& cancel);

// The report records and criteria windows.
reportframe::ReportDef currentStockReport(StockKind kind, Figures f);
reportframe::ReportDef stockGroupReport(StockKind kind, int variant, Figures f);
reportframe::FindDef currentStockFind(StockKind kind);

// The drill 库存台账 of the finished-goods window: the item of the row (kStockLineItem). The stock
// ledger's library part sets it; until then the command does nothing.
std::function<void(reportframe::ReportResultWindow&, int itemId)>& stockLedgerDrill();

// The push-down of the picking mode: the items of the rows go to this session's picked-items buffer
// (tblItemInput) with their units, no warehouse and no quantity, replacing what it held.
bool pushDownItems(kv::Database& db, int userId, const QList<int>& itemIds);

// The criteria window of current stock (modal), running the statement or one of the sums; in the
// picking mode its result window hands the chosen items over.
reportframe::ReportFindWindow* makeCurrentStockWindow(const reportframe::ReportEnv& env, StockKind kind,
                                                      int variant, QWidget* parent, bool pick = false);

}  // namespace stockreport
