#pragma once

#include <QWidget>

#include "reports/frame/criteriapanel.h"
#include "reports/frame/reportdef.h"
#include "reports/frame/resultwindow.h"
#include "reports/stock/currentstock.h"

// The bill summary 收发单据汇总表 (report 62): per item what the stock bills of a date range received
// and issued, as the movement lines place them (vGBillSum1): posted boxes, pieces, m², the
// price per m² and the amount, and a total row. The window carries its own criteria; a row drills
// into the movement lines of its item, modally.
namespace stockreport {

// The rows for the dates (both included) and the item codes (each bound also takes the codes that
// begin with it), by item code. Throws kv::DbError.
reportframe::ReportResult billSummaryRows(kv::Database& db, const reportframe::Criteria& c, Figures f,
                                          const reportframe::CancelFlag& cancel);

reportframe::ReportDef billSummaryReport(Figures f);

// The criteria bar of the window: 单据日期 (the first of the month to today), 物料代码, 确定 and 关闭.
class BillSummaryBar : public QWidget {
    Q_OBJECT
public:
    explicit BillSummaryBar(reportframe::ReportResultWindow& w);
    reportframe::CriteriaPanel* panel() const { return panel_; }
    // 确定: the rows of the window's query for the criteria as they stand, with the heading texts of
    // printing; false after a refusal or a failure (shown), the rows shown before kept.
    bool runQuery();

private:
    reportframe::ReportResultWindow& w_;
    reportframe::CriteriaPanel* panel_;
};

// The window (frmGoodsBillSumResult) with its criteria and an empty grid; it deletes itself when
// closed.
reportframe::ReportResultWindow* makeBillSummaryWindow(const reportframe::ReportEnv& env, QWidget* parent);

}  // namespace stockreport
