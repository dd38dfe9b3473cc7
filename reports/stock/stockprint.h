#pragma once

#include "reports/frame/printpath.h"

namespace stockreport {

// The library's direct grid printing: 100 the bill summary, 101 the goods summary, 102 the
// stock-level comparison, 104 the movement detail and 133 the period summary, each under its own
// title. No menu reaches it.
class StockPrintPath : public reportframe::GridPrintPath {
public:
    explicit StockPrintPath(reportframe::ReportEnv env = {});

    // The library's one path; `env` becomes the one it works with.
    static StockPrintPath& library(const reportframe::ReportEnv& env);
};

}  // namespace stockreport
