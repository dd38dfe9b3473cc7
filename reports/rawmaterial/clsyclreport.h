#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "reports/frame/reportenv.h"
#include "reports/stock/clsreport.h"

class QWidget;

namespace yclreport {

// The access codes are the stock library's (shared with the main program).
using stockreport::kBalanceCode;
using stockreport::kBillSumCode;
using stockreport::kDailyCode;
using stockreport::kDateRangeCode;
using stockreport::kDetailCode;
using stockreport::kLedgerCode;
using stockreport::kNoticeCode;
using stockreport::kSummaryCode;

// The entry class of the raw-material report library (VuskYCLReport). Each method compares its
// access code (exactly, letter case included), then checks the user's right, then opens its window
// modally; a criteria window that ran its report hides and leaves its result window open, so the
// method returns while the result stays on screen. Every method returns false. The reports it
// shares with the stock library open that library's windows; methods whose reports this build does
// not carry yet open nothing.
class clsReport {
public:
    // Reads the published session; `db` (tests) is used for every synchronous step.
    explicit clsReport(kv::Database* db = nullptr);

    QWidget* parent = nullptr;  // parent of the windows

    bool inOutDaily(const QString& strSerialNo);                            // R11
    bool inOutDateReport(const QString& strSerialNo);                       // R11
    bool inOutSum();                                                        // R03
    bool goodsInOutSum();                                                   // R11
    bool goodsBillInOutSum(const QString& strSerialNo);                     // R01
    bool goodsNotice(const QString& strSerialNo);                           // R07
    bool goodsNotice2();                                                    // R07
    bool goodsInOutDetail(const QString& strSerialNo);                      // R02
    bool inOutSumDate(const QString& strPath, const QString& strSerialNo);  // R03
    bool goodsDetailByItem(const QString& strSerialNo);                     // R04
    bool report1(const QString& strSerialNo);                               // R05
    bool report3(const QString& strSerialNo);                               // R05
    bool report5(const QString& strSerialNo);                               // R06
    bool report7(const QString& strSerialNo);                               // R14
    bool report9(const QString& strSerialNo);                               // R14
    bool report6(const QString& strSerialNo);                               // R07
    bool timeStockYCL();                                                    // R08

    // The methods in interface order, and those that open a window in this build (the launch pad
    // offers only those).
    static QStringList methods();
    static QStringList methodsWithWindows();
    // Calls a method by name with the caller's access code and arguments (aviPath).
    bool call(const QString& method, const QString& accessCode, const QVariantMap& args = {});

    reportframe::ReportEnv& env() { return env_; }
    const QString& animationPath() const { return animationPath_; }

private:
    bool checkRight(const char* code);
    // The stock library's entry class on this library's settings, for the reports both share.
    stockreport::clsReport shared() const;

    reportframe::ReportEnv env_;
    QString animationPath_;
};

}  // namespace yclreport
