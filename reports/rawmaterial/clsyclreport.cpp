#include "reports/rawmaterial/clsyclreport.h"

#include "reports/rawmaterial/purchasesummary.h"
#include "reports/rawmaterial/rawbalance.h"
#include "reports/rawmaterial/rawcurrentstock.h"
#include "reports/rawmaterial/rawdetail.h"
#include "reports/rawmaterial/rawledger.h"
#include "reports/rawmaterial/rawsummaries.h"

namespace yclreport {

namespace {

using reportframe::codeMatches;

// The stock library's windows this library carries keep that library's frozen-column counts, as
// they keep its widths and templates: the same windows under the same keys.
stockreport::clsReport carried(stockreport::clsReport s) {
    s.env().values.lockSection = reportframe::LibraryValues().lockSection;
    return s;
}

}  // namespace

clsReport::clsReport(kv::Database* db) {
    env_.values = reportframe::LibraryValues::read();
    // the frozen-column counts of this library stay apart from the stock library's of the same key
    env_.values.lockSection = QStringLiteral("LockColsYCL");
    env_.db = db;
}

stockreport::clsReport clsReport::shared() const {
    stockreport::clsReport s(env_.db);
    s.env() = env_;
    s.parent = parent;
    return s;
}

bool clsReport::checkRight(const char* code) { return reportframe::hasRight(env_, code); }

// The reports shared with the stock library check the same codes and rights there (R11, R07, R14).
bool clsReport::inOutDaily(const QString& strSerialNo) { return shared().inOutDaily(strSerialNo); }

bool clsReport::inOutDateReport(const QString& strSerialNo) { return shared().inOutDateReport(strSerialNo); }

bool clsReport::inOutSum() {
    if (!checkRight("R03")) return false;
    reportframe::ReportFindWindow::showModal(makeRawBalanceWindow(env_, parent));
    return false;
}

bool clsReport::goodsInOutSum() { return carried(shared()).goodsInOutSum(); }

bool clsReport::goodsBillInOutSum(const QString& strSerialNo) {
    if (!codeMatches(strSerialNo, kBillSumCode)) return false;
    if (!checkRight("R01")) return false;
    makeRawBillSummaryWindow(env_, parent)->exec();
    return false;
}

bool clsReport::goodsNotice(const QString& strSerialNo) { return carried(shared()).goodsNotice(strSerialNo); }

bool clsReport::goodsNotice2() { return carried(shared()).goodsNotice2(); }

bool clsReport::goodsInOutDetail(const QString& strSerialNo) {
    return reportframe::ReportFindWindow::openChecked(
        env_, codeMatches(strSerialNo, kDetailCode), "R02",
        [&] { return makeRawMovementDetailWindow(env_, parent); });
}

// The animation path is kept and never shown.
bool clsReport::inOutSumDate(const QString& strPath, const QString& strSerialNo) {
    if (!codeMatches(strSerialNo, kBalanceCode)) return false;
    animationPath_ = strPath;
    if (!checkRight("R03")) return false;
    reportframe::ReportFindWindow::showModal(makeRawBalanceWindow(env_, parent));
    return false;
}

bool clsReport::goodsDetailByItem(const QString& strSerialNo) {
    return reportframe::ReportFindWindow::openChecked(env_, codeMatches(strSerialNo, kLedgerCode), "R04",
                                                      [&] { return makeRawLedgerWindow(env_, parent); });
}

bool clsReport::report1(const QString& strSerialNo) {
    return reportframe::ReportFindWindow::openChecked(
        env_, codeMatches(strSerialNo, kSummaryCode), "R05",
        [&] { return makeSupplierPurchaseWindow(env_, parent); });
}

bool clsReport::report3(const QString& strSerialNo) {
    return reportframe::ReportFindWindow::openChecked(
        env_, codeMatches(strSerialNo, kSummaryCode), "R05",
        [&] { return makePurchaseReceiptWindow(env_, parent); });
}

bool clsReport::report5(const QString& strSerialNo) {
    return reportframe::ReportFindWindow::openChecked(
        env_, codeMatches(strSerialNo, kSummaryCode), "R06",
        [&] { return makeRequisitionSummaryWindow(env_, parent); });
}

bool clsReport::report7(const QString& strSerialNo) { return carried(shared()).report7(strSerialNo); }

bool clsReport::report9(const QString& strSerialNo) { return carried(shared()).report9(strSerialNo); }

bool clsReport::report6(const QString& strSerialNo) {
    return reportframe::ReportFindWindow::openChecked(env_, codeMatches(strSerialNo, kSummaryCode), "R07",
                                                      [&] { return makePurchaseOrderWindow(env_, parent); });
}

bool clsReport::timeStockYCL() {
    if (!checkRight("R08")) return false;
    reportframe::ReportFindWindow::showModal(makeRawCurrentStockWindow(env_, parent));
    return false;
}

QStringList clsReport::methods() {
    return {QStringLiteral("inOutDaily"),        QStringLiteral("inOutDateReport"),
            QStringLiteral("inOutSum"),          QStringLiteral("goodsInOutSum"),
            QStringLiteral("goodsBillInOutSum"), QStringLiteral("goodsNotice"),
            QStringLiteral("goodsNotice2"),      QStringLiteral("goodsInOutDetail"),
            QStringLiteral("inOutSumDate"),      QStringLiteral("goodsDetailByItem"),
            QStringLiteral("report1"),           QStringLiteral("report3"),
            QStringLiteral("report5"),           QStringLiteral("report7"),
            QStringLiteral("report9"),           QStringLiteral("report6"),
            QStringLiteral("timeStockYCL")};
}

QStringList clsReport::methodsWithWindows() {
    return {QStringLiteral("inOutDaily"),
            QStringLiteral("inOutDateReport"),
            QStringLiteral("inOutSum"),
            QStringLiteral("goodsInOutSum"),
            QStringLiteral("inOutSumDate"),
            QStringLiteral("goodsNotice"),
            QStringLiteral("goodsNotice2"),
            QStringLiteral("goodsInOutDetail"),
            QStringLiteral("goodsDetailByItem"),
            QStringLiteral("report1"),
            QStringLiteral("report3"),
            QStringLiteral("report7"),
            QStringLiteral("report9"),
            QStringLiteral("report6"),
            QStringLiteral("timeStockYCL"),
            QStringLiteral("goodsBillInOutSum"),
            QStringLiteral("report5")};
}

bool clsReport::call(const QString& method, const QString& code, const QVariantMap& args) {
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
    if (method == QLatin1String("report6")) return report6(code);
    if (method == QLatin1String("timeStockYCL")) return timeStockYCL();
    return false;
}

}  // namespace yclreport
