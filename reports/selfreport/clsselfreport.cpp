/*
 * Opens the modal report list or runs one report by id. Each entry point compares strSerialNo with
 * its own access code before changing anything, then fills the state_ handed on to the window or
 * runner. Both return false on every path, so the result never tells a caller whether something
 * opened.
 */
#include "reports/selfreport/clsselfreport.h"

#include "common/accesscodes.h"
#include "common/msgbox.h"
#include "common/session.h"
#include "reports/selfreport/reportfind.h"
#include "reports/selfreport/reportlistwindow.h"
#include "reports/selfreport/selfreportstore.h"

namespace selfreport {

clsSelfReport::clsSelfReport(kv::Database* db) { state_.db = db; }

bool clsSelfReport::selfReport(const QString& strDBConnStr, const QString& strMsgTitle,
                               const QString& strSerialNo, const QString& strAppPath) {
    if (strSerialNo != QLatin1String(vusk::access::kUserReportManager)) return false;
    if (!kv::session().isAdmin) {
        kv::msgBox(adminOnlyText(), QMessageBox::Warning);
        return false;
    }
    state_.connectionString = strDBConnStr;
    state_.msgTitle = strMsgTitle;
    state_.programFolder = strAppPath;
    // A runner installed earlier is kept; runSelfReport is only the default.
    if (!reportRunner()) setReportRunner(&runSelfReport);
    // Runs before the list window is built; when withDb reports failure, no window opens.
    if (!withDb(state_, [](kv::Database& db) { ensureSchema(db); })) return false;
    ReportListWindow w(state_, parent);
    w.exec();
    return false;
}

bool clsSelfReport::exeSelfReport(const QString& strDBConnStr, const QString& strMsgTitle,
                                  const QString& strSerialNo, const QString& strAppPath, int reportId,
                                  const QString& reportName) {
    if (strSerialNo != QLatin1String(vusk::access::kUserReportRun)) return false;
    state_.connectionString = strDBConnStr;
    state_.msgTitle = strMsgTitle;
    state_.programFolder = strAppPath;
    // runSelfReport receives the report's id and name only through state_, so both must be set
    // before the call.
    state_.reportId = reportId;
    state_.reportName = reportName;
    runSelfReport(state_, parent);
    return false;
}

}  // namespace selfreport
