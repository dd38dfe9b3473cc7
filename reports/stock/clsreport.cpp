/*
 * Maps report names to the functions that build their windows, and adds a few calls that the table
 * cannot express because they take arguments. Each table entry pairs a name with a code, a right
 * and a factory, and some also say how the window is shown. The constructor hands the table to the
 * base class, while the methods with arguments open their windows through openModal with the same
 * rights as the matching entries. Printing calls are passed on to the shared print path.
 */
#include "reports/stock/clsreport.h"

#include <QCheckBox>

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
#include "reports/stock/stockprint.h"

namespace stockreport {

namespace {

using reportframe::EntryMethod;
using reportframe::ReportEnv;
using reportframe::ReportFindWindow;
using reportframe::Shown;

// The kind is a template argument so that each instance is a plain function of environment and
// parent, the form a table entry takes.
template <StockKind kind>
ReportFindWindow* currentStock(const ReportEnv& env, QWidget* parent) {
    return makeCurrentStockWindow(env, kind, 0, parent);
}

template <InOutKind kind>
ReportFindWindow* inOut(const ReportEnv& env, QWidget* parent) {
    return makeInOutWindow(env, kind, parent);
}

// 存货存量比较表 per batch at once, with the criteria window's code range as it starts; the result
// window shows modeless, the criteria window stays hidden. Nothing stays after a failure.
ReportFindWindow* noticePerBatch(const ReportEnv& env, QWidget* parent) {
    ReportFindWindow* find = makeNoticeWindow(env, parent);
    QCheckBox* batch = find->panel()->check(reportframe::Criterion::Batch);
    // The box is ticked only for this one run. Its former state is put back before the result is
    // looked at, so success and failure both leave the criteria as they were.
    const bool kept = batch->isChecked();
    batch->setChecked(true);
    const bool ok = find->runQuery();
    batch->setChecked(kept);
    if (!ok) {
        find->unload();
        return nullptr;
    }
    find->resultWindow()->show();
    find->resultWindow()->raise();
    return find;
}

}  // namespace

const reportframe::EntryTable& clsReport::table() {
    // Built on the first call and kept from then on. Entries may share a factory and differ in the
    // rest: inOutSum and inOutSumDate both use makeBalanceSummaryWindow, but only the second has a
    // code and keepsPath.
    static const reportframe::EntryTable t = {
        {"timeStock", nullptr, "R07", currentStock<StockKind::Finished>},
        {"inOutDaily", kDailyCode, "R11", inOut<InOutKind::Daily>},
        {"inOutDateReport", kDateRangeCode, "R11", inOut<InOutKind::DateRange>},
        {"inOutSum", nullptr, "R11", makeBalanceSummaryWindow},
        {"goodsInOutSum", nullptr, "R11", makeGoodsSumWindow},
        {"goodsBillInOutSum", kBillSumCode, "R09", makeBillSummaryWindow, Shown::OwnLoop},
        // the result window first, empty; closing it sends its criteria window away too
        {"goodsNotice", kNoticeCode, "R07", makeNoticeWindow, Shown::ResultFirst},
        {"goodsNotice2", nullptr, "R07", noticePerBatch, Shown::AsBuilt},
        {"goodsInOutDetail", kDetailCode, "R10", makeMovementDetailWindow},
        {.name = "inOutSumDate",
         .code = kBalanceCode,
         .right = "R11",
         .make = makeBalanceSummaryWindow,
         .keepsPath = true},
        {"goodsDetailByItem", kLedgerCode, "R12", makeStockLedgerWindow},
        {"report1", kSummaryCode, "R13", makeTeamOutputWindow},
        {"report3", kSummaryCode, "R05", makeReceiptSummaryWindow},
        {"report5", kSummaryCode, "R14", makeSalesSummaryWindow},
        {"report7", kSummaryCode, "R14", makeCustomerProductWindow},
        {"report9", kSummaryCode, "R14", makeProductSalesWindow},
        {"timeStockYCL", nullptr, "R08", currentStock<StockKind::RawMaterial>},
        {.name = "inOutSumByPeriod",
         .code = nullptr,
         .right = "R11",
         .make = inOut<InOutKind::Period>,
         .extra = true},
    };
    return t;
}

clsReport::clsReport(kv::Database* db) : StockMethods(table(), db) { installStockLedgerDrill(); }

bool clsReport::timeStockGroups(bool rawMaterial, int variant) {
    // Variant 0 is what the table's own timeStock entries open, so it is refused here like any
    // other number, before a window is made.
    if (variant != 1 && variant != 2) return false;
    // The lambda captures by reference, so it must be called before openModal returns.
    return openModal(rawMaterial ? "R08" : "R07", [&] {
        return makeCurrentStockWindow(env_, rawMaterial ? StockKind::RawMaterial : StockKind::Finished,
                                      variant, parent);
    });
}

bool clsReport::timeStockPick(bool rawMaterial) {
    // Same rights and variant 0 as the table's timeStock and timeStockYCL; only the additional
    // true argument sets this window apart.
    return openModal(rawMaterial ? "R08" : "R07", [&] {
        return makeCurrentStockWindow(env_, rawMaterial ? StockKind::RawMaterial : StockKind::Finished, 0,
                                      parent, true);
    });
}

// The path is fetched from env_ on each call; the two methods below go through here, so they reach
// it the same way.
StockPrintPath& clsReport::printPath() { return StockPrintPath::library(env_); }
void clsReport::printBill() { printPath().printBill(); }
bool clsReport::saveSetupInfo() { return printPath().saveSetupInfo(); }

}  // namespace stockreport
