#include "reports/trade/tradeprint.h"

#include "common/msgbox.h"
#include "reports/frame/findwindow.h"
#include "reports/frame/resultwindow.h"
#include "reports/trade/profilebalance.h"
#include "reports/trade/profilestock.h"
#include "reports/trade/salesreports.h"

namespace tradereport {

ReportPrintPath::ReportPrintPath(reportframe::ReportEnv env) : env_(std::move(env)) {}

ReportPrintPath::~ReportPrintPath() {
    for (const QPointer<reportframe::ReportFindWindow>& f : std::as_const(finds_)) delete f.data();
    delete window_;
}

ReportPrintPath& ReportPrintPath::library(const reportframe::ReportEnv& env) {
    // lives as long as the library is loaded; its windows go with the process
    static ReportPrintPath* path = new ReportPrintPath;
    path->setEnv(env);
    return *path;
}

kvreport::GridPrintWindow* ReportPrintPath::window() {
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

QString ReportPrintPath::titleOf(int reportId) {
    switch (reportId) {
        case 100:
            return QStringLiteral("即时库存");
        case 101:
            return QStringLiteral("销售日报表");
        case 102:
            return QStringLiteral("销售时间段报表");
        case 103:
            return QStringLiteral("仓库收发存报表");
        case 104:
            return QStringLiteral("订单发货情况表");
        default:
            return {};
    }
}

reportframe::ReportResultWindow* ReportPrintPath::resultWindow(int id) {
    if (titleOf(id).isEmpty()) return nullptr;
    QPointer<reportframe::ReportFindWindow>& f = finds_[id];
    if (!f) {
        switch (id) {
            case 100:
                f = makeProfileStockWindow(env_, ProfileStock::Profile, nullptr);
                break;
            case 101:
                f = makeSalesWindow(env_, SalesReport::Daily);
                break;
            case 102:
                f = makeSalesWindow(env_, SalesReport::Between);
                break;
            case 103:
                f = makeBalanceWindow(env_, BalanceKind::Profile, nullptr);
                break;
            default:
                f = makeSalesWindow(env_, SalesReport::Delivery);
                break;
        }
    }
    return f ? f->resultWindow() : nullptr;
}

void ReportPrintPath::printBill() {
    const QString title = titleOf(reportId);
    if (title.isEmpty()) return;
    reportframe::ReportResultWindow* w = nullptr;
    try {
        w = resultWindow(reportId);
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text(), QMessageBox::Critical);
        return;
    }
    if (!w) return;
    window()->setDocument(reportId, kvreport::GridDocument(w->gridDocument().sheet(), title, margins));
}

bool ReportPrintPath::saveSetupInfo() {
    try {
        reportframe::withDb(
            env_, [&](kv::Database& db) { kvreport::PrintMarginStore(db).save(reportId, margins); });
        return true;
    } catch (const kv::DbError& e) {
        switch (e.kind()) {
            case kv::DbErrorKind::Unreachable:
            case kv::DbErrorKind::DatabaseMissing:
            case kv::DbErrorKind::AuthFailed:
                // no connection: nothing stored, nothing said
                return false;
            default:
                kv::msgBox(e.text(), QMessageBox::Critical);
                return false;
        }
    }
}

}  // namespace tradereport
