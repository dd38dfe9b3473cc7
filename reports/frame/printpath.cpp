/*
 * Renders the grid of a report's result window into a print window and keeps the page settings
 * under the current report id. Printing looks the id up among the served reports, makes that
 * report's window if none is alive, and hands its sheet, title and margins to the print window.
 * The print window calls back into the same object: changed margins are taken over and rendered at
 * once, and closing it saves them.
 */
#include "reports/frame/printpath.h"

#include "common/msgbox.h"
#include "reports/frame/findwindow.h"
#include "reports/frame/resultwindow.h"

namespace reportframe {

PrintedWindow printedWindow(ReportFindWindow* find) { return {find, find ? find->resultWindow() : nullptr}; }

GridPrintPath::GridPrintPath(QList<PrintedReport> reports, ReportEnv env)
    : reports_(std::move(reports)), env_(std::move(env)) {}

GridPrintPath::~GridPrintPath() {
    // An owner destroyed earlier has left its QPointer null, and deleting null does nothing.
    for (const Made& m : std::as_const(made_)) delete m.owner.data();
    delete window_;
}

kvreport::GridPrintWindow* GridPrintPath::window() {
    if (!window_) {
        window_ = new kvreport::GridPrintWindow;
        window_->marginsChanged = [this](const kvreport::GridMargins& m) {
            margins = m;
            printBill();
        };
        // closing stores the settings under the current id, whichever id the window shows
        window_->keepMargins = [this](int, const kvreport::GridMargins&) { saveSetupInfo(); };
    }
    return window_;
}

const PrintedReport* GridPrintPath::reportOf(int id) const {
    for (const PrintedReport& r : reports_)
        if (r.reportId == id) return &r;
    return nullptr;
}

QString GridPrintPath::titleOf(int id) const {
    const PrintedReport* r = reportOf(id);
    return r ? r->title : QString();
}

ReportResultWindow* GridPrintPath::resultWindow(int id) {
    const PrintedReport* r = reportOf(id);
    if (!r) return nullptr;
    // An entry whose result window has been destroyed holds null, so the id gets a new window and
    // entry.
    for (const Made& m : std::as_const(made_))
        if (m.reportId == id && m.result) return m.result;
    const PrintedWindow w = r->make(env_);
    made_.append({id, w.owner, w.result});
    return w.result;
}

void GridPrintPath::printBill() {
    const QString title = titleOf(reportId);
    if (title.isEmpty()) return;
    ReportResultWindow* w = nullptr;
    // setDocument comes last, so a failure here leaves the print window's document as it was.
    try {
        w = resultWindow(reportId);
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text(), QMessageBox::Critical);
        return;
    }
    if (!w) return;
    window()->setDocument(reportId, kvreport::GridDocument(w->gridDocument().sheet(), title, margins));
}

bool GridPrintPath::saveSetupInfo() {
    try {
        withDb(env_, [&](kv::Database& db) { kvreport::PrintMarginStore(db).save(reportId, margins); });
        return true;
    } catch (const kv::DbError& e) {
        switch (e.kind()) {
            case kv::DbErrorKind::Unreachable:
            case kv::DbErrorKind::DatabaseMissing:
            case kv::DbErrorKind::AuthFailed:
                // Only a connection that never came about can pass silently; other errors are
                // shown whatever the flag says.
                if (quietWithoutConnection) return false;
                [[fallthrough]];
            default:
                kv::msgBox(e.text(), QMessageBox::Critical);
                return false;
        }
    }
}

}  // namespace reportframe
