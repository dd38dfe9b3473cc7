/*
 * Sums posted receipts and issues per item over a date range into grid rows, describes the grid
 * that shows them, and builds the window with its criteria above the grid. The bar reads its
 * criteria, runs the query held in the report definition through the window, and on success keeps
 * those criteria in the window's context. Drilling into a row reads that kept context, so it
 * follows the last successful run. One column enum ties the query's cells, the totals and the
 * column definitions together, so a change to one has to be made in the others too.
 */
#include "reports/stock/billsummary.h"

#include <QDateEdit>
#include <QLabel>

#include "common/msgbox.h"
#include "common/rows.h"
#include "common/stock/stockmovement.h"
#include "reports/frame/reportformat.h"
#include "reports/stock/detailreport.h"
#include "reports/stock/summarysupport.h"

namespace stockreport {

using kv::Decimal;
using reportframe::Criteria;
using reportframe::Criterion;
using reportframe::ReportColumn;
using reportframe::ReportDef;
using reportframe::ReportResult;
using reportframe::ReportRow;

namespace {

// A side's columns, 入库 and 出库 alike.
enum BillSideColumn { kSideBoxes, kSidePieces, kSideArea, kSidePrice, kSideAmount, kSideWidth };
// The item id hidden, the item, then the sides.
enum BillSummaryColumn {
    kItemId,
    kNumber,
    kName,
    kModel,
    kIn,
    // With four lead columns and five per side, kIn is 4, kOut is 9 and kColumns is 14; the price
    // of the issues, for example, stands at 9 + 3 = 12.
    kOut = kIn + kSideWidth,
    kColumns = kOut + kSideWidth
};

// The heading texts of the bar: the days, then the item range.
enum BillSummaryHeading { kHeadFrom, kHeadTo, kHeadItem };

ReportColumn col(const char* caption, int width, Qt::Alignment align, const QString& format = {},
                 bool hidden = false) {
    return ReportColumn{QString::fromUtf8(caption), width, align, format, hidden};
}

QString cellOf(const Decimal& d) { return d.toString(); }

// One side's five cells from its sums.
void putSide(QStringList& cells, int base, const QString& boxes, const Decimal& pieces, const Decimal& area,
             const Decimal& amount, int priceDecimals) {
    cells[base + kSideBoxes] = boxes;
    cells[base + kSidePieces] = cellOf(pieces);
    cells[base + kSideArea] = cellOf(area);
    // Derived here from amount and area for item rows and the total row alike, so the query
    // delivers no price.
    cells[base + kSidePrice] = reportframe::unitPriceText(amount, area, priceDecimals);
    cells[base + kSideAmount] = cellOf(amount);
}

}  // namespace

ReportResult billSummaryRows(kv::Database& db, const Criteria& c, Figures f,
                             const reportframe::CancelFlag& cancel) {
    ReportResult r;
    kv::MovementFilter filter;
    filter.items = {c.range(Criterion::Item).from, c.range(Criterion::Item).to, true};
    // The dates go in first because their two placeholders stand first in the text; p is handed to
    // movementCondition only afterwards.
    kv::Params p{c.dateFrom, c.dateTo};
    // The loop reads by position: 5 to 8 are the receipts and 9 to 12 the issues, each as boxes,
    // pieces, area and amount. The left join keeps items that have no ICItem row.
    QString sql = QStringLiteral(
        "SELECT a.fitemid, a.fItemNumber, a.fItemName, a.fModel, coalesce(c.fzsper, 0), "
        "round(sum(a.fInQty), 6), round(sum(a.fInZS), 6), round(sum(a.fInWeight), 6), "
        "round(sum(a.fInAmount), 6), "
        "round(sum(a.fOutQty), 6), round(sum(a.fOutZS), 6), round(sum(a.fOutWeight), 6), "
        "round(sum(a.fOutAmount), 6) FROM vGBillSum1 a LEFT JOIN ICItem c ON c.fitemid = a.fitemid "
        "WHERE a.fdate >= ? AND a.fdate <= ?");
    sql += kv::movementCondition(db, filter, QStringLiteral("a.fitemid"), QString(), QString(), p);
    sql += QStringLiteral(" GROUP BY a.fitemid, a.fItemNumber, a.fItemName, a.fModel, c.fzsper");
    // COLLATE "C" sorts the codes by byte value instead of by the database's locale; the item id
    // settles the order of equal codes.
    sql += db.pick(QStringLiteral(" ORDER BY a.fItemNumber, a.fitemid"),
                   QStringLiteral(" ORDER BY a.fItemNumber COLLATE \"C\", a.fitemid"));

    // The columns to add up. Price is left out because a sum of prices per m² means nothing.
    QList<int> summed;
    for (const int base : {kIn, kOut})
        summed << base + kSideBoxes << base + kSidePieces << base + kSideArea << base + kSideAmount;
    Decimal totals[kColumns];
    kv::Rows q = db.execWhole(sql, p);
    while (q.next()) {
        // A cancelled run gives back an empty result and drops the rows gathered so far.
        if (cancel) return {};
        ReportRow row;
        row.cells = QStringList(kColumns);
        row.cells[kNumber] = q.value(1).toString();
        row.cells[kName] = q.value(2).toString();
        row.cells[kModel] = q.value(3).toString();
        putSide(row.cells, kIn, cellOf(kv::decimalAt(q, 5)), kv::decimalAt(q, 6), kv::decimalAt(q, 7),
                kv::decimalAt(q, 8), f.priceDecimals);
        putSide(row.cells, kOut, cellOf(kv::decimalAt(q, 9)), kv::decimalAt(q, 10), kv::decimalAt(q, 11),
                kv::decimalAt(q, 12), f.priceDecimals);
        // Adds up the text stored in the cells, so the total matches what the rows hold; totals is
        // indexed by grid column, just like the cells.
        for (int i : summed) totals[i] += Decimal::parse(row.cells[i]);
        r.rows << row;
    }
    if (r.rows.isEmpty()) return r;
    ReportRow total = reportframe::totalRow(kColumns);
    // The total price comes from the summed amount and area, not from the row prices: 100 for 10
    // m² and 300 for 20 m² give 400 / 30, about 13.33, where averaging 10 and 15 would give 12.5.
    for (int base : {kIn, kOut})
        putSide(total.cells, base, cellOf(totals[base + kSideBoxes]), totals[base + kSidePieces],
                totals[base + kSideArea], totals[base + kSideAmount], f.priceDecimals);
    r.rows << total;
    return r;
}

ReportDef billSummaryReport(Figures f) {
    ReportDef d;
    d.windowName = QStringLiteral("frmGoodsBillSumResult");
    d.caption = QStringLiteral("收发单据汇总表");
    d.widthKey = d.windowName;
    d.lockKey = QStringLiteral("ReportA1");
    d.reportId = 62;
    d.printing = reportframe::Printing::Engine;
    d.closeKey = QKeySequence(Qt::CTRL | Qt::Key_X);
    const Qt::Alignment left = Qt::AlignLeft, right = Qt::AlignRight;
    // The columns are added in the order of BillSummaryColumn, since cells are filled and read by
    // those positions.
    d.columns << col("fitemid", 900, left, {}, true) << col("物料代码", 1305, left)
              << col("物料名称", 1515, left) << col("规格型号", 1590, left);
    for (int side = 0; side < 2; ++side)
        d.columns << col("箱数", 900, right, QStringLiteral("#,###"))
                  << col("片数", 900, right, QStringLiteral("#,###"))
                  << col("平方", 900, right, reportframe::quantityFormat(f.qtyDecimals))
                  << col("单价", 900, right, reportframe::priceFormat(f.priceDecimals))
                  << col("金额", 1100, right, QStringLiteral("#,###0.00"));
    reportframe::setGroupedHeader(d, kIn, kSideWidth, {QStringLiteral("入库"), QStringLiteral("出库")});
    d.blankZerosFrom = kIn;
    d.toolbar = filterToolbar();
    d.drillCaption = QStringLiteral("关联报表查看");
    d.drillKey = QKeySequence(Qt::CTRL | Qt::Key_R);
    d.drillMenu = QStringLiteral("关联报表(&R)");
    // the lines of the row's item alone, of the days of the run that made the row
    d.drill = [](reportframe::ReportResultWindow& w, int row) {
        const QString item = w.model()->stored(row, kNumber).trimmed();
        if (item.isEmpty()) return;
        // The criteria kept by the last successful run, not those now in the bar: dates edited
        // since then do not change which days the drill opens.
        const Criteria& run = w.context().criteria;
        DetailDrill d;
        d.from = run.dateFrom;
        d.to = run.dateTo;
        d.itemNumber = item;
        openDetailDrill(w.env(), d, &w, true);
    };
    // f is captured by value because the definition outlives this call.
    d.query = [f](kv::Database& db, const Criteria& c, const reportframe::CancelFlag& cancel) {
        return billSummaryRows(db, c, f, cancel);
    };
    return d;
}

BillSummaryBar::BillSummaryBar(reportframe::ReportResultWindow& w) : QWidget(&w), w_(w) {
    panel_ = startCriteriaBar(this, w.env());
    const QDate today = QDate::currentDate();
    panel_->addDateRange(QStringLiteral("单据日期："), QDate(today.year(), today.month(), 1), today);
    panel_->addCodeRange(Criterion::Item, QStringLiteral("物料代码："), 3);
    finishCriteriaBar(this, &w, QStringLiteral("确定(&Q)"), [this] { runQuery(); });
    // the criteria are here: 过滤 brings the focus to them
    w.onFilter = [this] { panel_->date(0)->setFocus(); };
}

bool BillSummaryBar::runQuery() {
    const Criteria c = panel_->criteria();
    const QStringList h = panel_->headings();
    // Equal dates pass, so a single day can be run; a reversed range stops before any query and
    // leaves the grid alone.
    if (c.dateFrom > c.dateTo) {
        kv::msgBox(QStringLiteral("起始日期应小于或等于截止日期!"), QMessageBox::Warning);
        return false;
    }
    const auto query = w_.def().query;
    if (!w_.runJob([c, query](kv::Database& db, const reportframe::CancelFlag& cancel) {
            return query(db, c, cancel);
        }))
        return false;
    // Reached only when the job succeeded, so after a failure the context still describes the rows
    // on screen. c and h were both read before the job and therefore belong together.
    w_.context().keepRun(c, h);
    // the texts joined as they stand, the end date's caption with its trailing blank
    w_.headingLine()->setText(QStringLiteral("起始日期：") + h.value(kHeadFrom) +
                              QStringLiteral("截止日期： ") + h.value(kHeadTo) +
                              QStringLiteral("\r\n物料代码：") + h.value(kHeadItem));
    return true;
}

reportframe::ReportResultWindow* makeBillSummaryWindow(const reportframe::ReportEnv& env, QWidget* parent) {
    // The decimals are taken once, when the window is made, and both the column formats and the
    // query use this copy.
    const Figures f{env.values.qtyDecimals, env.values.priceDecimals};
    auto* w = new reportframe::ReportResultWindow(env, billSummaryReport(f), parent);
    w->setAttribute(Qt::WA_DeleteOnClose);
    auto* bar = new BillSummaryBar(*w);
    placeAboveGrid(w, w->grid(), bar);
    // the criteria text is kept for the drill, not shown: the criteria stand above the grid
    w->headingLine()->hide();
    return w;
}

}  // namespace stockreport
