/*
 * Builds two raw-material summaries: requisitions per department and item, and receipts and issues
 * per item. Each reads one grouped query over the stock movement view, converts every group to the
 * item's default unit, merges the groups of one item, and then lays out the rows and totals. The
 * report definitions carry the rows function as their query, and a drill that reads cells back
 * from the chosen row to open the movement detail. Column enums, column lists and cell writes
 * therefore have to stay in step, and the merging depends on the query's sort order.
 */
#include "reports/rawmaterial/rawsummaries.h"

#include <QLabel>

#include "common/rowreader.h"
#include "common/stock/kindtraits.h"
#include "common/stock/stockbalance.h"
#include "common/stock/stockmovement.h"
#include "reports/frame/reportformat.h"
#include "reports/rawmaterial/rawdetail.h"
#include "reports/rawmaterial/rawledger.h"
#include "reports/stock/billsummary.h"
#include "reports/stock/ledgerreport.h"
#include "reports/stock/summarysupport.h"

namespace yclreport {

using kv::Decimal;
using reportframe::Criteria;
using reportframe::Criterion;
using reportframe::ReportColumn;
using reportframe::ReportDef;
using reportframe::ReportResult;
using reportframe::ReportRow;
using reportframe::RowKind;

namespace {

ReportColumn col(const char* caption, int width, Qt::Alignment align, const QString& format = {},
                 bool hidden = false) {
    return ReportColumn{QString::fromUtf8(caption), width, align, format, hidden};
}

// Quantity, price and amount, in this order on every row of both summaries.
enum FigureColumn { kFigureQty, kFigurePrice, kFigureAmount, kFigureWidth };
// putFigures writes three neighbouring cells from kQty on. A column inserted among them would
// otherwise shift the department code unnoticed; here it stops the build.
static_assert(int{requisitioncol::kQty} + kFigureWidth == int{requisitioncol::kDeptCode});

// Quantity, price and amount from column `base` on.
void putFigures(QStringList& cells, int base, const Decimal& qty, const Decimal& amount, int priceDecimals) {
    // The price comes from the row's own quantity and amount, also on subtotals and totals. Rows
    // of 10 for 20 and 30 for 90 total 40 for 110, priced at 2.75 and not at 2.5, the mean of
    // their prices.
    cells[base + kFigureQty] = qty.toString();
    cells[base + kFigurePrice] = reportframe::unitPriceText(amount, qty, priceDecimals);
    cells[base + kFigureAmount] = amount.toString();
}

// ---- requisitions ----

struct Requisition {
    // One department and item, with the quantity in the item's default unit. The department code,
    // not its name, decides where a department begins and ends; it is empty when the join finds no
    // department.
    QString dept, deptName;
    int itemId = 0;
    QString number, name, model, unit;
    Decimal qty, amount;
};

// Returns the groups sorted by department and item code, one per department and item, which the
// subtotals in requisitionSummaryRows rely on.
std::vector<Requisition> requisitionGroups(kv::Database& db, const Criteria& c, const QDate& from,
                                           const QDate& to, const reportframe::CancelFlag& cancel) {
    kv::MovementFilter filter;
    filter.items = {c.range(Criterion::Item).from, c.range(Criterion::Item).to, false};
    filter.itemType = 2;
    // Parameters are bound by position: the two days, then whatever movementCondition adds, then
    // the department bounds. A new condition must push its value at the same point where its text
    // is appended.
    kv::Params p{from, to};
    // the department as the drill compares it (a bill without one: empty)
    QString sql =
        QStringLiteral(
            "SELECT coalesce(dp.fNumber, ''), coalesce(dp.fName, ''), a.fitemid, a.fitemidNumber, "
            "a.fitemidName, a.fmodel, a.funitid, coalesce(c.fUnitId, 0), coalesce(u.fName, c.fUnit), "
            "round(sum(a.fqty2), 6), round(sum(a.famount), 6) FROM %1 a "
            "LEFT JOIN ICItem c ON c.fitemid = a.fitemid LEFT JOIN tblMeasureUnit u ON u.fitemid = c.fUnitId "
            "LEFT JOIN tblItem dp ON dp.fitemid = a.fdeptid AND dp.fitemclassid = 5 "
            "WHERE %2 AND a.fdate >= ? AND a.fdate <= ?")
            .arg(kv::StockMovement::viewName(),
                 kv::KindTraits::in(kv::KindTrait::ToProduction, QStringLiteral("a.fTrantype")));
    sql += kv::movementCondition(db, filter, QStringLiteral("a.fitemid"), QString(), QString(), p);
    // A blank bound leaves its side open: from "A" with an empty upper bound adds only the >=
    // condition.
    const reportframe::CodeRange depts = c.range(Criterion::Dept);
    for (const auto& [bound, op] :
         {std::pair{depts.from.trimmed(), ">="}, std::pair{depts.to.trimmed(), "<="}}) {
        if (bound.isEmpty()) continue;
        sql += QStringLiteral(" AND ") + kv::codeCompare(db, QStringLiteral("dp.fNumber"), QLatin1String(op));
        p.push_back(bound);
    }
    // Status 1 adds the condition; any other value adds none, so bills of either state count.
    if (c.status == 1) sql += QStringLiteral(" AND a.fstatus = 1");
    // The line's unit is part of the group, because SQL must not add quantities of different
    // units; an item moved in two units comes back as two rows.
    sql += QStringLiteral(
        " GROUP BY dp.fNumber, dp.fName, a.fitemid, a.fitemidNumber, a.fitemidName, a.fmodel, a.funitid, "
        "c.fUnitId, u.fName, c.fUnit");
    // The order carries the merge below, which compares only with the previous row. The "C"
    // collation sorts by byte value whatever the database's locale, and the empty code puts lines
    // without a department first.
    const QString collate = db.pick(QString(), QStringLiteral(" COLLATE \"C\""));
    sql += QStringLiteral(" ORDER BY coalesce(dp.fNumber, '')%1, a.fitemidNumber%1, a.fitemid").arg(collate);

    const kv::UnitFactors units = kv::UnitFactors::read(db);
    std::vector<Requisition> out;
    kv::RowReader q(db, sql, p);
    while (q.next()) {
        // A cancelled run looks like one without data, so the caller has to test the flag again
        // after this returns.
        if (cancel) return {};
        Requisition g;
        g.dept = q.text(0);
        g.itemId = int(q.integer(2));
        g.number = q.text(3);
        // Converted before the merge, since only like units can be added: with pieces as the
        // default unit, 2 boxes of 12 and 6 loose pieces make 30.
        const Decimal qty = units.inDefault(q.decimal(9), int(q.integer(6)), int(q.integer(7)), g.number);
        const Decimal amount = q.decimal(10);
        // the lines of one item in several units of one department make one row
        if (!out.empty() && out.back().dept == g.dept && out.back().itemId == g.itemId) {
            out.back().qty += qty;
            out.back().amount += amount;
            continue;
        }
        g.deptName = q.text(1);
        g.name = q.text(4);
        g.model = q.text(5);
        g.unit = q.text(8);
        g.qty = qty;
        g.amount = amount;
        out.push_back(g);
    }
    return out;
}

// The drill of a requisition row: that department's lines of the item, of the run's days and state.
void drillRequisition(reportframe::ReportResultWindow& w, int row) {
    using namespace requisitioncol;
    // Subtotal rows leave the item cell empty, so the test below stops them from opening a detail.
    const QString item = w.model()->stored(row, kItem).trimmed();
    // The days come from the row, as "from,to" in ISO form, because the run used the days returned
    // by ledgerDays and these may differ from the criteria.
    const QStringList days = w.model()->stored(row, kDays).split(u',');
    if (item.isEmpty() || days.size() != 2) return;
    Criteria c;
    c.dateFrom = QDate::fromString(days[0], Qt::ISODate);
    c.dateTo = QDate::fromString(days[1], Qt::ISODate);
    c.kinds = kv::KindTraits::kindsWith(kv::KindTrait::ToProduction);
    // The state still comes from the window's criteria, so that the detail covers the same bills
    // as the summed row.
    c.status = w.context().criteria.status;
    c.setRange(Criterion::Item, {item, item});
    c.setCheck(Criterion::ItemExact, true);
    // The code may be empty, for lines without a department. The range alone would then say
    // nothing, so the exact check has to accompany it.
    const QString dept = w.model()->stored(row, kDeptCode).trimmed();
    c.setRange(Criterion::Dept, {dept, dept});
    c.setCheck(Criterion::DeptExact, true);
    // The owner is two levels up rather than this window, since Qt destroys children with their
    // parent; a missing level leaves the detail without an owner.
    QWidget* owner = w.parentWidget() ? w.parentWidget()->parentWidget() : nullptr;
    openRawDetailDrill(w.env(), c, owner);
}

// ---- bill summary ----

// The item id hidden, the item, then 入库 and 出库.
enum RawBillColumn {
    kBillItemId,
    kBillNumber,
    kBillName,
    kBillModel,
    kBillUnit,
    // Each side takes three columns: receipts start at 5, issues at 8, and the count is 11. Both
    // starts are handed to putFigures as its base.
    kIn,
    kOut = kIn + kFigureWidth,
    kBillColumns = kOut + kFigureWidth
};

// One item with both sides, quantities in its default unit. rawBillSummaryRows also uses one as
// the accumulator of the total row, where only the four figures are filled.
struct BillItem {
    int itemId = 0;
    QString number, name, model, unit;
    Decimal inQty, inAmount, outQty, outAmount;
};

// The drill of a bill summary row: the item's lines of every kind, of the days of the last 确定.
void drillBillSummary(reportframe::ReportResultWindow& w, int row) {
    const QString item = w.model()->stored(row, kBillNumber).trimmed();
    // The days come from the window's last run; without a valid first day there is no run to drill
    // into and nothing opens.
    const Criteria& run = w.context().criteria;
    if (item.isEmpty() || !run.dateFrom.isValid()) return;
    Criteria c;
    c.dateFrom = run.dateFrom;
    c.dateTo = run.dateTo;
    c.kinds = stockreport::everyKind(rawMovementDetail());
    c.setRange(Criterion::Item, {item, item});
    c.setCheck(Criterion::ItemExact, true);
    // Unlike the requisition drill, the detail belongs to this window and is modal.
    openRawDetailDrill(w.env(), c, &w, true);
}

// The window's connection says when it cannot be opened.
reportframe::ReportEnv summaryEnv(const reportframe::ReportEnv& env) {
    // The caller's environment stays as it is; only the copy gets the wrapped opener.
    reportframe::ReportEnv e = env;
    e.connect = sayingConnectFailed(reportframe::connectionFactory(env));
    return e;
}

}  // namespace

// Writes each department as its item rows followed by a subtotal, then one total. Groups A, A, B
// give six rows: two for A, its subtotal, one for B, its subtotal and the total.
ReportResult requisitionSummaryRows(kv::Database& db, const Criteria& c, Figures f,
                                    const reportframe::CancelFlag& cancel) {
    using namespace requisitioncol;
    ReportResult r;
    // The resolved days drive the query and are also written into each item row, where the drill
    // picks them up.
    const auto [from, to] = stockreport::ledgerDays(db, c.dateFrom, c.dateTo);
    const std::vector<Requisition> groups = requisitionGroups(db, c, from, to, cancel);
    if (cancel) return {};
    const QString days = from.toString(Qt::ISODate) + u',' + to.toString(Qt::ISODate);
    Decimal deptQty, deptAmount, qty, amount;
    // Closes one department: takes name and code from one of its groups, prices the accumulated
    // sums and clears them for the next department. Without the reset, each subtotal would include
    // the departments before it.
    auto subtotal = [&](const Requisition& g) {
        ReportRow s;
        s.kind = RowKind::Subtotal;
        s.cells = QStringList(kCount);
        s.cells[kDays] = days;
        s.cells[kDept] = g.deptName + QStringLiteral("(小计)");
        putFigures(s.cells, kQty, deptQty, deptAmount, f.priceDecimals);
        s.cells[kDeptCode] = g.dept;
        r.rows << s;
        deptQty = {};
        deptAmount = {};
    };
    for (size_t i = 0; i < groups.size(); ++i) {
        const Requisition& g = groups[i];
        // The previous department must be closed before this row is added to the sums. The first
        // row of a department alone shows its name, while the hidden code is set on every item
        // row.
        const bool first = i == 0 || g.dept != groups[i - 1].dept;
        if (first && i > 0) subtotal(groups[i - 1]);
        ReportRow row;
        row.cells = QStringList(kCount);
        row.cells[kDays] = days;
        if (first) row.cells[kDept] = g.deptName;
        row.cells[kItem] = g.number;
        row.cells[kName] = g.name;
        row.cells[kModel] = g.model;
        row.cells[kUnit] = g.unit;
        putFigures(row.cells, kQty, g.qty, g.amount, f.priceDecimals);
        row.cells[kDeptCode] = g.dept;
        deptQty += g.qty;
        deptAmount += g.amount;
        // The grand total adds up the item rows directly, so the subtotals are not counted a
        // second time.
        qty += g.qty;
        amount += g.amount;
        r.rows << row;
    }
    // Without groups there is neither a subtotal nor a total row, and back() below would be
    // undefined.
    if (groups.empty()) return r;
    subtotal(groups.back());
    ReportRow t = reportframe::totalRow(kCount, kDept);
    t.kind = RowKind::Total;
    putFigures(t.cells, kQty, qty, amount, f.priceDecimals);
    r.rows << t;
    return r;
}

ReportDef requisitionSummaryReport(Figures f) {
    using namespace requisitioncol;
    ReportDef d = stockreport::summaryReportFrame("frmResult5", "领料汇总表", 8);
    d.printTitle = QStringLiteral("生产领料汇总表");
    d.widthKey = QStringLiteral("RfrmResult5YCL");
    d.templateTable = kvreport::TemplateTable::ReportYCL;
    d.toolbar = stockreport::filterToolbar();
    d.blankZerosFrom = kQty;
    const Qt::Alignment left = Qt::AlignLeft, right = Qt::AlignRight;
    // The order must match requisitioncol, by which the cells are filled. The two hidden columns
    // carry the run's days and the department code for the drill.
    d.columns << col("flevel", 900, left, {}, true) << col("部门", 1200, left) << col("物料代码", 1305, left)
              << col("物料名称", 1515, left) << col("规格型号", 1590, left) << col("计量单位", 900, left)
              << col("数量", 900, right, reportframe::quantityFormat(f.qtyDecimals))
              << col("单价", 900, right, reportframe::priceFormat(f.priceDecimals))
              << col("金额", 1100, right, QStringLiteral("#,###0.00"))
              << col("fDeptIdNumber", 900, left, {}, true);
    d.drill = drillRequisition;
    // The figures are captured by value, because the query runs after this function has returned.
    d.query = [f](kv::Database& db, const Criteria& c, const reportframe::CancelFlag& cancel) {
        return requisitionSummaryRows(db, c, f, cancel);
    };
    return d;
}

reportframe::FindDef requisitionSummaryFind() {
    stockreport::MonthSummaryFind m;
    m.window = QStringLiteral("frmFind5");
    m.caption = QStringLiteral("生产领料汇总表");
    m.secondKey = Criterion::Dept;
    m.secondCaption = QStringLiteral("部门代码:");
    // The same item class as in the department join of requisitionGroups, so the codes offered
    // here are the ones the query compares.
    m.secondClass = 5;
    m.tipItemCaption = QStringLiteral("  物料代码:");
    reportframe::FindDef d = stockreport::monthSummaryFind(m);
    d.resizable = true;
    return d;
}

reportframe::ReportFindWindow* makeRequisitionSummaryWindow(const reportframe::ReportEnv& env,
                                                            QWidget* parent) {
    const Figures f{env.values.qtyDecimals, env.values.priceDecimals};
    auto* w = new reportframe::ReportFindWindow(summaryEnv(env), requisitionSummaryFind(),
                                                requisitionSummaryReport(f), parent);
    // 刷新 has no action in this window
    w->resultWindow()->onRefresh = nullptr;
    return w;
}

// Both sides come from one pass over the movements, so an item with only receipts or only issues
// still gets its row, with zeros on the other side.
ReportResult rawBillSummaryRows(kv::Database& db, const Criteria& c, Figures f,
                                const reportframe::CancelFlag& cancel) {
    ReportResult r;
    kv::MovementFilter filter;
    filter.items = {c.range(Criterion::Item).from, c.range(Criterion::Item).to, true};
    filter.itemType = 2;
    kv::Params p{c.dateFrom, c.dateTo};
    // Each sum picks the lines of one direction, fside 1 for receipts and -1 for issues, and
    // counts the others as 0. A receipt of 5 and an issue of 3 thus give 5 and 3 side by side, not
    // a net 2.
    auto side = [](const char* sign, const char* measure) {
        return QStringLiteral("round(sum(CASE WHEN a.fside = %1 THEN a.%2 ELSE 0 END), 6)")
            .arg(QLatin1String(sign), QLatin1String(measure));
    };
    QString sql =
        QStringLiteral(
            "SELECT a.fitemid, a.fitemidNumber, a.fitemidName, a.fmodel, a.funitid, coalesce(c.fUnitId, 0), "
            "coalesce(u.fName, c.fUnit), %1, %2, %3, %4 FROM %5 a LEFT JOIN ICItem c ON c.fitemid = "
            "a.fitemid "
            "LEFT JOIN tblMeasureUnit u ON u.fitemid = c.fUnitId WHERE a.fdate >= ? AND a.fdate <= ?")
            .arg(side("1", "fqty2"), side("1", "famount"), side("-1", "fqty2"), side("-1", "famount"),
                 kv::StockMovement::viewName());
    sql += kv::movementCondition(db, filter, QStringLiteral("a.fitemid"), QString(), QString(), p);
    sql += QStringLiteral(
        " GROUP BY a.fitemid, a.fitemidNumber, a.fitemidName, a.fmodel, a.funitid, c.fUnitId, u.fName, "
        "c.fUnit");
    // Rows of one item must be neighbours for the merge below; the id keeps items apart that share
    // a code.
    sql += db.pick(QStringLiteral(" ORDER BY a.fitemidNumber, a.fitemid"),
                   QStringLiteral(" ORDER BY a.fitemidNumber COLLATE \"C\", a.fitemid"));

    const kv::UnitFactors units = kv::UnitFactors::read(db);
    std::vector<BillItem> items;
    kv::RowReader q(db, sql, p);
    while (q.next()) {
        if (cancel) return {};
        const int itemId = int(q.integer(0));
        const QString number = q.text(1);
        const int unit = int(q.integer(4)), defaultUnit = int(q.integer(5));
        // Only the quantities are converted; the amounts do not depend on the unit and are added
        // as they are.
        const Decimal inQty = units.inDefault(q.decimal(7), unit, defaultUnit, number);
        const Decimal outQty = units.inDefault(q.decimal(9), unit, defaultUnit, number);
        // the lines of one item in several units make one row
        if (items.empty() || items.back().itemId != itemId) {
            BillItem b;
            b.itemId = itemId;
            b.number = number;
            b.name = q.text(2);
            b.model = q.text(3);
            b.unit = q.text(6);
            items.push_back(b);
        }
        // Taken after push_back, which may move the elements and would leave an earlier reference
        // dangling.
        BillItem& b = items.back();
        b.inQty += inQty;
        b.inAmount += q.decimal(8);
        b.outQty += outQty;
        b.outAmount += q.decimal(10);
    }
    if (items.empty()) return r;
    BillItem total;
    // The totals are kept as quantities and amounts, so the prices of the total row come from the
    // sums of each side.
    for (const BillItem& b : items) {
        ReportRow row;
        row.cells = QStringList(kBillColumns);
        row.cells[kBillNumber] = b.number;
        row.cells[kBillName] = b.name;
        row.cells[kBillModel] = b.model;
        row.cells[kBillUnit] = b.unit;
        putFigures(row.cells, kIn, b.inQty, b.inAmount, f.priceDecimals);
        putFigures(row.cells, kOut, b.outQty, b.outAmount, f.priceDecimals);
        total.inQty += b.inQty;
        total.inAmount += b.inAmount;
        total.outQty += b.outQty;
        total.outAmount += b.outAmount;
        r.rows << row;
    }
    ReportRow t = reportframe::totalRow(kBillColumns);
    t.kind = RowKind::Total;
    putFigures(t.cells, kIn, total.inQty, total.inAmount, f.priceDecimals);
    putFigures(t.cells, kOut, total.outQty, total.outAmount, f.priceDecimals);
    r.rows << t;
    return r;
}

ReportDef rawBillSummaryReport(Figures f) {
    ReportDef d;
    d.windowName = QStringLiteral("frmGoodsBillSumResult");
    d.caption = QStringLiteral("收发单据汇总表");
    d.widthKey = d.windowName + QStringLiteral("YCL");
    d.lockKey = QStringLiteral("ReportA1");
    d.reportId = 1;
    d.templateTable = kvreport::TemplateTable::ReportYCL;
    d.printing = reportframe::Printing::Engine;
    d.closeKey = QKeySequence(Qt::CTRL | Qt::Key_X);
    const Qt::Alignment left = Qt::AlignLeft, right = Qt::AlignRight;
    d.columns << col("fitemid", 900, left, {}, true) << col("物料代码", 1305, left)
              << col("物料名称", 1515, left) << col("规格型号", 1590, left) << col("计量单位", 900, left);
    // Two passes add the same three columns for receipts and then issues, landing at kIn and kOut.
    // A change to the set has to be matched in FigureColumn, since the grouped header below uses
    // its width.
    for (int s = 0; s < 2; ++s)
        d.columns << col("数量", 900, right, reportframe::quantityFormat(f.qtyDecimals))
                  << col("单价", 900, right, reportframe::priceFormat(f.priceDecimals))
                  << col("金额", 1100, right, QStringLiteral("#,###0.00"));
    reportframe::setGroupedHeader(d, kIn, kFigureWidth, {QStringLiteral("入库"), QStringLiteral("出库")});
    d.blankZerosFrom = kIn;
    d.toolbar = stockreport::filterToolbar();
    d.drillCaption = QStringLiteral("关联报表查看");
    d.drillKey = QKeySequence(Qt::CTRL | Qt::Key_R);
    d.drillMenu = QStringLiteral("关联报表(&R)");
    d.drill = drillBillSummary;
    d.query = [f](kv::Database& db, const Criteria& c, const reportframe::CancelFlag& cancel) {
        return rawBillSummaryRows(db, c, f, cancel);
    };
    return d;
}

reportframe::ReportResultWindow* makeRawBillSummaryWindow(const reportframe::ReportEnv& env,
                                                          QWidget* parent) {
    const Figures f{env.values.qtyDecimals, env.values.priceDecimals};
    auto* w = new reportframe::ReportResultWindow(summaryEnv(env), rawBillSummaryReport(f), parent);
    // The window frees itself when closed, so a caller must not use the returned pointer after
    // that.
    w->setAttribute(Qt::WA_DeleteOnClose);
    auto* bar = new stockreport::BillSummaryBar(*w);
    stockreport::placeAboveGrid(w, w->grid(), bar);
    // the criteria text is kept for the drill, not shown: the criteria stand above the grid
    w->headingLine()->hide();
    return w;
}

}  // namespace yclreport
