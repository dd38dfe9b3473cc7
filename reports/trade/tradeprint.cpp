/*
 * Ties the report ids 100 to 104 to a caption and a factory for the window each one prints. A
 * factory runs when the path calls it, with the environment handed to it then, so building the
 * list creates no window. The list goes to the base class at construction, and the shared path is
 * pointed at the current environment on each request.
 */
#include "reports/trade/tradeprint.h"

#include "reports/frame/findwindow.h"
#include "reports/trade/profilebalance.h"
#include "reports/trade/profilestock.h"
#include "reports/trade/salesreports.h"

namespace tradereport {

namespace {

using reportframe::PrintedReport;
using reportframe::printedWindow;
using reportframe::ReportEnv;

QList<PrintedReport> printedReports() {
    auto sales = [](SalesReport r) {
        return [r](const ReportEnv& env) { return printedWindow(makeSalesWindow(env, r)); };
    };
    return {
        {100, QStringLiteral("即时库存"),
         [](const ReportEnv& env) {
             return printedWindow(makeProfileStockWindow(env, ProfileStock::Profile, nullptr));
         }},
        {101, QStringLiteral("销售日报表"), sales(SalesReport::Daily)},
        {102, QStringLiteral("销售时间段报表"), sales(SalesReport::Between)},
        {103, QStringLiteral("仓库收发存报表"),
         [](const ReportEnv& env) {
             return printedWindow(makeBalanceWindow(env, BalanceKind::Profile, nullptr));
         }},
        {104, QStringLiteral("订单发货情况表"), sales(SalesReport::Delivery)},
    };
}

}  // namespace

ReportPrintPath::ReportPrintPath(reportframe::ReportEnv env)
    : GridPrintPath(printedReports(), std::move(env)) {
    // no connection, nothing stored: the window closes without a word
    quietWithoutConnection = true;
}

ReportPrintPath& ReportPrintPath::library(const reportframe::ReportEnv& env) {
    // lives as long as the library is loaded; its windows go with the process
    static ReportPrintPath* path = new ReportPrintPath;
    // The static above is set up on the first call alone, with an empty environment, so this must
    // run on later calls too or the path would keep the previous caller's.
    path->setEnv(env);
    return *path;
}

}  // namespace tradereport
