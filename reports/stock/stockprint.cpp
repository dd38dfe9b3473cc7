/*
 * Ties five report numbers to a title and to a function that builds the report's window for grid
 * printing. The table goes to the base class when the path is constructed; its functions build
 * nothing until they are called with an environment. One shared path serves the library, and
 * library() hands it the caller's environment before returning it.
 */
#include "reports/stock/stockprint.h"

#include "reports/frame/findwindow.h"
#include "reports/stock/billsummary.h"
#include "reports/stock/detailreport.h"
#include "reports/stock/goodssummary.h"
#include "reports/stock/inoutreport.h"
#include "reports/stock/stocknotice.h"

namespace stockreport {

namespace {

using reportframe::PrintedReport;
using reportframe::PrintedWindow;
using reportframe::printedWindow;
using reportframe::ReportEnv;

QList<PrintedReport> printedReports() {
    // The functions capture nothing and get the environment as an argument, so the table can be
    // made before setEnv has run.
    return {
        {100, QStringLiteral("存货收发单据汇总表"),
         [](const ReportEnv& env) {
             // the window carries its criteria itself
             reportframe::ReportResultWindow* w = makeBillSummaryWindow(env, nullptr);
             return PrintedWindow{w, w};
         }},
        {101, QStringLiteral("存货收发汇总表"),
         [](const ReportEnv& env) { return printedWindow(makeGoodsSumWindow(env, nullptr)); }},
        {102, QStringLiteral("存货存量比较表"),
         [](const ReportEnv& env) { return printedWindow(makeNoticeWindow(env, nullptr)); }},
        {104, QStringLiteral("存货收发明细表"),
         [](const ReportEnv& env) { return printedWindow(makeMovementDetailWindow(env, nullptr)); }},
        {133, QStringLiteral("收发存汇总表"),
         [](const ReportEnv& env) {
             return printedWindow(makeInOutWindow(env, InOutKind::Period, nullptr));
         }},
    };
}

}  // namespace

StockPrintPath::StockPrintPath(reportframe::ReportEnv env)
    : GridPrintPath(printedReports(), std::move(env)) {}

StockPrintPath& StockPrintPath::library(const reportframe::ReportEnv& env) {
    // lives as long as the library is loaded; its windows go with the process
    static StockPrintPath* path = new StockPrintPath;
    // Runs on each call, since the path is made with an empty environment.
    path->setEnv(env);
    return *path;
}

}  // namespace stockreport
