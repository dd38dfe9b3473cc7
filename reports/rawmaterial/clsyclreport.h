#pragma once

#include <QString>
#include <QStringList>

#include "reports/stock/clsreport.h"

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

// The entry class of the raw-material report library (VuskYCLReport): the stock library's methods
// (but its finished-goods current stock and older summary) and report6. Its table (clsyclreport.cpp)
// is the stock library's with this library's own reports and rights in place; the reports both
// share open the stock library's windows. Each method compares its access code (exactly, letter
// case included), then checks the user's right, then opens its window modally; a criteria window
// that ran its report hides and leaves its result window open, so the method returns while the
// result stays on screen. Every method returns false.
class clsReport : public stockreport::StockMethods {
public:
    explicit clsReport(kv::Database* db = nullptr);

    bool report6(const QString& strSerialNo) { return open("report6", strSerialNo); }

    static const reportframe::EntryTable& table();
    static QStringList methods() { return table().methods(); }
    static QStringList methodsWithWindows() { return table().methodsWithWindows(); }
};

}  // namespace yclreport
