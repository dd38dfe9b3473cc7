/*
 * Builds the sales summaries: by salesman, customer and item, by customer and product, and by
 * product with or without customers, plus the list of sales lines opened from a product row. The
 * first report streams its rows while the query is read; the product reports load their groups
 * first and then lay them out. Both ways find block ends by comparing neighbours, so the sort
 * order of a statement is part of its contract. Hidden cells carry the codes of a row, and the
 * drills combine them with the criteria of the run. Columns are matched to cells by index, so the
 * enums, the row builders and the column lists must change together.
 */
#include "reports/stock/salessummary.h"

#include <QLabel>
#include <vector>

#include "common/msgbox.h"
#include "common/rowreader.h"
#include "common/rows.h"
#include "common/stock/kindtraits.h"
#include "common/stock/stockbalance.h"
#include "common/stock/stockledger.h"
#include "common/stock/stockmovement.h"
#include "reports/frame/reportformat.h"
#include "reports/frame/resultwindow.h"
#include "reports/stock/detailreport.h"
#include "reports/stock/ledgerreport.h"
#include "reports/stock/summarysupport.h"
#include "ui/twips.h"

namespace stockreport {

using kv::Decimal;
using reportframe::CodeRange;
using reportframe::Criteria;
using reportframe::Criterion;
using reportframe::ReportColumn;
using reportframe::ReportDef;
using reportframe::ReportResult;
using reportframe::ReportRow;
using reportframe::RowKind;

namespace {

// The cells of 销售汇总表, in row order: the item code a row drills into (hidden), the texts, the
// figures, then the hidden codes of the row's customer and salesman for its drill.
enum SalesColumn {
    // The figures from kSalesBoxes to kSalesAmount must stay adjacent and in this range, since
    // SalesSums::put reserves them as one block. The column list of salesSummaryReport follows the
    // same order.
    kSalesDrillItem,
    kSalesSalesmanName,
    kSalesCustomerName,
    kSalesCode,
    kSalesName,
    kSalesModel,
    kSalesBoxes,
    kSalesPieces,
    kSalesArea,
    kSalesPrice,
    kSalesAmount,
    kSalesCustomerCode,
    kSalesSalesmanCode,
    kSalesColumnCount
};

// The product summaries share one row shape but for the order of their texts: 客户产品销售汇总表
// (106) names the customer first, 产品销售汇总表 (108, 111) last.
enum CustomerProductHead { kCpDrillItem, kCpCustomer, kCpCode, kCpName, kCpModel, kCpHeadCount };
// The customer cell exists even in a run without customers, where its column is hidden, so the
// indexes do not depend on the criteria.
enum ProductSalesHead { kPsDrillItem, kPsCode, kPsName, kPsModel, kPsCustomer, kPsHeadCount };
// ProductTail counts from the customer head but is used for both layouts. Both heads have 5 cells,
// which puts the quantity at 5 and the customer code at 11.
static_assert(int(kCpHeadCount) == int(kPsHeadCount), "the figures follow either head at the same place");
// After either head: the figures and the hidden code of the row's customer, for its drill.
enum ProductTail {
    // addProductFigures appends its columns in exactly this order.
    kProductQty = kCpHeadCount,
    kProductCostPrice,
    kProductCost,
    kProductSalesPrice,
    kProductSales,
    kProductProfit,
    kProductCustomerCode,
    kProductColumnCount
};

ReportColumn col(const char* caption, int width, Qt::Alignment align, const QString& format = {},
                 bool hidden = false) {
    return ReportColumn{QString::fromUtf8(caption), width, align, format, hidden};
}

// COLLATE "C" is PostgreSQL's byte order; the other database gets an empty clause.
QString collate(kv::Database& db) { return db.pick(QString(), QStringLiteral(" COLLATE \"C\"")); }

// Both bounds of a code range on `column`, compared as text, both included.
QString codeBounds(kv::Database& db, const QString& column, const CodeRange& r, kv::Params& p) {
    // Text and parameter are added together, so the placeholders stay in step with `p`. The result
    // must therefore be appended at the end of the statement built so far. A blank bound sets no
    // limit: from A01 with an empty end gives one condition and one parameter.
    QString sql;
    const QString from = r.from.trimmed(), to = r.to.trimmed();
    if (!from.isEmpty()) {
        sql += QStringLiteral(" AND ") + kv::codeCompare(db, column, QStringLiteral(">="));
        p.push_back(from);
    }
    if (!to.isEmpty()) {
        sql += QStringLiteral(" AND ") + kv::codeCompare(db, column, QStringLiteral("<="));
        p.push_back(to);
    }
    return sql;
}

// A figure's cell, empty for 0: the value decides, not its text.
QString figure(const Decimal& d) { return d.isZero() ? QString() : d.toString(); }

// A unit price at `decimals`, empty over a zero measure or when it rounds to 0.
QString priceFigure(const Decimal& amount, const Decimal& measure, int decimals) {
    // The cell is empty in two cases: the division has no result, or the result rounds to zero. At
    // 2 decimals 1 / 400 = 0.0025 becomes 0.00 and leaves the cell empty. Ties round to the even
    // digit, so 0.125 gives 0.12.
    const std::optional<Decimal> p = reportframe::divideHalfEven(amount, measure, decimals);
    return p ? figure(*p) : QString();
}

// ---- 销售汇总表 ----

struct SalesGroup {
    // The codes identify the group and feed the drill; the names are for display.
    QString salesman, salesmanName, customer, customerName;
    QString code, name, model;
    Decimal boxes, pieces, area, amount;
};

// Boxes (as the rows show them), pieces, m² and amount added up.
struct SalesSums {
    Decimal boxes, pieces, area, amount;
    // The boxes come as a separate argument so that the sums use the value the row shows; the
    // other figures are taken from the group.
    void add(const Decimal& b, const SalesGroup& g) {
        boxes += b;
        pieces += g.pieces;
        area += g.area;
        amount += g.amount;
    }
    // The figures, kept in the row; their texts are made when shown, and a zero is an empty cell.
    void put(ReportRow& row, int priceDecimals) const {
        // Reserves the five cells from boxes to amount (10 - 6 + 1) for numeric values. The cells
        // before and after them stay ordinary texts.
        row.keepFigures(kSalesBoxes, kSalesAmount - kSalesBoxes + 1);
        // The price is derived from the sums in hand, so the same code serves an item row, a
        // subtotal and the total. Without an area there is no price; it then counts as zero below
        // and is left out.
        const std::optional<Decimal> price = reportframe::divideHalfEven(amount, area, priceDecimals);
        const std::pair<int, Decimal> figures[] = {{kSalesBoxes, boxes},
                                                   {kSalesPieces, pieces},
                                                   {kSalesArea, area},
                                                   {kSalesPrice, price.value_or(Decimal())},
                                                   {kSalesAmount, amount}};
        for (const auto& [column, value] : figures)
            if (!value.isZero()) row.keepFigure(column, value);
    }
};

// The statement of the groups: per salesman, customer and item, in the order the rows show them.
QString salesStatement(kv::Database& db, const Criteria& c, kv::Params& p) {
    // Besides returning the text, this fills the parameters. `p` is replaced, not extended, and
    // starts with the two days because their placeholders are in the inner query, ahead of the
    // code bounds.
    const auto [from, to] = ledgerDays(db, c.dateFrom, c.dateTo);
    p = {from, to};
    // A bill without a salesman or customer of the expected class reads as an empty code instead
    // of NULL. The same expressions are selected and sorted by, so the order matches what the
    // reader compares.
    const QString salesman = QStringLiteral("coalesce(e.fNumber, '')");
    const QString customer = QStringLiteral("coalesce(u.fNumber, '')");
    // the lines are summed per salesman, customer and item id; the names join the groups (sums skip
    // NULLs, and a NULL sum reads as 0)
    QString sql =
        QStringLiteral(
            "SELECT %1, coalesce(e.fName, ''), %2, coalesce(u.fName, ''), i.fNumber, i.fName, c.fModel, "
            "round(g.fqty, 6), round(g.fzs, 6), round(g.fweight, 6), round(g.famountTax, 6), g.fitemid FROM ("
            "SELECT a.femperid, a.fcustomerid, b.fitemid, sum(b.fqty) AS fqty, sum(b.fzs) AS fzs, "
            "sum(b.fweight) AS fweight, sum(b.famountTax) AS famountTax "
            "FROM icstockbill a JOIN icstockbillentry b ON b.finterid = a.finterid "
            "WHERE %3 AND a.fcancellation = 0 AND a.fdate >= ? AND a.fdate <= ?")
            .arg(salesman, customer, kv::KindTraits::in(kv::KindTrait::Sold, QStringLiteral("a.ftrantype")));
    // Has to be added at this point, while the text is still inside the WHERE of the inner query;
    // after the next piece the alias `a` no longer exists.
    if (c.status == 1) sql += QStringLiteral(" AND a.fstatus = 1");
    // Closes the inner query and joins the names to the finished sums, so the name lookups work on
    // groups and not on single lines. The inner join of ICItem with c.ftype = 1 drops other goods,
    // while the left joins keep sales that have no salesman or customer.
    sql += QStringLiteral(
        " GROUP BY a.femperid, a.fcustomerid, b.fitemid) g "
        "JOIN tblItem i ON i.fitemid = g.fitemid JOIN ICItem c ON c.fitemid = g.fitemid "
        "LEFT JOIN tblItem e ON e.fitemid = g.femperid AND e.fitemclassid = 9 "
        "LEFT JOIN tblItem u ON u.fitemid = g.fcustomerid AND u.fitemclassid = 1 WHERE c.ftype = 1");
    // These bounds belong to the outer query, whose WHERE is already open. Their parameters follow
    // the two days in the order item, customer, salesman.
    sql += codeBounds(db, QStringLiteral("i.fNumber"), c.range(Criterion::Item), p);
    sql += codeBounds(db, QStringLiteral("u.fNumber"), c.range(Criterion::Customer), p);
    sql += codeBounds(db, QStringLiteral("e.fNumber"), c.range(Criterion::Salesman), p);
    const QString order = collate(db);
    // salesSummaryRows depends on this order. The salesman leads so that its block is closed once,
    // and the item id at the end brings together groups of the same item whose different ids all
    // read as an empty code.
    sql += QStringLiteral(" ORDER BY %1%3, %2%3, i.fNumber%3, g.fitemid").arg(salesman, customer, order);
    return sql;
}

// ---- the product summaries ----

struct ProductGroup {
    // Both customer texts are empty when the groups are not per customer.
    QString customer, customerName;
    QString code, name, model;
    // The cost comes from famount and the sales from famounttax of the view.
    Decimal qty, cost, sales;
};

// Serves single rows, subtotals and totals alike: a single row is a sum over one group, so prices
// and empty cells follow the same rules throughout.
struct ProductSums {
    Decimal qty, cost, sales;
    void add(const ProductGroup& g) {
        qty += g.qty;
        cost += g.cost;
        sales += g.sales;
    }
    // Quantity, cost and sales with the gross profit; with prices, the cost's at the price decimals
    // and the sales' at 2.
    void put(QStringList& cells, bool prices, int priceDecimals) const {
        cells[kProductQty] = figure(qty);
        cells[kProductCost] = figure(cost);
        cells[kProductSales] = figure(sales);
        // The profit is taken from the sums and is not stored. Sales of 120 against a cost of 120
        // leave the cell empty, while a loss shows as a negative figure.
        cells[kProductProfit] = figure(sales - cost);
        // The grand totals pass false, and their two price cells stay unset.
        if (prices) {
            cells[kProductCostPrice] = priceFigure(cost, qty, priceDecimals);
            cells[kProductSalesPrice] = priceFigure(sales, qty, 2);
        }
    }
};

// The lines of vgproductout summed per customer (when `byCustomer`) and item, ordered by customer
// first (`customerFirst`) or by item first.
std::vector<ProductGroup> productGroups(kv::Database& db, const Criteria& c, bool byCustomer,
                                        bool customerFirst, const reportframe::CancelFlag& cancel) {
    // Both reports on products read their groups here. The two flags decide whether a customer is
    // part of the key and which code leads the sort.
    const auto [from, to] = ledgerDays(db, c.dateFrom, c.dateTo);
    kv::Params p{from, to};
    // The last column is a check, not a figure. sum() skips NULL, so a line without a quantity
    // would silently lower the result; the CASE returns the unit id of such a line, and max()
    // carries it to the group. It is NULL when all quantities of the group are present. %1 fills
    // two columns in either mode, which keeps the numbering fixed.
    QString sql = QStringLiteral(
                      "SELECT %1, v.fitemidnumber, v.fitemidname, v.fmodel, round(sum(v.fqty), 6), "
                      "round(sum(v.famount), 6), round(sum(v.famounttax), 6), "
                      "max(CASE WHEN v.fqty IS NULL THEN v.funitid END) FROM vgproductout v "
                      "WHERE v.fcancellation = 0 AND v.fdate >= ? AND v.fdate <= ?")
                      .arg(byCustomer ? QStringLiteral("v.fcustomeridnumber, max(v.fcustomeridname)")
                                      : QStringLiteral("'', ''"));
    // The placeholders now run: two days, item bounds, customer bounds. The customer range also
    // applies when the rows are not split by customer.
    sql += codeBounds(db, QStringLiteral("v.fitemidnumber"), c.range(Criterion::Item), p);
    sql += codeBounds(db, QStringLiteral("v.fcustomeridnumber"), c.range(Criterion::Customer), p);
    if (c.status == 1) sql += QStringLiteral(" AND v.fstatus = 1");
    const QString order = collate(db);
    const QString item = QStringLiteral("v.fitemidnumber") + order;
    const QString customer = QStringLiteral("v.fcustomeridnumber") + order;
    // customerProductRows looks for a change of customer between neighbours and productSalesRows
    // for a change of item, so the leading sort key has to be the one the caller breaks on. Items
    // A and B sold to X and Y come as XA, XB, YA, YB in the first case and as AX, AY, BX, BY in
    // the second.
    if (byCustomer) {
        sql += QStringLiteral(" GROUP BY v.fcustomeridnumber, v.fitemidnumber, v.fitemidname, v.fmodel");
        sql += QStringLiteral(" ORDER BY %1, %2")
                   .arg(customerFirst ? customer : item, customerFirst ? item : customer);
    } else {
        sql += QStringLiteral(" GROUP BY v.fitemidnumber, v.fitemidname, v.fmodel ORDER BY ") + item;
    }
    std::vector<ProductGroup> out;
    kv::Rows q = db.execWhole(sql, p);
    while (q.next()) {
        // The empty list of a cancelled read looks like no data; both callers leave without rows
        // in either case.
        if (cancel) return {};
        // a line whose unit has no factor cannot be brought into the item's unit
        if (!q.value(8).isNull()) {
            // Looked up only once a faulty group is met, to name the unit in the message. When the
            // unit has no name on record, its id is shown instead.
            const QVariant unit = db.scalar(
                QStringLiteral("SELECT fName FROM tblMeasureUnit WHERE fitemid = ?"), {q.value(8).toInt()});
            // Ends the whole report: a figure that omits some lines would look like a valid one.
            throw kv::DbError(
                kv::DbErrorKind::Statement,
                kv::UnitFactors::missingFactorText(q.value(2).toString(),
                                                   unit.isNull() ? q.value(8).toString() : unit.toString()));
        }
        ProductGroup g;
        g.customer = q.value(0).toString();
        g.customerName = q.value(1).toString();
        g.code = q.value(2).toString();
        g.name = q.value(3).toString();
        g.model = q.value(4).toString();
        g.qty = kv::decimalAt(q, 5);
        g.cost = kv::decimalAt(q, 6);
        g.sales = kv::decimalAt(q, 7);
        out.push_back(g);
    }
    return out;
}

// The total row of `columns` cells, 合计 in cell `caption`.
ReportRow totalRow(int columns, int caption) {
    // The remaining cells start as empty strings; the caller fills in those it totals.
    ReportRow t;
    t.kind = RowKind::Total;
    t.cells = QStringList(columns);
    t.cells[caption] = QStringLiteral("合计");
    return t;
}

// ---- drills ----

// The days of the run that made the window's rows; nothing after a failure (shown).
std::optional<std::pair<QDate, QDate>> runDays(reportframe::ReportResultWindow& w) {
    // The criteria are those kept with the result, not what the criteria window shows by now, so
    // the days match the rows on screen.
    const Criteria& run = w.context().criteria;
    try {
        return reportframe::withDb(
            w.env(), [&](kv::Database& db) { return ledgerDays(db, run.dateFrom, run.dateTo); });
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text(), QMessageBox::Critical);
        // The message has been shown already, so the callers just return.
        return std::nullopt;
    }
}

// A row of 销售汇总表: the sales-issue lines of its item (that code alone), customer and salesman in
// the run's periods and state.
void drillSalesIssues(reportframe::ReportResultWindow& w, int row) {
    const QString item = w.model()->stored(row, kSalesDrillItem).trimmed();
    // Subtotal and total rows have no drill item, so nothing opens for them.
    if (item.isEmpty()) return;
    const auto days = runDays(w);
    if (!days) return;
    DetailDrill d;
    d.from = days->first;
    d.to = days->second;
    // The same trait that selects the bills in salesStatement, so the detail covers the kinds that
    // were summed.
    d.kinds = kv::KindTraits::kindsWith(kv::KindTrait::Sold);
    d.status = w.context().criteria.status;
    d.itemNumber = item;
    // The hidden codes are used, not the names shown, as a name need not be unique. For a sale
    // without a customer or salesman the code is an empty text.
    d.customer = w.model()->stored(row, kSalesCustomerCode);
    d.salesman = w.model()->stored(row, kSalesSalesmanCode);
    openDetailDrill(w.env(), d, &w);
}

// A product row: the sales lines of its item (cell `itemColumn`) in the run's periods and state, of
// the row's customer when the rows are per customer, else of the run's customer range.
void drillSalesLines(reportframe::ReportResultWindow& w, int row, int itemColumn, bool perCustomer) {
    const QString item = w.model()->stored(row, itemColumn).trimmed();
    // Holds for the total row of the product reports and for the customer subtotals, whose drill
    // cell is unset.
    if (item.isEmpty()) return;
    const auto days = runDays(w);
    if (!days) return;
    const Criteria& run = w.context().criteria;
    SalesLineDrill d;
    d.from = days->first;
    d.to = days->second;
    d.itemNumber = item;
    d.status = run.status;
    // the heading names the drill's item and customer, in the summary's own criteria line
    Criteria named = run;
    named.setRange(Criterion::Item, {item, item});
    // Per customer, the row's code becomes an exact match, and the heading range runs from that
    // code to itself. Otherwise the row covers several customers, and the range of the run has to
    // be applied again to reach the same lines.
    if (perCustomer) {
        d.customer = w.model()->stored(row, kProductCustomerCode);
        named.setRange(Criterion::Customer, {*d.customer, *d.customer});
    } else {
        d.customers = run.range(Criterion::Customer);
    }
    // The heading is worded by the criteria window, normally the parent of the result window. If
    // the parent is something else the cast gives null, and the heading text of the summary is
    // reused as it stands.
    auto* find = qobject_cast<reportframe::ReportFindWindow*>(w.parentWidget());
    openSalesLineDrill(w.env(), d, find ? find->headingFor(named) : w.headingLine()->text(), &w);
}

// ---- criteria windows ----

// The month the product summaries open on: the account set's current period, the current calendar
// month when none is set.
QDate currentPeriodMonth(const reportframe::LibraryValues& v) {
    // Year 0 or period 0, as well as a period of 13, gives an invalid date, and the function falls
    // back to the first day of today's month.
    const QDate d(v.currentYear, v.currentPeriod, 1);
    if (d.isValid() && v.currentPeriod >= 1 && v.currentPeriod <= 12) return d;
    const QDate today = QDate::currentDate();
    return QDate(today.year(), today.month(), 1);
}

// The heading texts of the sales panels: both months, then the ranges in the order salesFind adds them.
enum SalesHeading { kFromHeading, kToHeading, kItemHeading, kCustomerHeading, kSalesmanHeading };

// Shared by the three criteria windows. `bySalesman` adds the salesman range, words the item
// caption as 物料 instead of 产品 and extends the heading; `byCustomerCheck` adds the check box that
// productSalesRows reads.
reportframe::FindDef salesFind(const char* window, const char* caption, const QDate& from, const QDate& to,
                               bool bySalesman, bool byCustomerCheck) {
    reportframe::FindDef d;
    d.windowName = QString::fromLatin1(window);
    d.tab = QStringLiteral("条件");
    d.caption = QString::fromUtf8(caption);
    // The size is given in twips and divided down to pixels.
    d.size = QSize(6015, 4170) / kvui::kTwipsPerPixel;
    // The panel is built after this function has returned, so the dates and flags are captured by
    // value.
    d.build = [from, to, bySalesman, byCustomerCheck](reportframe::CriteriaPanel& p) {
        p.toWord = QStringLiteral("至:");
        p.lastDateCaption = QStringLiteral("截止日期:");
        p.statusCaption = QStringLiteral("单据状态:");
        // The order of these calls fixes the order of the heading texts: the date range gives the
        // two months, then item, customer and salesman follow. A range inserted in between shifts
        // the SalesHeading indexes.
        p.addDateRange(QStringLiteral("起始日期:"), from, to, QStringLiteral("yyyy-MM"));
        p.addCodeRange(Criterion::Item,
                       bySalesman ? QStringLiteral("物料代码:") : QStringLiteral("产品代码:"), 3);
        p.addCodeRange(Criterion::Customer, QStringLiteral("客户代码:"), 1);
        if (bySalesman) p.addCodeRange(Criterion::Salesman, QStringLiteral("业务员代码:"), 9);
        p.addStatus();
        if (byCustomerCheck) p.addCheck(Criterion::ByCustomer, QStringLiteral("按客户汇总"));
    };
    // the pickers show months: they are compared as months
    d.validate = monthOrderRefusal;
    // The line break splits the heading into months and code ranges. QStringList::value gives an
    // empty text for a missing index, so a short list leaves a gap instead of failing. The
    // salesman text is read only if its range was added.
    d.headingLine = [bySalesman](const Criteria&, const QStringList& h) {
        QString line = QStringLiteral("起始日期：") + h.value(kFromHeading) + QStringLiteral(" 截止日期：") +
                       h.value(kToHeading) + QStringLiteral("\r\n物料代码:") + h.value(kItemHeading) +
                       QStringLiteral("  客户代码:") + h.value(kCustomerHeading);
        if (bySalesman) line += QStringLiteral("  业务员代码:") + h.value(kSalesmanHeading);
        return line;
    };
    d.filterModal = false;
    return d;
}

// The definitions are moved into the new window, which is created with `parent`; the caller
// receives a plain pointer.
reportframe::ReportFindWindow* makeWindow(const reportframe::ReportEnv& env, reportframe::FindDef find,
                                          ReportDef report, QWidget* parent) {
    auto* f = new reportframe::ReportFindWindow(env, std::move(find), std::move(report), parent);
    // 刷新 has no action in these windows
    f->resultWindow()->onRefresh = nullptr;
    return f;
}

// Takes the decimals at the time of the call; reports built with them do not follow a later
// change.
Figures figuresOf(const reportframe::ReportEnv& env) {
    return {env.values.qtyDecimals, env.values.priceDecimals};
}

// The columns of the product summaries from the quantity on.
void addProductFigures(ReportDef& d, Figures f) {
    // Expects the five head columns to be in place already, since the new ones must land on index
    // 5 and up. The sales price has the two-decimal money format because ProductSums::put rounds
    // it to 2, unlike the cost price.
    const Qt::Alignment right = Qt::AlignRight;
    const QString money = QStringLiteral("#,###0.00");
    d.columns << col("数量", 900, right, reportframe::quantityFormat(f.qtyDecimals))
              << col("单价", 900, right, reportframe::priceFormat(f.priceDecimals))
              << col("金额", 1100, right, money) << col("销售单价", 900, right, money)
              << col("销售金额", 1100, right, money) << col("毛利润", 1100, right, money)
              << col("fcustomeridnumber", 900, Qt::AlignLeft, {}, true);
}

}  // namespace

// ---- rows ----

ReportResult salesSummaryRows(kv::Database& db, const Criteria& c, Figures f,
                              const reportframe::CancelFlag& cancel) {
    // Works as a stream: `g` holds the group still being collected, and it is written out only
    // when a row with another key arrives or the data ends. That delay is what lets several result
    // rows merge into one.
    ReportResult r;
    kv::Params p;
    // Fills `p` as well, so it must run before the reader is created with it.
    const QString sql = salesStatement(db, c, p);
    kv::RowReader q(db, sql, p);
    // each group becomes its row as soon as the next one starts: its texts move into the cells
    if (q.query().size() > 0) r.rows.reserve(q.query().size() + 1);
    SalesSums salesman, total;
    QString label;
    // Uses `label`, which putGroup sets, so the last row of the salesman has to be written first.
    // The sums are cleared here for the next salesman.
    auto subtotal = [&] {
        ReportRow s;
        s.kind = RowKind::Subtotal;
        s.cells = QStringList(kSalesColumnCount);
        s.cells[kSalesSalesmanName] = label + QStringLiteral("(小计)");
        salesman.put(s, f.priceDecimals);
        r.rows << std::move(s);
        salesman = {};
    };
    SalesGroup g;
    qint64 item = -1;
    // Writes the pending group and adds it to both sums. It moves code, name and model out of `g`,
    // which is then no longer complete, but leaves the salesman and customer codes in place
    // because the next comparison and the text sharing need them.
    auto putGroup = [&] {
        label = g.salesmanName;
        ReportRow row;
        row.cells = QStringList(kSalesColumnCount);
        // A copy, and it has to come before the code is moved away three lines further down.
        row.cells[kSalesDrillItem] = g.code;
        row.cells[kSalesSalesmanName] = g.salesmanName;
        row.cells[kSalesCustomerName] = g.customerName;
        row.cells[kSalesCode] = std::move(g.code);
        row.cells[kSalesName] = std::move(g.name);
        row.cells[kSalesModel] = std::move(g.model);
        const Decimal shown = g.boxes;
        // The single row goes through the same sums type as the subtotals, which gives it the
        // derived price and the empty cells for zeros.
        SalesSums one;
        one.add(shown, g);
        one.put(row, f.priceDecimals);
        salesman.add(shown, g);
        total.add(shown, g);
        row.cells[kSalesCustomerCode] = g.customer;
        row.cells[kSalesSalesmanCode] = g.salesman;
        r.rows << std::move(row);
    };
    // rows of one salesman and customer share their texts rather than holding a copy each
    auto keep = [](QString& kept, QString read) {
        // QString shares its buffer between copies, so keeping the old text when the new one is
        // equal lets a whole block of rows use one buffer. The null test is separate because a
        // null and an empty QString compare as equal.
        if (read != kept || read.isNull() != kept.isNull()) kept = std::move(read);
    };
    // False until the first row has been read, as `g` holds nothing to compare or write before
    // that.
    bool any = false;
    while (q.next()) {
        if (cancel) return {};
        QString salesmanCode = q.text(0);
        QString customer = q.text(2);
        const qint64 id = q.integer(11);
        // ids without a salesman or customer of their class share the empty code: one row, as the
        // codes are what a row shows (they come next to each other in this order)
        if (any && id == item && salesmanCode == g.salesman && customer == g.customer) {
            // For example, two unknown customer ids with 3 and 2 boxes of one item both read as an
            // empty code and end as one row of 5 boxes. The sums of the salesman are not touched
            // yet; putGroup adds the merged group once.
            g.boxes += q.decimal(7);
            g.pieces += q.decimal(8);
            g.area += q.decimal(9);
            g.amount += q.decimal(10);
            // A name already found is kept; an empty one is filled from the next row that has it.
            if (g.salesmanName.isEmpty()) g.salesmanName = q.text(1);
            if (g.customerName.isEmpty()) g.customerName = q.text(3);
            continue;
        }
        if (any) {
            // Decided while `g` still holds the previous salesman. The order after that matters:
            // first the finished row, then the subtotal that includes it, and only then the new
            // group.
            const bool otherSalesman = salesmanCode != g.salesman;
            putGroup();
            if (otherSalesman) subtotal();
        }
        any = true;
        item = id;
        // From here `g` is overwritten field by field. The figures are assigned, not added, so
        // nothing of the previous group remains.
        keep(g.salesman, std::move(salesmanCode));
        keep(g.salesmanName, q.text(1));
        keep(g.customer, std::move(customer));
        keep(g.customerName, q.text(3));
        g.code = q.text(4);
        g.name = q.text(5);
        g.model = q.text(6);
        g.boxes = q.decimal(7);
        g.pieces = q.decimal(8);
        g.area = q.decimal(9);
        g.amount = q.decimal(10);
    }
    // Rows collected before a cancel are thrown away, and a result without data gets no total.
    if (cancel || !any) return {};
    // The loop writes a group when the next one begins, so the last group and its salesman's
    // subtotal are still due.
    putGroup();
    subtotal();
    ReportRow t = totalRow(kSalesColumnCount, kSalesSalesmanName);
    // The total includes a price, the whole amount over the whole area, unlike the totals of the
    // product reports.
    total.put(t, f.priceDecimals);
    r.rows << std::move(t);
    return r;
}

ReportResult customerProductRows(kv::Database& db, const Criteria& c, Figures f,
                                 const reportframe::CancelFlag& cancel) {
    ReportResult r;
    const std::vector<ProductGroup> groups = productGroups(db, c, true, true, cancel);
    // Also guards the subtotal after the loop, which expects at least one group.
    if (cancel || groups.empty()) return r;
    ProductSums customer, total;
    QString label;
    // Closes the customer just finished, with prices derived from its sums, and clears the sums.
    // It must run before `label` moves on to the next customer.
    auto subtotal = [&] {
        ReportRow s;
        s.kind = RowKind::Subtotal;
        s.cells = QStringList(kProductColumnCount);
        s.cells[kCpCustomer] = label + QStringLiteral("(小计)");
        customer.put(s.cells, true, f.priceDecimals);
        r.rows << s;
        customer = {};
    };
    for (size_t i = 0; i < groups.size(); ++i) {
        const ProductGroup& g = groups[i];
        // Compares codes, which works because the groups are sorted by customer first. Customers
        // with equal names but different codes stay apart.
        const bool first = i == 0 || g.customer != groups[i - 1].customer;
        if (first && i > 0) subtotal();
        if (first) label = g.customer.isEmpty() ? QStringLiteral("(无客户)") : g.customerName;
        ReportRow row;
        row.cells = QStringList(kProductColumnCount);
        row.cells[kCpDrillItem] = g.code;
        // The name stands in the first row of its block alone; the rows below leave the cell
        // empty.
        if (first) row.cells[kCpCustomer] = label;
        row.cells[kCpCode] = g.code;
        row.cells[kCpName] = g.name;
        row.cells[kCpModel] = g.model;
        ProductSums one;
        one.add(g);
        one.put(row.cells, true, f.priceDecimals);
        // Filled in the rows without a visible name too, so a drill from the middle of a block
        // still finds its customer.
        row.cells[kProductCustomerCode] = g.customer;
        customer.add(g);
        total.add(g);
        r.rows << row;
    }
    subtotal();
    ReportRow t = totalRow(kProductColumnCount, kCpCustomer);
    // Without prices: the two price cells of the grand total remain empty.
    total.put(t.cells, false, f.priceDecimals);
    r.rows << t;
    return r;
}

ReportResult productSalesRows(kv::Database& db, const Criteria& c, Figures f,
                              const reportframe::CancelFlag& cancel) {
    ReportResult r;
    // The check decides both the grouping of the query and the cells filled below, so it is read
    // once and used for both.
    const bool byCustomer = c.check(Criterion::ByCustomer);
    // Sorted by item first, so the customers of an item follow one another.
    const std::vector<ProductGroup> groups = productGroups(db, c, byCustomer, false, cancel);
    if (cancel || groups.empty()) return r;
    ProductSums total;
    for (size_t i = 0; i < groups.size(); ++i) {
        const ProductGroup& g = groups[i];
        // An item sold to three customers shows its code, name and model in the first row and
        // leaves them empty in the other two.
        const bool first = i == 0 || g.code != groups[i - 1].code;
        ReportRow row;
        row.cells = QStringList(kProductColumnCount);
        // Repeated in rows that hide the code, as the drill reads this cell and not the visible
        // one.
        row.cells[kPsDrillItem] = g.code;
        if (first) {
            row.cells[kPsCode] = g.code;
            row.cells[kPsName] = g.name;
            row.cells[kPsModel] = g.model;
        }
        // Without the split both cells stay empty; the customer column is then hidden by the
        // report definition.
        if (byCustomer) {
            row.cells[kPsCustomer] = g.customerName;
            row.cells[kProductCustomerCode] = g.customer;
        }
        ProductSums one;
        one.add(g);
        one.put(row.cells, true, f.priceDecimals);
        total.add(g);
        r.rows << row;
    }
    ReportRow t = totalRow(kProductColumnCount, kPsCode);
    total.put(t.cells, false, f.priceDecimals);
    r.rows << t;
    return r;
}

// ---- records ----

ReportDef salesSummaryReport(Figures f) {
    // The 13 columns below follow SalesColumn one by one, with the drill item first and the two
    // codes last, all three hidden.
    ReportDef d = summaryReportFrame("frmResult5", "销售汇总表", 104);
    d.blankZerosFrom = -1;  // the rows blank their own figures; the hidden codes stay
    const Qt::Alignment left = Qt::AlignLeft, right = Qt::AlignRight;
    d.columns << col("flevel", 900, left, {}, true) << col("业务员", 1000, left) << col("客户", 1200, left)
              << col("物料代码", 1305, left) << col("物料名称", 1515, left) << col("规格型号", 1590, left)
              << col("箱数", 900, right, QStringLiteral("#,###"))
              << col("片数", 900, right, QStringLiteral("#,###"))
              << col("平方", 900, right, reportframe::quantityFormat(f.qtyDecimals))
              << col("单价", 900, right, reportframe::priceFormat(f.priceDecimals))
              << col("金额", 1100, right, QStringLiteral("#,###0.00"))
              << col("fcustomeridnumber", 900, left, {}, true) << col("femperidnumber", 900, left, {}, true);
    d.drill = drillSalesIssues;
    // The decimals are copied into the query, which runs after this function is done.
    d.query = [f](kv::Database& db, const Criteria& c, const reportframe::CancelFlag& cancel) {
        return salesSummaryRows(db, c, f, cancel);
    };
    return d;
}

ReportDef customerProductReport(Figures f) {
    ReportDef d = summaryReportFrame("frmResult7", "客户产品销售汇总表", 106);
    // ProductSums::put already leaves zeros as empty cells, and blanking by column could also
    // reach the hidden customer code.
    d.blankZerosFrom = -1;
    const Qt::Alignment left = Qt::AlignLeft;
    d.columns << col("flevel", 900, left, {}, true) << col("客户", 1200, left) << col("产品代码", 1305, left)
              << col("产品名称", 1515, left) << col("规格型号", 1590, left);
    // Completes the five head columns to the 12 cells a product row has.
    addProductFigures(d, f);
    // The rows are per customer here in all cases, so the drill is fixed to the customer of the
    // row.
    d.drill = [](reportframe::ReportResultWindow& w, int row) {
        drillSalesLines(w, row, kCpDrillItem, true);
    };
    d.query = [f](kv::Database& db, const Criteria& c, const reportframe::CancelFlag& cancel) {
        return customerProductRows(db, c, f, cancel);
    };
    return d;
}

ReportDef productSalesReport(Figures f) {
    ReportDef d = summaryReportFrame("frmResult9", "产品销售汇总表", 111);
    d.blankZerosFrom = -1;
    const Qt::Alignment left = Qt::AlignLeft;
    // In the order of ProductSalesHead, with the customer after the item texts.
    d.columns << col("flevel", 900, left, {}, true) << col("产品代码", 1305, left)
              << col("产品名称", 1515, left) << col("规格型号", 1590, left) << col("客户", 1200, left);
    addProductFigures(d, f);
    // per customer: report 108 with the customer column; else 111 without it
    d.reportIdFor = [](const Criteria& c) { return c.check(Criterion::ByCustomer) ? 108 : 111; };
    // The column is hidden, not removed, so the indexes of the figures and of the customer code
    // are the same in both forms.
    d.hiddenFor = [](const Criteria& c) {
        return c.check(Criterion::ByCustomer) ? QList<int>{} : QList<int>{kPsCustomer};
    };
    // Whether the rows are per customer is taken from the run that made them. The check box may
    // have been changed since, and the customer cells of these rows would not fit the new setting.
    d.drill = [](reportframe::ReportResultWindow& w, int row) {
        drillSalesLines(w, row, kPsDrillItem, w.context().criteria.check(Criterion::ByCustomer));
    };
    d.query = [f](kv::Database& db, const Criteria& c, const reportframe::CancelFlag& cancel) {
        return productSalesRows(db, c, f, cancel);
    };
    return d;
}

reportframe::FindDef salesSummaryFind() {
    // Opens on today's calendar month, whereas the two product windows start on the current period
    // of the account set.
    const QDate today = QDate::currentDate();
    const QDate month(today.year(), today.month(), 1);
    return salesFind("frmFind5", "销售汇总表", month, month, true, false);
}

reportframe::FindDef customerProductFind(const reportframe::ReportEnv& env) {
    const QDate month = currentPeriodMonth(env.values);
    return salesFind("frmFind7", "客户产品销售汇总表", month, month, false, false);
}

// The one window with the 按客户汇总 check, which selects the grouping, the report number and the
// visible columns of its report.
reportframe::FindDef productSalesFind(const reportframe::ReportEnv& env) {
    const QDate month = currentPeriodMonth(env.values);
    return salesFind("frmFind9", "产品销售汇总表", month, month, false, true);
}

reportframe::ReportFindWindow* makeSalesSummaryWindow(const reportframe::ReportEnv& env, QWidget* parent) {
    return makeWindow(env, salesSummaryFind(), salesSummaryReport(figuresOf(env)), parent);
}

reportframe::ReportFindWindow* makeCustomerProductWindow(const reportframe::ReportEnv& env, QWidget* parent) {
    return makeWindow(env, customerProductFind(env), customerProductReport(figuresOf(env)), parent);
}

reportframe::ReportFindWindow* makeProductSalesWindow(const reportframe::ReportEnv& env, QWidget* parent) {
    return makeWindow(env, productSalesFind(env), productSalesReport(figuresOf(env)), parent);
}

// ---- the sales lines of a product row ----

namespace {

// The cells of a sales line, in row order: the bill's id (hidden), its texts, then per side (入库,
// 出库) unit, quantity, unit price and amount.
enum LineColumn {
    // The sides take four cells in a row, 10 to 13 and 14 to 17, and salesLineReport derives the
    // width of its group headings from that distance. Sales fill the second side alone.
    kLineBill,
    kLineDate,
    kLineBillNo,
    kLineKind,
    kLineCode,
    kLineName,
    kLineModel,
    kLineBatch,
    kLineNote,
    kLineStock,
    kLineInUnit,
    kLineInQty,
    kLineInPrice,
    kLineInAmount,
    kLineOutUnit,
    kLineOutQty,
    kLineOutPrice,
    kLineOutAmount,
    kLineColumnCount
};

}  // namespace

ReportResult salesLineRows(kv::Database& db, const SalesLineDrill& d, Figures f,
                           const reportframe::CancelFlag& cancel) {
    ReportResult r;
    // In the order of the placeholders: both days, then the item code, which is matched exactly
    // and not as a range.
    kv::Params p{d.from, d.to, d.itemNumber.trimmed()};
    // The view gives the quantities, and the bill tables add number, batch, note and price. The
    // entry is joined on bill and line number together; on the bill alone, a bill of three lines
    // would show nine. For items with ftype 1 the unit is always 片, otherwise the unit's name or,
    // failing that, the text kept with the item.
    QString sql = QStringLiteral(
        "SELECT v.finterid, v.fdate, a.fbillno, v.fitemidnumber, v.fitemidname, v.fmodel, b.fbatchno, "
        "b.fmemory, s.fName, CASE WHEN c.ftype = 1 THEN '片' ELSE coalesce(u.fName, c.fUnit) END, v.fqty, "
        "b.fprice, v.famount, a.ftrantype FROM vgproductout v JOIN icstockbill a ON a.finterid = v.finterid "
        "JOIN icstockbillentry b ON b.finterid = v.finterid AND b.fentryid = v.fentryid "
        "LEFT JOIN ICItem c ON c.fitemid = v.fitemid LEFT JOIN tblItem s ON s.fitemid = a.fstockid1 "
        "LEFT JOIN tblMeasureUnit u ON u.fitemid = c.fUnitId "
        "WHERE v.fcancellation = 0 AND v.fdate >= ? AND v.fdate <= ? AND v.fitemidnumber = ?");
    // A given customer means the summary row was for one customer. Otherwise the range of the
    // summary run applies, through the same codeBounds the summary used.
    if (d.customer) {
        sql += QStringLiteral(" AND v.fcustomeridnumber = ?");
        p.push_back(d.customer->trimmed());
    } else {
        sql += codeBounds(db, QStringLiteral("v.fcustomeridnumber"), d.customers, p);
    }
    if (d.status == 1) sql += QStringLiteral(" AND v.fstatus = 1");
    sql += QStringLiteral(" ORDER BY v.fdate, a.fbillno, v.fitemidnumber, b.fbatchno, v.fentryid");
    // Loaded once ahead of the loop; a kind without a caption gives an empty cell.
    const QMap<int, QString> captions = kv::StockLedger::kindCaptions(db);
    Decimal qty, amount;
    kv::Rows q = db.execWhole(sql, p);
    auto text = [&q](int i) { return q.value(i).isNull() ? QString() : q.value(i).toString(); };
    while (q.next()) {
        if (cancel) return {};
        ReportRow row;
        row.cells = QStringList(kLineColumnCount);
        row.cells[kLineBill] = text(0);
        row.cells[kLineDate] = kv::dateFromDb(q.value(1)).toString(Qt::ISODate);
        row.cells[kLineBillNo] = text(2);
        row.cells[kLineKind] = captions.value(q.value(13).toInt());
        row.cells[kLineCode] = text(3);
        row.cells[kLineName] = text(4);
        row.cells[kLineModel] = text(5);
        row.cells[kLineBatch] = text(6);
        row.cells[kLineNote] = text(7);
        row.cells[kLineStock] = text(8);
        row.cells[kLineOutUnit] = text(9);
        row.cells[kLineOutQty] = kv::decimalAt(q, 10).toString();
        // This is the price stored on the bill line, while the price in the total row is derived.
        // Amounts of 20 for 2 and 60 for 3 total 80 / 5 = 16, whatever the single prices say.
        row.cells[kLineOutPrice] = kv::decimalAt(q, 11).toString();
        row.cells[kLineOutAmount] = kv::decimalAt(q, 12).toString();
        // Added up from the numeric values, not from the cell texts.
        qty += kv::decimalAt(q, 10);
        amount += kv::decimalAt(q, 12);
        r.rows << row;
    }
    // Without lines there is no total row either.
    if (r.rows.isEmpty()) return r;
    // the receipt side stays empty; a sum of 0 leaves its cell empty
    ReportRow t = totalRow(kLineColumnCount, kLineDate);
    t.cells[kLineOutQty] = qty.isZero() ? QString() : qty.toString();
    t.cells[kLineOutPrice] = reportframe::unitPriceText(amount, qty, f.priceDecimals);
    t.cells[kLineOutAmount] = amount.isZero() ? QString() : amount.toString();
    r.rows << t;
    return r;
}

ReportDef salesLineReport(Figures f) {
    // Starts from the movement detail report to keep its remaining settings; columns, heading,
    // zero handling and query are replaced below.
    ReportDef d = movementDetailReport(f);
    d.columns.clear();
    d.header.clear();
    const Qt::Alignment left = Qt::AlignLeft, right = Qt::AlignRight, centre = Qt::AlignHCenter;
    d.columns << col("", 900, left, {}, true) << col("日期", 900, centre) << col("单据编号", 900, left)
              << col("单据类型", 900, centre) << col("物料代码", 1305, left) << col("物料名称", 1515, left)
              << col("规格型号", 1590, left) << col("批次", 900, left) << col("备注", 900, left)
              << col("仓库", 900, left);
    // The same four columns for receipts and issues, which brings the 10 texts to the 18 cells of
    // LineColumn.
    for (int side = 0; side < 2; ++side)
        d.columns << col("计量单位", 900, left)
                  << col("数量", 900, right, reportframe::quantityFormat(f.qtyDecimals))
                  << col("单价", 900, right, reportframe::priceFormat(f.priceDecimals))
                  << col("金额", 900, right, QStringLiteral("#,###.##"));
    // the texts span both heading rows; each side's caption spans its four columns
    const int side = kLineOutUnit - kLineInUnit;
    // A heading cell gives row, column, rows spanned, columns spanned and caption. The ten text
    // columns take both heading rows, so no second caption is needed under them.
    for (int c = 0; c < kLineInUnit; ++c)
        d.header << reportframe::HeaderCell{0, c, 2, 1, d.columns[c].caption};
    d.header << reportframe::HeaderCell{0, kLineInUnit, 1, side, QStringLiteral("入库")}
             << reportframe::HeaderCell{0, kLineOutUnit, 1, side, QStringLiteral("出库")};
    // The second heading row covers the eight columns under 入库 and 出库 and takes its captions from
    // the column list, so the two cannot differ.
    for (int c = kLineInUnit; c < kLineColumnCount; ++c)
        d.header << reportframe::HeaderCell{1, c, 1, 1, d.columns[c].caption};
    // the lines keep their zeros
    d.blankZerosFrom = -1;
    // The rows do not come from criteria: openSalesLineDrill runs its own job with the drill's
    // values.
    d.query = nullptr;
    return d;
}

// Returns the shown window, or null when the job did not succeed.
reportframe::ReportResultWindow* openSalesLineDrill(const reportframe::ReportEnv& env,
                                                    const SalesLineDrill& d, const QString& tip,
                                                    QWidget* parent) {
    const Figures f = figuresOf(env);
    auto* w = new reportframe::ReportResultWindow(env, salesLineReport(f), parent);
    // The window deletes itself when closed, so a caller must not hold on to the pointer beyond
    // that.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setDrillMode(1);
    // The drill and the decimals are copied into the job, so it does not depend on the caller's
    // variables.
    if (!w->runJob([d, f](kv::Database& db, const reportframe::CancelFlag& cancel) {
            return salesLineRows(db, d, f, cancel);
        })) {
        // The window has not been shown at this point, so no close event would ever delete it; it
        // has to be removed by hand.
        delete w;
        return nullptr;
    }
    w->headingLine()->setText(tip);
    w->show();
    return w;
}

}  // namespace stockreport
