#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

#include "reportengine/gridprint.h"
#include "reports/frame/reportenv.h"

class QWidget;

namespace reportframe {

class ReportFindWindow;
class ReportResultWindow;

// A window a print path renders: the result window, and the window that owns it (its criteria
// window, or the result window itself).
struct PrintedWindow {
    QWidget* owner = nullptr;
    ReportResultWindow* result = nullptr;
};
PrintedWindow printedWindow(ReportFindWindow* find);

// One document of a library's direct grid printing: the report id it answers, its title and the
// window whose grid it renders.
struct PrintedReport {
    int reportId = 0;
    QString title;
    std::function<PrintedWindow(const ReportEnv&)> make;
};

// A library's direct grid printing: the result grid of the current report id rendered into the
// print window "报表打印" under the library's page settings, which the window's page setup changes
// and its closing stores in tblPrintInfo under the current report id. The library's table says
// which ids it serves.
class GridPrintPath {
public:
    explicit GridPrintPath(QList<PrintedReport> reports, ReportEnv env = {});
    virtual ~GridPrintPath();
    GridPrintPath(const GridPrintPath&) = delete;
    GridPrintPath& operator=(const GridPrintPath&) = delete;

    void setEnv(const ReportEnv& env) { env_ = env; }
    int reportId = 0;
    // A connection that cannot be opened when the settings are stored: shown with its error text,
    // or passed over without a word.
    bool quietWithoutConnection = false;
    // Margins in twips and the orientation; all 0 until a page setup.
    kvreport::GridMargins margins{0, 0, 0, 0, 0};

    // The print window (made on first use, never shown here).
    kvreport::GridPrintWindow* window();
    // Renders the result window of the current report id into the print window under its title;
    // an id the table lacks renders nothing.
    void printBill();
    // Stores the page settings as the current report id's one row. False when the connection
    // cannot be opened (shown unless quietWithoutConnection) or the store failed (shown; the old
    // row stays).
    bool saveSetupInfo();

    // The title printBill renders an id under; empty for an id it does not serve.
    QString titleOf(int reportId) const;
    // The path's own result window of a served id (made on first use); nothing for another id.
    ReportResultWindow* resultWindow(int reportId);

private:
    const PrintedReport* reportOf(int reportId) const;

    QList<PrintedReport> reports_;
    ReportEnv env_;
    kvreport::GridPrintWindow* window_ = nullptr;
    struct Made {
        int reportId;
        QPointer<QWidget> owner;
        QPointer<ReportResultWindow> result;
    };
    QList<Made> made_;
};

}  // namespace reportframe
