#pragma once

#include <optional>

#include "reports/frame/findwindow.h"
#include "reports/frame/reportdef.h"
#include "reports/frame/reportenv.h"
#include "reports/stock/currentstock.h"
#include "reports/stock/movementdetail.h"

// The stock library's movement detail 收发明细表 (report 63): every stock movement line with its
// boxes, pieces, m², price and amount; a line opens its bill in the bill viewer.
namespace stockreport {

MovementDetail stockMovementDetail();

// The rows of the stock detail (detailRows), on its first page of `firstRows` rows. Throws kv::DbError.
reportframe::ReportResult movementDetailRows(kv::Database& db, const reportframe::Criteria& c, Figures f,
                                             const reportframe::CancelFlag& cancel, int firstRows = 1000);

reportframe::ReportDef movementDetailReport(Figures f);
reportframe::FindDef movementDetailFind(const reportframe::ReportEnv& env);
// The criteria window of the report (goodsInOutDetail), with its result window.
reportframe::ReportFindWindow* makeMovementDetailWindow(const reportframe::ReportEnv& env, QWidget* parent);

// What a summary row's drill lists: the lines of one item (its code exactly, or every code that
// begins with it) between two days, at one warehouse (its code exactly) or all, of the given kinds
// (the kind boxes' numbers; empty: every kind), in the given state (1: audited bills only), and for
// finished-goods receipts of the given teams (a code range; `noTeam`: bills without one), of one
// customer and salesman.
struct DetailDrill {
    QDate from, to;
    QString itemNumber;
    bool prefixes = false;
    QString stockNumber;
    QList<int> kinds;
    int status = 10;
    reportframe::CodeRange team;
    bool noTeam = false;
    // Set: only the bills whose customer or salesman has this code exactly ("": bills without one).
    std::optional<QString> customer, salesman;
};

// The drill's detail window of its own, without printing and 过滤: shown modally (nullptr once it
// closed) or modeless, closing itself away; nothing is shown after a failure (shown).
reportframe::ReportResultWindow* openDetailDrill(const reportframe::ReportEnv& env, const DetailDrill& d,
                                                 QWidget* parent, bool modal = false);

// The drill of a summary window's row: `d` at the warehouse of id `stockId` (0: every warehouse). The
// detail window belongs to the summary's owner, so it stays open when the summary closes.
void drillFromSummary(reportframe::ReportResultWindow& summary, DetailDrill d, int stockId);

}  // namespace stockreport
