#pragma once

#include <QDialog>
#include <QString>
#include <functional>

#include "common/database.h"
#include "reports/frame/reportdef.h"
#include "ui/waitwindow.h"

class QPushButton;

namespace reportframe {

// The wait window of a running report.
using WaitWindow = kvui::WaitWindow;

struct QueryOutcome {
    bool ok = false;
    bool cancelled = false;
    QString error;  // the failure's text
    ReportResult result;
};

// Runs a report's query through the one runner of long work (kvui::LongJob) with a connection of its
// own, while the wait window shows; the caller gets the result only when the query completed. 取消
// returns at once: the statement running on the server is stopped, the job stops at its next row, and
// its rows are dropped. The rows the job reads are bounded by a kv::ResultBudget: past it the run fails
// with its text and keeps nothing.
class QueryRunner {
public:
    using Job = std::function<ReportResult(kv::Database&, const CancelFlag&)>;
    static QueryOutcome run(QWidget* parent, const std::function<kv::Database()>& connect, Job job);

    // Tests: called with the wait window once it shows (e.g. to press its cancel button); the long job
    // runner's hook.
    static std::function<void(WaitWindow*)>& onWait();
};

}  // namespace reportframe
