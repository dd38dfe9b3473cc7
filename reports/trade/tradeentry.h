#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "common/accesscodes.h"
#include "reports/frame/reportenv.h"

class QWidget;

namespace tradereport {

enum class MovementSummary;
class ReportPrintPath;

// The entry class of the trade report library (VuskYSKReport). Each method compares its access
// code (exactly, letter case included), then checks the user's right, then opens its criteria
// window modally with a context of its own; order1 to order6 take no code. A criteria window that
// ran its report hides and leaves its result window open. Methods whose reports this build does
// not have check code and right and open nothing. Every method returns false.
class clsReport {
public:
    // Reads the published session; `db` (tests) is used for every synchronous step.
    explicit clsReport(kv::Database* db = nullptr);

    QWidget* parent = nullptr;  // parent of the windows

    bool timeStock(const QString& strSerialNo);           // A, R07
    bool dailySaleReport(const QString& strSerialNo);     // B, R14
    bool saleBetweenReport(const QString& strSerialNo);   // B, R14
    bool saleBetweenReport2(const QString& strSerialNo);  // B, R14
    bool itemInOutReport(const QString& strSerialNo);     // C, R11
    bool scItemInOutReport(const QString& strSerialNo);   // C, R11
    bool orderOut(const QString& strSerialNo);            // D, R14
    bool orderOut1(const QString& strSerialNo);           // D, R14
    bool report4(const QString& strSerialNo);             // E, R13
    bool modleReport1(const QString& strSerialNo);        // F, R13
    bool find5(const QString& strSerialNo);               // F, R05
    bool mjReport2(const QString& strSerialNo);           // F, R13
    bool lbFind1(const QString& strSerialNo);             // F, R16: 客户往来账
    bool custWL(const QString& strSerialNo);              // F, R16: 客户往来账
    bool suppWL(const QString& strSerialNo);              // F, R18: 供应商往来账
    bool lbFind2(const QString& strSerialNo);             // F, R08
    bool scFind2(const QString& strSerialNo);             // F, R07
    bool lbFind3(const QString& strSerialNo);             // F, R18: 供应商往来账
    bool lbFind4(const QString& strSerialNo);             // F, R09
    bool scFind4(const QString& strSerialNo);             // F, R09
    bool xcfind1(const QString& strSerialNo);             // F, R09
    bool scFind3(const QString& strSerialNo);             // F, R09
    bool order1();                                        // R07
    bool order2();                                        // R07
    bool order3();                                        // R14
    bool order4();                                        // R07
    bool order5();                                        // R15: 客户应收款报表
    bool order6();                                        // R17: 供应商应付款报表
    bool timeStock1(const QString& strSerialNo);          // A, R07
    bool suppFind1(const QString& strSerialNo);           // F, R17: 供应商应付款(时间段)
    bool custFind1(const QString& strSerialNo);           // F, R15: 客户应收款(时间段)

    // The methods in interface order, and those that open a window in this build (the launch pad
    // offers only those).
    static QStringList methods();
    static QStringList methodsWithWindows();
    // Calls a method by name with the caller's access code.
    bool call(const QString& method, const QString& accessCode, const QVariantMap& args = {});

    reportframe::ReportEnv& env() { return env_; }

    // The library's direct grid printing, which no menu reaches: its current report id and page
    // settings, printBill (ids 100 to 104) and saveSetupInfo (tblPrintInfo).
    ReportPrintPath& printPath();
    void printBill();
    bool saveSetupInfo();

private:
    bool checkRight(const char* code);
    bool openSummary(const QString& given, MovementSummary s);
    // Code, then right; then nothing more (the report is not in this build).
    bool gate(const QString& given, const char* code, const char* right);

    reportframe::ReportEnv env_;
};

}  // namespace tradereport
