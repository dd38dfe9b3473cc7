#include "reports/stock/balancereport.h"

#include <QLabel>

#include "reports/frame/reportformat.h"
#include "reports/frame/resultwindow.h"
#include "reports/stock/detailreport.h"

namespace stockreport {

using kv::Decimal;
using kv::StockBalance;
using reportframe::Criteria;
using reportframe::ReportColumn;
using reportframe::ReportDef;
using reportframe::ReportResult;
using reportframe::ReportRow;
using namespace balancecol;

namespace {

constexpr int kItemRow = 1000, kSubtotalRow = 2000;

// "#,###" with one "#" per decimal after a point.
QString decimalsFormat(int decimals) {
    return decimals > 0 ? QStringLiteral("#,###.") + QString(decimals, u'#') : QStringLiteral("#,###");
}

ReportColumn col(const QString& caption, int width, Qt::Alignment align, const QString& format = {},
                 bool hidden = false) {
    return ReportColumn{caption, width, align, format, hidden};
}

// A group's five cells: the posted boxes, pieces, m², the price per m² (empty over 0 m²) and the
// amount.
void putGroup(QStringList& cells, int base, const kv::StockMeasures& m, int priceDecimals) {
    cells[base] = m.qty.toString();
    cells[base + 1] = m.zs.toString();
    cells[base + 2] = m.weight.toString();
    cells[base + 3] = reportframe::unitPriceText(m.amount, m.weight, priceDecimals);
    cells[base + 4] = m.amount.toString();
}

// The figures of a group's cells added to `sums` (not the price), as the cells read back: an
// overflow's cell is no number and adds 0.
void addGroup(Decimal* sums, int base, const kv::StockMeasures& m) {
    auto shown = [](const Decimal& d) { return d.isOverflow() ? Decimal() : d; };
    sums[base] += shown(m.qty);
    sums[base + 1] += shown(m.zs);
    sums[base + 2] += shown(m.weight);
    sums[base + 4] += shown(m.amount);
}

bool isPriceColumn(int c) { return c == kOpening + 3 || c == kIn + 3 || c == kOut + 3 || c == kClosing + 3; }

// A row's drill: its item's lines of the run's days, at the row's warehouse on a row per warehouse.
void drillRow(reportframe::ReportResultWindow& w, int row) {
    const QString item = w.model()->stored(row, kItem).trimmed();
    const QStringList days = w.model()->stored(row, kDates).split(u',');
    if (item.isEmpty() || days.size() != 2) return;
    DetailDrill d;
    d.from = QDate::fromString(days[0], Qt::ISODate);
    d.to = QDate::fromString(days[1], Qt::ISODate);
    d.itemNumber = item;
    d.tip = w.headingLine()->text();
    drillFromSummary(w, d, w.model()->stored(row, kStockId).trimmed().toInt());
}

}  // namespace

QList<ReportRow> balanceGridRows(const std::vector<StockBalance::Row>& rows, const QDate& from,
                                 const QDate& to, const BalanceOptions& o, int priceDecimals) {
    QList<ReportRow> out;
    out.reserve(qsizetype(rows.size()) + 1);
    const QString days = from.toString(Qt::ISODate) + u',' + to.toString(Qt::ISODate);
    Decimal sums[kCount];
    bool anyItemRow = false;
    for (const StockBalance::Row& r : rows) {
        const kv::StockMeasures closing = r.closing();
        if (o.hideUnmoved && r.in.isZero() && r.out.isZero()) continue;
        if (o.hideZero && closing.isZero()) continue;

        ReportRow g;
        g.kind = r.subtotal ? reportframe::RowKind::Subtotal : reportframe::RowKind::Data;
        g.cells = QStringList(kCount);
        g.cells[kDates] = days;
        g.cells[kItem] = r.item.number;
        if (o.perStock && !r.subtotal) {
            g.cells[kStock] = r.stockName;
            g.cells[kStockId] = QString::number(r.stockId);
        }
        g.cells[kNumber] = r.item.number;
        g.cells[kNumber + 1] = r.item.name;
        g.cells[kNumber + 2] = r.item.model;
        putGroup(g.cells, kOpening, r.opening, priceDecimals);
        putGroup(g.cells, kIn, r.in, priceDecimals);
        putGroup(g.cells, kOut, r.out, priceDecimals);
        putGroup(g.cells, kClosing, closing, priceDecimals);
        g.cells[kType] = QString::number(r.subtotal ? kSubtotalRow : kItemRow);
        if (!r.subtotal) {
            anyItemRow = true;
            addGroup(sums, kOpening, r.opening);
            addGroup(sums, kIn, r.in);
            addGroup(sums, kOut, r.out);
            addGroup(sums, kClosing, closing);
        }
        out << std::move(g);
    }
    if (out.isEmpty()) return out;
    ReportRow total;
    total.kind = reportframe::RowKind::Total;
    total.cells = QStringList(kCount);
    total.cells[kNumber] = QStringLiteral("合计");
    if (anyItemRow)
        for (int c = kOpening; c < kType; ++c)
            if (!isPriceColumn(c)) total.cells[c] = sums[c].toString();
    out << total;
    return out;
}

ReportResult balanceSummaryRows(kv::Database& db, const Criteria& c, Figures f,
                                const reportframe::CancelFlag& cancel) {
    BalanceOptions o;
    o.perStock = c.checks.value(QStringLiteral("perStock"));
    o.hideUnmoved = c.checks.value(QStringLiteral("noMovement"));
    o.hideZero = c.checks.value(QStringLiteral("zeroBalance"));
    const reportframe::CodeRange items = c.range(QStringLiteral("item")),
                                 stocks = c.range(QStringLiteral("stock"));
    const std::vector<StockBalance::Row> rows = StockBalance::dailyInOut(
        db, c.dateFrom, c.dateTo, o.perStock ? StockBalance::Group::ItemStock : StockBalance::Group::Item,
        {items.from, items.to, true}, {stocks.from, stocks.to, true}, c.namePart);
    if (cancel) return {};
    ReportResult r;
    r.rows = balanceGridRows(rows, c.dateFrom, c.dateTo, o, f.priceDecimals);
    return r;
}

ReportDef balanceSummaryReport(Figures f) {
    ReportDef d;
    d.windowName = QStringLiteral("ItemInOutDateResult");
    d.caption = QStringLiteral("收发存汇总表");
    d.widthKey = QStringLiteral("R") + d.windowName;
    d.lockKey = QStringLiteral("ReportA7");
    d.reportId = 68;
    d.printing = reportframe::Printing::Engine;
    const Qt::Alignment left = Qt::AlignLeft, right = Qt::AlignRight, centre = Qt::AlignHCenter;
    d.columns << col(QStringLiteral("日期段"), 900, left, {}, true)
              << col(QStringLiteral("物料代码"), 900, centre, {}, true)
              << col(QStringLiteral("仓库"), 1200, left) << col(QStringLiteral("物料代码"), 1200, left)
              << col(QStringLiteral("物料名称"), 1500, left) << col(QStringLiteral("规格型号"), 1300, left);
    const QString count = QStringLiteral("#,###");
    for (int g = 0; g < 4; ++g)
        d.columns << col(QStringLiteral("箱数"), 800, right, count)
                  << col(QStringLiteral("片数"), 800, right, count)
                  << col(QStringLiteral("平方"), 900, right, decimalsFormat(f.qtyDecimals))
                  << col(QStringLiteral("单价"), 800, right, decimalsFormat(f.priceDecimals))
                  << col(QStringLiteral("金额"), 1000, right, QStringLiteral("#,###.##"));
    d.columns << col(QString(), 600, left, {}, true) << col(QString(), 600, left, {}, true);
    d.headerRows = 2;
    for (int c = 0; c < kOpening; ++c) d.header << reportframe::HeaderCell{0, c, 2, 1, d.columns[c].caption};
    const char* groups[] = {"期初结存", "本期收入", "本期发出", "期末结存"};
    for (int g = 0; g < 4; ++g)
        d.header << reportframe::HeaderCell{0, kOpening + 5 * g, 1, 5, QString::fromUtf8(groups[g])};
    for (int c = kOpening; c < kType; ++c)
        d.header << reportframe::HeaderCell{1, c, 1, 1, d.columns[c].caption};
    d.blankZerosFrom = kOpening;
    d.totalCaptionColumn = kNumber;
    d.toolbar = {{QStringLiteral("Refresh"), QStringLiteral("刷新")},
                 {QStringLiteral("Filter"), QStringLiteral("过滤")},
                 {},
                 {QStringLiteral("Check"), QStringLiteral("审核")},
                 {},
                 {QStringLiteral("Preview"), QStringLiteral("预览")},
                 {QStringLiteral("Print"), QStringLiteral("打印")},
                 {},
                 {QStringLiteral("Exit"), QStringLiteral("关闭")}};
    d.closeKey = QKeySequence(Qt::CTRL | Qt::Key_X);
    d.drillCaption = QStringLiteral("关联报表查看");
    d.drillKey = QKeySequence(Qt::CTRL | Qt::Key_R);
    d.drillMenu = QStringLiteral("关联报表(&V)");
    d.drill = drillRow;
    d.drillSubtotals = true;
    d.reportIdFor = [](const Criteria& c) { return c.checks.value(QStringLiteral("perStock")) ? 69 : 68; };
    d.hiddenFor = [](const Criteria& c) {
        return c.checks.value(QStringLiteral("perStock")) ? QList<int>{} : QList<int>{kStock};
    };
    // header item 3 the dates, items 2 and 4 the ranges
    d.headerTexts = [](const QStringList& h) {
        reportframe::HeaderTexts t;
        t.replaced.insert(3, QStringLiteral("起始日期：") + h.value(0) + QStringLiteral(" 至 ") + h.value(1));
        t.appended.insert(2, h.value(2));
        t.appended.insert(4, h.value(3));
        return t;
    };
    d.query = [f](kv::Database& db, const Criteria& c, const reportframe::CancelFlag& cancel) {
        return balanceSummaryRows(db, c, f, cancel);
    };
    return d;
}

reportframe::FindDef balanceSummaryFind() {
    reportframe::FindDef d;
    d.windowName = QStringLiteral("ItemInOutDateFind");
    d.caption = QStringLiteral("收发存汇总表");
    d.build = [](reportframe::CriteriaPanel& p) {
        const QDate today = QDate::currentDate();
        p.addCodeRange(QStringLiteral("item"), QStringLiteral("物料代码："), 3);
        p.addCodeRange(QStringLiteral("stock"), QStringLiteral("仓库代码："), 4);
        p.addNamePick(QStringLiteral("物料名称："), 3);
        p.addDateRange(QStringLiteral("日    期："), QDate(today.year(), today.month(), 1), today);
        p.addCheck(QStringLiteral("perStock"), QStringLiteral("按仓库汇总"));
        p.addCheck(QStringLiteral("noMovement"), QStringLiteral("本期未发生不显示"));
        p.addCheck(QStringLiteral("zeroBalance"), QStringLiteral("结余为零不显示"));
    };
    d.validate = [](const Criteria& c) {
        return c.dateFrom > c.dateTo ? QStringLiteral("起始日期应小于或等于截止日期!") : QString();
    };
    d.headingLine = [](const Criteria&, const QStringList& h) {
        return QStringLiteral("起始日期: ") + h.value(0) + QStringLiteral(" 截止日期：") + h.value(1) +
               QStringLiteral("\r\n物料代码:") + h.value(2) + QStringLiteral("  仓库代码:") + h.value(3);
    };
    d.filterModal = false;
    return d;
}

reportframe::ReportFindWindow* makeBalanceSummaryWindow(const reportframe::ReportEnv& env, QWidget* parent) {
    const Figures f{env.values.qtyDecimals, env.values.priceDecimals};
    auto* w = new reportframe::ReportFindWindow(env, balanceSummaryFind(), balanceSummaryReport(f), parent);
    // 刷新 and 审核 do nothing in this window
    w->resultWindow()->onRefresh = nullptr;
    return w;
}

}  // namespace stockreport
