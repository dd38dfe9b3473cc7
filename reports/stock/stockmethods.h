#pragma once

#include <QString>

#include "reports/frame/reportentry.h"

namespace stockreport {

// The methods the stock and raw-material libraries both answer to, by the same names and with the
// same access codes; each library's table says which window each opens under which right. Every
// method returns false.
class StockMethods : public reportframe::ReportEntry {
public:
    bool inOutDaily(const QString& strSerialNo) { return open("inOutDaily", strSerialNo); }
    bool inOutDateReport(const QString& strSerialNo) { return open("inOutDateReport", strSerialNo); }
    bool inOutSum() { return open("inOutSum"); }
    bool goodsInOutSum() { return open("goodsInOutSum"); }
    bool goodsBillInOutSum(const QString& strSerialNo) { return open("goodsBillInOutSum", strSerialNo); }
    bool goodsNotice(const QString& strSerialNo) { return open("goodsNotice", strSerialNo); }
    bool goodsNotice2() { return open("goodsNotice2"); }
    bool goodsInOutDetail(const QString& strSerialNo) { return open("goodsInOutDetail", strSerialNo); }
    // The animation path is kept (once the code matched) and never shown.
    bool inOutSumDate(const QString& strPath, const QString& strSerialNo) {
        return open("inOutSumDate", strSerialNo, {{QStringLiteral("aviPath"), strPath}});
    }
    bool goodsDetailByItem(const QString& strSerialNo) { return open("goodsDetailByItem", strSerialNo); }
    bool report1(const QString& strSerialNo) { return open("report1", strSerialNo); }
    bool report3(const QString& strSerialNo) { return open("report3", strSerialNo); }
    bool report5(const QString& strSerialNo) { return open("report5", strSerialNo); }
    bool report7(const QString& strSerialNo) { return open("report7", strSerialNo); }
    bool report9(const QString& strSerialNo) { return open("report9", strSerialNo); }
    bool timeStockYCL() { return open("timeStockYCL"); }

protected:
    using ReportEntry::ReportEntry;
};

}  // namespace stockreport
