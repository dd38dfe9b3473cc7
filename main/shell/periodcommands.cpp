#include "main/shell/periodcommands.h"

#include <QApplication>
#include <optional>

#include "common/connection.h"
#include "common/msgbox.h"
#include "common/procregistry.h"
#include "common/session.h"
#include "common/stock/stockprocs.h"
#include "ui/longjob.h"

namespace vusk {

namespace {

bool ask(const QString& question) {
    return kv::msgBox(question, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
                      QMessageBox::Yes) == QMessageBox::Yes;
}

// The procedure on a connection of its own behind the wait window, the launch pad repainting meanwhile.
// 取消 stops its statement or its commit: nullopt then, and the procedure was rolled back. A
// connection that cannot be opened throws DbError.
std::optional<kv::ProcResult> callBehindWaitWindow(const QString& proc) {
    kv::registerStockProcedures();
    const auto connect = kv::ownConnectionFactory();
    kv::ProcResult r;
    const bool pressed = kvui::LongJob::run(QApplication::activeWindow(), [&](kvui::JobControl& c) {
        kv::Database db = connect();
        const kv::CancelToken::Watch watch = c.watch(db);
        r = kv::ProcRegistry::call(db, proc, {}, [&c] { c.check(); });
    });
    // a stop that came after the commit leaves the work done, and it is reported as done
    if (pressed && r.ret == -1) return std::nullopt;
    return r;
}

// Closing and reopening: the procedure's refusal text is shown; on success the new period is read back.
bool runPeriodProc(const QString& question, const QString& proc, const QString& success) {
    if (!ask(question)) return false;
    if (!kv::openDB(0)) return false;
    kv::DBScope scope;
    std::optional<kv::ProcResult> ran;
    try {
        ran = callBehindWaitWindow(proc);
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text(), QMessageBox::Warning);
        return false;
    }
    if (!ran) return false;
    const kv::ProcResult& r = *ran;
    if (r.ret == -1) {
        const QString text = r.out.value(QStringLiteral("strValue")).toString();
        kv::msgBox(text.isEmpty() ? r.message : text, QMessageBox::Warning);
        return false;
    }
    try {
        PeriodCommands::reloadCurrentPeriod(kv::sharedDB());
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text(), QMessageBox::Warning);
        return false;
    }
    kv::msgBox(success, QMessageBox::Information);
    return true;
}

// Rebuild and costing: a refusal shows the fixed failure text, a database error its description.
bool runStockProc(const QString& question, const QString& proc, const QString& failure,
                  const QString& success, QMessageBox::Icon errorIcon) {
    if (!ask(question)) return false;
    if (!kv::openDB(0)) return false;
    kv::DBScope scope;
    std::optional<kv::ProcResult> ran;
    try {
        ran = callBehindWaitWindow(proc);
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text(), errorIcon);
        return false;
    }
    if (!ran) return false;
    const kv::ProcResult& r = *ran;
    if (r.ret == -1) {
        if (r.out.contains(QStringLiteral("intValue")))
            kv::msgBox(failure, QMessageBox::Warning);
        else
            kv::msgBox(r.message, errorIcon);
        return false;
    }
    kv::closeDB();
    kv::msgBox(success, QMessageBox::Information);
    return true;
}

}  // namespace

bool PeriodCommands::closeStock() {
    return runPeriodProc(QStringLiteral("确定要结账吗？"), QStringLiteral("sp_QT_closeStock"),
                         QStringLiteral("结账成功！"));
}

bool PeriodCommands::unCloseStock() {
    return runPeriodProc(QStringLiteral("确定要反结账吗？"), QStringLiteral("sp_QT_uncloseStock"),
                         QStringLiteral("反结账成功！"));
}

bool PeriodCommands::adjustTimeStock() {
    return runStockProc(QStringLiteral("确定要调整即时库存吗？"), QStringLiteral("sp_QT_adjustTimeStock"),
                        QStringLiteral("调整失败"), QStringLiteral("调整成功！"), QMessageBox::Warning);
}

bool PeriodCommands::calcCost() {
    return runStockProc(QStringLiteral("确定要核算吗？"), QStringLiteral("sp_QT_hsCB"),
                        QStringLiteral("核算失败"), QStringLiteral("核算成功！"), QMessageBox::Critical);
}

void PeriodCommands::reloadCurrentPeriod(kv::Database& db) {
    const kv::PeriodRef p = kv::StockPeriods::readCurrent(db);
    kv::session().currentYear = p.year;
    kv::session().currentPeriod = p.period;
    kv::publishSystemSetup(kv::session());
}

QString PeriodCommands::periodText(int year, int period) {
    if (year == 0) return QString();
    return QStringLiteral("%1年第%2期").arg(year).arg(period);
}

}  // namespace vusk
