#pragma once

#include "reports/frame/findwindow.h"
#include "reports/frame/reportdef.h"
#include "reports/frame/reportenv.h"
#include "reports/stock/currentstock.h"

// The receipt, issue and balance reports in one quantity per item (pieces of finished goods, the
// quantity in the item's default unit otherwise), per item or per item and warehouse, with the
// item's unit and stock limits: 收发存日报表 (one day, reports 66 and 67), 收发存时间段报表 (a date
// range, 70 and 71) and the older 收发存汇总表 (the period that holds a day, printed from the grid
// under 133). Transfers and stocktaking count when their boxes are ticked.
namespace stockreport {

enum class InOutKind { Daily, DateRange, Period };

namespace inoutcol {
enum InOutColumn {
    kKey,     // hidden: the item code (the period on the older summary)
    kDay,     // the day (empty on the date range; the period on the older summary)
    kStock,   // the warehouse's name (per warehouse only)
    kNumber,  // item code
    kName,
    kModel,
    kOpening,  // then receipts, issues, closing
    kIn,
    kOut,
    kClosing,
    kUnit,
    kMin,
    kMax,
    kStockId,  // hidden: the warehouse of a row per warehouse
    kCount
};
}  // namespace inoutcol

// The rows of a run: the criteria's first day (and last, for the date range), item and warehouse
// code ranges (a bound also takes the codes that begin with it), the checks PerStock,
// Transfers, Adjustments, and the hide rules (NoMovement, ZeroBalance; the older summary
// also Locked to take disabled items); a total row over the shown rows' four quantities. Throws
// kv::DbError, also when a unit cannot be converted.
reportframe::ReportResult inOutRows(kv::Database& db, InOutKind kind, const reportframe::Criteria& c,
                                    Figures f, const reportframe::CancelFlag& cancel);

reportframe::ReportDef inOutReport(InOutKind kind, Figures f);
reportframe::FindDef inOutFind(InOutKind kind, const reportframe::ReportEnv& env);
// The criteria window of the report (inOutDaily, inOutDateReport, and the older summary's), with
// its result window.
reportframe::ReportFindWindow* makeInOutWindow(const reportframe::ReportEnv& env, InOutKind kind,
                                               QWidget* parent);

}  // namespace stockreport
