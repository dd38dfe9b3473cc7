#pragma once

#include <vector>

#include "common/stock/stockbalance.h"
#include "reports/frame/findwindow.h"
#include "reports/frame/reportdef.h"
#include "reports/frame/reportenv.h"
#include "reports/stock/balancesummary.h"
#include "reports/stock/currentstock.h"

// The stock library's balance summary 收发存汇总表 (reports 68 and 69): each group in boxes, pieces, m²,
// price and amount.
namespace stockreport {

// The grid's columns: on the total row "合计" under kNumber.
namespace balancecol {
inline constexpr BalanceLayout kLayout = balanceLayout(BalanceMeasures::Boxes);
inline constexpr int kDates = kBalanceDates, kItem = kBalanceItem, kStock = kBalanceStock,
                     kNumber = kBalanceNumber;
inline constexpr int kOpening = kBoxesBalanceOpening, kIn = kBoxesBalanceIn, kOut = kBoxesBalanceOut,
                     kClosing = kBoxesBalanceClosing;
inline constexpr int kType = kBoxesBalanceType, kStockId = kBoxesBalanceStockId, kCount = kBoxesBalanceCount;
}  // namespace balancecol

BalanceSummary stockBalanceSummary();

// The grid rows of the computation's rows: boxes as posted in every group (so that opening + receipts
// - issues = closing on each row), prices per m² halves to even, the hide rules, and a total row
// over the shown item rows when any row is shown.
QList<reportframe::ReportRow> balanceGridRows(const std::vector<kv::StockBalance::Row>& rows,
                                              const QDate& from, const QDate& to, const BalanceOptions& o,
                                              int priceDecimals);

// The run of the criteria (balanceResult). Throws kv::DbError.
reportframe::ReportResult balanceSummaryRows(kv::Database& db, const reportframe::Criteria& c, Figures f,
                                             const reportframe::CancelFlag& cancel);
// The criteria window (inOutSumDate, inOutSum) with its result window.
reportframe::ReportFindWindow* makeBalanceSummaryWindow(const reportframe::ReportEnv& env, QWidget* parent);

}  // namespace stockreport
