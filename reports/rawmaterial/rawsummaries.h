#pragma once

#include "reports/frame/findwindow.h"
#include "reports/frame/reportdef.h"
#include "reports/frame/reportenv.h"
#include "reports/frame/resultwindow.h"
#include "reports/stock/currentstock.h"

// The raw-material summaries: 生产领料汇总表 (report 8 of tblReportPrintYCL), the production
// requisitions of a range of months per department and raw material with a subtotal per
// department; and 收发单据汇总表 (report 1), per raw material what the stock bills of a date range
// received and issued. Quantities are fqty2 in the item's unit, prices amount ÷ quantity halves to
// even. A row opens the movement lines behind it.
namespace yclreport {

using stockreport::Figures;

namespace requisitioncol {
enum RequisitionColumn {
    kDays,  // hidden: the run's first and last day, "yyyy-MM-dd,yyyy-MM-dd"
    kDept,  // the department on its first row; "(小计)", "合计"
    kItem,
    kName,
    kModel,
    kUnit,
    kQty,
    kPrice,
    kAmount,
    kDeptCode,  // hidden: the department's code (empty: none)
    kCount
};
}  // namespace requisitioncol

// The requisition rows (kind 4, raw materials) of the periods the months name: the item and
// department codes (text bounds, both included), audited only with 审核. Bills without a department
// form one group. Throws kv::DbError (also when a unit has no factor).
reportframe::ReportResult requisitionSummaryRows(kv::Database& db, const reportframe::Criteria& c, Figures f,
                                                 const reportframe::CancelFlag& cancel);

reportframe::ReportDef requisitionSummaryReport(Figures f);
reportframe::FindDef requisitionSummaryFind();
// The criteria window (report5: frmFind5) with its result window frmResult5.
reportframe::ReportFindWindow* makeRequisitionSummaryWindow(const reportframe::ReportEnv& env,
                                                            QWidget* parent);

// The bill summary rows for the dates (both included) and the item codes (each bound also takes the
// codes that begin with it), raw materials only, every bill that is not void, by item code; the
// total prices from the totals. Throws kv::DbError (also when a unit has no factor).
reportframe::ReportResult rawBillSummaryRows(kv::Database& db, const reportframe::Criteria& c, Figures f,
                                             const reportframe::CancelFlag& cancel);

reportframe::ReportDef rawBillSummaryReport(Figures f);
// The window (frmGoodsBillSumResult) with its criteria bar and an empty grid; it deletes itself when
// closed. Its drill shows the detail modally.
reportframe::ReportResultWindow* makeRawBillSummaryWindow(const reportframe::ReportEnv& env, QWidget* parent);

}  // namespace yclreport
