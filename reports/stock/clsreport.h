#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "common/accesscodes.h"
#include "reports/frame/reportenv.h"

class QWidget;

namespace stockreport {

// Access codes of the methods (shared with the main program).
inline constexpr const char* kDailyCode = vusk::access::kDailyReport;          // inOutDaily
inline constexpr const char* kDateRangeCode = vusk::access::kDateRangeReport;  // inOutDateReport
inline constexpr const char* kBillSumCode = vusk::access::kBillSummary;        // goodsBillInOutSum
inline constexpr const char* kNoticeCode = vusk::access::kStockNotice;         // goodsNotice
inline constexpr const char* kDetailCode = vusk::access::kMovementDetail;      // goodsInOutDetail
inline constexpr const char* kBalanceCode = vusk::access::kBalanceSummary;     // inOutSumDate
inline constexpr const char* kLedgerCode = vusk::access::kStockLedger;         // goodsDetailByItem
inline constexpr const char* kSummaryCode = vusk::access::kSummaryReport;      // report1 ... report9

// The entry class of the stock report library (VuskReport). Each method compares its access code
// (exactly, letter case included) and checks the user's right before it opens its first window,
// modally; a criteria window that ran its report hides and leaves its result window open, so the
// method returns while the result stays on screen. Every method returns false.
class clsReport {
public:
    // Reads the published session; `db` (tests) is used for every synchronous step.
    explicit clsReport(kv::Database* db = nullptr);

    QWidget* parent = nullptr;  // parent of the windows

    bool timeStock();                                                       // R07
    bool inOutDaily(const QString& strSerialNo);                            // R11
    bool inOutDateReport(const QString& strSerialNo);                       // R11
    bool inOutSum();                                                        // R11
    bool goodsInOutSum();                                                   // R11
    bool goodsBillInOutSum(const QString& strSerialNo);                     // R09
    bool goodsNotice(const QString& strSerialNo);                           // R07
    bool goodsNotice2();                                                    // R07
    bool goodsInOutDetail(const QString& strSerialNo);                      // R10
    bool inOutSumDate(const QString& strPath, const QString& strSerialNo);  // R11
    bool goodsDetailByItem(const QString& strSerialNo);                     // R12
    bool report1(const QString& strSerialNo);                               // R13
    bool report3(const QString& strSerialNo);                               // R05
    bool report5(const QString& strSerialNo);                               // R14
    bool report7(const QString& strSerialNo);                               // R14
    bool report9(const QString& strSerialNo);                               // R14
    bool timeStockYCL();                                                    // R08

    // The older 收发存汇总表 of the period that holds a day (no caller in the main program); R11.
    bool inOutSumByPeriod();

    // Current stock summed per warehouse and item (variant 1, with batches) or with the items'
    // stock limits (variant 2), of finished goods or raw materials; R07 or R08.
    bool timeStockGroups(bool rawMaterial, int variant);
    // Current stock in the picking mode: 下推 puts the chosen items into this session's picked-items
    // buffer for the bill that asked; R07 or R08.
    bool timeStockPick(bool rawMaterial);

    // The methods in interface order, and those that open a window in this build (the launch pad
    // offers only those).
    static QStringList methods();
    static QStringList methodsWithWindows();
    // Calls a method by name with the caller's access code and arguments (strPath).
    bool call(const QString& method, const QString& accessCode, const QVariantMap& args = {});

    reportframe::ReportEnv& env() { return env_; }
    const QString& animationPath() const { return animationPath_; }

private:
    bool checkRight(const char* code);

    reportframe::ReportEnv env_;
    QString animationPath_;
};

}  // namespace stockreport
