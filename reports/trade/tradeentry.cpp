#include "reports/trade/tradeentry.h"

#include "common/msgbox.h"
#include "reports/trade/diereports.h"
#include "reports/trade/movementreports.h"
#include "reports/trade/profilebalance.h"
#include "reports/trade/profilestock.h"
#include "reports/trade/purchasereports.h"
#include "reports/trade/salesreports.h"
#include "reports/trade/tradeprint.h"
#include "reports/trade/tradereports.h"

namespace tradereport {

namespace {

using namespace vusk::access;

using reportframe::codeMatches;

}  // namespace

clsReport::clsReport(kv::Database* db) {
    env_.values = reportframe::LibraryValues::read();
    env_.db = db;
}

ReportPrintPath& clsReport::printPath() { return ReportPrintPath::library(env_); }
void clsReport::printBill() { printPath().printBill(); }
bool clsReport::saveSetupInfo() { return printPath().saveSetupInfo(); }

bool clsReport::checkRight(const char* code) { return reportframe::hasRight(env_, code); }

bool clsReport::gate(const QString& given, const char* code, const char* right) {
    if (code && !codeMatches(given, code)) return false;
    checkRight(right);
    return false;
}

namespace {

bool open(clsReport& lib, TradeReport r) {
    reportframe::ReportFindWindow* w = nullptr;
    try {
        w = makeTradeWindow(lib.env(), r, lib.parent);
    } catch (const kv::DbError& e) {
        // the result list could not be read
        kv::msgBox(e.text(), QMessageBox::Critical);
        return false;
    }
    reportframe::ReportFindWindow::showModal(w);
    return false;
}

bool openSales(clsReport& lib, SalesReport r) {
    reportframe::ReportFindWindow::showModal(makeSalesWindow(lib.env(), r, lib.parent));
    return false;
}

bool openPurchase(clsReport& lib, PurchaseReport r) {
    reportframe::ReportFindWindow::showModal(makePurchaseWindow(lib.env(), r, lib.parent));
    return false;
}

bool openStock(clsReport& lib, ProfileStock k, bool pick = false) {
    if (reportframe::ReportFindWindow* w = makeProfileStockWindow(lib.env(), k, lib.parent, pick))
        reportframe::ReportFindWindow::showModal(w);
    return false;
}

bool openBalance(clsReport& lib, BalanceKind k) {
    reportframe::ReportFindWindow::showModal(makeBalanceWindow(lib.env(), k, lib.parent));
    return false;
}

}  // namespace

// The movement summaries: code F, right R09.
bool clsReport::openSummary(const QString& c, MovementSummary s) {
    if (!codeMatches(c, kAccountReport) || !checkRight("R09")) return false;
    reportframe::ReportFindWindow::showModal(makeMovementSummaryWindow(env_, s, parent));
    return false;
}

bool clsReport::timeStock(const QString& c) {
    if (!codeMatches(c, kTradeStock) || !checkRight("R07")) return false;
    return openStock(*this, ProfileStock::Profile);
}
bool clsReport::dailySaleReport(const QString& c) {
    if (!codeMatches(c, kTradeSales) || !checkRight("R14")) return false;
    return openSales(*this, SalesReport::Daily);
}
bool clsReport::saleBetweenReport(const QString& c) {
    if (!codeMatches(c, kTradeSales) || !checkRight("R14")) return false;
    return openSales(*this, SalesReport::Between);
}
bool clsReport::saleBetweenReport2(const QString& c) {
    if (!codeMatches(c, kTradeSales) || !checkRight("R14")) return false;
    return openSales(*this, SalesReport::Salesman);
}
bool clsReport::itemInOutReport(const QString& c) {
    if (!codeMatches(c, kTradeInOut) || !checkRight("R11")) return false;
    return openBalance(*this, BalanceKind::Profile);
}
bool clsReport::scItemInOutReport(const QString& c) {
    if (!codeMatches(c, kTradeInOut) || !checkRight("R11")) return false;
    return openBalance(*this, BalanceKind::RawProfile);
}
bool clsReport::orderOut(const QString& c) {
    if (!codeMatches(c, kTradeDelivery) || !checkRight("R14")) return false;
    return openSales(*this, SalesReport::Delivery);
}
bool clsReport::orderOut1(const QString& c) {
    if (!codeMatches(c, kTradeDelivery) || !checkRight("R14")) return false;
    runDeliveryForTomorrow(env_, parent);
    return false;
}
bool clsReport::report4(const QString& c) {
    return reportframe::ReportFindWindow::openChecked(env_, codeMatches(c, kTradeDies), "R13",
                                                      [&] { return makeDieUsageWindow(env_, parent); });
}
bool clsReport::modleReport1(const QString& c) {
    return reportframe::ReportFindWindow::openChecked(env_, codeMatches(c, kAccountReport), "R13",
                                                      [&] { return makeDieRequisitionWindow(env_, parent); });
}
bool clsReport::find5(const QString& c) {
    if (!codeMatches(c, kAccountReport) || !checkRight("R05")) return false;
    return openPurchase(*this, PurchaseReport::ReceiptSummary);
}
bool clsReport::mjReport2(const QString& c) {
    if (!codeMatches(c, kAccountReport) || !checkRight("R13")) return false;
    reportframe::ReportFindWindow* w = nullptr;
    try {
        w = makeDieRegisterWindow(env_, parent);
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text(), QMessageBox::Critical);
        return false;
    }
    reportframe::ReportFindWindow::showModal(w);
    return false;
}
bool clsReport::lbFind2(const QString& c) {
    if (!codeMatches(c, kAccountReport) || !checkRight("R08")) return false;
    return openStock(*this, ProfileStock::Billet);
}
bool clsReport::scFind2(const QString& c) {
    if (!codeMatches(c, kAccountReport) || !checkRight("R07")) return false;
    return openStock(*this, ProfileStock::RawProfile);
}
bool clsReport::lbFind4(const QString& c) { return openSummary(c, MovementSummary::BilletOut); }
bool clsReport::scFind4(const QString& c) { return openSummary(c, MovementSummary::RawOut); }
bool clsReport::xcfind1(const QString& c) { return openSummary(c, MovementSummary::ProfileInOut); }
bool clsReport::scFind3(const QString& c) { return openSummary(c, MovementSummary::RawIn); }
bool clsReport::order1() {
    if (!checkRight("R07")) return false;
    return openPurchase(*this, PurchaseReport::OrderSummary);
}
bool clsReport::order2() {
    if (!checkRight("R07")) return false;
    return openPurchase(*this, PurchaseReport::OrderDetail);
}
bool clsReport::order3() {
    if (!checkRight("R14")) return false;
    return openSales(*this, SalesReport::SalesmanStats);
}
bool clsReport::order4() {
    if (!checkRight("R07")) return false;
    return openPurchase(*this, PurchaseReport::ProductStats);
}
bool clsReport::timeStock1(const QString& c) {
    if (!codeMatches(c, kTradeStock) || !checkRight("R07")) return false;
    return openStock(*this, ProfileStock::Profile, true);
}

bool clsReport::lbFind1(const QString& c) { return custWL(c); }

bool clsReport::custWL(const QString& c) {
    if (!codeMatches(c, kAccountReport) || !checkRight("R16")) return false;
    return open(*this, TradeReport::CustomerLedger);
}

bool clsReport::suppWL(const QString& c) {
    if (!codeMatches(c, kAccountReport) || !checkRight("R18")) return false;
    return open(*this, TradeReport::SupplierLedger);
}

bool clsReport::lbFind3(const QString& c) { return suppWL(c); }

bool clsReport::order5() {
    if (!checkRight("R15")) return false;
    return open(*this, TradeReport::CustomerBalances);
}

bool clsReport::order6() {
    if (!checkRight("R17")) return false;
    return open(*this, TradeReport::SupplierBalances);
}

bool clsReport::suppFind1(const QString& c) {
    if (!codeMatches(c, kAccountReport) || !checkRight("R17")) return false;
    return open(*this, TradeReport::SupplierStatement);
}

bool clsReport::custFind1(const QString& c) {
    if (!codeMatches(c, kAccountReport) || !checkRight("R15")) return false;
    return open(*this, TradeReport::CustomerStatement);
}

QStringList clsReport::methods() {
    return {QStringLiteral("timeStock"),
            QStringLiteral("dailySaleReport"),
            QStringLiteral("saleBetweenReport"),
            QStringLiteral("saleBetweenReport2"),
            QStringLiteral("itemInOutReport"),
            QStringLiteral("scItemInOutReport"),
            QStringLiteral("orderOut"),
            QStringLiteral("orderOut1"),
            QStringLiteral("report4"),
            QStringLiteral("modleReport1"),
            QStringLiteral("find5"),
            QStringLiteral("mjReport2"),
            QStringLiteral("lbFind1"),
            QStringLiteral("custWL"),
            QStringLiteral("suppWL"),
            QStringLiteral("lbFind2"),
            QStringLiteral("scFind2"),
            QStringLiteral("lbFind3"),
            QStringLiteral("lbFind4"),
            QStringLiteral("scFind4"),
            QStringLiteral("xcfind1"),
            QStringLiteral("scFind3"),
            QStringLiteral("order1"),
            QStringLiteral("order2"),
            QStringLiteral("order3"),
            QStringLiteral("order4"),
            QStringLiteral("order5"),
            QStringLiteral("order6"),
            QStringLiteral("timeStock1"),
            QStringLiteral("suppFind1"),
            QStringLiteral("custFind1")};
}

QStringList clsReport::methodsWithWindows() {
    return {QStringLiteral("lbFind1"),
            QStringLiteral("custWL"),
            QStringLiteral("suppWL"),
            QStringLiteral("lbFind3"),
            QStringLiteral("order5"),
            QStringLiteral("order6"),
            QStringLiteral("suppFind1"),
            QStringLiteral("custFind1"),
            QStringLiteral("timeStock"),
            QStringLiteral("timeStock1"),
            QStringLiteral("scFind2"),
            QStringLiteral("lbFind2"),
            QStringLiteral("dailySaleReport"),
            QStringLiteral("saleBetweenReport"),
            QStringLiteral("saleBetweenReport2"),
            QStringLiteral("order3"),
            QStringLiteral("orderOut"),
            QStringLiteral("orderOut1"),
            QStringLiteral("order1"),
            QStringLiteral("order2"),
            QStringLiteral("order4"),
            QStringLiteral("find5"),
            QStringLiteral("itemInOutReport"),
            QStringLiteral("scItemInOutReport"),
            QStringLiteral("lbFind4"),
            QStringLiteral("scFind4"),
            QStringLiteral("xcfind1"),
            QStringLiteral("scFind3"),
            QStringLiteral("report4"),
            QStringLiteral("modleReport1"),
            QStringLiteral("mjReport2")};
}

bool clsReport::call(const QString& method, const QString& code, const QVariantMap&) {
    using Coded = bool (clsReport::*)(const QString&);
    using Plain = bool (clsReport::*)();
    static const QHash<QString, Coded> coded = {
        {QStringLiteral("timeStock"), &clsReport::timeStock},
        {QStringLiteral("dailySaleReport"), &clsReport::dailySaleReport},
        {QStringLiteral("saleBetweenReport"), &clsReport::saleBetweenReport},
        {QStringLiteral("saleBetweenReport2"), &clsReport::saleBetweenReport2},
        {QStringLiteral("itemInOutReport"), &clsReport::itemInOutReport},
        {QStringLiteral("scItemInOutReport"), &clsReport::scItemInOutReport},
        {QStringLiteral("orderOut"), &clsReport::orderOut},
        {QStringLiteral("orderOut1"), &clsReport::orderOut1},
        {QStringLiteral("report4"), &clsReport::report4},
        {QStringLiteral("modleReport1"), &clsReport::modleReport1},
        {QStringLiteral("find5"), &clsReport::find5},
        {QStringLiteral("mjReport2"), &clsReport::mjReport2},
        {QStringLiteral("lbFind1"), &clsReport::lbFind1},
        {QStringLiteral("custWL"), &clsReport::custWL},
        {QStringLiteral("suppWL"), &clsReport::suppWL},
        {QStringLiteral("lbFind2"), &clsReport::lbFind2},
        {QStringLiteral("scFind2"), &clsReport::scFind2},
        {QStringLiteral("lbFind3"), &clsReport::lbFind3},
        {QStringLiteral("lbFind4"), &clsReport::lbFind4},
        {QStringLiteral("scFind4"), &clsReport::scFind4},
        {QStringLiteral("xcfind1"), &clsReport::xcfind1},
        {QStringLiteral("scFind3"), &clsReport::scFind3},
        {QStringLiteral("timeStock1"), &clsReport::timeStock1},
        {QStringLiteral("suppFind1"), &clsReport::suppFind1},
        {QStringLiteral("custFind1"), &clsReport::custFind1}};
    static const QHash<QString, Plain> plain = {
        {QStringLiteral("order1"), &clsReport::order1}, {QStringLiteral("order2"), &clsReport::order2},
        {QStringLiteral("order3"), &clsReport::order3}, {QStringLiteral("order4"), &clsReport::order4},
        {QStringLiteral("order5"), &clsReport::order5}, {QStringLiteral("order6"), &clsReport::order6}};
    if (auto it = coded.constFind(method); it != coded.constEnd()) return (this->**it)(code);
    if (auto it = plain.constFind(method); it != plain.constEnd()) return (this->**it)();
    return false;
}

}  // namespace tradereport
