/*
 * Turns one description of the stock movement detail, built by stockMovementDetail(), into the
 * report's rows, its criteria window and its drill windows, so that they share kinds, ids and
 * keys. A drill from a summary passes through drillFromSummary, which finds the warehouse code and
 * the owner, then openDetailDrill, which translates the DetailDrill into Criteria and opens the
 * window.
 */
#include "reports/stock/detailreport.h"

#include "bills/framework/billkind.h"
#include "reports/frame/resultwindow.h"
#include "ui/twips.h"

namespace stockreport {

using reportframe::Criteria;
using reportframe::Criterion;

MovementDetail stockMovementDetail() {
    MovementDetail m;
    m.measures = DetailMeasures::Boxes;
    m.reportId = 63;
    m.widthKey = QStringLiteral("frmGoodsInOutDetailResult");
    m.kindBoxes = kindBoxes({bills::kFinishedReceipt, bills::kSalesIssue, bills::kStocktaking,
                             bills::kOtherReceipt, bills::kOtherIssue, bills::kAmountAdjust,
                             bills::kPurchaseReceipt, bills::kRequisition, bills::kTransfer});
    m.firstDay = QDate(2005, 8, 22);
    m.places = true;
    return m;
}

reportframe::ReportResult movementDetailRows(kv::Database& db, const Criteria& c, Figures f,
                                             const reportframe::CancelFlag& cancel, int firstRows) {
    return detailRows(stockMovementDetail(), db, c, f, cancel, firstRows);
}

reportframe::ReportDef movementDetailReport(Figures f) { return detailReport(stockMovementDetail(), f); }

reportframe::FindDef movementDetailFind(const reportframe::ReportEnv& env) {
    reportframe::FindDef d = detailFind(stockMovementDetail(), env);
    d.size = QSize(5820, 5385) / kvui::kTwipsPerPixel;
    return d;
}

reportframe::ReportFindWindow* makeMovementDetailWindow(const reportframe::ReportEnv& env, QWidget* parent) {
    const Figures f{env.values.qtyDecimals, env.values.priceDecimals};
    return new reportframe::ReportFindWindow(env, movementDetailFind(env), movementDetailReport(f), parent);
}

reportframe::ReportResultWindow* openDetailDrill(const reportframe::ReportEnv& env, const DetailDrill& d,
                                                 QWidget* parent, bool modal) {
    const MovementDetail m = stockMovementDetail();
    Criteria c;
    c.dateFrom = d.from;
    c.dateTo = d.to;
    // Walking the report's own kinds keeps their order and drops a requested kind that
    // everyKind(m) does not list.
    for (int kind : everyKind(m))
        if (d.kinds.isEmpty() || d.kinds.contains(kind)) c.kinds << kind;
    c.status = d.status;
    c.setRange(Criterion::Item, {d.itemNumber.trimmed(), d.itemNumber.trimmed()});
    // Both bounds are the same code, so this check alone decides between that one item and the
    // codes that begin with it.
    c.setCheck(Criterion::ItemExact, !d.prefixes);
    if (!d.stockNumber.trimmed().isEmpty()) {
        c.setRange(Criterion::Stock, {d.stockNumber.trimmed(), d.stockNumber.trimmed()});
        c.setCheck(Criterion::StockExact, true);
    }
    c.setRange(Criterion::Team, d.team);
    c.setCheck(Criterion::NoTeam, d.noTeam);
    // An unset optional means no restriction, while a set but empty code asks for bills without a
    // customer, so the test is on the optional and not on the text.
    if (d.customer) c.setRange(Criterion::Customer, {*d.customer, *d.customer});
    if (d.salesman) c.setRange(Criterion::Salesman, {*d.salesman, *d.salesman});
    return openDetailWindow(m, env, c, parent, modal);
}

void drillFromSummary(reportframe::ReportResultWindow& summary, DetailDrill d, int stockId) {
    if (stockId != 0) {
        Criteria at;
        // The row has an id but the drill needs a code, which narrowToStock puts into the Stock
        // range; if it fails, no window opens.
        if (!narrowToStock(summary.env(), stockId, at)) return;
        d.stockNumber = at.range(Criterion::Stock).from;
    }
    QWidget* owner = summary.parentWidget() ? summary.parentWidget()->parentWidget() : nullptr;
    openDetailDrill(summary.env(), d, owner);
}

}  // namespace stockreport
