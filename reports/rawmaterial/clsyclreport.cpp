#include "reports/rawmaterial/clsyclreport.h"

#include "reports/rawmaterial/purchasesummary.h"
#include "reports/rawmaterial/rawbalance.h"
#include "reports/rawmaterial/rawcurrentstock.h"
#include "reports/rawmaterial/rawdetail.h"
#include "reports/rawmaterial/rawledger.h"
#include "reports/rawmaterial/rawsummaries.h"

namespace yclreport {

const reportframe::EntryTable& clsReport::table() {
    static const reportframe::EntryTable t = [] {
        // the stock library's methods, but its finished-goods current stock and its older summary
        reportframe::EntryTable t = stockreport::clsReport::table();
        t.remove("timeStock");
        t.remove("inOutSumByPeriod");
        // this library's own reports, each under its own right
        const auto own = [&t](const char* method, const char* right, reportframe::WindowFactory make) {
            t.row(method).right = right;
            t.row(method).make = std::move(make);
        };
        own("inOutSum", "R03", makeRawBalanceWindow);
        own("goodsBillInOutSum", "R01", makeRawBillSummaryWindow);
        own("goodsInOutDetail", "R02", makeRawMovementDetailWindow);
        own("inOutSumDate", "R03", makeRawBalanceWindow);
        own("goodsDetailByItem", "R04", makeRawLedgerWindow);
        own("report1", "R05", makeSupplierPurchaseWindow);
        own("report3", "R05", makePurchaseReceiptWindow);
        own("report5", "R06", makeRequisitionSummaryWindow);
        own("timeStockYCL", "R08", makeRawCurrentStockWindow);
        t.insertBefore("timeStockYCL", {"report6", kSummaryCode, "R07", makePurchaseOrderWindow});
        // The stock library's windows this library carries keep that library's frozen-column
        // counts, as they keep its widths and templates: the same windows under the same keys.
        // inOutDaily and inOutDateReport keep this library's.
        for (const char* carried : {"goodsInOutSum", "goodsNotice", "goodsNotice2", "report7", "report9"})
            t.row(carried).commonLockSection = true;
        return t;
    }();
    return t;
}

clsReport::clsReport(kv::Database* db) : StockMethods(table(), db) {
    // the frozen-column counts of this library stay apart from the stock library's of the same key
    env_.values.lockSection = QStringLiteral("LockColsYCL");
}

}  // namespace yclreport
