#pragma once

#include "reports/frame/findwindow.h"
#include "reports/frame/reportdef.h"
#include "reports/frame/reportenv.h"
#include "reports/stock/currentstock.h"
#include "reports/stock/movementdetail.h"

// The raw-material movement detail 收发明细表 (report 2 of tblReportPrintYCL): every raw-material
// stock line with its unit, quantity, price and amount; a line opens its bill in the bill viewer.
namespace yclreport {

using stockreport::Figures;

stockreport::MovementDetail rawMovementDetail();

// The rows of the raw-material detail (stockreport::detailRows): quantities are fqty2 in the item's
// unit, prices amount ÷ quantity, halves to even. Throws kv::DbError (also when a unit has no factor).
reportframe::ReportResult rawMovementDetailRows(kv::Database& db, const reportframe::Criteria& c, Figures f,
                                                const reportframe::CancelFlag& cancel);

reportframe::ReportDef rawMovementDetailReport(Figures f);
reportframe::FindDef rawMovementDetailFind(const reportframe::ReportEnv& env);
// The criteria window of the report (goodsInOutDetail), with its result window.
reportframe::ReportFindWindow* makeRawMovementDetailWindow(const reportframe::ReportEnv& env,
                                                           QWidget* parent);

// The raw-material detail of a summary row (stockreport::openDetailWindow).
reportframe::ReportResultWindow* openRawDetailDrill(const reportframe::ReportEnv& env,
                                                    const reportframe::Criteria& c, QWidget* parent,
                                                    bool modal = false);

}  // namespace yclreport
