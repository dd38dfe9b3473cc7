#pragma once

#include <QWidget>

#include "reports/frame/criteriapanel.h"
#include "reports/frame/findwindow.h"
#include "reports/frame/reportdef.h"
#include "reports/frame/resultwindow.h"
#include "reports/stock/currentstock.h"

// The stock-level comparison 存货存量比较表 (reports 64 per item, 65 per batch): current stock (one
// quantity per item: pieces of finished goods, the item's own unit otherwise) against the item's
// minimum and maximum, with what lies above the maximum (超出) or below the minimum (缺少). The
// criteria window frmNoticeFind runs it per item or per batch; the result window frmNoticeResult
// carries criteria of its own with the state boxes 缺少, 超出 and 正常.
namespace stockreport {

enum class NoticeQuery {
    PerItem,   // criteria window; totals the stock; the check OnlyOff keeps short and excess rows
    PerBatch,  // the same per item and batch number
    Result,    // the result window's own: the checks Short, Excess and Normal choose the rows;
               // totals stock, excess and shortage
};

// The rows for the item codes (each bound also takes the codes that begin with it), by item code
// (and batch). Throws kv::DbError, also when a quantity cannot be brought into its item's unit.
reportframe::ReportResult noticeRows(kv::Database& db, const reportframe::Criteria& c, NoticeQuery query,
                                     Figures f, const reportframe::CancelFlag& cancel);

reportframe::ReportDef noticeReport(Figures f, const QString& itemWord);
// frmNoticeFind; "按批次查询" and "只显示不足与超出物料" are kept in the settings file (section
// "ReportA02", R03 and R04).
reportframe::FindDef noticeFind(const reportframe::ReportEnv& env);

// The result window's own criteria: the item codes, 缺少, 超出 and 正常 (all ticked), 查询 and 关闭.
class NoticeBar : public QWidget {
    Q_OBJECT
public:
    explicit NoticeBar(reportframe::ReportResultWindow& w);
    reportframe::CriteriaPanel* panel() const { return panel_; }
    // 查询: the window's query (report 64, the batch column hidden); false after a failure (shown).
    bool runQuery();

private:
    reportframe::ReportResultWindow& w_;
    reportframe::CriteriaPanel* panel_;
};

// The criteria window (not shown) with its result window, which carries the NoticeBar and starts
// empty.
reportframe::ReportFindWindow* makeNoticeWindow(const reportframe::ReportEnv& env, QWidget* parent);

}  // namespace stockreport
