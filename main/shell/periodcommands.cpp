#include "main/shell/periodcommands.h"

#include "common/connection.h"
#include "common/msgbox.h"
#include "common/procregistry.h"
#include "common/session.h"
#include "common/stock/stockprocs.h"

namespace vusk {

namespace {

bool ask(const QString& question) {
    return kv::msgBox(question, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
                      QMessageBox::Yes) == QMessageBox::Yes;
}

// Closing and reopening: the procedure's refusal text is shown; on success the new period is read back.
bool runPeriodProc(const QString& question, const QString& proc, const QString& success) {
    if (!ask(question)) return false;
    if (!kv::openDB(0)) return false;
    kv::DBScope scope;
    kv::registerStockProcedures();
    const kv::ProcResult r = kv::ProcRegistry::call(kv::sharedDB(), proc);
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
    kv::registerStockProcedures();
    const kv::ProcResult r = kv::ProcRegistry::call(kv::sharedDB(), proc);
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
