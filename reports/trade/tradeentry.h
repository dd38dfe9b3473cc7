#pragma once

#include <QString>
#include <QStringList>

#include "common/accesscodes.h"
#include "reports/frame/reportentry.h"

namespace tradereport {

class ReportPrintPath;

// The entry class of the trade report library (VuskYSKReport): its table (tradeentry.cpp) gives each
// method's code, right and window. Each method compares its access code (exactly, letter case
// included), then checks the user's right, then opens its criteria window modally with a context of
// its own; order1 to order6 take no code. A criteria window that ran its report hides and leaves its
// result window open. Every method returns false.
class clsReport : public reportframe::ReportEntry {
public:
    explicit clsReport(kv::Database* db = nullptr);

    bool timeStock(const QString& strSerialNo);
    bool dailySaleReport(const QString& strSerialNo);
    bool saleBetweenReport(const QString& strSerialNo);
    bool saleBetweenReport2(const QString& strSerialNo);
    bool itemInOutReport(const QString& strSerialNo);
    bool scItemInOutReport(const QString& strSerialNo);
    bool orderOut(const QString& strSerialNo);
    bool orderOut1(const QString& strSerialNo);
    bool report4(const QString& strSerialNo);
    bool modleReport1(const QString& strSerialNo);
    bool find5(const QString& strSerialNo);
    bool mjReport2(const QString& strSerialNo);
    bool lbFind1(const QString& strSerialNo);
    bool custWL(const QString& strSerialNo);
    bool suppWL(const QString& strSerialNo);
    bool lbFind2(const QString& strSerialNo);
    bool scFind2(const QString& strSerialNo);
    bool lbFind3(const QString& strSerialNo);
    bool lbFind4(const QString& strSerialNo);
    bool scFind4(const QString& strSerialNo);
    bool xcfind1(const QString& strSerialNo);
    bool scFind3(const QString& strSerialNo);
    bool order1();
    bool order2();
    bool order3();
    bool order4();
    bool order5();
    bool order6();
    bool timeStock1(const QString& strSerialNo);
    bool suppFind1(const QString& strSerialNo);
    bool custFind1(const QString& strSerialNo);

    static const reportframe::EntryTable& table();
    static QStringList methods() { return table().methods(); }
    static QStringList methodsWithWindows() { return table().methodsWithWindows(); }

    // The library's direct grid printing, which no menu reaches: its current report id and page
    // settings, printBill (ids 100 to 104) and saveSetupInfo (tblPrintInfo).
    ReportPrintPath& printPath();
    void printBill();
    bool saveSetupInfo();
};

}  // namespace tradereport
