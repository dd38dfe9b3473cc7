#pragma once

// Access codes: the fixed text a caller passes in `strSerialNo` and the library compares,
// case-sensitively, with its own code for that role. Header-only, shared by the main program and
// the libraries.

namespace vusk::access {

inline constexpr const char* kBillOpen = "kvBillOpen-4a17";          // newInfo of the stock-shape libraries
inline constexpr const char* kBillQuery = "kvBillFind-82c3";         // findInfo of the same
inline constexpr const char* kSalesBillOpen = "kvSaleOpen-19d5";     // newInfo of the sales-shape libraries
inline constexpr const char* kSalesBillQuery = "kvSaleFind-6e02";    // findInfo of the same
inline constexpr const char* kLayoutDesigner = "kvLayout-3b91";      // selfBill, selfBillD/P/FP/Q
inline constexpr const char* kResultSetup = "kvResult-c7e4";         // selfResult, selfResult1
inline constexpr const char* kImportExport = "kvImExport-58fa";      // imExportData
inline constexpr const char* kAccountReport = "kvAccRpt-0d63";       // custWL, suppWL, custFind1, suppFind1
inline constexpr const char* kBillSummary = "kvBillSum-a245";        // goodsBillInOutSum
inline constexpr const char* kMovementDetail = "kvMoveDetail-71bc";  // goodsInOutDetail
inline constexpr const char* kBalanceSummary = "kvBalSum-e93f";      // inOutSumDate
inline constexpr const char* kStockLedger = "kvLedger-2f08";         // goodsDetailByItem
inline constexpr const char* kSummaryReport = "kvSumRpt-96d1";       // report1, report3, report5, report6
inline constexpr const char* kDailyReport = "kvDaily-3c57";          // inOutDaily
inline constexpr const char* kDateRangeReport = "kvDateRpt-b410";    // inOutDateReport
inline constexpr const char* kStockNotice = "kvNotice-6a2d";         // goodsNotice
inline constexpr const char* kUserReportManager = "kvSelfMgr-4c2e";  // selfReport
inline constexpr const char* kUserReportRun = "kvSelfRun-d81a";      // exeSelfReport
inline constexpr const char* kBaseData = "kvBaseData-5e70";          // showBaseData
inline constexpr const char* kOtherData = "kvOtherData-b3c9";        // showOtherData
inline constexpr const char* kOtherDataPick = "kvOtherPick-17f4";    // pickOtherData
inline constexpr const char* kBaseDataClass = "kvBaseClass-8a5d";    // showCustomizer
inline constexpr const char* kMeasureUnit = "kvUnit-5d1e";           // showUnits, pickUnit
// The trade report library's roles (clsReport of VuskYSKReport); kAccountReport is its code F.
inline constexpr const char* kTradeStock = "kvTrSt1";     // timeStock, timeStock1 (code A)
inline constexpr const char* kTradeSales = "kvTrSa2";     // dailySaleReport, saleBetweenReport(2) (code B)
inline constexpr const char* kTradeInOut = "kvTrInO-3d";  // itemInOutReport, scItemInOutReport (code C)
inline constexpr const char* kTradeDelivery = "kvTrDeliv-91e";  // orderOut, orderOut1 (code D)
inline constexpr const char* kTradeDies = "kvTrDie4";           // report4 (code E)
inline constexpr const char* kPick = "kvBillPick-e06b";  // the pickers of the order and notice libraries

}  // namespace vusk::access
