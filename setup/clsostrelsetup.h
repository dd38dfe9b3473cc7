#pragma once

#include <QString>

#include "bills/framework/layoutprofile.h"
#include "common/accesscodes.h"
#include "common/database.h"

namespace vusksetup {

inline constexpr const char* kImportExportCode = vusk::access::kImportExport;
inline constexpr const char* kResultSetupCode = vusk::access::kResultSetup;
inline constexpr const char* kLayoutDesignerCode = vusk::access::kLayoutDesigner;

// The one public class of the layout setup library. Each method compares its access code, case
// counting, and returns false; a wrong code opens nothing.
class clsOSTRELSetup {
public:
    // `db`: a connection to use for every operation (tests); null: the shared connection.
    explicit clsOSTRELSetup(kv::Database* db = nullptr) : db_(db) {}

    // The layout designers, for administrators only: the window of the method's family, for the
    // kind, its caption, its view and the field letter of its user fields, shown modally.
    // selfBill: stock bills; selfBillD: order bills; selfBillP: the delivery notice;
    // selfBillFP: the sales invoice; selfBillQ: money bills.
    bool selfBill(int intTypeId, const QString& strBillName, const QString& strViewName,
                  const QString& strPre, const QString& strSerialNo);
    bool selfBillD(int intTypeId, const QString& strBillName, const QString& strViewName,
                   const QString& strPre, const QString& strSerialNo);
    bool selfBillP(int intTypeId, const QString& strBillName, const QString& strViewName,
                   const QString& strPre, const QString& strSerialNo);
    bool selfBillFP(int intTypeId, const QString& strBillName, const QString& strViewName,
                    const QString& strPre, const QString& strSerialNo);
    bool selfBillQ(int intTypeId, const QString& strBillName, const QString& strViewName,
                   const QString& strPre, const QString& strSerialNo);

    // The base-data import and export wizard, for administrators only.
    bool imExportData(const QString& strSerialNo);
    // The result-list and query-field setup of the bill kinds and reports (selfResult) and of the
    // base-data classes (selfResult1), for administrators only.
    bool selfResult(const QString& strSerialNo);
    bool selfResult1(const QString& strSerialNo);

private:
    bool designer(bills::LayoutFamily family, int kind, const QString& billName, const QString& viewName,
                  const QString& pre, const QString& code);

    kv::Database* db_;
};

}  // namespace vusksetup
