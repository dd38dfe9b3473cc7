#pragma once

#include <QString>

#include "accesscodes.h"
#include "database.h"

namespace vusksetup {

inline constexpr const char* kImportExportCode = vusk::access::kImportExport;
inline constexpr const char* kResultSetupCode = vusk::access::kResultSetup;

// The one public class of the layout setup library. Each method compares its access code, case
// counting, and returns false; a wrong code opens nothing.
class clsOSTRELSetup {
public:
    // `db`: a connection to use for every operation (tests); null: the shared connection.
    explicit clsOSTRELSetup(kv::Database* db = nullptr) : db_(db) {}

    // The base-data import and export wizard, for administrators only.
    bool imExportData(const QString& strSerialNo);
    // The result-list and query-field setup of the bill kinds and reports (selfResult) and of the
    // base-data classes (selfResult1), for administrators only.
    bool selfResult(const QString& strSerialNo);
    bool selfResult1(const QString& strSerialNo);

private:
    kv::Database* db_;
};

}  // namespace vusksetup
