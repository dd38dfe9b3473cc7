/*
 * Produces the sales reports: for each one a criteria definition, a result record and a query that
 * turns criteria into rows. The sales and salesman reports draw on issueLines, a bound subquery
 * over the issue lines, which they group in their own ways; the delivery report queries the orders
 * directly. Reports with fixed columns are filled by enumerator, while the salesman statistics use
 * configured columns that are read when the record is built. salesReport and salesFind supply the
 * two halves and makeSalesWindow joins them; runDeliveryForTomorrow also runs the query and shows
 * its result. Column enumerators, column lists and heading positions are separate lists that must
 * be changed together.
 */
#include "reports/trade/salesreports.h"

#include <QCheckBox>
#include <QDateEdit>

#include "common/appsettings.h"
#include "common/rowreader.h"
#include "reports/frame/reportformat.h"
#include "reports/frame/resultwindow.h"
#include "reports/stock/summarysupport.h"
#include "reports/trade/tradesupport.h"

namespace tradereport {

using kv::Decimal;
using reportframe::Criteria;
using reportframe::Criterion;
using reportframe::ReportColumn;
using reportframe::ReportDef;
using reportframe::ReportResult;
using reportframe::ReportRow;
using reportframe::RowKind;

namespace {

const QString kAmountFormat = QStringLiteral("#,###.##");
// Used for piece counts, which are shown without decimals, unlike the weights and amounts.
const QString kPiecesFormat = QStringLiteral("#,###");

// The cells of the sales by customer and product (201, 202), in row order; the customer's name
// stands on the first row of its run.
enum CustomerProductColumn {
    // The lead cell stays empty under the hidden column and makes each enumerator equal to its
    // grid column, so kCpWeight and kCpAmount can serve directly as total columns.
    kCpLead,
    kCpCustomer,
    kCpItem,
    kCpNumber1,  // 型号
    kCpItemName,
    kCpModel,  // 壁厚
    kCpWeight,
    kCpAmount,
    kCpColumnCount
};

// The cells of the sales by salesman and customer (617), the salesman's name on its run's first row.
enum SalesmanCustomerColumn { kScLead, kScSalesman, kScCustomer, kScWeight, kScAmount, kScColumnCount };

// The cells of the delivery report (204): ordered, received and issued pieces and weight, and
// what is left to receive and to issue of each.
enum DeliveryColumn {
    // The pieces and the weights are two blocks of five in the same inner order. salesReport adds
    // their headings in two loops that follow this order, so a cell inserted here needs its
    // heading at the same place; there are 15 of each.
    kDlLead,
    kDlCustomer,
    kDlBillNo,
    kDlOrdered,
    kDlQty,
    kDlQtyIn,
    kDlQtyOut,
    kDlQtyLeftIn,
    kDlQtyLeftOut,
    kDlWeight,
    kDlWeightIn,
    kDlWeightOut,
    kDlWeightLeftIn,
    kDlWeightLeftOut,
    kDlDue,
    kDlColumnCount
};

// The heading texts of the sales panels: the ranges in the order every panel adds them.
enum SalesHeading {
    // Positions in the heading list. They hold because each sales panel adds product, customer,
    // salesman and colour in this order and leaves out ranges from the end only.
    kItemHeading = reportframe::kFirstRangeHeading,
    kCustomerHeading,
    kSalesmanHeading,
    kColourHeading
};

// The sales-issue lines of the criteria as a subquery (vGXCSaleLine); every value bound.
QString issueLines(kv::Database& db, const Criteria& c, kv::Params& p) {
    // the last day whole: a half-open range, whatever time a date carries
    QString sql = QStringLiteral("SELECT * FROM vGXCSaleLine WHERE fdate >= ? AND fdate < ?");
    // The placeholders are positional, so the dates go in before any range condition adds its
    // values. With a last day of the 31st the bound value is the 1st of the next month, exclusive.
    p.push_back(c.dateFrom);
    p.push_back(c.dateTo.addDays(1));
    // Status 1 narrows the lines to fstatus 1; any other value leaves the status open.
    if (c.status == 1) sql += QStringLiteral(" AND fstatus = 1");
    sql += codeRangeCondition(db, QStringLiteral("fItemIdNumber"), c.range(Criterion::Item), p);
    sql += codeRangeCondition(db, QStringLiteral("fcustomerIdNumber"), c.range(Criterion::Customer), p);
    // the salesman and colour ranges of the reports that offer them
    if (c.has(Criterion::Salesman))
        sql += codeRangeCondition(db, QStringLiteral("fEmperIdNumber"), c.range(Criterion::Salesman), p);
    // Of the panels here, the salesman statistics are the one that adds a colour range. The
    // salesman report adds salesmen but no colours, and the daily and date-range reports add
    // neither.
    if (c.has(Criterion::Colour))
        sql += codeRangeCondition(db, QStringLiteral("fSBNumber"), c.range(Criterion::Colour), p);
    return sql;
}

// 201 and 202: per customer and product, the customer's name on the first row of its run.
ReportResult customerProductRows(kv::Database& db, const Criteria& c, const reportframe::CancelFlag& cancel) {
    // Filled by issueLines while the SQL text below is put together, so the reader must be opened
    // after that statement.
    kv::Params p;
    // The item id is grouped by but not selected, so two products with the same code and name
    // still give two rows. The customer code comes first in the sort, which keeps the rows of a
    // customer in one run.
    const QString sql =
        QStringLiteral(
            "SELECT fcustomerIdNumber, fcustomeridname, fItemIdNumber, fnumber1, fItemIdName, fmodel, "
            "round(sum(fweight), 6), round(sum(famount), 6) FROM (%1) l "
            "GROUP BY fcustomerIdNumber, fcustomeridname, fitemid, fItemIdNumber, fnumber1, fItemIdName, "
            "fmodel")
            .arg(issueLines(db, c, p)) +
        orderByCodes(db, {QStringLiteral("fcustomerIdNumber"), QStringLiteral("fItemIdNumber")});
    kv::RowReader q(db, sql, p);
    return runRows(
        q, 0,
        [](const kv::RowReader& r, bool startsRun) {
            // The indexes follow the SELECT list. Column 0, the customer code, is used for the run
            // and not shown, so two customers with the same name are still kept apart.
            QStringList cells(kCpColumnCount);
            // A customer with three products has the name on the first row and an empty cell on
            // the next two.
            if (startsRun) cells[kCpCustomer] = r.text(1);
            cells[kCpItem] = r.text(2);
            cells[kCpNumber1] = r.text(3);
            cells[kCpItemName] = r.text(4);
            cells[kCpModel] = r.text(5);
            cells[kCpWeight] = r.number(6);
            cells[kCpAmount] = r.number(7);
            return cells;
        },
        cancel);
}

// 617: per salesman and customer, the salesman's name on the first row of its run.
ReportResult salesmanCustomerRows(kv::Database& db, const Criteria& c,
                                  const reportframe::CancelFlag& cancel) {
    kv::Params p;
    // The customer code is selected as column 2 for grouping and sorting and does not appear in
    // the grid. Sorting by salesman code first keeps the customers of a salesman together.
    const QString sql =
        QStringLiteral(
            "SELECT fEmperIdNumber, fEmperIdName, fcustomerIdNumber, fcustomeridname, "
            "round(sum(fweight), 6), round(sum(famount), 6) FROM (%1) l "
            "GROUP BY fEmperIdNumber, fEmperIdName, fcustomerIdNumber, fcustomeridname")
            .arg(issueLines(db, c, p)) +
        orderByCodes(db, {QStringLiteral("fEmperIdNumber"), QStringLiteral("fcustomerIdNumber")});
    kv::RowReader q(db, sql, p);
    return runRows(
        q, 0,
        [](const kv::RowReader& r, bool startsRun) {
            // The SELECT list has the customer name at 3, the weight at 4 and the amount at 5; the
            // cells are set by enumerator, so the two numberings differ.
            QStringList cells(kScColumnCount);
            if (startsRun) cells[kScSalesman] = r.text(1);
            cells[kScCustomer] = r.text(3);
            cells[kScWeight] = r.number(4);
            cells[kScAmount] = r.number(5);
            return cells;
        },
        cancel);
}

// 204: per order and due day, the open orders due within the two days.
ReportResult deliveryRows(kv::Database& db, const Criteria& c, const reportframe::CancelFlag& cancel) {
    // Here the days limit the due date, not the order date, and the last day is again counted
    // whole. This query does not use issueLines: it reads orders, and it leaves out cancelled and
    // closed ones.
    kv::Params p{c.dateFrom, c.dateTo.addDays(1)};
    // The due date is part of the grouping, so an order with lines due on the 5th and on the 9th
    // gives two rows, each with its own sums. The earliest due day comes first, then the bill
    // number within a day.
    const QString sql = QStringLiteral(
                            "SELECT fbillno, fcustomeridname, fdate, fenddate, round(sum(fqty), 6), "
                            "round(sum(fQty1), 6), round(sum(fqty2), 6), round(sum(fweight), 6), "
                            "round(sum(fweight1), 6), round(sum(fweight2), 6) FROM vGXCSaleOrder "
                            "WHERE fcancellation = 0 AND fisclose = 0 AND fenddate >= ? AND fenddate < ? "
                            "GROUP BY fbillno, fcustomeridname, fdate, fenddate ORDER BY fenddate, ") +
                        codeOrder(db, QStringLiteral("fbillno"));
    kv::RowReader q(db, sql, p);
    ReportResult r;
    // what is left to receive or to issue shows nothing once it is 0
    auto left = [](const Decimal& a, const Decimal& b) {
        // With 100 ordered, 60 done leaves 40, and 100 done gives an empty cell. If more than
        // ordered was done, say 105, the difference appears as -5 instead of being hidden.
        const Decimal d = a - b;
        return d.isZero() ? QString() : d.toString();
    };
    while (q.next()) {
        // Cancelling discards the rows collected so far and returns an empty result.
        if (cancel) return {};
        // The totals are read once here because each is shown itself and also enters the
        // differences below. The first of each triple is the ordered figure, the second what was
        // received, the third what was issued.
        const Decimal qty = q.decimal(4), qty1 = q.decimal(5), qty2 = q.decimal(6);
        const Decimal w = q.decimal(7), w1 = q.decimal(8), w2 = q.decimal(9);
        ReportRow row;
        row.cells = QStringList(kDlColumnCount);
        row.cells[kDlCustomer] = q.text(1);
        row.cells[kDlBillNo] = q.text(0);
        row.cells[kDlOrdered] = q.dateText(2);
        row.cells[kDlQty] = qty.toString();
        row.cells[kDlQtyIn] = qty1.toString();
        row.cells[kDlQtyOut] = qty2.toString();
        // Both remainders are taken from the ordered figure, not from each other. With 100
        // ordered, 60 received and 40 issued, 40 are left to receive and 60 to issue.
        row.cells[kDlQtyLeftIn] = left(qty, qty1);
        row.cells[kDlQtyLeftOut] = left(qty, qty2);
        row.cells[kDlWeight] = w.toString();
        row.cells[kDlWeightIn] = w1.toString();
        row.cells[kDlWeightOut] = w2.toString();
        row.cells[kDlWeightLeftIn] = left(w, w1);
        row.cells[kDlWeightLeftOut] = left(w, w2);
        row.cells[kDlDue] = q.dateText(3);
        r.rows << row;
    }
    return r;
}

// Puts the parts together as they are, with no separator, so the spaces and line breaks between
// headings have to stand in the literals of the caller.
QString joined(std::initializer_list<QString> parts) {
    QString s;
    for (const QString& p : parts) s += p;
    return s;
}

// The hidden first column that matches the lead cell of the fixed reports. The salesman statistics
// add their own instead, because there the first cell carries the item id.
ReportColumn hiddenColumn() { return reportColumn("", 300, Qt::AlignLeft, {}, true); }

}  // namespace

// Also the key under which the column configuration of the salesman statistics is looked up. The 0
// at the end is returned just for a value outside the enumeration.
int salesReportId(SalesReport r) {
    switch (r) {
        case SalesReport::Daily:
            return 201;
        case SalesReport::Between:
            return 202;
        case SalesReport::Salesman:
            return 617;
        case SalesReport::SalesmanStats:
            return 613;
        case SalesReport::Delivery:
            return 204;
    }
    return 0;
}

// Every name here is also a column or alias in the SELECT of salesmanStatsRows; a field added to
// one has to be added to the other, and to its GROUP BY unless it is a sum.
QStringList salesmanStatsSource() {
    return {QStringLiteral("fitemid"),         QStringLiteral("fEmperIdNumber"),
            QStringLiteral("fEmperIdName"),    QStringLiteral("fcustomerIdNumber"),
            QStringLiteral("fcustomeridname"), QStringLiteral("fItemIdNumber"),
            QStringLiteral("fnumber1"),        QStringLiteral("fItemIdName"),
            QStringLiteral("fmodel"),          QStringLiteral("fSBNumber"),
            QStringLiteral("fsbname"),         QStringLiteral("fqty"),
            QStringLiteral("fweight"),         QStringLiteral("famount")};
}

reportframe::ConfiguredColumns salesmanStatsColumns(kv::Database& db) {
    return reportframe::configuredColumns(db, salesReportId(SalesReport::SalesmanStats),
                                          salesmanStatsSource());
}

// Groups the issue lines by salesman, customer, product and colour, reads them into keyed rows and
// lets groupedRows add the subtotals per salesman. The columns passed in must be those the grid
// shows.
ReportResult salesmanStatsRows(kv::Database& db, const reportframe::ConfiguredColumns& cols,
                               const Criteria& c, const reportframe::CancelFlag& cancel) {
    kv::Params p;
    // The sums keep the view's column names as aliases, so the configured fields find them by
    // name. The sort starts with the salesman code, so that the rows of one subtotal stand
    // together.
    const QString sql =
        QStringLiteral(
            "SELECT fitemid, fEmperIdNumber, fEmperIdName, fcustomerIdNumber, fcustomeridname, "
            "fItemIdNumber, "
            "fnumber1, fItemIdName, fmodel, fSBNumber, fsbname, round(sum(fqty), 6) AS fqty, "
            "round(sum(fweight), 6) AS fweight, round(sum(famount), 6) AS famount FROM (%1) l "
            "GROUP BY fEmperIdNumber, fEmperIdName, fcustomerIdNumber, fcustomeridname, fitemid, "
            "fItemIdNumber, "
            "fnumber1, fItemIdName, fmodel, fSBNumber, fsbname")
            .arg(issueLines(db, c, p)) +
        orderByCodes(db, {QStringLiteral("fEmperIdNumber"), QStringLiteral("fcustomerIdNumber"),
                          QStringLiteral("fItemIdNumber"), QStringLiteral("fSBNumber")});
    kv::RowReader q(db, sql, p);
    const reportframe::SourceLayout layout = reportframe::sourceLayout(q, cols);
    const int iItem = q.column(QStringLiteral("fitemid"));
    // The code is the key and the name just goes along with it, so two salesmen who share a name
    // have different keys.
    const int iSalesman = q.column(QStringLiteral("fEmperIdNumber"));
    const int iName = q.column(QStringLiteral("fEmperIdName"));
    QList<KeyedRow> rows;
    while (q.next()) {
        if (cancel) return {};
        KeyedRow k;
        k.key = q.text(iSalesman);
        k.name = q.text(iName);
        // Starts with empty cells for everything ahead of the configured columns, sets the item id
        // among them, then appends the configured cells. That way a configured column i lands at
        // kKeyedFirstConfigured + i.
        k.cells = QStringList(kKeyedFirstConfigured);
        k.cells[kKeyedItemId] = q.text(iItem);
        k.cells << reportframe::configuredCells(q, layout);
        rows << k;
    }
    QList<int> merged, summed;
    // cols numbers its columns from 0, without the leading cells, so both index lists are shifted
    // before they are used on whole rows.
    for (int m : cols.merged) merged << kKeyedFirstConfigured + m;
    for (int s : cols.summed) summed << kKeyedFirstConfigured + s;
    ReportResult r;
    r.subHeading = cols.tip();
    // the subtotal's caption in the first configured column
    r.rows = groupedRows(rows, merged, summed, kKeyedFirstConfigured, true);
    return r;
}

// Picks the query for a report. The window of the salesman statistics does not come through here,
// since its record has a query of its own.
ReportResult salesRows(kv::Database& db, SalesReport r, const Criteria& c,
                       const reportframe::CancelFlag& cancel) {
    switch (r) {
        case SalesReport::Daily:
        case SalesReport::Between:
            return customerProductRows(db, c, cancel);
        case SalesReport::Salesman:
            return salesmanCustomerRows(db, c, cancel);
        case SalesReport::SalesmanStats:
            // This path reads the column configuration anew for the call, so the result follows
            // the configuration of that moment and not that of a grid built earlier.
            return salesmanStatsRows(db, salesmanStatsColumns(db), c, cancel);
        case SalesReport::Delivery:
            return deliveryRows(db, c, cancel);
    }
    return {};
}

// db is used during this call for the salesman statistics only, whose columns are read from it.
// The callbacks receive a connection when they run and do not keep this one.
ReportDef salesReport(kv::Database& db, SalesReport r) {
    ReportDef d;
    d.reportId = salesReportId(r);
    d.printing = reportframe::Printing::Engine;
    d.closeKey = QKeySequence(Qt::CTRL | Qt::Key_X);
    d.toolbar = stockreport::filterToolbar();
    switch (r) {
        case SalesReport::Daily:
        case SalesReport::Between: {
            // The two reports share query, columns and totals; they differ in the window name, the
            // captions and whether the heading shows a day or a range.
            const bool daily = r == SalesReport::Daily;
            d.windowName =
                daily ? QStringLiteral("frmDailySaleResult") : QStringLiteral("frmDailyBetweenSaleResult");
            d.caption = daily ? QStringLiteral("销售日报表") : QStringLiteral("销售时间段报表");
            // The order must follow CustomerProductColumn, eight columns for eight cells.
            d.columns << hiddenColumn() << reportColumn("客户", 2000, Qt::AlignLeft)
                      << reportColumn(daily ? "产品代码" : "产品编码", 1400, Qt::AlignLeft)
                      << reportColumn("型号", 1400, Qt::AlignLeft)
                      << reportColumn("产品名称", 2000, Qt::AlignLeft)
                      << reportColumn("壁厚", 1000, Qt::AlignLeft)
                      << reportColumn("重量", 1400, Qt::AlignRight, kAmountFormat)
                      << reportColumn("金额", 1400, Qt::AlignRight, kAmountFormat);
            d.totalColumns = {kCpWeight, kCpAmount};
            d.totalCaptionColumn = kCpCustomer;
            // the day (or the days), the product range and the customer range
            d.headerTexts = [daily](const QStringList& h) {
                // The daily panel has a single day, so its heading text is taken from the first
                // date position alone; the other report joins both dates.
                return appendedFrom2({daily ? h.value(reportframe::kFromHeading) : dateRangeText(h),
                                      h.value(kItemHeading), h.value(kCustomerHeading)});
            };
            break;
        }
        case SalesReport::Salesman:
            d.windowName = QStringLiteral("frmEmperSaleResult");
            d.caption = QStringLiteral("业务员销售时间段报表");
            d.columns << hiddenColumn() << reportColumn("业务员", 1600, Qt::AlignLeft)
                      << reportColumn("客户", 2400, Qt::AlignLeft)
                      << reportColumn("重量", 1600, Qt::AlignRight, kAmountFormat)
                      << reportColumn("销售金额", 1600, Qt::AlignRight, kAmountFormat);
            // The total columns are enumerators used as grid positions, which is right only while
            // the column list above keeps the order of SalesmanCustomerColumn.
            d.totalColumns = {kScWeight, kScAmount};
            d.totalCaptionColumn = kScSalesman;
            d.headerTexts = [](const QStringList& h) {
                return appendedFrom2({dateRangeText(h), h.value(kItemHeading), h.value(kCustomerHeading),
                                      h.value(kSalesmanHeading)});
            };
            break;
        case SalesReport::SalesmanStats: {
            // Read once and copied into the query below, so each later run fills the same columns
            // the grid was set up with, even if the configuration has changed since.
            const reportframe::ConfiguredColumns cols = salesmanStatsColumns(db);
            d.windowName = QStringLiteral("frmOrderResult3");
            d.caption = QStringLiteral("业务员销售统计");
            d.subHeading = true;
            // This hidden column takes the item id and stands ahead of the configured ones, which
            // is why the totals below are shifted.
            d.columns << reportColumn("", 900, Qt::AlignLeft, {}, true);
            d.columns << cols.columns;
            for (int s : cols.summed) d.totalColumns << kKeyedFirstConfigured + s;
            // the total's caption in the first configured column
            d.totalCaptionColumn = kKeyedFirstConfigured;
            // product, customer, salesman and colour ranges, then the days
            d.headerTexts = [](const QStringList& h) {
                return appendedFrom2({h.value(kItemHeading), h.value(kCustomerHeading),
                                      h.value(kSalesmanHeading), h.value(kColourHeading), dateRangeText(h)});
            };
            // Set here so that the general query at the end is not assigned to this report; that
            // one would read the columns again on each run.
            d.query = [cols](kv::Database& db, const Criteria& c, const reportframe::CancelFlag& cancel) {
                return salesmanStatsRows(db, cols, c, cancel);
            };
            break;
        }
        case SalesReport::Delivery:
            d.windowName = QStringLiteral("frmOrderOutResult");
            d.caption = QStringLiteral("发货情况表");
            d.columns << hiddenColumn() << reportColumn("客户", 2000, Qt::AlignLeft)
                      << reportColumn("订单编号", 1400, Qt::AlignLeft)
                      << reportColumn("订货日期", 1200, Qt::AlignLeft);
            // These five headings stand for kDlQty to kDlQtyLeftOut, and the loop after them for
            // kDlWeight to kDlWeightLeftOut. Changing the order of the labels would put them over
            // the wrong figures.
            for (const char* c : {"总支数", "入库支数", "出库支数", "未入库支数", "未出库支数"})
                d.columns << reportColumn(c, 1100, Qt::AlignRight, kPiecesFormat);
            for (const char* c : {"总重量", "入库重量", "出库重量", "未入库重量", "未出库重量"})
                d.columns << reportColumn(c, 1200, Qt::AlignRight, kAmountFormat);
            d.columns << reportColumn("交货日期", 1200, Qt::AlignLeft);
            d.totalColumns = {kDlQty,    kDlQtyIn,    kDlQtyOut,    kDlQtyLeftIn,    kDlQtyLeftOut,
                              kDlWeight, kDlWeightIn, kDlWeightOut, kDlWeightLeftIn, kDlWeightLeftOut};
            d.totalCaptionColumn = kDlCustomer;
            d.headerTexts = [](const QStringList& h) { return appendedFrom2({dateRangeText(h)}); };
            break;
    }
    // Comes after the switch because it needs the window name. The daily and the date-range report
    // have the same columns but different names, so their keys differ as well.
    d.widthKey = QStringLiteral("R") + d.windowName;
    // of the sales windows only the salesman statistics pop up 编辑 on the right button
    d.rightButtonMenu = r == SalesReport::SalesmanStats;
    // Reports that have not set a query in the switch get the shared one. It captures r by value,
    // as the record outlives this call.
    if (!d.query)
        d.query = [r](kv::Database& db, const Criteria& c, const reportframe::CancelFlag& cancel) {
            return salesRows(db, r, c, cancel);
        };
    return d;
}

namespace {

// 销售日报表: the products and customers of one day.
void dailyFind(reportframe::FindDef& d, const QDate& today) {
    d.windowName = QStringLiteral("frmDailySale");
    d.caption = QStringLiteral("销售日报表");
    // Runs when the panel is built, after this function has returned, so the day is captured by
    // value. The product range goes in before the customer range, as the heading positions expect.
    d.build = [today](reportframe::CriteriaPanel& p) {
        p.toWord = QStringLiteral("至:");
        p.addCodeRange(Criterion::Item, QStringLiteral("产品代码："), 3);
        p.addCodeRange(Criterion::Customer, QStringLiteral("客户代码："), 1);
        p.addDay(QStringLiteral("日期："), today);
        p.addStatus();
    };
    d.headingLine = [](const Criteria&, const QStringList& h) {
        return joined({QStringLiteral("日期："), h.value(reportframe::kFromHeading),
                       QStringLiteral("  产品代码： "), h.value(kItemHeading), QStringLiteral("  客户代码: "),
                       h.value(kCustomerHeading)});
    };
}

// 销售时间段报表: the products and customers of a date range, from a month ago.
void betweenFind(reportframe::FindDef& d, const QDate& today) {
    // QDate shortens the day if the earlier month lacks it: from the 31st of March the range
    // starts on the last day of February, not in March.
    const QDate monthAgo = today.addMonths(-1);
    d.windowName = QStringLiteral("frmDailyBetweenSale");
    d.caption = QStringLiteral("销售时间段报表");
    d.build = [today, monthAgo](reportframe::CriteriaPanel& p) {
        p.toWord = QStringLiteral("至:");
        p.addCodeRange(Criterion::Item, QStringLiteral("产品代码："), 3);
        p.addCodeRange(Criterion::Customer, QStringLiteral("客户代码："), 1);
        p.addDateRange(QStringLiteral("日期："), monthAgo, today);
        p.addStatus();
    };
    d.headingLine = [](const Criteria&, const QStringList& h) {
        return joined({QStringLiteral("日期："), dateRangeText(h), QStringLiteral("  产品代码： "),
                       h.value(kItemHeading), QStringLiteral("\n客户代码: "), h.value(kCustomerHeading)});
    };
}

// 业务员销售时间段报表: with the salesmen, from a month ago.
void salesmanFind(reportframe::FindDef& d, const QDate& today) {
    const QDate monthAgo = today.addMonths(-1);
    d.windowName = QStringLiteral("frmEmperSaleFind");
    d.caption = QStringLiteral("业务员销售时间段报表");
    // The salesman range must be the third one added, since headingLine and headerTexts read it at
    // the third range position.
    d.build = [today, monthAgo](reportframe::CriteriaPanel& p) {
        p.toWord = QStringLiteral("至:");
        p.addCodeRange(Criterion::Item, QStringLiteral("产品代码："), 3);
        p.addCodeRange(Criterion::Customer, QStringLiteral("客户代码："), 1);
        p.addCodeRange(Criterion::Salesman, QStringLiteral("业务员代码："), 9);
        p.addDateRange(QStringLiteral("日期："), monthAgo, today);
        p.addStatus();
    };
    d.headingLine = [](const Criteria&, const QStringList& h) {
        return joined({QStringLiteral("日期："), dateRangeText(h), QStringLiteral("  产品代码： "),
                       h.value(kItemHeading), QStringLiteral("\n客户代码: "), h.value(kCustomerHeading),
                       QStringLiteral(" 业务员代码："), h.value(kSalesmanHeading)});
    };
}

// 业务员销售统计: with the salesmen and colours, from the first of the month.
void salesmanStatsFind(reportframe::FindDef& d, const QDate& today) {
    // On the 1st of a month the proposed range is that single day; later it grows to the whole
    // month so far.
    const QDate monthStart(today.year(), today.month(), 1);
    d.windowName = QStringLiteral("frmOrderFind3");
    d.caption = QStringLiteral("业务员销售统计");
    // The one sales panel with all four ranges and no status choice, so its criteria narrow by
    // codes and days.
    d.build = [today, monthStart](reportframe::CriteriaPanel& p) {
        p.addCodeRange(Criterion::Item, QStringLiteral("产品代码："), 3);
        p.addCodeRange(Criterion::Customer, QStringLiteral("客户代码："), 1);
        p.addCodeRange(Criterion::Salesman, QStringLiteral("业务员代码："), 9);
        p.addCodeRange(Criterion::Colour, QStringLiteral("色别代码："), 11);
        p.addDateRange(QStringLiteral("日   期："), monthStart, today);
    };
    d.headingLine = [](const Criteria&, const QStringList& h) {
        return joined({QStringLiteral("产品代码： "), h.value(kItemHeading), QStringLiteral("  客户代码: "),
                       h.value(kCustomerHeading), QStringLiteral(" 业务员："), h.value(kSalesmanHeading),
                       QStringLiteral(" 色别："), h.value(kColourHeading), QStringLiteral("  日期： "),
                       dateRangeText(h)});
    };
}

// 发货情况表: the days of delivery, and 启动时显示.
void deliveryFind(reportframe::FindDef& d, const QDate& today) {
    d.windowName = QStringLiteral("frmOrderOut");
    d.caption = QStringLiteral("发货情况表");
    d.besideButtons = {Criterion::ShowAtStart};
    // 启动时显示 is the user's own setting, read when the window comes and kept when it goes
    d.build = [today](reportframe::CriteriaPanel& p) {
        p.toWord = QStringLiteral("至:");
        // Both ends start at today, so the window first proposes the orders due today. This is the
        // panel's sole date range, and runDeliveryForTomorrow reaches its two fields as date 0 and
        // date 1.
        p.addDateRange(QStringLiteral("交货日期："), today, today);
        // The box is ticked just for a stored 1, with blanks around it ignored. A setting that
        // does not exist yet is read as 0 and leaves it unticked.
        p.addCheck(Criterion::ShowAtStart, QStringLiteral("启动时显示"),
                   kv::getAppSetting(QStringLiteral("Kvostrel"), QStringLiteral("SystemSetup"),
                                     QStringLiteral("gIsShowNotice"), QStringLiteral("0"))
                           .trimmed() == QLatin1String("1"));
    };
    // Writes the setting whether or not a query was run. A missing box counts as unticked and
    // stores 0, the same value that is assumed when nothing is stored.
    d.onUnload = [](reportframe::CriteriaPanel& p) {
        const QCheckBox* box = p.check(Criterion::ShowAtStart);
        kv::saveAppSetting(QStringLiteral("Kvostrel"), QStringLiteral("SystemSetup"),
                           QStringLiteral("gIsShowNotice"),
                           box && box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    };
    d.headingLine = [](const Criteria&, const QStringList& h) {
        return QStringLiteral("交货日期：") + dateRangeText(h);
    };
}

}  // namespace

// Each helper fills in its window name, caption, panel and heading line; what the reports have in
// common is set here. today is a parameter, so the proposed dates depend on the caller and not on
// the clock.
reportframe::FindDef salesFind(SalesReport r, const QDate& today) {
    reportframe::FindDef d;
    d.tab = QStringLiteral("条件");
    switch (r) {
        case SalesReport::Daily:
            dailyFind(d, today);
            break;
        case SalesReport::Between:
            betweenFind(d, today);
            break;
        case SalesReport::Salesman:
            salesmanFind(d, today);
            break;
        case SalesReport::SalesmanStats:
            salesmanStatsFind(d, today);
            break;
        case SalesReport::Delivery:
            deliveryFind(d, today);
            break;
    }
    // The daily report has one day and no range whose ends could be in the wrong order, so it gets
    // no check.
    if (r != SalesReport::Daily) d.validate = dateRangeRefusal;
    return d;
}

// The record is built first, while a connection is at hand, and then moved into the window
// together with the criteria definition. Nothing is queried for rows yet; that waits for runQuery.
reportframe::ReportFindWindow* makeSalesWindow(const reportframe::ReportEnv& env, SalesReport r,
                                               QWidget* parent, const QDate& today) {
    ReportDef report = reportframe::withDb(env, [&](kv::Database& db) { return salesReport(db, r); });
    return new reportframe::ReportFindWindow(env, salesFind(r, today), std::move(report), parent);
}

// Opens the delivery result for the next day without showing the criteria window. Called on the
// 10th, it lists the open orders due on the 11th. It does not look at the 启动时显示 setting itself, so
// that decision is left to the caller. A null return means that the query did not succeed and no
// result is shown.
reportframe::ReportFindWindow* runDeliveryForTomorrow(const reportframe::ReportEnv& env, QWidget* parent,
                                                      const QDate& today) {
    reportframe::ReportFindWindow* w = makeSalesWindow(env, SalesReport::Delivery, parent, today);
    const QDate tomorrow = today.addDays(1);
    // Both ends are set to the same day. The query turns them into a range from tomorrow up to,
    // but not including, the day after.
    w->panel()->date(0)->setDate(tomorrow);
    w->panel()->date(1)->setDate(tomorrow);
    // The outcome is kept in a variable so that the dates are put back in either case, and only
    // once the query has been started with tomorrow's.
    const bool ok = w->runQuery();
    // 过滤 later shows the window with its own defaults
    w->panel()->date(0)->setDate(today);
    w->panel()->date(1)->setDate(today);
    if (!ok) {
        // The criteria window was never shown, so the user could not close it; it is unloaded here
        // before null is returned.
        w->unload();
        return nullptr;
    }
    // The result is fetched only after a successful run. The criteria window is what gets
    // returned, since it holds the panel for a later filter.
    reportframe::ReportResultWindow* result = w->resultWindow();
    result->show();
    result->raise();
    return w;
}

}  // namespace tradereport
