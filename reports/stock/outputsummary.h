#pragma once

#include "reports/frame/findwindow.h"
#include "reports/frame/reportdef.h"
#include "reports/frame/reportenv.h"
#include "reports/stock/currentstock.h"

// The summaries of finished-goods receipts (kind 1) over a range of months (the periods they name):
// 班组产量汇总表 (report 100) per production team (the receipt's department) and item, finished goods
// only, with a subtotal per team; 入库汇总表 (report 110) per item. The posted boxes,
// pieces, m², the price per m², the amount. A row drills into the receipt lines behind
// it. Criteria: the months, item codes and team codes (text bounds, both included), 审核 or 全部.
namespace stockreport {

// The team output rows; an empty team forms the group "(无班组)". Throws kv::DbError.
reportframe::ReportResult teamOutputRows(kv::Database& db, const reportframe::Criteria& c, Figures f,
                                         const reportframe::CancelFlag& cancel);
// The receipt summary rows. Throws kv::DbError.
reportframe::ReportResult receiptSummaryRows(kv::Database& db, const reportframe::Criteria& c, Figures f,
                                             const reportframe::CancelFlag& cancel);

reportframe::ReportDef teamOutputReport(Figures f);
reportframe::ReportDef receiptSummaryReport(Figures f);
reportframe::FindDef teamOutputFind();
reportframe::FindDef receiptSummaryFind();

// The criteria windows (report1: frmFind1, report3: frmFind3) with their result windows.
reportframe::ReportFindWindow* makeTeamOutputWindow(const reportframe::ReportEnv& env, QWidget* parent);
reportframe::ReportFindWindow* makeReceiptSummaryWindow(const reportframe::ReportEnv& env, QWidget* parent);

}  // namespace stockreport
