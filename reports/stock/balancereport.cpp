/*
 * Supplies the stock library's figures to the shared balance summary. stockBalanceSummary()
 * describes the report, with `stockLines` as its data source, and the other functions hand that
 * description to the shared code, which builds the rows and windows.
 */
#include "reports/stock/balancereport.h"

#include "reports/stock/detailreport.h"

namespace stockreport {

using kv::StockBalance;
using reportframe::Criteria;
using reportframe::Criterion;

namespace {

// Takes the rows by value so that their texts can be moved out. Closing is computed from the row
// here, not copied from a stored figure.
std::vector<BalanceLine> linesOf(std::vector<StockBalance::Row> rows) {
    std::vector<BalanceLine> lines;
    lines.reserve(rows.size());
    for (StockBalance::Row& r : rows)
        lines.push_back({.subtotal = r.subtotal,
                         .itemId = r.itemId,
                         .item = std::move(r.item),
                         .stockName = std::move(r.stockName),
                         .stockId = r.stockId,
                         .unitName = {},
                         .opening = r.opening,
                         .in = r.in,
                         .out = r.out,
                         .closing = r.closing()});
    return lines;
}

std::vector<BalanceLine> stockLines(kv::Database& db, const Criteria& c, const BalanceOptions& o) {
    const reportframe::CodeRange items = c.range(Criterion::Item), stocks = c.range(Criterion::Stock);
    // The per-warehouse option changes the grouping of the query itself: one line per item and
    // warehouse instead of one per item.
    return linesOf(StockBalance::dailyInOut(
        db, c.dateFrom, c.dateTo, o.perStock ? StockBalance::Group::ItemStock : StockBalance::Group::Item,
        {items.from, items.to, true}, {stocks.from, stocks.to, true}, c.namePart));
}

}  // namespace

BalanceSummary stockBalanceSummary() {
    BalanceSummary s;
    s.measures = BalanceMeasures::Boxes;
    // The run uses 69 instead when the criteria ask for a row per warehouse.
    s.reportId = 68;
    s.perStockReportId = 69;
    s.widthKey = QStringLiteral("RItemInOutDateResult");
    s.namePick = true;
    s.refreshAndAudit = true;
    s.detail = stockMovementDetail();
    s.lines = stockLines;
    return s;
}

QList<reportframe::ReportRow> balanceGridRows(const std::vector<StockBalance::Row>& rows, const QDate& from,
                                              const QDate& to, const BalanceOptions& o, int priceDecimals) {
    // `rows` is const, so linesOf() works on a copy and the caller's rows keep their texts.
    return balanceRows(stockBalanceSummary(), linesOf(rows), from, to, o, priceDecimals);
}

reportframe::ReportResult balanceSummaryRows(kv::Database& db, const Criteria& c, Figures f,
                                             const reportframe::CancelFlag& cancel) {
    return balanceResult(stockBalanceSummary(), db, c, f, cancel);
}

reportframe::ReportFindWindow* makeBalanceSummaryWindow(const reportframe::ReportEnv& env, QWidget* parent) {
    return makeBalanceWindow(stockBalanceSummary(), env, parent);
}

}  // namespace stockreport
