#pragma once

#include <vector>

#include "common/stock/stockbalance.h"
#include "reports/frame/findwindow.h"
#include "reports/frame/reportdef.h"
#include "reports/frame/reportenv.h"
#include "reports/stock/currentstock.h"

// The raw-material 收发存汇总表 (reports 3 and 4 of tblReportPrintYCL): per raw material, or per raw
// material and warehouse with a subtotal after each item's warehouses, the opening at the first day,
// the receipts and issues of the range and the closing, each as the quantity in the item's unit, a
// price and an amount; a row opens its movement lines in a detail window of its own.
namespace yclreport {

using stockreport::Figures;

namespace rawbalancecol {
inline constexpr int kDates = 0;   // hidden: first and last day, "yyyy-MM-dd,yyyy-MM-dd"
inline constexpr int kItem = 1;    // hidden: the item code
inline constexpr int kStock = 2;   // the warehouse (per warehouse only)
inline constexpr int kNumber = 3;  // item code; "小计", "合计"
inline constexpr int kUnit = 6;
inline constexpr int kOpening = 7, kIn = 10, kOut = 13, kClosing = 16;  // quantity, price, amount
inline constexpr int kMin = 19, kMax = 20;
inline constexpr int kType = 21;     // hidden: 1000 an item row, 2000 a subtotal
inline constexpr int kStockId = 22;  // hidden: the warehouse of a row per warehouse
inline constexpr int kCount = 23;
}  // namespace rawbalancecol

struct RawBalanceOptions {
    bool perStock = false;
    bool hideUnmoved = false;  // 本期未发生不显示: no quantity and no amount received or issued
    bool hideZero = false;     // 结余为零不显示: closing quantity and amount both 0
};

// The grid rows: prices amount ÷ quantity halves to even, the hide rules on the item (or warehouse)
// rows, a subtotal after each item's shown warehouses, and a total over the shown item rows.
QList<reportframe::ReportRow> rawBalanceGridRows(const std::vector<kv::StockBalance::QuantityRow>& rows,
                                                 const QDate& from, const QDate& to,
                                                 const RawBalanceOptions& o, int priceDecimals);

// The run of the criteria (checks "perStock", "noMovement", "zeroBalance"). Throws kv::DbError.
reportframe::ReportResult rawBalanceRows(kv::Database& db, const reportframe::Criteria& c, Figures f,
                                         const reportframe::CancelFlag& cancel);

reportframe::ReportDef rawBalanceReport(Figures f);
reportframe::FindDef rawBalanceFind();
// The criteria window (inOutSumDate, inOutSum) with its result window.
reportframe::ReportFindWindow* makeRawBalanceWindow(const reportframe::ReportEnv& env, QWidget* parent);

}  // namespace yclreport
