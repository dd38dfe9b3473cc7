#pragma once

#include <QString>
#include <QStringList>

#include "common/accesscodes.h"
#include "reports/stock/stockmethods.h"

namespace stockreport {

class StockPrintPath;

// Access codes of the methods (shared with the main program).
inline constexpr const char* kDailyCode = vusk::access::kDailyReport;          // inOutDaily
inline constexpr const char* kDateRangeCode = vusk::access::kDateRangeReport;  // inOutDateReport
inline constexpr const char* kBillSumCode = vusk::access::kBillSummary;        // goodsBillInOutSum
inline constexpr const char* kNoticeCode = vusk::access::kStockNotice;         // goodsNotice
inline constexpr const char* kDetailCode = vusk::access::kMovementDetail;      // goodsInOutDetail
inline constexpr const char* kBalanceCode = vusk::access::kBalanceSummary;     // inOutSumDate
inline constexpr const char* kLedgerCode = vusk::access::kStockLedger;         // goodsDetailByItem
inline constexpr const char* kSummaryCode = vusk::access::kSummaryReport;      // report1 ... report9

// The entry class of the stock report library (VuskReport): its table (clsreport.cpp) gives each
// method's code, right and window. A method compares its access code (exactly, letter case
// included) and checks the user's right before it opens its first window, modally; a criteria
// window that ran its report hides and leaves its result window open, so the method returns while
// the result stays on screen. Every method returns false.
class clsReport : public StockMethods {
public:
    explicit clsReport(kv::Database* db = nullptr);

    bool timeStock() { return open("timeStock"); }
    // The older 收发存汇总表 of the period that holds a day (no caller in the main program).
    bool inOutSumByPeriod() { return open("inOutSumByPeriod"); }

    // Current stock summed per warehouse and item (variant 1, with batches) or with the items'
    // stock limits (variant 2), of finished goods or raw materials; R07 or R08.
    bool timeStockGroups(bool rawMaterial, int variant);
    // Current stock in the picking mode: 下推 puts the chosen items into this session's picked-items
    // buffer for the bill that asked; R07 or R08.
    bool timeStockPick(bool rawMaterial);

    // The library's direct grid printing, which no menu reaches: its current report id and page
    // settings, printBill (ids 100, 101, 102, 104 and 133) and saveSetupInfo (tblPrintInfo).
    StockPrintPath& printPath();
    void printBill();
    bool saveSetupInfo();

    static const reportframe::EntryTable& table();
    static QStringList methods() { return table().methods(); }
    static QStringList methodsWithWindows() { return table().methodsWithWindows(); }
};

}  // namespace stockreport
