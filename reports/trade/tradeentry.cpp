/*
 * Binds each report method name to the access code it takes, the user right it needs and the
 * function that builds its criteria window. The table is the single source for this: a named
 * method only hands its own name and the caller's code to open(), and a call by name finds the
 * same row. The window builders share one signature, environment and parent, so templates, small
 * adapters and plain makers can stand side by side in the table. Printing goes a separate way,
 * through the print path fetched from the environment.
 */
#include "reports/trade/tradeentry.h"

#include <type_traits>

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

using reportframe::ReportEnv;
using reportframe::ReportFindWindow;

// A window that reads its result list's columns as it is built: when they cannot be read, the
// failure is shown and nothing opens.
ReportFindWindow* unlessUnreadable(const std::function<ReportFindWindow*()>& make) {
    // The maker has to run inside the try, because the column read happens while the window is
    // being constructed. Only kv::DbError is handled; any other exception passes on to the caller.
    try {
        return make();
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text(), QMessageBox::Critical);
        // Null tells the caller there is no window; the user has already seen the reason.
        return nullptr;
    }
}

// The window of one report of a family, each family by its kind.
template <auto kind>
ReportFindWindow* window(const ReportEnv& env, QWidget* parent) {
    using Kind = decltype(kind);
    // The branch is picked at compile time from the enum type of the template argument:
    // window<SalesReport::Daily> has Kind SalesReport and becomes makeSalesWindow(env,
    // SalesReport::Daily, parent). Discarded branches are not instantiated, so a maker never meets
    // another family's enum. The last else takes whatever is left, here MovementSummary, so a new
    // family needs its own branch above it.
    if constexpr (std::is_same_v<Kind, TradeReport>)
        return unlessUnreadable([&] { return makeTradeWindow(env, kind, parent); });
    else if constexpr (std::is_same_v<Kind, SalesReport>)
        return makeSalesWindow(env, kind, parent);
    else if constexpr (std::is_same_v<Kind, PurchaseReport>)
        return makePurchaseWindow(env, kind, parent);
    else if constexpr (std::is_same_v<Kind, ProfileStock>)
        return makeProfileStockWindow(env, kind, parent);
    else if constexpr (std::is_same_v<Kind, BalanceKind>)
        return makeBalanceWindow(env, kind, parent);
    else
        return makeMovementSummaryWindow(env, kind, parent);
}

// Adapter that gives the die register the same DbError handling as the TradeReport windows while
// keeping the signature the table expects.
ReportFindWindow* dieRegister(const ReportEnv& env, QWidget* parent) {
    return unlessUnreadable([&] { return makeDieRegisterWindow(env, parent); });
}

// Builds the same ProfileStock::Profile window as the timeStock row, but with the extra last
// argument set to true, which the window template has no way to pass.
ReportFindWindow* profileStockPick(const ReportEnv& env, QWidget* parent) {
    return makeProfileStockWindow(env, ProfileStock::Profile, parent, true);
}

// Its row carries Shown::AsBuilt, since the query is run here and the criteria window must not be
// brought up afterwards.
ReportFindWindow* deliveryTomorrow(const ReportEnv& env, QWidget* parent) {
    return runDeliveryForTomorrow(env, parent);
}

}  // namespace

const reportframe::EntryTable& clsReport::table() {
    using reportframe::Shown;
    // Built once, on the first call, and kept until the program ends, so references to it stay
    // valid. A row holds name, code, right, builder and, where needed, how the window is shown; a
    // null code marks methods that take none. Row order matters: the tests expect 31 methods with
    // timeStock1, suppFind1 and custFind1 at indexes 28 to 30.
    static const reportframe::EntryTable t = {
        {"timeStock", kTradeStock, "R07", window<ProfileStock::Profile>},
        {"dailySaleReport", kTradeSales, "R14", window<SalesReport::Daily>},
        {"saleBetweenReport", kTradeSales, "R14", window<SalesReport::Between>},
        {"saleBetweenReport2", kTradeSales, "R14", window<SalesReport::Salesman>},
        {"itemInOutReport", kTradeInOut, "R11", window<BalanceKind::Profile>},
        {"scItemInOutReport", kTradeInOut, "R11", window<BalanceKind::RawProfile>},
        {"orderOut", kTradeDelivery, "R14", window<SalesReport::Delivery>},
        // the orders due tomorrow at once, the criteria window hidden
        {"orderOut1", kTradeDelivery, "R14", deliveryTomorrow, Shown::AsBuilt},
        {"report4", kTradeDies, "R13", makeDieUsageWindow},
        {"modleReport1", kAccountReport, "R13", makeDieRequisitionWindow},
        {"find5", kAccountReport, "R05", window<PurchaseReport::ReceiptSummary>},
        {"mjReport2", kAccountReport, "R13", dieRegister},
        {"lbFind1", kAccountReport, "R16", window<TradeReport::CustomerLedger>},  // 客户往来账
        {"custWL", kAccountReport, "R16", window<TradeReport::CustomerLedger>},
        {"suppWL", kAccountReport, "R18", window<TradeReport::SupplierLedger>},  // 供应商往来账
        {"lbFind2", kAccountReport, "R08", window<ProfileStock::Billet>},
        {"scFind2", kAccountReport, "R07", window<ProfileStock::RawProfile>},
        {"lbFind3", kAccountReport, "R18", window<TradeReport::SupplierLedger>},
        {"lbFind4", kAccountReport, "R09", window<MovementSummary::BilletOut>},
        {"scFind4", kAccountReport, "R09", window<MovementSummary::RawOut>},
        {"xcfind1", kAccountReport, "R09", window<MovementSummary::ProfileInOut>},
        {"scFind3", kAccountReport, "R09", window<MovementSummary::RawIn>},
        {"order1", nullptr, "R07", window<PurchaseReport::OrderSummary>},
        {"order2", nullptr, "R07", window<PurchaseReport::OrderDetail>},
        {"order3", nullptr, "R14", window<SalesReport::SalesmanStats>},
        {"order4", nullptr, "R07", window<PurchaseReport::ProductStats>},
        {"order5", nullptr, "R15", window<TradeReport::CustomerBalances>},  // 客户应收款报表
        {"order6", nullptr, "R17", window<TradeReport::SupplierBalances>},  // 供应商应付款报表
        {"timeStock1", kTradeStock, "R07", profileStockPick},
        {"suppFind1", kAccountReport, "R17", window<TradeReport::SupplierStatement>},  // 供应商应付款(时间段)
        {"custFind1", kAccountReport, "R15", window<TradeReport::CustomerStatement>},  // 客户应收款(时间段)
    };
    return t;
}

// Calling table() before the base exists is fine because it is static and touches no member.
clsReport::clsReport(kv::Database* db) : ReportEntry(table(), db) {}

// The named methods the main program and the tests call.
bool clsReport::timeStock(const QString& code) { return open("timeStock", code); }
// The string must match a table row exactly; the compiler cannot check it. The tests expect false
// both when the right is missing and when the window did open, so the result is no sign that a
// window appeared.
bool clsReport::dailySaleReport(const QString& code) { return open("dailySaleReport", code); }
bool clsReport::saleBetweenReport(const QString& code) { return open("saleBetweenReport", code); }
bool clsReport::saleBetweenReport2(const QString& code) { return open("saleBetweenReport2", code); }
bool clsReport::itemInOutReport(const QString& code) { return open("itemInOutReport", code); }
bool clsReport::scItemInOutReport(const QString& code) { return open("scItemInOutReport", code); }
bool clsReport::orderOut(const QString& code) { return open("orderOut", code); }
// Takes the same code and right as orderOut, but goes straight to the result for tomorrow.
bool clsReport::orderOut1(const QString& code) { return open("orderOut1", code); }
bool clsReport::report4(const QString& code) { return open("report4", code); }
bool clsReport::modleReport1(const QString& code) { return open("modleReport1", code); }
bool clsReport::find5(const QString& code) { return open("find5", code); }
bool clsReport::mjReport2(const QString& code) { return open("mjReport2", code); }
// Opens the same ledger as custWL, under the same code and right; a change to one row has to be
// made in the other too. suppWL and lbFind3 form such a pair as well.
bool clsReport::lbFind1(const QString& code) { return open("lbFind1", code); }
bool clsReport::custWL(const QString& code) { return open("custWL", code); }
bool clsReport::suppWL(const QString& code) { return open("suppWL", code); }
// Needs the account report code although it shows stock: given the code of timeStock, it opens
// nothing and shows no message.
bool clsReport::lbFind2(const QString& code) { return open("lbFind2", code); }
bool clsReport::scFind2(const QString& code) { return open("scFind2", code); }
bool clsReport::lbFind3(const QString& code) { return open("lbFind3", code); }
bool clsReport::lbFind4(const QString& code) { return open("lbFind4", code); }
bool clsReport::scFind4(const QString& code) { return open("scFind4", code); }
bool clsReport::xcfind1(const QString& code) { return open("xcfind1", code); }
bool clsReport::scFind3(const QString& code) { return open("scFind3", code); }
// order1 to order6 pass no code, in line with the null code in their rows; the right is still
// checked.
bool clsReport::order1() { return open("order1"); }
bool clsReport::order2() { return open("order2"); }
bool clsReport::order3() { return open("order3"); }
bool clsReport::order4() { return open("order4"); }
bool clsReport::order5() { return open("order5"); }
bool clsReport::order6() { return open("order6"); }
bool clsReport::timeStock1(const QString& code) { return open("timeStock1", code); }
bool clsReport::suppFind1(const QString& code) { return open("suppFind1", code); }
bool clsReport::custFind1(const QString& code) { return open("custFind1", code); }

// Looked up from env_ on each call, so no reference to it is kept in this class.
ReportPrintPath& clsReport::printPath() { return ReportPrintPath::library(env_); }
void clsReport::printBill() { printPath().printBill(); }
bool clsReport::saveSetupInfo() { return printPath().saveSetupInfo(); }

}  // namespace tradereport
