#include "reports/rawmaterial/rawbalance.h"

#include <QLabel>

#include "common/msgbox.h"
#include "reports/frame/reportformat.h"
#include "reports/frame/resultwindow.h"
#include "reports/rawmaterial/rawdetail.h"
#include "reports/stock/summarysupport.h"

namespace yclreport {

using namespace rawbalancecol;
using kv::Decimal;
using kv::StockBalance;
using reportframe::Criteria;
using reportframe::ReportColumn;
using reportframe::ReportDef;
using reportframe::ReportResult;
using reportframe::ReportRow;

namespace {

constexpr int kItemRow = 1000, kSubtotalRow = 2000;

ReportColumn col(const char* caption, int width, Qt::Alignment align, const QString& format = {},
                 bool hidden = false) {
    return ReportColumn{QString::fromUtf8(caption), width, align, format, hidden};
}

QString cellOf(const Decimal& d) { return d.isZero() ? QString() : d.toString(); }

void putGroup(QStringList& cells, int base, const Decimal& qty, const Decimal& amount, int priceDecimals) {
    cells[base] = cellOf(qty);
    cells[base + 1] = reportframe::unitPriceText(amount, qty, priceDecimals);
    cells[base + 2] = cellOf(amount);
}

struct Totals {
    Decimal q[4], a[4];
    void add(const StockBalance::QuantityRow& r) {
        q[0] += r.opening;
        a[0] += r.openingAmount;
        q[1] += r.in;
        a[1] += r.inAmount;
        q[2] += r.out;
        a[2] += r.outAmount;
        q[3] += r.closing();
        a[3] += r.closingAmount();
    }
    void put(QStringList& cells, int priceDecimals) const {
        const int bases[] = {kOpening, kIn, kOut, kClosing};
        for (int g = 0; g < 4; ++g) putGroup(cells, bases[g], q[g], a[g], priceDecimals);
    }
};

// A row's drill: its item's lines (the code exactly) of the run's days, at the row's warehouse on a
// row per warehouse, else in the run's warehouse range.
void drillRow(reportframe::ReportResultWindow& w, int row) {
    const QString item = w.model()->stored(row, kItem).trimmed();
    const QStringList days = w.model()->stored(row, kDates).split(u',');
    if (item.isEmpty() || days.size() != 2) return;
    Criteria c;
    c.dateFrom = QDate::fromString(days[0], Qt::ISODate);
    c.dateTo = QDate::fromString(days[1], Qt::ISODate);
    c.kinds = {2, 4, 5, 7, 8, 6, 1, 3, 9};
    c.status = 2;
    c.ranges.insert(QStringLiteral("item"), {item, item});
    c.checks.insert(QStringLiteral("itemExact"), true);
    if (const int stockId = w.model()->stored(row, kStockId).trimmed().toInt(); stockId != 0) {
        QString stock;
        try {
            stock = reportframe::withDb(w.env(), [&](kv::Database& db) {
                return db.scalar(QStringLiteral("SELECT fNumber FROM tblItem WHERE fitemid = ?"), {stockId})
                    .toString();
            });
        } catch (const kv::DbError& e) {
            kv::msgBox(e.text(), QMessageBox::Critical);
            return;
        }
        if (stock.isEmpty()) return;
        c.ranges.insert(QStringLiteral("stock"), {stock, stock});
        c.checks.insert(QStringLiteral("stockExact"), true);
    } else {
        c.ranges.insert(QStringLiteral("stock"), w.context().criteria.range(QStringLiteral("stock")));
    }
    QWidget* owner = w.parentWidget() ? w.parentWidget()->parentWidget() : nullptr;
    openRawDetailDrill(w.env(), c, w.headingLine()->text(), owner);
}

}  // namespace

QList<ReportRow> rawBalanceGridRows(const std::vector<StockBalance::QuantityRow>& rows, const QDate& from,
                                    const QDate& to, const RawBalanceOptions& o, int priceDecimals) {
    const QString dates = from.toString(Qt::ISODate) + u',' + to.toString(Qt::ISODate);
    QList<ReportRow> out;
    Totals total, sub;
    int subRows = 0;
    const StockBalance::QuantityRow* last = nullptr;
    auto closeItem = [&] {
        if (!o.perStock || subRows == 0 || !last) return;
        ReportRow s;
        s.cells = QStringList(kCount);
        s.cells[kNumber] = QStringLiteral("小计");
        s.cells[kType] = QString::number(kSubtotalRow);
        sub.put(s.cells, priceDecimals);
        s.kind = reportframe::RowKind::Subtotal;
        out << s;
    };
    for (const StockBalance::QuantityRow& r : rows) {
        if (last && last->itemId != r.itemId) {
            closeItem();
            sub = {};
            subRows = 0;
        }
        last = &r;
        // amounts count too: a row moved by an amount adjustment alone, or holding an amount, stays
        const bool moved = !r.in.isZero() || !r.out.isZero() || !r.inAmount.isZero() || !r.outAmount.isZero();
        if (o.hideUnmoved && !moved) continue;
        if (o.hideZero && r.closing().isZero() && r.closingAmount().isZero()) continue;
        ReportRow g;
        g.cells = QStringList(kCount);
        g.cells[kDates] = dates;
        g.cells[kItem] = r.item.number;
        if (o.perStock) {
            g.cells[kStock] = r.stockName;
            g.cells[kStockId] = QString::number(r.stockId);
        }
        g.cells[kNumber] = r.item.number;
        g.cells[4] = r.item.name;
        g.cells[5] = r.item.model;
        g.cells[kUnit] = r.unitName;
        Totals one;
        one.add(r);
        one.put(g.cells, priceDecimals);
        g.cells[kMin] = cellOf(r.item.minQty);
        g.cells[kMax] = cellOf(r.item.maxQty);
        g.cells[kType] = QString::number(kItemRow);
        out << g;
        total.add(r);
        sub.add(r);
        ++subRows;
    }
    closeItem();
    if (out.isEmpty()) return out;
    ReportRow t = reportframe::totalRow(kCount, kNumber);
    total.put(t.cells, priceDecimals);
    out << t;
    return out;
}

ReportResult rawBalanceRows(kv::Database& db, const Criteria& c, Figures f, const reportframe::CancelFlag&) {
    RawBalanceOptions o;
    o.perStock = c.checks.value(QStringLiteral("perStock"));
    o.hideUnmoved = c.checks.value(QStringLiteral("noMovement"));
    o.hideZero = c.checks.value(QStringLiteral("zeroBalance"));
    kv::MovementFilter filter;
    filter.items = {c.range(QStringLiteral("item")).from, c.range(QStringLiteral("item")).to, true};
    filter.stocks = {c.range(QStringLiteral("stock")).from, c.range(QStringLiteral("stock")).to, true};
    filter.itemType = 2;
    const std::vector<StockBalance::QuantityRow> rows =
        StockBalance::quantities(db, c.dateFrom, c.dateTo, filter,
                                 o.perStock ? StockBalance::Group::ItemStock : StockBalance::Group::Item, {});
    ReportResult r;
    r.rows = rawBalanceGridRows(rows, c.dateFrom, c.dateTo, o, f.priceDecimals);
    return r;
}

ReportDef rawBalanceReport(Figures f) {
    ReportDef d;
    d.windowName = QStringLiteral("ItemInOutDateResult");
    d.caption = QStringLiteral("收发存汇总表");
    d.widthKey = QStringLiteral("RItemInOutDateResultYCL");
    d.lockKey = QStringLiteral("ReportA7");
    d.reportId = 3;
    d.templateTable = kvreport::TemplateTable::ReportYCL;
    d.printing = reportframe::Printing::Engine;
    const Qt::Alignment left = Qt::AlignLeft, right = Qt::AlignRight, centre = Qt::AlignHCenter;
    d.columns << col("日期段", 900, left, {}, true) << col("物料代码", 900, centre, {}, true)
              << col("仓库", 1200, left) << col("物料代码", 1200, left) << col("物料名称", 1500, left)
              << col("规格型号", 1300, left) << col("计量单位", 900, left);
    const QString qty = reportframe::quantityFormat(f.qtyDecimals);
    for (int g = 0; g < 4; ++g)
        d.columns << col("数量", 1000, right, qty)
                  << col("单价", 900, right, reportframe::priceFormat(f.priceDecimals))
                  << col("金额", 1100, right, QStringLiteral("#,###.##"));
    d.columns << col("最低库存", 900, right, qty) << col("最高库存", 900, right, qty)
              << col("", 600, left, {}, true) << col("", 600, left, {}, true);
    d.headerRows = 2;
    for (int c = 0; c < kOpening; ++c) d.header << reportframe::HeaderCell{0, c, 2, 1, d.columns[c].caption};
    const char* groups[] = {"期初结存", "本期收入", "本期发出", "期末结存"};
    for (int g = 0; g < 4; ++g)
        d.header << reportframe::HeaderCell{0, kOpening + 3 * g, 1, 3, QString::fromUtf8(groups[g])};
    for (int c = kOpening; c < kMin; ++c)
        d.header << reportframe::HeaderCell{1, c, 1, 1, d.columns[c].caption};
    for (int c = kMin; c < kCount; ++c) d.header << reportframe::HeaderCell{0, c, 2, 1, d.columns[c].caption};
    d.blankZerosFrom = kOpening;
    d.totalCaptionColumn = kNumber;
    d.toolbar = stockreport::filterToolbar();
    d.closeKey = QKeySequence(Qt::CTRL | Qt::Key_X);
    d.drillCaption = QStringLiteral("关联报表查看");
    d.drillKey = QKeySequence(Qt::CTRL | Qt::Key_R);
    d.drillMenu = QStringLiteral("关联报表(&V)");
    d.drill = drillRow;
    d.reportIdFor = [](const Criteria& c) { return c.checks.value(QStringLiteral("perStock")) ? 4 : 3; };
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
        return rawBalanceRows(db, c, f, cancel);
    };
    return d;
}

reportframe::FindDef rawBalanceFind() {
    reportframe::FindDef d;
    d.windowName = QStringLiteral("ItemInOutDateFind");
    d.caption = QStringLiteral("收发存汇总表");
    d.build = [](reportframe::CriteriaPanel& p) {
        const QDate today = QDate::currentDate();
        p.addCodeRange(QStringLiteral("item"), QStringLiteral("物料代码："), 3);
        p.addCodeRange(QStringLiteral("stock"), QStringLiteral("仓库代码："), 4);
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

reportframe::ReportFindWindow* makeRawBalanceWindow(const reportframe::ReportEnv& env, QWidget* parent) {
    const Figures f{env.values.qtyDecimals, env.values.priceDecimals};
    return new reportframe::ReportFindWindow(env, rawBalanceFind(), rawBalanceReport(f), parent);
}

}  // namespace yclreport
