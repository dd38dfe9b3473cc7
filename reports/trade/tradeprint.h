#pragma once

#include "reports/frame/printpath.h"

namespace tradereport {

// The library's direct grid printing (ids 100 to 104: profile current stock, the daily and the
// period sales, the profile balances and the delivery status). No menu and no window of the
// library reaches it.
class ReportPrintPath : public reportframe::GridPrintPath {
public:
    explicit ReportPrintPath(reportframe::ReportEnv env = {});

    // The library's one path; `env` becomes the one it works with.
    static ReportPrintPath& library(const reportframe::ReportEnv& env);
};

}  // namespace tradereport
