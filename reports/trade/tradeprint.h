#pragma once

#include <QHash>
#include <QPointer>
#include <QString>

#include "reportengine/gridprint.h"
#include "reports/frame/reportenv.h"

namespace reportframe {
class ReportFindWindow;
class ReportResultWindow;
}  // namespace reportframe

namespace tradereport {

// The library's direct grid printing: a result grid rendered into the print window "报表打印"
// under the library's page settings, which the window's page setup changes and its closing stores
// in tblPrintInfo under the current report id. No menu and no window of the library reaches it.
class ReportPrintPath {
public:
    explicit ReportPrintPath(reportframe::ReportEnv env = {});
    ~ReportPrintPath();
    ReportPrintPath(const ReportPrintPath&) = delete;
    ReportPrintPath& operator=(const ReportPrintPath&) = delete;

    // The library's one path; `env` becomes the one it works with.
    static ReportPrintPath& library(const reportframe::ReportEnv& env);

    void setEnv(const reportframe::ReportEnv& env) { env_ = env; }
    int reportId = 0;
    // Margins in twips and the orientation; all 0 until a page setup.
    kvreport::GridMargins margins{0, 0, 0, 0, 0};

    // The print window (made on first use, never shown here).
    kvreport::GridPrintWindow* window();
    // Renders the result window of the current report id (100 to 104) into the print window under
    // its title; any other id renders nothing.
    void printBill();
    // Stores the page settings as the current report id's one row. False when the connection
    // cannot be opened (silently) or the store failed (shown; the old row stays).
    bool saveSetupInfo();

    // The result window and title printBill takes for an id; no title for an id it does not serve.
    static QString titleOf(int reportId);
    reportframe::ReportResultWindow* resultWindow(int reportId);

private:
    reportframe::ReportEnv env_;
    kvreport::GridPrintWindow* window_ = nullptr;
    QHash<int, QPointer<reportframe::ReportFindWindow>> finds_;
};

}  // namespace tradereport
