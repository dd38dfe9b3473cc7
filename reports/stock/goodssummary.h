#pragma once

#include "reports/frame/findwindow.h"
#include "reports/frame/reportdef.h"
#include "reports/frame/reportenv.h"
#include "reports/stock/currentstock.h"

// The goods receipt and issue summary 收发汇总表 (result 存货收发汇总表, grid-printed under 101): per
// period, item and warehouse the opening, receipts, issues and closing (vGoodsSum), each as
// quantity, price and amount, the quantity in one unit per item: pieces for finished goods, the
// item's own unit otherwise.
namespace stockreport {

// The rows for the periods yearFrom/periodFrom to yearTo/periodTo and the item codes (each bound
// also takes the codes that begin with it), by period, item code and warehouse code. Throws
// kv::DbError, also when a quantity cannot be brought into its item's unit.
reportframe::ReportResult goodsSumRows(kv::Database& db, const reportframe::Criteria& c, Figures f,
                                       const reportframe::CancelFlag& cancel);

reportframe::ReportDef goodsSumReport(Figures f);
// The criteria window frmGoodsSumFind: the item codes (kept in the settings file, section
// "ReportA05", R01 and R02) and the periods (from the current one).
reportframe::FindDef goodsSumFind(const reportframe::ReportEnv& env);
reportframe::ReportFindWindow* makeGoodsSumWindow(const reportframe::ReportEnv& env, QWidget* parent);

}  // namespace stockreport
