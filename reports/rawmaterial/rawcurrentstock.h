#pragma once

#include "reports/frame/findwindow.h"
#include "reports/frame/reportdef.h"
#include "reports/frame/reportenv.h"
#include "reports/stock/currentstock.h"

// The raw-material current stock of this library (report 11 of tblReportPrintYCL): the stock
// library's raw-material stock lines (query fields 3001, vYCLTimeStock), with 台账 opening the
// ledger of the row's raw material.
namespace yclreport {

reportframe::ReportDef rawCurrentStockReport(stockreport::Figures f);
// The criteria window (timeStockYCL), with its result window.
reportframe::ReportFindWindow* makeRawCurrentStockWindow(const reportframe::ReportEnv& env, QWidget* parent);

}  // namespace yclreport
