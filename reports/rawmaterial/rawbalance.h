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
inline constexpr int kUnit = stockreport::kQtyBalanceUnit, kOpening = stockreport::kQtyBalanceOpening,
                     kIn = stockreport::kQtyBalanceIn, kOut = stockreport::kQtyBalanceOut,
                     kClosing = stockreport::kQtyBalanceClosing;
inline constexpr int kMin = stockreport::kQtyBalanceLowest, kMax = stockreport::kQtyBalanceHighest;
inline constexpr int kType = stockreport::kQtyBalanceType, kStockId = stockreport::kQtyBalanceStockId,
                     kCount = stockreport::kQtyBalanceCount;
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
