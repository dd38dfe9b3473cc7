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

// The procedure on a connection of its own, opened and run behind the wait window, the launch pad
// repainting meanwhile (opening may wait for another program's lock). 取消 stops its statement or its
// commit: nullopt then, and the procedure was rolled back. A connection that cannot be opened is told
// as the shared one's open tells it: nullopt. `period`, when given, gets the current period after a
// procedure that succeeded, read on the same connection.
std::optional<kv::ProcResult> callBehindWaitWindow(const QString& proc, kv::PeriodRef* period = nullptr) {
    kv::registerStockProcedures();
    const auto connect = kv::ownConnectionFactory();
    std::optional<kv::DbError> openFailed;
    kv::ProcResult r;
    bool pressed = false;
    try {
        pressed = kvui::LongJob::run(
            QApplication::activeWindow(),
            [&] {
                try {
                    return connect();
                } catch (const kv::DbError& e) {
                    openFailed = e;
                    throw;
                }
            },
            [&](kvui::JobControl& c, kv::Database& db) {
                r = kv::ProcRegistry::call(db, proc, {}, [&c] { c.check(); });
                if (period && r.ret != -1) *period = kv::StockPeriods::readCurrent(db);
            });
    } catch (const kv::Cancelled&) {
        return std::nullopt;
    } catch (const kv::DbError& e) {
        if (!openFailed) throw;
        kv::msgBox(kv::openFailureText(*openFailed, kv::OpenForm::MainProgram), QMessageBox::Critical);
        return std::nullopt;
    }
    // a stop that came after the commit leaves the work done, and it is reported as done
    if (pressed && r.ret == -1) return std::nullopt;
    return r;
}

void showPeriod(const kv::PeriodRef& p) {
    kv::session().currentYear = p.year;
    kv::session().currentPeriod = p.period;
    kv::publishSystemSetup(kv::session());
}

// Closing and reopening: the procedure's refusal text is shown; on success the new period is read back.
bool runPeriodProc(const QString& question, const QString& proc, const QString& success) {
    if (!ask(question)) return false;
    std::optional<kv::ProcResult> ran;
    kv::PeriodRef period;
    try {
        ran = callBehindWaitWindow(proc, &period);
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
    showPeriod(period);
    kv::msgBox(success, QMessageBox::Information);
    return true;
}

// Rebuild and costing: a refusal shows the fixed failure text, a database error its description.
bool runStockProc(const QString& question, const QString& proc, const QString& failure,
                  const QString& success, QMessageBox::Icon errorIcon) {
    if (!ask(question)) return false;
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

void PeriodCommands::reloadCurrentPeriod(kv::Database& db) { showPeriod(kv::StockPeriods::readCurrent(db)); }

QString PeriodCommands::periodText(int year, int period) {
    if (year == 0) return QString();
    return QStringLiteral("%1年第%2期").arg(year).arg(period);
}

}  // namespace vusk
