/*
 * Turns purchase criteria into report rows and supplies the two definitions a purchase window is
 * made of: the criteria side from purchaseFind and the result side from purchaseReport, joined in
 * makePurchaseWindow. The three order reports share one path: orderLines builds a bound subquery,
 * purchaseOrderRows groups or lists it, and groupedRows lays the keyed rows out on the configured
 * columns. The receipt summary has fixed columns and goes through receiptSummaryRows and runRows
 * instead. The configured columns are read once, when the report record is built, and travel with
 * its query callback. Heading texts are picked by position, so they depend on the order in which
 * the panel adds its ranges.
 */
#include "reports/trade/purchasereports.h"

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

namespace {

const QString kAmountFormat = QStringLiteral("#,###.##");

// The cells of the receipt summary (205), in row order; the supplier's name stands on the first row
// of its run.
enum ReceiptColumn {
    // This cell belongs to the hidden first column and stays empty. It keeps the enumerators equal
    // to grid column numbers, which totalColumns and totalCaptionColumn rely on: the weight is 6
    // and the amount 8 in both the row and the grid.
    kRcLead,
    kRcSupplier,
    kRcItem,
    kRcNumber1,  // 型号
    kRcItemName,
    kRcModel,  // 壁厚
    kRcWeight,
    kRcPrice,
    kRcAmount,
    kRcColumnCount
};

// The heading texts of the purchase panels: the ranges in the order every panel adds them.
enum PurchaseHeading {
    // These values index the heading list handed to headerTexts and headingLine. The receipt panel
    // adds just the first two ranges, so its callbacks must stay with the item and supplier
    // headings.
    kItemHeading = reportframe::kFirstRangeHeading,
    kSupplierHeading,
    kSalesmanHeading,
    kColourHeading
};

// The purchase-order lines of the criteria as a subquery (vGXCPurOrderLine); every value bound.
QString orderLines(kv::Database& db, const Criteria& c, kv::Params& p) {
    // The upper bound is the day after dateTo, exclusive. For the 1st to the 31st a line stamped
    // 17:30 on the 31st still counts, while one at midnight of the next day does not.
    QString sql = QStringLiteral("SELECT * FROM vGXCPurOrderLine WHERE fdate >= ? AND fdate < ?");
    p.push_back(c.dateFrom);
    p.push_back(c.dateTo.addDays(1));
    // The placeholders are positional, so the conditions must be added in the order in which their
    // values reach p. The panel of every order report adds these four ranges, so none of them is
    // tested for presence first.
    sql += codeRangeCondition(db, QStringLiteral("fItemIdNumber"), c.range(Criterion::Item), p);
    sql += codeRangeCondition(db, QStringLiteral("fcustomerIdNumber"), c.range(Criterion::Supplier), p);
    sql += codeRangeCondition(db, QStringLiteral("fEmperIdNumber"), c.range(Criterion::Salesman), p);
    sql += codeRangeCondition(db, QStringLiteral("fSBNumber"), c.range(Criterion::Colour), p);
    return sql;
}

}  // namespace

// The id serves twice: as the reportId of the record and as the key under which configuredColumns
// looks up the columns. The 0 at the end is reached just for a value outside the enumeration.
int purchaseReportId(PurchaseReport r) {
    switch (r) {
        case PurchaseReport::OrderSummary:
            return 611;
        case PurchaseReport::OrderDetail:
            return 612;
        case PurchaseReport::ProductStats:
            return 614;
        case PurchaseReport::ReceiptSummary:
            return 205;
    }
    return 0;
}

// The names have to agree with what purchaseOrderRows selects for the same report. The exception
// is fprice: the grouped queries select no such column, and its cell is filled from the amount and
// the weight.
QStringList purchaseOrderSource(PurchaseReport r) {
    QStringList s{QStringLiteral("fitemid"),     QStringLiteral("fItemIdNumber"), QStringLiteral("fnumber1"),
                  QStringLiteral("fItemIdName"), QStringLiteral("fmodel"),        QStringLiteral("fprice"),
                  QStringLiteral("fqty"),        QStringLiteral("fweight"),       QStringLiteral("famount"),
                  QStringLiteral("fInQty")};
    // Product statistics are grouped by product alone, so a supplier or colour would have no
    // single value in a row and is not offered.
    if (r == PurchaseReport::ProductStats) return s;
    s << QStringLiteral("fcustomerIdNumber") << QStringLiteral("fcustomeridname")
      << QStringLiteral("fSBNumber") << QStringLiteral("fsbname");
    // Bill number, date and salesman belong to single order lines; the grouped summary neither
    // selects nor groups by them.
    if (r == PurchaseReport::OrderDetail)
        s << QStringLiteral("fbillno") << QStringLiteral("fdate") << QStringLiteral("fEmperIdNumber")
          << QStringLiteral("fEmperIdName");
    return s;
}

reportframe::ConfiguredColumns purchaseOrderColumns(kv::Database& db, PurchaseReport r) {
    return reportframe::configuredColumns(db, purchaseReportId(r), purchaseOrderSource(r));
}

// Runs in three steps: build the SQL for the report, read each record into a KeyedRow with the
// item id ahead of the configured cells, then let groupedRows do merging and subtotals. The
// columns must be those the grid was built with, since cells are placed by their position in cols.
ReportResult purchaseOrderRows(kv::Database& db, PurchaseReport r, const reportframe::ConfiguredColumns& cols,
                               const Criteria& c, int priceDecimals, const reportframe::CancelFlag& cancel) {
    kv::Params p;
    // orderLines also fills p, so it has to run before the reader is opened with p. The text is
    // embedded exactly once in whichever query is chosen below; a second copy would need its
    // values bound a second time.
    const QString lines = orderLines(db, c, p);
    // The aliases repeat the view's column names, so the lookups by name further down work the
    // same for grouped rows and for single lines.
    const QString sums = QStringLiteral(
        "round(sum(fqty), 6) AS fqty, round(sum(fweight), 6) AS fweight, round(sum(famount), 6) AS famount, "
        "round(sum(fInQty), 6) AS fInQty");
    QString sql;
    switch (r) {
        case PurchaseReport::OrderSummary:
            // Both texts go in through one arg call, which replaces the two markers in a single
            // pass, so nothing inside the subquery is taken for a marker. Sorting by supplier code
            // first keeps the rows of a supplier together for the subtotal.
            sql =
                QStringLiteral(
                    "SELECT fcustomerIdNumber, fcustomeridname, fitemid, fItemIdNumber, fnumber1, "
                    "fItemIdName, "
                    "fmodel, fSBNumber, fsbname, %1 FROM (%2) l GROUP BY fcustomerIdNumber, fcustomeridname, "
                    "fitemid, fItemIdNumber, fnumber1, fItemIdName, fmodel, fSBNumber, fsbname")
                    .arg(sums, lines) +
                orderByCodes(db, {QStringLiteral("fcustomerIdNumber"), QStringLiteral("fItemIdNumber"),
                                  QStringLiteral("fSBNumber")});
            break;
        case PurchaseReport::OrderDetail:
            // One row per order line, without sums. The trailing fentryid extends the ORDER BY
            // clause, so the lines of a bill keep a fixed order within it.
            sql = QStringLiteral("SELECT * FROM (%1) l").arg(lines) +
                  orderByCodes(db, {QStringLiteral("fcustomerIdNumber"), QStringLiteral("fbillno")}) +
                  QStringLiteral(", fentryid");
            break;
        default:
            // This branch serves the product statistics; purchaseReport sends the receipt summary
            // to receiptSummaryRows, so it does not come through here.
            sql = QStringLiteral(
                      "SELECT fitemid, fItemIdNumber, fnumber1, fItemIdName, fmodel, %1 FROM (%2) l "
                      "GROUP BY fitemid, fItemIdNumber, fnumber1, fItemIdName, fmodel")
                      .arg(sums, lines) +
                  orderByCodes(db, {QStringLiteral("fItemIdNumber")});
            break;
    }
    kv::RowReader q(db, sql, p);
    const reportframe::SourceLayout layout = reportframe::sourceLayout(q, cols);
    // Selects the grouping key and name, and is handed to groupedRows at the end, so the product
    // statistics come out without supplier subtotals.
    const bool bySupplier = r != PurchaseReport::ProductStats;
    const int iItem = q.column(QStringLiteral("fitemid"));
    const int iKey =
        q.column(bySupplier ? QStringLiteral("fcustomerIdNumber") : QStringLiteral("fItemIdNumber"));
    const int iName =
        q.column(bySupplier ? QStringLiteral("fcustomeridname") : QStringLiteral("fItemIdName"));
    const int iWeight = q.column(QStringLiteral("fweight"));
    const int iAmount = q.column(QStringLiteral("famount"));
    // The position of the unit price among the configured fields, or -1 if the report is
    // configured without it. With fields fItemIdName, fweight, fprice it is 2, and cells[2] is
    // replaced in each row.
    const int priceAt = int(cols.fields.indexOf(QStringLiteral("fprice")));
    QList<KeyedRow> rows;
    while (q.next()) {
        // A cancelled run returns an empty result and drops the rows read so far, so a partial
        // list is not mistaken for the whole report.
        if (cancel) return {};
        KeyedRow k;
        k.key = q.text(iKey);
        k.name = q.text(iName);
        QStringList cells = reportframe::configuredCells(q, layout);
        // The price comes from the summed amount and weight, not from an average of line prices.
        // Lines of weight 10 for 100 and weight 30 for 240 give 340 ÷ 40 = 8.5, where averaging 10
        // and 8 would give 9.
        if (priceAt >= 0)
            cells[priceAt] =
                reportframe::unitPriceText(q.decimal(iAmount), q.decimal(iWeight), priceDecimals);
        k.cells = QStringList(kKeyedFirstConfigured);
        k.cells[kKeyedItemId] = q.text(iItem);
        k.cells << cells;
        rows << k;
    }
    // cols counts from the first configured column while groupedRows works on whole rows, so each
    // index is shifted past the leading cells.
    QList<int> merged, summed;
    for (int m : cols.merged) merged << kKeyedFirstConfigured + m;
    for (int s : cols.summed) summed << kKeyedFirstConfigured + s;
    ReportResult out;
    out.subHeading = cols.tip();
    // the subtotal's caption in the first configured column
    out.rows = groupedRows(rows, merged, summed, kKeyedFirstConfigured, bySupplier);
    return out;
}

// The database does the grouping; runRows then walks the sorted records and tells the callback
// where a new supplier starts. The supplier code is selected as column 0 and sorted first, so the
// rows of a supplier form one run.
ReportResult receiptSummaryRows(kv::Database& db, const Criteria& c, int priceDecimals,
                                const reportframe::CancelFlag& cancel) {
    // The two dates are bound first because their placeholders come first in the text; the range
    // conditions append theirs afterwards. The status condition has no placeholder and so does not
    // disturb the order.
    kv::Params p{c.dateFrom, c.dateTo.addDays(1)};
    QString sql = QStringLiteral(
        "SELECT fdeptidnumber, fdeptidname, fitemidnumber, fnumber1, fitemidname, fmodel, "
        "round(sum(fweight), 6), round(sum(famounttax), 6) FROM vGXCWGIn "
        "WHERE fcancellation = 0 AND fdate >= ? AND fdate < ?");
    // Any status other than 1 adds no condition, so receipts are then taken whatever their
    // fstatus.
    if (c.status == 1) sql += QStringLiteral(" AND fstatus = 1");
    // In SQL a comparison with null is neither true nor false, and WHERE drops such a row.
    // coalesce gives a receipt line without a code a value that can be compared.
    sql += codeRangeCondition(db, QStringLiteral("coalesce(fitemidnumber, '')"), c.range(Criterion::Item), p);
    sql += codeRangeCondition(db, QStringLiteral("coalesce(fdeptidnumber, '')"), c.range(Criterion::Supplier),
                              p);
    sql +=
        QStringLiteral(" GROUP BY fitemidnumber, fitemidname, fmodel, fnumber1, fdeptidnumber, fdeptidname") +
        orderByCodes(db, {QStringLiteral("fdeptidnumber"), QStringLiteral("fitemidnumber")});
    kv::RowReader q(db, sql, p);
    return runRows(
        q, 0,
        [priceDecimals](const kv::RowReader& r, bool startsRun) {
            // The reader's indexes follow the SELECT list: 1 is the supplier name, 6 the weight, 7
            // the amount with tax. Reordering the list means renumbering here.
            QStringList cells(kRcColumnCount);
            if (startsRun) cells[kRcSupplier] = r.text(1);
            cells[kRcItem] = r.text(2);
            cells[kRcNumber1] = r.text(3);
            cells[kRcItemName] = r.text(4);
            cells[kRcModel] = r.text(5);
            cells[kRcWeight] = r.number(6);
            cells[kRcPrice] = reportframe::unitPriceText(r.decimal(7), r.decimal(6), priceDecimals);
            cells[kRcAmount] = r.decimal(7).toString();
            return cells;
        },
        cancel);
}

// Building an order report reads its column configuration from db at once; the receipt summary
// does not touch db here. The query callbacks take their own connection as a parameter instead of
// capturing this one, because the record lives on after this call.
ReportDef purchaseReport(kv::Database& db, PurchaseReport r, int priceDecimals) {
    ReportDef d;
    d.reportId = purchaseReportId(r);
    d.printing = reportframe::Printing::Engine;
    d.closeKey = QKeySequence(Qt::CTRL | Qt::Key_X);
    d.toolbar = stockreport::filterToolbar();
    if (r == PurchaseReport::ReceiptSummary) {
        d.windowName = QStringLiteral("frmResult5");
        d.rightButtonMenu = false;
        d.caption = QStringLiteral("采购汇总表");
        // The columns must stay in ReceiptColumn order, nine headings for nine cells, since rows
        // are filled by enumerator.
        d.columns << reportColumn("", 300, Qt::AlignLeft, {}, true)
                  << reportColumn("供应商", 2000, Qt::AlignLeft)
                  << reportColumn("产品编码", 1400, Qt::AlignLeft)
                  << reportColumn("型号", 1400, Qt::AlignLeft)
                  << reportColumn("产品名称", 2000, Qt::AlignLeft)
                  << reportColumn("壁厚", 1000, Qt::AlignLeft)
                  << reportColumn("重量", 1400, Qt::AlignRight, kAmountFormat)
                  << reportColumn("单价", 1200, Qt::AlignRight, kAmountFormat)
                  << reportColumn("金额", 1400, Qt::AlignRight, kAmountFormat);
        // The unit price is left out of the totals, as a sum of quotients has no meaning.
        d.totalColumns = {kRcWeight, kRcAmount};
        d.totalCaptionColumn = kRcSupplier;
        d.headerTexts = [](const QStringList& h) {
            return appendedFrom2({dateRangeText(h), h.value(kItemHeading), h.value(kSupplierHeading)});
        };
        d.query = [priceDecimals](kv::Database& db, const Criteria& c,
                                  const reportframe::CancelFlag& cancel) {
            return receiptSummaryRows(db, c, priceDecimals, cancel);
        };
    } else {
        // Read once and captured by value in the query below, so the grid and its rows share one
        // layout even if the configuration changes while the window is open.
        const reportframe::ConfiguredColumns cols = purchaseOrderColumns(db, r);
        switch (r) {
            case PurchaseReport::OrderSummary:
                d.windowName = QStringLiteral("frmOrderResult1");
                d.caption = QStringLiteral("采购订单汇总表");
                break;
            case PurchaseReport::OrderDetail:
                d.windowName = QStringLiteral("frmOrderResult2");
                d.caption = QStringLiteral("采购订单明细表");
                break;
            default:
                d.windowName = QStringLiteral("frmOrderResult4");
                d.caption = QStringLiteral("产品采购统计");
                break;
        }
        d.subHeading = true;
        // The hidden column holds the item id and stands ahead of the configured columns; the
        // shifted total columns below count on it.
        d.columns << reportColumn("", 900, Qt::AlignLeft, {}, true);
        d.columns << cols.columns;
        for (int s : cols.summed) d.totalColumns << kKeyedFirstConfigured + s;
        // the total's caption in the first configured column
        d.totalCaptionColumn = kKeyedFirstConfigured;
        // product, supplier, salesman and colour ranges, then the days
        d.headerTexts = [](const QStringList& h) {
            return appendedFrom2({h.value(kItemHeading), h.value(kSupplierHeading), h.value(kSalesmanHeading),
                                  h.value(kColourHeading), dateRangeText(h)});
        };
        d.query = [r, cols, priceDecimals](kv::Database& db, const Criteria& c,
                                           const reportframe::CancelFlag& cancel) {
            return purchaseOrderRows(db, r, cols, c, priceDecimals, cancel);
        };
    }
    // Needs the window name set above. The order summary, for example, gets RfrmOrderResult1, so
    // each report has its own key.
    d.widthKey = QStringLiteral("R") + d.windowName;
    return d;
}

reportframe::FindDef purchaseFind(PurchaseReport r, const QDate& today) {
    reportframe::FindDef d;
    d.tab = QStringLiteral("条件");
    // The proposed range runs from the first of the month to today: opened on the 17th, it offers
    // the 1st to the 17th.
    const QDate monthStart(today.year(), today.month(), 1);
    if (r == PurchaseReport::ReceiptSummary) {
        d.windowName = QStringLiteral("frmFind5");
        d.caption = QStringLiteral("采购汇总表");
        // The dates are captured by value because the panel is built later, after this function
        // has returned. The product range must be added before the supplier range to match the
        // heading positions.
        d.build = [today, monthStart](reportframe::CriteriaPanel& p) {
            p.toWord = QStringLiteral("至:");
            p.addCodeRange(Criterion::Item, QStringLiteral("产品代码："), 3);
            p.addCodeRange(Criterion::Supplier, QStringLiteral("供应商代码"), 2);
            p.addDateRange(QStringLiteral("日期："), monthStart, today);
            p.addStatus();
        };
        d.headingLine = [](const Criteria&, const QStringList& h) {
            return QStringLiteral("日期：") + dateRangeText(h) + QStringLiteral("  产品编码： ") +
                   h.value(kItemHeading) + QStringLiteral("\n供应商代码: ") + h.value(kSupplierHeading);
        };
    } else {
        switch (r) {
            case PurchaseReport::OrderSummary:
                d.windowName = QStringLiteral("frmOrderFind1");
                d.caption = QStringLiteral("采购订单汇总表");
                break;
            case PurchaseReport::OrderDetail:
                d.windowName = QStringLiteral("frmOrderFind2");
                d.caption = QStringLiteral("采购订单明细表");
                break;
            default:
                d.windowName = QStringLiteral("frmOrderFind4");
                d.caption = QStringLiteral("产品采购统计");
                break;
        }
        d.build = [today, monthStart](reportframe::CriteriaPanel& p) {
            p.addCodeRange(Criterion::Item, QStringLiteral("产品代码："), 3);
            p.addCodeRange(Criterion::Supplier, QStringLiteral("供应商代码："), 2);
            p.addCodeRange(Criterion::Salesman, QStringLiteral("业务员代码："), 9);
            p.addCodeRange(Criterion::Colour, QStringLiteral("色别代码："), 11);
            p.addDateRange(QStringLiteral("日   期："), monthStart, today);
        };
        d.headingLine = [](const Criteria&, const QStringList& h) {
            return QStringLiteral("产品代码： ") + h.value(kItemHeading) + QStringLiteral("  供应商代码: ") +
                   h.value(kSupplierHeading) + QStringLiteral(" 业务员：") + h.value(kSalesmanHeading) +
                   QStringLiteral(" 色别：") + h.value(kColourHeading) + QStringLiteral("  日期： ") +
                   dateRangeText(h);
        };
    }
    // Set for every purchase report, since each of the panels has a date range.
    d.validate = dateRangeRefusal;
    return d;
}

// A connection is needed just while the record is built. The price decimals are copied into the
// record at that moment, so a changed setting reaches windows made afterwards, not this one.
reportframe::ReportFindWindow* makePurchaseWindow(const reportframe::ReportEnv& env, PurchaseReport r,
                                                  QWidget* parent) {
    ReportDef report = reportframe::withDb(
        env, [&](kv::Database& db) { return purchaseReport(db, r, env.values.priceDecimals); });
    return new reportframe::ReportFindWindow(env, purchaseFind(r), std::move(report), parent);
}

}  // namespace tradereport
