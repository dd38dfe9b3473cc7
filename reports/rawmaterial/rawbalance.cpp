/*
 * Supplies the raw-material settings and data for the shared balance summary of stockreport.
 * rawBalanceSummary gathers the ids, templates, sizes, drill and line source into one description,
 * and each public function builds a fresh one and hands it to the shared code, which makes the
 * rows, the result or the window. A run from criteria gets its lines through rawLines, which
 * queries the database, while rawBalanceGridRows starts from computed rows; both pass through
 * linesOf and so share one mapping.
 */
#include "reports/rawmaterial/rawbalance.h"

#include "reports/rawmaterial/rawdetail.h"
#include "ui/twips.h"

namespace yclreport {

using kv::StockBalance;
using reportframe::Criteria;
using reportframe::Criterion;
using stockreport::BalanceLine;

namespace {

// A group's quantity and amount as measures.
kv::StockMeasures figures(const kv::Decimal& qty, const kv::Decimal& amount) {
    kv::StockMeasures m;
    m.qty2 = qty;
    m.amount = amount;
    return m;
}

// Takes the rows by value: rawLines passes a temporary whose strings are moved on into the lines,
// while rawBalanceGridRows passes a const vector, which is copied and stays intact.
std::vector<BalanceLine> linesOf(std::vector<StockBalance::QuantityRow> rows) {
    std::vector<BalanceLine> lines;
    lines.reserve(rows.size());
    for (StockBalance::QuantityRow& r : rows)
        lines.push_back({.subtotal = false,
                         .itemId = r.itemId,
                         .item = std::move(r.item),
                         .stockName = std::move(r.stockName),
                         .stockId = r.stockId,
                         .unitName = std::move(r.unitName),
                         .opening = figures(r.opening, r.openingAmount),
                         .in = figures(r.in, r.inAmount),
                         .out = figures(r.out, r.outAmount),
                         .closing = figures(r.closing(), r.closingAmount())});
    return lines;
}

// Only perStock changes the grouping, to one line per item and warehouse instead of one per item;
// dates, ranges and item type are the same either way.
std::vector<BalanceLine> rawLines(kv::Database& db, const Criteria& c, const RawBalanceOptions& o) {
    kv::MovementFilter filter;
    filter.items = {c.range(Criterion::Item).from, c.range(Criterion::Item).to, true};
    filter.stocks = {c.range(Criterion::Stock).from, c.range(Criterion::Stock).to, true};
    filter.itemType = 2;
    return linesOf(StockBalance::quantities(
        db, c.dateFrom, c.dateTo, filter,
        o.perStock ? StockBalance::Group::ItemStock : StockBalance::Group::Item, {}));
}

}  // namespace

stockreport::BalanceSummary rawBalanceSummary() {
    stockreport::BalanceSummary s;
    s.measures = stockreport::BalanceMeasures::Quantity;
    s.reportId = 3;
    s.perStockReportId = 4;
    s.templates = kvreport::TemplateTable::ReportYCL;
    s.widthKey = QStringLiteral("RItemInOutDateResultYCL");
    // The size is written in twips and must be divided down to pixels for the window.
    s.findSize = QSize(6120, 3420) / kvui::kTwipsPerPixel;
    s.summedSubtotals = true;
    s.detail = rawMovementDetail();
    s.drillStatus = 2;
    s.drillRunStocks = true;
    // A plain function pointer is enough here, since rawLines gets its database, criteria and
    // options as arguments and keeps no state.
    s.lines = rawLines;
    return s;
}

QList<reportframe::ReportRow> rawBalanceGridRows(const std::vector<StockBalance::QuantityRow>& rows,
                                                 const QDate& from, const QDate& to,
                                                 const RawBalanceOptions& o, int priceDecimals) {
    return stockreport::balanceRows(rawBalanceSummary(), linesOf(rows), from, to, o, priceDecimals);
}

reportframe::ReportResult rawBalanceRows(kv::Database& db, const Criteria& c, Figures f,
                                         const reportframe::CancelFlag& cancel) {
    return stockreport::balanceResult(rawBalanceSummary(), db, c, f, cancel);
}

reportframe::ReportFindWindow* makeRawBalanceWindow(const reportframe::ReportEnv& env, QWidget* parent) {
    return stockreport::makeBalanceWindow(rawBalanceSummary(), env, parent);
}

}  // namespace yclreport
