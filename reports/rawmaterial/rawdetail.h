#pragma once

#include "reports/frame/findwindow.h"
#include "reports/frame/reportdef.h"
#include "reports/frame/reportenv.h"
#include "reports/stock/currentstock.h"

// The raw-material movement detail 收发明细表 (report 2 of tblReportPrintYCL): every raw-material
// stock line of a date range, its unit, quantity, price and amount under 入库 or 出库 by the side
// the movement view gives it, and a total row; a line opens its bill in the bill viewer.
namespace yclreport {

using stockreport::Figures;

// The rows for the criteria: the dates (both included), the ticked kinds (the transfer box, 9, lists
// both sides, 9 and 10), the item and warehouse code ranges (each bound also takes the codes that
// begin with it, unless the checks "itemExact" or "stockExact" ask for exact codes) and the state (1: audited
// bills only); with the check "deptExact" only the bills whose department has the code of range "dept"'s
// `from` (empty: bills without one); for a purchase summary's row also the range "supplier" of the bills'
// supplier codes (with the check "supplierExact" its code `from` alone). Quantities are fqty2 in the item's
// unit; stocktaking and amount adjustments move no quantity and show their amount alone. Prices are amount ÷
// quantity, halves to even. Throws kv::DbError (also when a unit has no factor).
reportframe::ReportResult rawMovementDetailRows(kv::Database& db, const reportframe::Criteria& c, Figures f,
                                                const reportframe::CancelFlag& cancel);

reportframe::ReportDef rawMovementDetailReport(Figures f);
reportframe::FindDef rawMovementDetailFind(const reportframe::ReportEnv& env);
// The criteria window of the report (goodsInOutDetail), with its result window.
reportframe::ReportFindWindow* makeRawMovementDetailWindow(const reportframe::ReportEnv& env,
                                                           QWidget* parent);

// The detail of a summary row (criteria "itemExact", "stockExact" compare codes exactly): a window of
// its own without printing and 过滤, shown with `tip` as its heading, modally (nullptr once it closed)
// or modeless; nothing after a failure (shown).
reportframe::ReportResultWindow* openRawDetailDrill(const reportframe::ReportEnv& env,
                                                    const reportframe::Criteria& c, const QString& tip,
                                                    QWidget* parent, bool modal = false);

// The code of the department of the bill behind movement row `row` (empty: none), as the summaries
// group by it and the drill compares it.
QString rawDepartmentCode(const QString& row);

}  // namespace yclreport
