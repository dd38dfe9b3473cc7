#include "reports/stock/clsreport.h"

#include <QCheckBox>

#include "common/msgbox.h"
#include "reports/stock/balancereport.h"
#include "reports/stock/billsummary.h"
#include "reports/stock/currentstock.h"
#include "reports/stock/detailreport.h"
#include "reports/stock/goodssummary.h"
#include "reports/stock/inoutreport.h"
#include "reports/stock/ledgerreport.h"
#include "reports/stock/outputsummary.h"
#include "reports/stock/salessummary.h"
#include "reports/stock/stocknotice.h"

namespace stockreport {

namespace {

using reportframe::codeMatches;

}  // namespace

clsReport::clsReport(kv::Database* db) {
    env_.values = reportframe::LibraryValues::read();
    env_.db = db;
    installStockLedgerDrill();
}

bool clsReport::checkRight(const char* code) { return reportframe::hasRight(env_, code); }

bool clsReport::timeStock() {
    if (!checkRight("R07")) return false;
    reportframe::ReportFindWindow::showModal(makeCurrentStockWindow(env_, StockKind::Finished, 0, parent));
    return false;
}

bool clsReport::timeStockYCL() {
    if (!checkRight("R08")) return false;
    reportframe::ReportFindWindow::showModal(makeCurrentStockWindow(env_, StockKind::RawMaterial, 0, parent));
    return false;
}

bool clsReport::timeStockGroups(bool rawMaterial, int variant) {
    if (variant != 1 && variant != 2) return false;
    if (!checkRight(rawMaterial ? "R08" : "R07")) return false;
    reportframe::ReportFindWindow::showModal(makeCurrentStockWindow(
        env_, rawMaterial ? StockKind::RawMaterial : StockKind::Finished, variant, parent));
    return false;
}

bool clsReport::timeStockPick(bool rawMaterial) {
    if (!checkRight(rawMaterial ? "R08" : "R07")) return false;
    reportframe::ReportFindWindow::showModal(makeCurrentStockWindow(
        env_, rawMaterial ? StockKind::RawMaterial : StockKind::Finished, 0, parent, true));
    return false;
}

// The methods below open the windows of the reports built on this library's frame; each checks its
// code and right here, and its report adds the window it opens.
bool clsReport::inOutDaily(const QString& strSerialNo) {
    if (!codeMatches(strSerialNo, kDailyCode)) return false;
    if (!checkRight("R11")) return false;
    reportframe::ReportFindWindow::showModal(makeInOutWindow(env_, InOutKind::Daily, parent));
    return false;
}

bool clsReport::inOutDateReport(const QString& strSerialNo) {
    if (!codeMatches(strSerialNo, kDateRangeCode)) return false;
    if (!checkRight("R11")) return false;
    reportframe::ReportFindWindow::showModal(makeInOutWindow(env_, InOutKind::DateRange, parent));
    return false;
}

bool clsReport::inOutSum() {
    if (!checkRight("R11")) return false;
    reportframe::ReportFindWindow::showModal(makeBalanceSummaryWindow(env_, parent));
    return false;
}

bool clsReport::inOutSumByPeriod() {
    if (!checkRight("R11")) return false;
    reportframe::ReportFindWindow::showModal(makeInOutWindow(env_, InOutKind::Period, parent));
    return false;
}

bool clsReport::goodsInOutSum() {
    if (!checkRight("R11")) return false;
    reportframe::ReportFindWindow::showModal(makeGoodsSumWindow(env_, parent));
    return false;
}

bool clsReport::goodsBillInOutSum(const QString& strSerialNo) {
    if (!codeMatches(strSerialNo, kBillSumCode)) return false;
    if (!checkRight("R09")) return false;
    makeBillSummaryWindow(env_, parent)->exec();
    return false;
}

bool clsReport::goodsNotice(const QString& strSerialNo) {
    if (!codeMatches(strSerialNo, kNoticeCode)) return false;
    if (!checkRight("R07")) return false;
    // the result window first, empty; closing it sends its criteria window away too
    makeNoticeWindow(env_, parent)->resultWindow()->exec();
    return false;
}

bool clsReport::goodsNotice2() {
    if (!checkRight("R07")) return false;
    // the per-batch comparison at once, with the criteria window's code range as it starts
    reportframe::ReportFindWindow* find = makeNoticeWindow(env_, parent);
    QCheckBox* batch = find->panel()->check(QStringLiteral("batch"));
    const bool kept = batch->isChecked();
    batch->setChecked(true);
    const bool ok = find->runQuery();
    batch->setChecked(kept);
    if (!ok) {
        find->unload();
        return false;
    }
    find->resultWindow()->show();
    find->resultWindow()->raise();
    return false;
}

bool clsReport::goodsInOutDetail(const QString& strSerialNo) {
    return reportframe::ReportFindWindow::openChecked(env_, codeMatches(strSerialNo, kDetailCode), "R10",
                                                      [&] { return makeMovementDetailWindow(env_, parent); });
}

bool clsReport::inOutSumDate(const QString& strPath, const QString& strSerialNo) {
    if (!codeMatches(strSerialNo, kBalanceCode)) return false;
    animationPath_ = strPath;
    if (!checkRight("R11")) return false;
    reportframe::ReportFindWindow::showModal(makeBalanceSummaryWindow(env_, parent));
    return false;
}

bool clsReport::goodsDetailByItem(const QString& strSerialNo) {
    return reportframe::ReportFindWindow::openChecked(env_, codeMatches(strSerialNo, kLedgerCode), "R12",
                                                      [&] { return makeStockLedgerWindow(env_, parent); });
}

bool clsReport::report1(const QString& strSerialNo) {
    return reportframe::ReportFindWindow::openChecked(env_, codeMatches(strSerialNo, kSummaryCode), "R13",
                                                      [&] { return makeTeamOutputWindow(env_, parent); });
}

bool clsReport::report3(const QString& strSerialNo) {
    return reportframe::ReportFindWindow::openChecked(env_, codeMatches(strSerialNo, kSummaryCode), "R05",
                                                      [&] { return makeReceiptSummaryWindow(env_, parent); });
}

bool clsReport::report5(const QString& strSerialNo) {
    return reportframe::ReportFindWindow::openChecked(env_, codeMatches(strSerialNo, kSummaryCode), "R14",
                                                      [&] { return makeSalesSummaryWindow(env_, parent); });
}

bool clsReport::report7(const QString& strSerialNo) {
    return reportframe::ReportFindWindow::openChecked(
        env_, codeMatches(strSerialNo, kSummaryCode), "R14",
        [&] { return makeCustomerProductWindow(env_, parent); });
}

bool clsReport::report9(const QString& strSerialNo) {
    return reportframe::ReportFindWindow::openChecked(env_, codeMatches(strSerialNo, kSummaryCode), "R14",
                                                      [&] { return makeProductSalesWindow(env_, parent); });
}

QStringList clsReport::methods() {
    return {QStringLiteral("timeStock"),         QStringLiteral("inOutDaily"),
            QStringLiteral("inOutDateReport"),   QStringLiteral("inOutSum"),
            QStringLiteral("goodsInOutSum"),     QStringLiteral("goodsBillInOutSum"),
            QStringLiteral("goodsNotice"),       QStringLiteral("goodsNotice2"),
            QStringLiteral("goodsInOutDetail"),  QStringLiteral("inOutSumDate"),
            QStringLiteral("goodsDetailByItem"), QStringLiteral("report1"),
            QStringLiteral("report3"),           QStringLiteral("report5"),
            QStringLiteral("report7"),           QStringLiteral("report9"),
            QStringLiteral("timeStockYCL")};
}

QStringList clsReport::methodsWithWindows() {
    return {QStringLiteral("timeStock"),         QStringLiteral("goodsInOutSum"),
            QStringLiteral("goodsBillInOutSum"), QStringLiteral("goodsNotice"),
            QStringLiteral("goodsNotice2"),      QStringLiteral("goodsInOutDetail"),
            QStringLiteral("goodsDetailByItem"), QStringLiteral("report1"),
            QStringLiteral("report3"),           QStringLiteral("timeStockYCL"),
            QStringLiteral("inOutSumDate"),      QStringLiteral("inOutSum"),
            QStringLiteral("inOutDaily"),        QStringLiteral("inOutDateReport"),
            QStringLiteral("inOutSumByPeriod"),  QStringLiteral("report5"),
            QStringLiteral("report7"),           QStringLiteral("report9")};
}

bool clsReport::call(const QString& method, const QString& code, const QVariantMap& args) {
    if (method == QLatin1String("timeStock")) return timeStock();
    if (method == QLatin1String("inOutDaily")) return inOutDaily(code);
    if (method == QLatin1String("inOutDateReport")) return inOutDateReport(code);
    if (method == QLatin1String("inOutSum")) return inOutSum();
    if (method == QLatin1String("goodsInOutSum")) return goodsInOutSum();
    if (method == QLatin1String("goodsBillInOutSum")) return goodsBillInOutSum(code);
    if (method == QLatin1String("goodsNotice")) return goodsNotice(code);
    if (method == QLatin1String("goodsNotice2")) return goodsNotice2();
    if (method == QLatin1String("goodsInOutDetail")) return goodsInOutDetail(code);
    if (method == QLatin1String("inOutSumDate"))
        return inOutSumDate(args.value(QStringLiteral("aviPath")).toString(), code);
    if (method == QLatin1String("goodsDetailByItem")) return goodsDetailByItem(code);
    if (method == QLatin1String("report1")) return report1(code);
    if (method == QLatin1String("report3")) return report3(code);
    if (method == QLatin1String("report5")) return report5(code);
    if (method == QLatin1String("report7")) return report7(code);
    if (method == QLatin1String("report9")) return report9(code);
    if (method == QLatin1String("timeStockYCL")) return timeStockYCL();
    if (method == QLatin1String("inOutSumByPeriod")) return inOutSumByPeriod();
    return false;
}

}  // namespace stockreport
