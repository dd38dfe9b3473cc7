/*
 * Binds the shared ledger of ledgershape.h to this library: the entry points pass
 * stockLedgerSettings() to the shared functions, which build the grids, run the queries and open
 * the windows. The library's own work is runningLines, which turns the rows of
 * StockLedger::deskTop into lines with running balances. The shared code reaches it through the
 * lines callback of the settings, while ledgerRows calls it on rows already read.
 */
#include "reports/stock/ledgerreport.h"

namespace stockreport {

using kv::StockLedger;
using reportframe::Criteria;
using reportframe::ReportDef;
using reportframe::ReportResult;

namespace {

// The procedure's rows with their running balances.
std::vector<LedgerLine> runningLines(const std::vector<StockLedger::Row>& rows) {
    std::vector<LedgerLine> out;
    out.reserve(rows.size());
    // These three accumulate from row to row, so the rows must arrive in ledger order. An opening
    // of 10, a receipt of 5 and an issue of 3 give balances of 10, 15 and 12; a totals row then
    // shows 5 received, 3 issued and 12 left.
    kv::StockMeasures balance, in, issued;
    for (const StockLedger::Row& r : rows) {
        LedgerLine l;
        l.type = StockLedger::Row::Type(r.type);
        l.interId = r.interId;
        l.date = r.date;
        l.transType = r.transType;
        l.billNo = r.billNo;
        l.exp = r.exp;
        switch (r.type) {
            case StockLedger::Row::Opening:
                // The opening replaces the balance instead of adding to it, and the sums restart,
                // so nothing carries over from the block before.
                balance = r.opening;
                in = issued = {};
                break;
            case StockLedger::Row::Movement:
                balance += r.in;
                balance += -r.out;
                in += r.in;
                issued += r.out;
                l.in = r.in;
                l.out = r.out;
                l.memory = r.memory;
                break;
            case StockLedger::Row::Totals:
                l.in = in;
                l.out = issued;
                break;
            default:
                break;
        }
        l.balance = balance;
        out.push_back(std::move(l));
    }
    return out;
}

LedgerSettings makeSettings() {
    using M = LedgerMeasure;
    LedgerSettings s;
    s.itemType = 1;
    // Price stands right after SquareMetres because putGroup divides the amount by the measure
    // before it; another order changes what the price is per.
    s.measures = {M::Boxes, M::Pieces, M::SquareMetres, M::Price, M::Amount};
    s.reportId = 74;
    s.drillRight = "R12";
    s.lines = [](kv::Database& db, const LedgerPeriods& periods, int itemId,
                 const kv::MovementFilter& locations, const LedgerItem&) {
        // One call spans the first period's start to the last one's end, so periods must not be
        // empty.
        return runningLines(
            StockLedger::deskTop(db, periods.front().first, periods.back().second, itemId, locations));
    };
    return s;
}

}  // namespace

const LedgerSettings& stockLedgerSettings() {
    static const LedgerSettings s = makeSettings();
    return s;
}

QList<reportframe::ReportRow> ledgerRows(const std::vector<StockLedger::Row>& rows, int itemId,
                                         int priceDecimals) {
    return ledgerGridRows(stockLedgerSettings(), runningLines(rows), itemId, {}, priceDecimals);
}

ReportResult ledgerPage(kv::Database& db, const QDate& from, const QDate& to, int itemId,
                        const kv::MovementFilter& locations, Figures f) {
    return ledgerItemPage(db, stockLedgerSettings(), {{from, to}}, itemId, locations, f);
}

ReportResult stockLedgerRun(kv::Database& db, const Criteria& c, Figures f,
                            const reportframe::CancelFlag& cancel) {
    return ledgerRun(db, stockLedgerSettings(), c, f, cancel);
}

ReportResult stockLedgerPage(kv::Database& db, const Criteria& c, const QString& key, Figures f) {
    return ledgerCriteriaPage(db, stockLedgerSettings(), c, key, f);
}

ReportDef stockLedgerReport(Figures f) { return pagedLedgerReport(stockLedgerSettings(), f); }

reportframe::FindDef stockLedgerFind() { return ledgerFind(stockLedgerSettings()); }

reportframe::ReportFindWindow* makeStockLedgerWindow(const reportframe::ReportEnv& env, QWidget* parent) {
    const Figures f{env.values.qtyDecimals, env.values.priceDecimals};
    return new reportframe::ReportFindWindow(env, stockLedgerFind(), stockLedgerReport(f), parent);
}

ReportDef itemLedgerReport(Figures f) { return drillLedgerReport(stockLedgerSettings(), f); }

std::function<QDate()>& ledgerToday() {
    // The reference returned lets a caller assign another function, which the next openItemLedger
    // then uses.
    static std::function<QDate()> today = [] { return QDate::currentDate(); };
    return today;
}

reportframe::ReportResultWindow* openItemLedger(reportframe::ReportResultWindow& stock, int itemId) {
    return openDrillLedger(stockLedgerSettings(), stock, itemId, ledgerToday());
}

void installStockLedgerDrill() {
    stockLedgerDrill() = [](reportframe::ReportResultWindow& w, int itemId) { openItemLedger(w, itemId); };
}

}  // namespace stockreport
