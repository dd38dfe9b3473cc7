#pragma once

#include <vector>

#include "common/stock/stockbalance.h"
#include "reports/frame/findwindow.h"
#include "reports/frame/reportdef.h"
#include "reports/frame/reportenv.h"
#include "reports/stock/balancesummary.h"
#include "reports/stock/currentstock.h"

// The raw-material balance summary 收发存汇总表 (reports 3 and 4 of tblReportPrintYCL): each group as
// the quantity in the item's unit, a price and an amount; a subtotal after each item's warehouses.
namespace yclreport {

using stockreport::Figures;

namespace rawbalancecol {
inline constexpr stockreport::BalanceLayout kLayout = balanceLayout(stockreport::BalanceMeasures::Quantity);
inline constexpr int kDates = stockreport::kBalanceDates, kItem = stockreport::kBalanceItem,
                     kStock = stockreport::kBalanceStock, kNumber = stockreport::kBalanceNumber;
inline constexpr int kUnit = kLayout.unit, kOpening = kLayout.opening, kIn = kOpening + kLayout.width,
                     kOut = kIn + kLayout.width, kClosing = kOut + kLayout.width;
inline constexpr int kMin = kLayout.lowest, kMax = kMin + 1;
inline constexpr int kType = kLayout.type, kStockId = kLayout.stockId, kCount = kLayout.count;
}  // namespace rawbalancecol

using RawBalanceOptions = stockreport::BalanceOptions;

stockreport::BalanceSummary rawBalanceSummary();

// The grid rows of the computation's rows (stockreport::balanceRows): the hide rules count amounts too.
QList<reportframe::ReportRow> rawBalanceGridRows(const std::vector<kv::StockBalance::QuantityRow>& rows,
                                                 const QDate& from, const QDate& to,
                                                 const RawBalanceOptions& o, int priceDecimals);

// The run of the criteria (stockreport::balanceResult). Throws kv::DbError.
reportframe::ReportResult rawBalanceRows(kv::Database& db, const reportframe::Criteria& c, Figures f,
                                         const reportframe::CancelFlag& cancel);

reportframe::ReportFindWindow* makeRawBalanceWindow(const reportframe::ReportEnv& env, QWidget* parent);

}  // namespace yclreport
