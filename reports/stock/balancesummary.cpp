/*
 * Turns balance lines from a library's data source into the report of opening, receipts, issues
 * and closing, with its criteria and result windows. A BalanceSummary says what differs between
 * libraries. The criteria window's input reaches the query set in balanceReport(), which loads the
 * lines and lets balanceRows() filter, subtotal and total them. The positions in BalanceLayout tie
 * the parts together: columns, row cells and the drill all index by it and must agree. Hidden
 * cells in each row carry what the drill later reads back.
 */
#include "reports/stock/balancesummary.h"

#include <QLabel>

#include "reports/frame/reportformat.h"
#include "reports/frame/resultwindow.h"
#include "reports/stock/summarysupport.h"

namespace stockreport {

using kv::Decimal;
using reportframe::Criteria;
using reportframe::Criterion;
using reportframe::ReportRow;

namespace {

// Written as text into the type column, to tell item rows from subtotal rows.
constexpr int kItemRow = 1000, kSubtotalRow = 2000;

// The heading texts of the criteria window, in the order its panel adds them.
enum BalanceHeading { kHeadFrom, kHeadTo, kHeadItem, kHeadStock };

// "#,###" with one "#" per decimal after a point.
QString decimalsFormat(int decimals) {
    // Two decimals give "#,###.##"; zero or fewer give "#,###" without a point.
    return decimals > 0 ? QStringLiteral("#,###.") + QString(decimals, u'#') : QStringLiteral("#,###");
}

reportframe::ReportColumn col(const QString& caption, int width, Qt::Alignment align,
                              const QString& format = {}, bool hidden = false) {
    return reportframe::ReportColumn{caption, width, align, format, hidden};
}

// An empty cell stands for zero. Only the quantity layout and the stock limits use this; the boxes
// layout writes its zeros out.
QString cellOf(const Decimal& d) { return d.isZero() ? QString() : d.toString(); }

// A group's cells from column `base` on; without `price` its price cell stays empty.
void putGroup(BalanceMeasures measures, QStringList& cells, int base, const kv::StockMeasures& m,
              int priceDecimals, bool price = true) {
    // The quantity layout ignores `price` and always fills its price cell, from the amount and the
    // second quantity.
    if (measures == BalanceMeasures::Quantity) {
        cells[base + kBalanceQty] = cellOf(m.qty2);
        cells[base + kBalanceQtyPrice] = reportframe::unitPriceText(m.amount, m.qty2, priceDecimals);
        cells[base + kBalanceQtyAmount] = cellOf(m.amount);
        return;
    }
    // The zeros are written here, and the report definition asks for them to be blanked from the
    // first group column on.
    cells[base + kBalanceBoxes] = m.qty.toString();
    cells[base + kBalancePieces] = m.zs.toString();
    cells[base + kBalanceArea] = m.weight.toString();
    if (price)
        cells[base + kBalanceAreaPrice] = reportframe::unitPriceText(m.amount, m.weight, priceDecimals);
    cells[base + kBalanceBoxesAmount] = m.amount.toString();
}

// The sums of lines in the four groups. Boxes add their figures as the cells read back: an
// overflow's cell is no number and adds 0.
struct Totals {
    // Indexed by group in the order opening, receipts, issues, closing. The pointer arrays here
    // and in balanceRows() and the captions in addColumns() follow the same order and have to
    // change together.
    kv::StockMeasures g[kBalanceGroupCount];
    void add(BalanceMeasures measures, const BalanceLine& l) {
        const kv::StockMeasures* groups[] = {&l.opening, &l.in, &l.out, &l.closing};
        for (int i = 0; i < kBalanceGroupCount; ++i) {
            // Works on a copy, so clearing an overflow affects the sum alone and the line's own
            // row still shows it. Boxes of 5, an overflow and 7 total 12.
            kv::StockMeasures m = *groups[i];
            if (measures == BalanceMeasures::Boxes)
                for (Decimal* d : {&m.qty, &m.zs, &m.weight, &m.amount})
                    if (d->isOverflow()) *d = Decimal();
            g[i] += m;
        }
    }
    void put(BalanceMeasures measures, QStringList& cells, int priceDecimals, bool prices) const {
        const BalanceLayout l = balanceLayout(measures);
        for (int i = 0; i < kBalanceGroupCount; ++i)
            putGroup(measures, cells, l.group(BalanceGroup(i)), g[i], priceDecimals, prices);
    }
};

// A row's drill: its item's lines (the code exactly) of the run's days, at the row's warehouse on a
// row per warehouse.
void drillRow(const BalanceSummary& s, reportframe::ReportResultWindow& w, int row) {
    // Reads the hidden item and date cells, not the visible number cell, which holds a caption on
    // a subtotal row.
    const QString item = w.model()->stored(row, kBalanceItem).trimmed();
    const QStringList days = w.model()->stored(row, kBalanceDates).split(u',');
    // The dates are stored as one text, such as "2024-01-01,2024-01-31". A summed subtotal row has
    // neither item nor dates, so drilling on it does nothing.
    if (item.isEmpty() || days.size() != 2) return;
    Criteria c;
    c.dateFrom = QDate::fromString(days[0], Qt::ISODate);
    c.dateTo = QDate::fromString(days[1], Qt::ISODate);
    c.kinds = everyKind(s.detail);
    c.status = s.drillStatus;
    // The range starts and ends at the same code, and the exact check goes with it.
    c.setRange(Criterion::Item, {item, item});
    c.setCheck(Criterion::ItemExact, true);
    // An empty cell converts to 0, which means the row belongs to no single warehouse.
    const int stockId = w.model()->stored(row, balanceLayout(s.measures).stockId).trimmed().toInt();
    if (stockId != 0) {
        // If the warehouse can't be turned into a criterion no detail opens, since it would show
        // other warehouses' lines as well.
        if (!narrowToStock(w.env(), stockId, c)) return;
    } else if (s.drillRunStocks) {
        // A row over several warehouses takes over the run's own warehouse range when the summary
        // asks for it; otherwise no range is set.
        c.setRange(Criterion::Stock, w.context().criteria.range(Criterion::Stock));
    }
    // Two levels up from the result window, so the detail does not belong to the result or its
    // direct parent. Null when there is no parent.
    QWidget* owner = w.parentWidget() ? w.parentWidget()->parentWidget() : nullptr;
    openDetailWindow(s.detail, w.env(), c, owner);
}

// The columns and their two header rows: each group under its heading, the others spanning both rows.
void addColumns(reportframe::ReportDef& d, BalanceMeasures measures, Figures f) {
    // The columns are appended one after another and must land on the indexes given by the layout.
    // Adding or moving one here means changing the layout too.
    const BalanceLayout l = balanceLayout(measures);
    const Qt::Alignment left = Qt::AlignLeft, right = Qt::AlignRight, centre = Qt::AlignHCenter;
    // The item code appears twice: hidden for the drill, and visible, where subtotal and total
    // rows put their caption instead.
    d.columns << col(QStringLiteral("日期段"), 900, left, {}, true)
              << col(QStringLiteral("物料代码"), 900, centre, {}, true)
              << col(QStringLiteral("仓库"), 1200, left) << col(QStringLiteral("物料代码"), 1200, left)
              << col(QStringLiteral("物料名称"), 1500, left) << col(QStringLiteral("规格型号"), 1300, left);
    const QString qty = reportframe::quantityFormat(f.qtyDecimals), money = QStringLiteral("#,###.##");
    // A negative index in the layout means that the column does not exist for these measures.
    if (l.unit >= 0) d.columns << col(QStringLiteral("计量单位"), 900, left);
    for (int g = 0; g < kBalanceGroupCount; ++g) {
        if (measures == BalanceMeasures::Quantity) {
            d.columns << col(QStringLiteral("数量"), 1000, right, qty)
                      << col(QStringLiteral("单价"), 900, right, reportframe::priceFormat(f.priceDecimals))
                      << col(QStringLiteral("金额"), 1100, right, money);
            continue;
        }
        const QString count = QStringLiteral("#,###");
        d.columns << col(QStringLiteral("箱数"), 800, right, count)
                  << col(QStringLiteral("片数"), 800, right, count)
                  << col(QStringLiteral("平方"), 900, right, decimalsFormat(f.qtyDecimals))
                  << col(QStringLiteral("单价"), 800, right, decimalsFormat(f.priceDecimals))
                  << col(QStringLiteral("金额"), 1000, right, money);
    }
    if (l.lowest >= 0)
        d.columns << col(QStringLiteral("最低库存"), 900, right, qty)
                  << col(QStringLiteral("最高库存"), 900, right, qty);
    // Two hidden columns for the row type and the warehouse id, which the rows fill by their
    // layout index.
    d.columns << col(QString(), 600, left, {}, true) << col(QString(), 600, left, {}, true);
    d.headerRows = 2;
    // The columns before the groups have no heading above them, so their caption spans both header
    // rows.
    for (int c = 0; c < l.opening; ++c) d.header << reportframe::HeaderCell{0, c, 2, 1, d.columns[c].caption};
    const char* groups[] = {"期初结存", "本期收入", "本期发出", "期末结存"};
    // Each heading covers the `l.width` columns of its group; the second header row below repeats
    // the column captions under it.
    for (int g = 0; g < kBalanceGroupCount; ++g)
        d.header << reportframe::HeaderCell{0, l.group(BalanceGroup(g)), 1, l.width,
                                            QString::fromUtf8(groups[g])};
    // One past the last group's last column, since the group after the last would start there.
    const int groupsEnd = l.group(kBalanceGroupCount);
    for (int c = l.opening; c < groupsEnd; ++c)
        d.header << reportframe::HeaderCell{1, c, 1, 1, d.columns[c].caption};
    // the stock columns after the groups, and the hidden ones after them, span both rows
    if (l.lowest >= 0)
        for (int c = groupsEnd; c < l.count; ++c)
            d.header << reportframe::HeaderCell{0, c, 2, 1, d.columns[c].caption};
}

}  // namespace

// The last two checks are worded as hiding, so a ticked box removes rows.
BalanceOptions balanceOptions(const Criteria& c) {
    BalanceOptions o;
    o.perStock = c.check(Criterion::PerStock);
    o.hideUnmoved = c.check(Criterion::NoMovement);
    o.hideZero = c.check(Criterion::ZeroBalance);
    return o;
}

// Walks the lines once, writing a row for each shown line and gathering the sums on the way. Lines
// of one item must be adjacent, because a change of item id is what closes the item: ids 1, 1, 2
// give one subtotal for 1, but 1, 2, 1 would give two. An item's subtotal and the total count the
// shown rows only.
QList<ReportRow> balanceRows(const BalanceSummary& s, const std::vector<BalanceLine>& lines,
                             const QDate& from, const QDate& to, const BalanceOptions& o, int priceDecimals) {
    const BalanceMeasures measures = s.measures;
    const BalanceLayout l = balanceLayout(measures);
    QList<ReportRow> out;
    out.reserve(qsizetype(lines.size()) + 1);
    const QString days = from.toString(Qt::ISODate) + u',' + to.toString(Qt::ISODate);
    Totals total, sub;
    bool anyItemRow = false;
    int subRows = 0;
    const BalanceLine* last = nullptr;
    // Adds the item's subtotal when the summary computes its own and the rows are per warehouse.
    // An item whose lines were all hidden gets none. The dates and item cells stay empty, which
    // keeps the drill off this row.
    auto closeItem = [&] {
        if (!s.summedSubtotals || !o.perStock || subRows == 0 || !last) return;
        ReportRow r;
        r.kind = reportframe::RowKind::Subtotal;
        r.cells = QStringList(l.count);
        r.cells[kBalanceNumber] = QStringLiteral("小计");
        r.cells[l.type] = QString::number(kSubtotalRow);
        sub.put(measures, r.cells, priceDecimals, true);
        out << r;
    };
    for (const BalanceLine& line : lines) {
        // Has to come before the hide checks, so that a hidden line still ends the item before it.
        // With item 1 shown and item 2 hidden, reaching item 2 writes the subtotal of 1 and resets
        // the sums; item 2 itself then leaves `subRows` at 0.
        if (last && last->itemId != line.itemId) {
            closeItem();
            sub = {};
            subRows = 0;
        }
        last = &line;
        // A skipped line is left out of the sums as well, so the total agrees with the rows on
        // screen and not with the full stock.
        if (o.hideUnmoved && line.in.isZero() && line.out.isZero()) continue;
        if (o.hideZero && line.closing.isZero()) continue;

        ReportRow g;
        g.kind = line.subtotal ? reportframe::RowKind::Subtotal : reportframe::RowKind::Data;
        g.cells = QStringList(l.count);
        g.cells[kBalanceDates] = days;
        g.cells[kBalanceItem] = line.item.number;
        // The warehouse id is set only on rows for a single warehouse; the drill takes an empty id
        // to mean no particular one.
        if (o.perStock && !line.subtotal) {
            g.cells[kBalanceStock] = line.stockName;
            g.cells[l.stockId] = QString::number(line.stockId);
        }
        g.cells[kBalanceNumber] = line.item.number;
        g.cells[kBalanceName] = line.item.name;
        g.cells[kBalanceModel] = line.item.model;
        if (l.unit >= 0) g.cells[l.unit] = line.unitName;
        const kv::StockMeasures* groups[] = {&line.opening, &line.in, &line.out, &line.closing};
        for (int i = 0; i < kBalanceGroupCount; ++i)
            putGroup(measures, g.cells, l.group(BalanceGroup(i)), *groups[i], priceDecimals);
        // Stock limits belong to the item, so a subtotal row leaves them empty.
        if (l.lowest >= 0 && !line.subtotal) {
            g.cells[l.lowest] = cellOf(line.item.minQty);
            g.cells[l.highest] = cellOf(line.item.maxQty);
        }
        g.cells[l.type] = QString::number(line.subtotal ? kSubtotalRow : kItemRow);
        // Subtotals delivered by the data source are shown but not added, or they would count
        // twice: warehouses of 3 and 4 with a subtotal of 7 must total 7, not 14.
        if (!line.subtotal) {
            anyItemRow = true;
            total.add(measures, line);
            sub.add(measures, line);
            ++subRows;
        }
        out << std::move(g);
    }
    // No further line follows the last item to close it, so this is done here.
    closeItem();
    // With nothing shown there is no total row either, and the result stays empty.
    if (out.isEmpty()) return out;
    // When only subtotal rows are shown, the total row appears without figures.
    ReportRow t = reportframe::totalRow(l.count, kBalanceNumber);
    // boxes total the shown item rows without prices
    if (anyItemRow) total.put(measures, t.cells, priceDecimals, measures == BalanceMeasures::Quantity);
    out << t;
    return out;
}

reportframe::ReportResult balanceResult(const BalanceSummary& s, kv::Database& db, const Criteria& c,
                                        Figures f, const reportframe::CancelFlag& cancel) {
    const BalanceOptions o = balanceOptions(c);
    const std::vector<BalanceLine> lines = s.lines(db, c, o);
    // Checked once, after the load: a cancelled run still waits for the data source, then gives an
    // empty result.
    if (cancel) return {};
    reportframe::ReportResult r;
    r.rows = balanceRows(s, lines, c.dateFrom, c.dateTo, o, f.priceDecimals);
    return r;
}

reportframe::ReportDef balanceReport(const BalanceSummary& s, Figures f) {
    reportframe::ReportDef d;
    d.windowName = QStringLiteral("ItemInOutDateResult");
    d.caption = QStringLiteral("收发存汇总表");
    d.widthKey = s.widthKey;
    d.lockKey = QStringLiteral("ReportA7");
    d.reportId = s.reportId;
    d.templateTable = s.templates;
    d.printing = reportframe::Printing::Engine;
    addColumns(d, s.measures, f);
    // Zeros are blanked from the first group column on, so the text columns before it are
    // untouched.
    d.blankZerosFrom = balanceLayout(s.measures).opening;
    d.totalCaptionColumn = kBalanceNumber;
    d.toolbar = s.refreshAndAudit ? auditToolbar() : filterToolbar();
    d.closeKey = QKeySequence(Qt::CTRL | Qt::Key_X);
    d.drillCaption = QStringLiteral("关联报表查看");
    d.drillKey = QKeySequence(Qt::CTRL | Qt::Key_R);
    d.drillMenu = QStringLiteral("关联报表(&V)");
    // Captures a copy of the summary, as do the query and the other callbacks with what they need,
    // because they run long after this function has returned.
    d.drill = [s](reportframe::ReportResultWindow& w, int row) { drillRow(s, w, row); };
    // Subtotals summed here have no item code to drill by; those from the data source carry it and
    // can be drilled.
    d.drillSubtotals = !s.summedSubtotals;
    // Decided from the criteria at each run, so the same window serves both report ids.
    d.reportIdFor = [id = s.reportId, perStock = s.perStockReportId](const Criteria& c) {
        return c.check(Criterion::PerStock) ? perStock : id;
    };
    // Without a row per warehouse the warehouse cells are empty, so the column is hidden.
    d.hiddenFor = [](const Criteria& c) {
        return c.check(Criterion::PerStock) ? QList<int>{} : QList<int>{kBalanceStock};
    };
    // header item 3 the dates, items 2 and 4 the ranges
    d.headerTexts = [](const QStringList& h) {
        reportframe::HeaderTexts t;
        // value() gives an empty text for a missing heading, so a short list does not fail here.
        t.replaced.insert(
            3, QStringLiteral("起始日期：") + h.value(kHeadFrom) + QStringLiteral(" 至 ") + h.value(kHeadTo));
        t.appended.insert(2, h.value(kHeadItem));
        t.appended.insert(4, h.value(kHeadStock));
        return t;
    };
    d.query = [s, f](kv::Database& db, const Criteria& c, const reportframe::CancelFlag& cancel) {
        return balanceResult(s, db, c, f, cancel);
    };
    return d;
}

reportframe::FindDef balanceFind(const BalanceSummary& s) {
    reportframe::FindDef d;
    d.windowName = QStringLiteral("ItemInOutDateFind");
    d.tab = QStringLiteral("条件");
    d.caption = QStringLiteral("收发存汇总表");
    d.build = [namePick = s.namePick](reportframe::CriteriaPanel& p) {
        // Taken when the panel is built: on 17 May the range starts as 1 May to 17 May.
        const QDate today = QDate::currentDate();
        p.addCodeRange(Criterion::Item, QStringLiteral("物料代码："), 3);
        p.addCodeRange(Criterion::Stock, QStringLiteral("仓库代码："), 4);
        if (namePick) p.addNamePick(QStringLiteral("物料名称："), 3);
        p.addDateRange(QStringLiteral("日    期："), QDate(today.year(), today.month(), 1), today);
        p.addCheck(Criterion::PerStock, QStringLiteral("按仓库汇总"));
        p.addCheck(Criterion::NoMovement, QStringLiteral("本期未发生不显示"));
        p.addCheck(Criterion::ZeroBalance, QStringLiteral("结余为零不显示"));
    };
    d.validate = [](const Criteria& c) {
        // An empty text means the criteria are accepted. Equal dates pass, giving a run of one
        // day.
        return c.dateFrom > c.dateTo ? QStringLiteral("起始日期应小于或等于截止日期!") : QString();
    };
    d.headingLine = [](const Criteria&, const QStringList& h) {
        return QStringLiteral("起始日期: ") + h.value(kHeadFrom) + QStringLiteral(" 截止日期：") +
               h.value(kHeadTo) + QStringLiteral("\r\n物料代码:") + h.value(kHeadItem) +
               QStringLiteral("  仓库代码:") + h.value(kHeadStock);
    };
    d.filterModal = false;
    d.size = s.findSize;
    return d;
}

reportframe::ReportFindWindow* makeBalanceWindow(const BalanceSummary& s, const reportframe::ReportEnv& env,
                                                 QWidget* parent) {
    // The decimals are read once here and fixed for the window's life, in the column formats as
    // well as the query.
    const Figures f{env.values.qtyDecimals, env.values.priceDecimals};
    auto* w = new reportframe::ReportFindWindow(env, balanceFind(s), balanceReport(s, f), parent);
    // 刷新 and 审核 do nothing in this window
    if (s.refreshAndAudit) w->resultWindow()->onRefresh = nullptr;
    return w;
}

}  // namespace stockreport
