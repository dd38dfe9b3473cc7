#pragma once

#include <vector>

#include "common/stock/stockbalance.h"
#include "reports/frame/findwindow.h"
#include "reports/frame/reportdef.h"
#include "reports/frame/reportenv.h"
#include "reports/stock/currentstock.h"

// 收发存汇总表 (ItemInOutDateFind / ItemInOutDateResult, reports 68 and 69): per item, or per item and
// warehouse with a subtotal after each item's warehouses, the opening at the first day, the receipts
// and issues of the range and the closing, each in boxes, pieces, m², price and amount; a row opens
// its movement lines in a detail window of its own.
namespace stockreport {

// The grid's columns.
namespace balancecol {
inline constexpr int kDates = 0;   // hidden: first and last day, "yyyy-MM-dd,yyyy-MM-dd"
inline constexpr int kItem = 1;    // hidden: the item code
inline constexpr int kStock = 2;   // the warehouse (per warehouse only)
inline constexpr int kNumber = 3;  // item code; "合计" on the total row
inline constexpr int kOpening = 6, kIn = 11, kOut = 16, kClosing = 21;  // boxes, pieces, m², price, amount
inline constexpr int kType = 26;     // hidden: 1000 an item row, 2000 a subtotal
inline constexpr int kStockId = 27;  // hidden: the warehouse of a row per warehouse
inline constexpr int kCount = 28;
}  // namespace balancecol

struct BalanceOptions {
    bool perStock = false;
    bool hideUnmoved = false;  // 本期未发生不显示: rows without receipts and issues in every measure
    bool hideZero = false;     // 结余为零不显示: rows whose closing is 0 in every measure
};

// The grid rows of the computation's rows: boxes as posted in every group (so that opening + receipts
// - issues = closing on each row), prices per m² halves to even, the hide rules, and a total row
// over the shown item rows when any row is shown.
QList<reportframe::ReportRow> balanceGridRows(const std::vector<kv::StockBalance::Row>& rows,
                                              const QDate& from, const QDate& to, const BalanceOptions& o,
                                              int priceDecimals);

// The run of the criteria (checks "perStock", "noMovement", "zeroBalance"). Throws kv::DbError.
reportframe::ReportResult balanceSummaryRows(kv::Database& db, const reportframe::Criteria& c, Figures f,
                                             const reportframe::CancelFlag& cancel);

reportframe::ReportDef balanceSummaryReport(Figures f);
reportframe::FindDef balanceSummaryFind();
// The criteria window (inOutSumDate, inOutSum) with its result window.
reportframe::ReportFindWindow* makeBalanceSummaryWindow(const reportframe::ReportEnv& env, QWidget* parent);

}  // namespace stockreport
