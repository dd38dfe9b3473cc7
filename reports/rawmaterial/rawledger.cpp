#include "reports/rawmaterial/rawledger.h"

#include <QSqlQuery>

#include "common/stock/stockbalance.h"
#include "reports/frame/reportformat.h"
#include "reports/frame/resultwindow.h"
#include "reports/stock/detailreport.h"
#include "reports/stock/ledgerreport.h"
#include "reports/stock/summarysupport.h"

namespace yclreport {

using kv::Decimal;
using kv::StockLedger;
using reportframe::Criteria;
using reportframe::ReportColumn;
using reportframe::ReportDef;
using reportframe::ReportResult;
using reportframe::ReportRow;

namespace {

constexpr int kColumns = 17;
constexpr int kIn = 7, kOut = 10, kBalance = 13;  // each: quantity, price, amount
constexpr int kMemo = 16;

ReportColumn col(const char* caption, int width, Qt::Alignment align, const QString& format = {},
                 bool hidden = false) {
    return ReportColumn{QString::fromUtf8(caption), width, align, format, hidden};
}

QString cellOf(const Decimal& d) { return d.isZero() ? QString() : d.toString(); }

// A group's three cells: quantity, the price (when neither quantity nor amount is 0) and amount.
void putGroup(QStringList& cells, int base, const Decimal& qty, const Decimal& amount, int priceDecimals) {
    cells[base] = cellOf(qty);
    if (!qty.isZero() && !amount.isZero())
        if (const auto price = reportframe::divideHalfEven(amount, qty, priceDecimals))
            cells[base + 1] = cellOf(*price);
    cells[base + 2] = cellOf(amount);
}

kv::MovementFilter filterOf(const Criteria& c) {
    kv::MovementFilter f;
    f.items = {c.range(QStringLiteral("item")).from, c.range(QStringLiteral("item")).to, false};
    f.stocks = {c.range(QStringLiteral("stock")).from, c.range(QStringLiteral("stock")).to, false};
    f.itemType = 2;
    return f;
}

// The ledger grid of both windows.
ReportDef ledgerGrid(Figures f) {
    ReportDef d;
    d.caption = QStringLiteral("库存台账");
    const Qt::Alignment left = Qt::AlignLeft, right = Qt::AlignRight, centre = Qt::AlignHCenter;
    d.columns << col("finterid", 900, left, {}, true) << col("fitemid", 900, left, {}, true)
              << col("日期", 1000, centre) << col("单据类型", 1000, left) << col("单据编号", 1300, left)
              << col("摘要", 1200, left) << col("计量单位", 900, left);
    for (int g = 0; g < 3; ++g)
        d.columns << col("数量", 1000, right, reportframe::quantityFormat(f.qtyDecimals))
                  << col("单价", 900, right, reportframe::priceFormat(f.priceDecimals))
                  << col("金额", 1100, right, QStringLiteral("#,###.##"));
    d.columns << col("备注", 1200, left);
    d.headerRows = 2;
    for (int c : {0, 1, 2, 3, 4, 5, 6, kMemo})
        d.header << reportframe::HeaderCell{0, c, 2, 1, d.columns[c].caption};
    d.header << reportframe::HeaderCell{0, kIn, 1, 3, QStringLiteral("收入")}
             << reportframe::HeaderCell{0, kOut, 1, 3, QStringLiteral("发出")}
             << reportframe::HeaderCell{0, kBalance, 1, 3, QStringLiteral("结余")};
    for (int c = kIn; c < kMemo; ++c) d.header << reportframe::HeaderCell{1, c, 1, 1, d.columns[c].caption};
    d.subHeading = true;
    d.drillCaption = QStringLiteral("关联报表查看");
    d.drillKey = QKeySequence(Qt::CTRL | Qt::Key_R);
    d.drillMenu = QStringLiteral("关联报表(&V)");
    d.drill = stockreport::openBillOfRow;
    d.closeKey = QKeySequence(Qt::CTRL | Qt::Key_X);
    return d;
}

}  // namespace

std::function<kv::Database()> sayingConnectFailed(std::function<kv::Database()> connect) {
    return [connect = std::move(connect)] {
        try {
            return connect();
        } catch (const kv::DbError& e) {
            if (e.kind() == kv::DbErrorKind::Statement || e.kind() == kv::DbErrorKind::Busy) throw;
            throw kv::DbError(e.kind(), QStringLiteral("数据库连接失败!"));
        }
    };
}

namespace {

// The item's default unit and code (its id when it is gone).
struct LedgerItem {
    int defaultUnit = 0;
    QString number;
};

std::vector<QuantityLine> ledgerLines(kv::Database& db, const std::vector<std::pair<QDate, QDate>>& periods,
                                      int itemId, const kv::MovementFilter& stocks, const LedgerItem& item);

}  // namespace

std::vector<QuantityLine> quantityLedger(kv::Database& db,
                                         const std::vector<std::pair<QDate, QDate>>& periods, int itemId,
                                         const kv::MovementFilter& stocks) {
    LedgerItem item{0, QString::number(itemId)};
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT coalesce(c.fUnitId, 0), i.fNumber FROM ICItem c JOIN tblItem i ON "
                               "i.fitemid = c.fitemid WHERE c.fitemid = ?"),
                {itemId});
    if (q.next()) item = {q.value(0).toInt(), q.value(1).toString()};
    return ledgerLines(db, periods, itemId, stocks, item);
}

namespace {

std::vector<QuantityLine> ledgerLines(kv::Database& db, const std::vector<std::pair<QDate, QDate>>& periods,
                                      int itemId, const kv::MovementFilter& stocks, const LedgerItem& item) {
    std::vector<QuantityLine> out;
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
    for (const kv::StockOpening::Row& o :
         kv::StockOpening::at(db, periods.front().first, where, kv::StockOpening::Group::ItemStockUnit)) {
        base += units.baseOf(o.m.qty2, o.unitId, number);
        amount += o.m.amount;
    }
    std::vector<StockLedger::Row> lines;
    StockLedger::movements(db, periods.front().first, periods.back().second, itemId, stocks, lines);

    auto next = lines.cbegin();
    for (const auto& [from, to] : periods) {
        // lines between two periods still move the balance
        for (; next != lines.cend() && next->date < from; ++next) {
            base += units.baseOf(next->in.qty2 - next->out.qty2, next->unitId, number);
            amount += next->in.amount - next->out.amount;
        }
        QuantityLine opening;
        opening.type = StockLedger::Row::Opening;
        opening.date = from;
        opening.transType = QStringLiteral("期初结存");
        opening.balanceQty = shown(base);
        opening.balanceAmount = amount;
        out.push_back(opening);
        Decimal inBase, outBase, inAmount, outAmount;
        for (; next != lines.cend() && next->date <= to; ++next) {
            const StockLedger::Row& r = *next;
            QuantityLine l;
            l.interId = r.interId;
            l.date = r.date;
            l.transType = r.transType;
            l.billNo = r.billNo;
            l.exp = r.exp;
            l.memory = r.memory;
            const Decimal in = units.baseOf(r.in.qty2, r.unitId, number);
            const Decimal outQty = units.baseOf(r.out.qty2, r.unitId, number);
            l.inQty = units.inDefault(r.in.qty2, r.unitId, defaultUnit, number);
            l.outQty = units.inDefault(r.out.qty2, r.unitId, defaultUnit, number);
            l.inAmount = r.in.amount;
            l.outAmount = r.out.amount;
            inBase += in;
            outBase += outQty;
            inAmount += r.in.amount;
            outAmount += r.out.amount;
            base += in - outQty;
            amount += r.in.amount - r.out.amount;
            l.balanceQty = shown(base);
            l.balanceAmount = amount;
            out.push_back(l);
        }
        QuantityLine totals;
        totals.type = StockLedger::Row::Totals;
        totals.date = to;
        totals.transType = QStringLiteral("本期合计");
        totals.inQty = shown(inBase);
        totals.outQty = shown(outBase);
        totals.inAmount = inAmount;
        totals.outAmount = outAmount;
        totals.balanceQty = shown(base);
        totals.balanceAmount = amount;
        out.push_back(totals);
    }
    return out;
}

}  // namespace

QList<ReportRow> rawLedgerRows(const std::vector<QuantityLine>& lines, int itemId, const QString& unit,
                               int priceDecimals) {
    QList<ReportRow> out;
    out.reserve(qsizetype(lines.size()));
    const QString item = QString::number(itemId);
    // lines of one day share the day's text
    QDate day;
    QString dayText;
    for (const QuantityLine& l : lines) {
        ReportRow g;
        g.cells = QStringList(kColumns);
        g.cells[0] = QString::number(l.interId);
        g.cells[1] = item;
        if (l.date != day || dayText.isNull()) {
            day = l.date;
            dayText = l.date.toString(Qt::ISODate);
        }
        g.cells[2] = dayText;
        g.cells[3] = l.transType;
        g.cells[4] = l.billNo;
        g.cells[5] = l.exp;
        g.cells[6] = unit;
        if (l.type != StockLedger::Row::Opening) {
            putGroup(g.cells, kIn, l.inQty, l.inAmount, priceDecimals);
            putGroup(g.cells, kOut, l.outQty, l.outAmount, priceDecimals);
        }
        putGroup(g.cells, kBalance, l.balanceQty, l.balanceAmount, priceDecimals);
        if (l.type == StockLedger::Row::Movement) g.cells[kMemo] = l.memory;
        if (l.type == StockLedger::Row::Opening) g.kind = reportframe::RowKind::Subtotal;
        if (l.type == StockLedger::Row::Totals) g.kind = reportframe::RowKind::Total;
        out << g;
    }
    return out;
}

std::vector<std::pair<QDate, QDate>> monthPeriods(kv::Database& db, const QDate& fromMonth,
                                                  const QDate& toMonth) {
    const int first = stockreport::monthIndex(fromMonth), last = stockreport::monthIndex(toMonth);
    QHash<int, std::pair<QDate, QDate>> stored;
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT fYear, fPeriod, fStartDate, fEndDate FROM tblPeriod WHERE fTypeId = 1 AND "
                       "fYear * 12 + fPeriod >= ? AND fYear * 12 + fPeriod <= ?"),
        {first, last});
    while (q.next()) {
        const QDate from = kv::dateFromDb(q.value(2)), to = kv::dateFromDb(q.value(3));
        if (from.isValid() && to.isValid())
            stored.insert(q.value(0).toInt() * 12 + q.value(1).toInt(), {from, to});
    }
    std::vector<std::pair<QDate, QDate>> out;
    for (QDate m(fromMonth.year(), fromMonth.month(), 1); stockreport::monthIndex(m) <= last;
         m = m.addMonths(1))
        out.push_back(stored.value(stockreport::monthIndex(m), {m, m.addMonths(1).addDays(-1)}));
    return out;
}

ReportResult rawLedgerPage(kv::Database& db, const std::vector<std::pair<QDate, QDate>>& periods, int itemId,
                           const kv::MovementFilter& stocks, Figures f) {
    ReportResult r;
    QString unit;
    LedgerItem item{0, QString::number(itemId)};
    // kept prepared: every page reads it
    const auto rows =
        db.select(QStringLiteral("SELECT i.fNumber, i.fName, c.fModel, coalesce(u.fName, c.fUnit), "
                                 "coalesce(c.fUnitId, 0) FROM ICItem c JOIN tblItem i ON i.fitemid = "
                                 "c.fitemid LEFT JOIN tblMeasureUnit u ON u.fitemid = c.fUnitId WHERE "
                                 "c.fitemid = ?"),
                  {itemId});
    // an item that is gone leaves no heading and no unit behind
    r.subHeading = QStringLiteral("");
    if (!rows.empty()) {
        const QVariantList& v = rows.front();
        r.subHeading = QStringLiteral("物料代码：") + v[0].toString() + QStringLiteral("，物料名称：") +
                       v[1].toString() + QStringLiteral("，规格型号：") + v[2].toString();
        unit = v[3].toString();
        item = {v[4].toInt(), v[0].toString()};
    }
    r.rows = rawLedgerRows(ledgerLines(db, periods, itemId, stocks, item), itemId, unit, f.priceDecimals);
    return r;
}

namespace {

// The ledger of the criteria's months: an opening, the lines and the totals for each period.
ReportResult monthsPage(kv::Database& db, const Criteria& c, int itemId, const kv::MovementFilter& stocks,
                        Figures f) {
    return rawLedgerPage(db, monthPeriods(db, c.dateFrom, c.dateTo), itemId, stocks, f);
}

}  // namespace

ReportResult rawLedgerRun(kv::Database& db, const Criteria& c, Figures f,
                          const reportframe::CancelFlag& cancel) {
    const auto [from, to] = stockreport::ledgerDays(db, c.dateFrom, c.dateTo);
    const kv::MovementFilter filter = filterOf(c);
    const std::vector<int> items =
        StockLedger::itemInfo(db, from, to, filter, c.checks.value(QStringLiteral("noMovement")),
                              c.checks.value(QStringLiteral("zeroBalance")));
    ReportResult r;
    if (items.empty()) {
        r.refusal = QStringLiteral("没有符合条件的数据!");
        return r;
    }
    if (cancel) return {};
    r = monthsPage(db, c, items.front(), filter, f);
    for (int id : items) r.pageKeys << QString::number(id);
    return r;
}

ReportDef rawLedgerReport(Figures f) {
    ReportDef d = ledgerGrid(f);
    d.windowName = QStringLiteral("frmGoodsDetailByItemResult");
    d.widthKey = QStringLiteral("R") + d.windowName + QStringLiteral("YCL");
    d.lockKey = QStringLiteral("ReportA100");
    d.reportId = 5;
    d.templateTable = kvreport::TemplateTable::ReportYCL;
    d.printing = reportframe::Printing::Engine;
    d.subHeadingItem = 4;
    d.toolbar = stockreport::pagedLedgerToolbar();
    d.query = [f](kv::Database& db, const Criteria& c, const reportframe::CancelFlag& cancel) {
        return rawLedgerRun(db, c, f, cancel);
    };
    d.pageQuery = [f](kv::Database& db, const Criteria& c, const QString& key,
                      const reportframe::CancelFlag&) {
        return monthsPage(db, c, key.toInt(), filterOf(c), f);
    };
    // the pick of 跳转 is the stock ledger's: an item by its code
    d.pickPage = stockreport::stockLedgerReport(f).pickPage;
    return d;
}

reportframe::FindDef rawLedgerFind() {
    reportframe::FindDef d;
    d.windowName = QStringLiteral("frmGoodsDetailByItemFind");
    d.caption = QStringLiteral("库存台账");
    d.build = [](reportframe::CriteriaPanel& p) {
        const QDate today = QDate::currentDate();
        p.addDateRange(QStringLiteral("起始日期:"), today.addMonths(-1), today, QStringLiteral("yyyy-MM"));
        p.addCodeRange(QStringLiteral("item"), QStringLiteral("物料代码:"), 3);
        p.addCodeRange(QStringLiteral("stock"), QStringLiteral("仓库代码:"), 4);
        p.addCheck(QStringLiteral("noMovement"), QStringLiteral("本期未发生不显示"));
        p.addCheck(QStringLiteral("zeroBalance"), QStringLiteral("余额为零不显示"));
    };
    // the pickers show months: they are compared as months
    d.validate = stockreport::monthOrderRefusal;
    d.headingLine = [](const Criteria&, const QStringList& h) {
        return QStringLiteral("仓库代码:") + h.value(3) + QStringLiteral("\r\n");
    };
    d.filterModal = false;
    return d;
}

reportframe::ReportFindWindow* makeRawLedgerWindow(const reportframe::ReportEnv& env, QWidget* parent) {
    const Figures f{env.values.qtyDecimals, env.values.priceDecimals};
    return new reportframe::ReportFindWindow(env, rawLedgerFind(), rawLedgerReport(f), parent);
}

ReportDef rawItemLedgerReport(Figures f) {
    ReportDef d = ledgerGrid(f);
    d.windowName = QStringLiteral("frmGoodsDetailByItemResultA");
    d.widthKey = QStringLiteral("R") + d.windowName + QStringLiteral("YCL");
    // it opens with the widths the user gave the ledger window, and keeps none of its own
    d.userWidthKey = QStringLiteral("RfrmGoodsDetailByItemResultYCL");
    d.keepWidths = false;
    d.lockCommand = true;
    d.printing = reportframe::Printing::None;
    d.toolbar = {{QStringLiteral("Exit"), QStringLiteral("关闭")}};
    return d;
}

std::function<QDate()>& rawLedgerToday() {
    static std::function<QDate()> today = [] { return QDate::currentDate(); };
    return today;
}

reportframe::ReportResultWindow* openRawItemLedger(reportframe::ReportResultWindow& stock, int itemId) {
    // the ledger's own right, as its entry checks it
    if (!reportframe::hasRight(stock.env(), "R04")) return nullptr;
    const Figures f{stock.env().values.qtyDecimals, stock.env().values.priceDecimals};
    auto* w = stock.findChild<reportframe::ReportResultWindow*>(QStringLiteral("frmGoodsDetailByItemResultA"),
                                                                Qt::FindDirectChildrenOnly);
    if (!w) {
        reportframe::ReportEnv env = stock.env();
        env.connect = sayingConnectFailed(reportframe::connectionFactory(stock.env()));
        w = new reportframe::ReportResultWindow(env, rawItemLedgerReport(f), &stock);
        w->setAttribute(Qt::WA_DeleteOnClose);
    }
    // the same day a month back; a shorter month ends the range back on its last day
    const QDate to = rawLedgerToday()();
    const QDate from = to.addMonths(-1);
    if (!w->runJob([from, to, itemId, f](kv::Database& db, const reportframe::CancelFlag&) {
            return rawLedgerPage(db, {{from, to}}, itemId, {}, f);
        }))
        return nullptr;
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

}  // namespace yclreport
