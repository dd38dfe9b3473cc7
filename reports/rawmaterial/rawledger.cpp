/*
 * Computes the raw-material ledger and plugs it into the shared ledger code. makeSettings hands
 * ledgerLines over as the line source, and the page, run, report and drill functions all pass the
 * one settings object on to stockreport. ledgerLines reads the opening and the movements, then
 * walks the movements once while a running balance is carried from period to period. The drill
 * from current stock also wraps its connection, so that a failed connect gets its own message.
 */
#include "reports/rawmaterial/rawledger.h"

#include "common/stock/stockbalance.h"
#include "ui/twips.h"

namespace yclreport {

using kv::Decimal;
using kv::StockLedger;
using reportframe::Criteria;
using reportframe::ReportDef;
using reportframe::ReportResult;
using stockreport::LedgerItem;
using stockreport::LedgerPeriods;

// Nothing is connected here: the returned function owns the moved opener and calls it each time it
// is itself called.
std::function<kv::Database()> sayingConnectFailed(std::function<kv::Database()> connect) {
    return [connect = std::move(connect)] {
        try {
            return connect();
        } catch (const kv::DbError& e) {
            // Statement and busy errors pass through unchanged. The others get the new text but
            // keep their kind, so a caller that branches on the kind still can.
            if (e.kind() == kv::DbErrorKind::Statement || e.kind() == kv::DbErrorKind::Busy) throw;
            throw kv::DbError(e.kind(), QStringLiteral("数据库连接失败!"));
        }
    };
}

namespace {

// The balance runs in the base unit and is converted only for display, so a shown figure is not
// carried into the next one. With a default unit of 12 base units, an opening of 24 shows 2, and a
// receipt of 6 base units makes 30, shown as 2.5.
std::vector<LedgerLine> ledgerLines(kv::Database& db, const LedgerPeriods& periods, int itemId,
                                    const kv::MovementFilter& stocks, const LedgerItem& item) {
    std::vector<LedgerLine> out;
    // Must come before front() and back() below, which are undefined on an empty vector.
    if (periods.empty()) return out;
    const int defaultUnit = item.defaultUnit;
    const QString& number = item.number;
    const kv::UnitFactors units = kv::UnitFactors::read(db);
    auto shown = [&](const Decimal& base) { return units.shownOf(base, defaultUnit, number); };

    kv::MovementFilter where;
    where.itemId = itemId;
    where.stocks = stocks.stocks;
    where.places = stocks.places;
    // the opening at the first day, per unit so that balances kept in other units convert
    Decimal base, amount;
    // An item may have several opening rows, by warehouse and unit; each quantity is converted to
    // the base unit before it is added, while amounts add up directly.
    for (const kv::StockOpening::Row& o :
         kv::StockOpening::at(db, periods.front().first, where, kv::StockOpening::Group::ItemStockUnit)) {
        base += units.baseOf(o.m.qty2, o.unitId, number);
        amount += o.m.amount;
    }
    // One read spans the first day of the first period to the last day of the last, so the periods
    // must be in ascending order.
    std::vector<StockLedger::Row> lines;
    StockLedger::movements(db, periods.front().first, periods.back().second, itemId, stocks, lines);

    // The cursor is shared by all periods and only moves forward, which needs the lines in date
    // order. With periods for January and March, the February lines go into the March opening but
    // into no line or total.
    auto next = lines.cbegin();
    for (const auto& [from, to] : periods) {
        // lines between two periods still move the balance
        for (; next != lines.cend() && next->date < from; ++next) {
            base += units.baseOf(next->in.qty2 - next->out.qty2, next->unitId, number);
            amount += next->in.amount - next->out.amount;
        }
        LedgerLine opening;
        opening.type = StockLedger::Row::Opening;
        opening.date = from;
        opening.transType = QStringLiteral("期初结存");
        opening.balance.qty2 = shown(base);
        opening.balance.amount = amount;
        out.push_back(opening);
        // These restart for each period, while base and amount run on through all of them.
        Decimal inBase, outBase, inAmount, outAmount;
        for (; next != lines.cend() && next->date <= to; ++next) {
            const StockLedger::Row& r = *next;
            LedgerLine l;
            l.interId = r.interId;
            l.date = r.date;
            l.transType = r.transType;
            l.billNo = r.billNo;
            l.exp = r.exp;
            l.memory = r.memory;
            const Decimal in = units.baseOf(r.in.qty2, r.unitId, number);
            const Decimal outQty = units.baseOf(r.out.qty2, r.unitId, number);
            // The line's own quantities go straight from its unit to the default unit; the base
            // figures above serve the sums and the balance.
            l.in.qty2 = units.inDefault(r.in.qty2, r.unitId, defaultUnit, number);
            l.out.qty2 = units.inDefault(r.out.qty2, r.unitId, defaultUnit, number);
            l.in.amount = r.in.amount;
            l.out.amount = r.out.amount;
            inBase += in;
            outBase += outQty;
            inAmount += r.in.amount;
            outAmount += r.out.amount;
            base += in - outQty;
            amount += r.in.amount - r.out.amount;
            l.balance.qty2 = shown(base);
            l.balance.amount = amount;
            out.push_back(l);
        }
        // The totals row is written even for a period without lines: in and out are then zero and
        // the balance equals the opening. An opening of 100 with 30 in and 50 out closes at 80,
        // which an adjoining next period opens with.
        LedgerLine totals;
        totals.type = StockLedger::Row::Totals;
        totals.date = to;
        totals.transType = QStringLiteral("本期合计");
        totals.in.qty2 = shown(inBase);
        totals.out.qty2 = shown(outBase);
        totals.in.amount = inAmount;
        totals.out.amount = outAmount;
        totals.balance.qty2 = shown(base);
        totals.balance.amount = amount;
        out.push_back(totals);
    }
    return out;
}

stockreport::LedgerSettings makeSettings() {
    using M = stockreport::LedgerMeasure;
    stockreport::LedgerSettings s;
    s.itemType = 2;
    s.placeRange = false;
    s.periodBlocks = true;
    s.unitColumn = true;
    s.measures = {M::Quantity, M::Price, M::Amount};
    s.memoAlignment = Qt::AlignLeft;
    s.widthKeySuffix = QStringLiteral("YCL");
    s.reportId = 5;
    s.templateTable = kvreport::TemplateTable::ReportYCL;
    s.ledgerCloseKey = QKeySequence(Qt::CTRL | Qt::Key_X);
    s.drillRight = "R04";
    s.drillTakesLedgerWidths = true;
    s.goneItemClearsHeading = true;
    // Works on a copy, so the current-stock window keeps its own connection opener; only connect
    // differs in the ledger's environment.
    s.drillEnv = [](const reportframe::ReportEnv& stock) {
        reportframe::ReportEnv env = stock;
        env.connect = sayingConnectFailed(reportframe::connectionFactory(stock));
        return env;
    };
    s.lines = ledgerLines;
    return s;
}

}  // namespace

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid for every caller.
const stockreport::LedgerSettings& rawLedgerSettings() {
    static const stockreport::LedgerSettings s = makeSettings();
    return s;
}

// Looks up the item's unit and code itself and then uses the same computation as the report, for
// callers that have only the item id.
std::vector<LedgerLine> quantityLedger(kv::Database& db, const LedgerPeriods& periods, int itemId,
                                       const kv::MovementFilter& stocks) {
    LedgerItem item;
    // The id stands in as the code and is replaced only when the item is found in both joined
    // tables; an item without a unit gets unit 0.
    item.number = QString::number(itemId);
    const auto rows = db.select(QStringLiteral("SELECT coalesce(c.fUnitId, 0), i.fNumber FROM ICItem c JOIN "
                                               "tblItem i ON i.fitemid = c.fitemid WHERE c.fitemid = ?"),
                                {itemId});
    if (!rows.empty()) {
        item.defaultUnit = rows.front()[0].toInt();
        item.number = rows.front()[1].toString();
    }
    return ledgerLines(db, periods, itemId, stocks, item);
}

ReportResult rawLedgerPage(kv::Database& db, const LedgerPeriods& periods, int itemId,
                           const kv::MovementFilter& stocks, Figures f) {
    return stockreport::ledgerItemPage(db, rawLedgerSettings(), periods, itemId, stocks, f);
}

ReportResult rawLedgerRun(kv::Database& db, const Criteria& c, Figures f,
                          const reportframe::CancelFlag& cancel) {
    return stockreport::ledgerRun(db, rawLedgerSettings(), c, f, cancel);
}

ReportDef rawLedgerReport(Figures f) { return stockreport::pagedLedgerReport(rawLedgerSettings(), f); }

reportframe::FindDef rawLedgerFind() {
    reportframe::FindDef d = stockreport::ledgerFind(rawLedgerSettings());
    d.size = QSize(5955, 3300) / kvui::kTwipsPerPixel;
    return d;
}

reportframe::ReportFindWindow* makeRawLedgerWindow(const reportframe::ReportEnv& env, QWidget* parent) {
    const Figures f{env.values.qtyDecimals, env.values.priceDecimals};
    return new reportframe::ReportFindWindow(env, rawLedgerFind(), rawLedgerReport(f), parent);
}

ReportDef rawItemLedgerReport(Figures f) { return stockreport::drillLedgerReport(rawLedgerSettings(), f); }

// Returns the stored function by reference, so an assignment lasts for later calls.
// openRawItemLedger calls it at each opening, so a program left running past midnight uses the new
// day.
std::function<QDate()>& rawLedgerToday() {
    static std::function<QDate()> today = [] { return QDate::currentDate(); };
    return today;
}

reportframe::ReportResultWindow* openRawItemLedger(reportframe::ReportResultWindow& stock, int itemId) {
    return stockreport::openDrillLedger(rawLedgerSettings(), stock, itemId, rawLedgerToday());
}

}  // namespace yclreport
