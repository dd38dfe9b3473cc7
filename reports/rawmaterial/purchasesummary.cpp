/*
 * Produces three purchase summaries, by receipt, by order and by supplier with subtotals, from one
 * body of code that a constant PurchaseRecord steers. makeWindow turns a record into a criteria
 * window and a report definition. The definition's query resolves the days, lets purchaseSums
 * group and convert the figures in the database's and then the item's units, and hands the sorted
 * sums to purchaseGridRows for the cells. Rows carry their days and supplier code in hidden cells,
 * which drillRow reads back to open the detail, so the writer, the reader and the column list must
 * change together.
 */
#include "reports/rawmaterial/purchasesummary.h"

#include <QLabel>
#include <algorithm>
#include <map>
#include <tuple>

#include "common/rowreader.h"
#include "common/stock/kindtraits.h"
#include "common/stock/stockbalance.h"
#include "common/stock/stockmovement.h"
#include "reports/frame/reportformat.h"
#include "reports/frame/resultwindow.h"
#include "reports/rawmaterial/rawdetail.h"
#include "reports/stock/ledgerreport.h"
#include "reports/stock/summarysupport.h"

namespace yclreport {

using namespace purchasecol;
using kv::Decimal;
using reportframe::CodeRange;
using reportframe::Criteria;
using reportframe::Criterion;
using reportframe::ReportColumn;
using reportframe::ReportDef;
using reportframe::ReportResult;
using reportframe::ReportRow;

namespace {

// What makes one of the three records: its windows, template ids and how it shows the groups.
struct PurchaseRecord {
    // The text pointers refer to string literals, so a record can be copied into the report's
    // callbacks without any ownership to manage. Window names and width keys are read as Latin-1,
    // captions as UTF-8.
    const char* findWindow;
    const char* findCaption;  // also the printed title
    const char* window;
    const char* caption;
    const char* widthKey;
    PurchaseSource source;
    PurchaseLayout layout;
    // Template id of the normal run; idPerItem replaces it when the run is by item only.
    int idPerSupplier;
    int idPerItem;  // 0: no 只按物料汇总
    const char* itemWord;
    bool receiptsDrill;   // the row's purchase receipts alone, else every movement of its item
    const char* findTab;  // the criteria window's one tab; empty: none
    bool resizableFind;   // the criteria window may be resized, else it is a fixed dialog
};

// Receipts without subtotals: the supplier name stands on each row, and the drill repeats the
// run's own receipt filter.
const PurchaseRecord kReceipts{"frmFind3",
                               "采购入库汇总表",
                               "frmResult3",
                               "入库汇总表",
                               "RfrmResult3YCL",
                               PurchaseSource::Receipts,
                               {false, false},
                               6,
                               7,
                               "物料",
                               true,
                               "条件",
                               false};
// The only record read from the order tables, and so the only one with the received-quantity
// column.
const PurchaseRecord kOrders{"frmFind6",
                             "采购订单汇总表",
                             "frmResult6",
                             "采购订单汇总表",
                             "RfrmResult6YCL",
                             PurchaseSource::Orders,
                             {true, false},
                             9,
                             10,
                             "物料",
                             false,
                             "条件",
                             true};
// The only record with subtotals. Its idPerItem of 0 means it is never run by item only, so the
// subtotal code can count on sums that carry their supplier.
const PurchaseRecord kSuppliers{"frmFind1",
                                "供应商采购汇总表",
                                "frmResult1",
                                "供应商采购汇总表",
                                "RfrmResult1",
                                PurchaseSource::Receipts,
                                {false, true},
                                12,
                                0,
                                "货品",
                                false,
                                "",
                                true};

// Zero becomes an empty cell, so a missing figure and a zero look the same in the grid.
QString cellOf(const Decimal& d) { return d.isZero() ? QString() : d.toString(); }

// The hidden last column that keeps a row's supplier code.
int supplierCodeColumn(const PurchaseLayout& l) {
    // The index depends on the layout, because the order layout has one more column in front of
    // it.
    return l.orders ? kOrderSupplierCode : kReceiptSupplierCode;
}

// The id is tested first, so a record without the choice ignores the check even if the criteria
// hold it.
bool itemOnly(const PurchaseRecord& r, const Criteria& c) {
    return r.idPerItem != 0 && c.check(Criterion::ItemOnly);
}

// Running figures for one row, one supplier or the whole report. All quantities added must already
// be in the item's own unit.
struct Sums {
    Decimal qty, amount, inQty;
    void add(const PurchaseSum& s) {
        qty += s.qty;
        amount += s.amount;
        inQty += s.inQty;
    }
    // The price comes from the summed amount and quantity, not from averaging prices: 10 for 100
    // and 30 for 240 give 340 over 40, which is 8.5 and not 9. The cells must already have the
    // layout's full length, as they are set by index.
    void put(QStringList& cells, const PurchaseLayout& l, int priceDecimals, bool priced) const {
        cells[kQty] = cellOf(qty);
        if (priced) cells[kPrice] = reportframe::unitPriceText(amount, qty, priceDecimals);
        cells[kAmount] = cellOf(amount);
        if (l.orders) cells[kInQty] = cellOf(inQty);
    }
};

// A group row's drill: its raw material (the code exactly) in the row's own days; the receipt
// summary lists the purchase receipts that make the row (its supplier, or the run's supplier range,
// and the run's state), the others every movement of the raw material.
void drillRow(const PurchaseRecord& rec, reportframe::ReportResultWindow& w, int row) {
    const QString item = w.model()->stored(row, kNumber).trimmed();
    const QStringList days = w.model()->stored(row, kDates).split(u',');
    // Both tests are needed to turn away rows that are no group. A subtotal has no item code; the
    // total of an item-only run has its label in that very column, but its empty days cell does
    // not split into two parts.
    if (item.isEmpty() || days.size() != 2) return;
    const Criteria& run = w.context().criteria;
    Criteria c;
    c.dateFrom = QDate::fromString(days[0], Qt::ISODate);
    c.dateTo = QDate::fromString(days[1], Qt::ISODate);
    if (!c.dateFrom.isValid() || !c.dateTo.isValid()) return;
    c.setRange(Criterion::Item, {item, item});
    c.setCheck(Criterion::ItemExact, true);
    if (rec.receiptsDrill) {
        c.kinds = kv::KindTraits::kindsWith(kv::KindTrait::FromSupplier);
        c.status = run.status;
        if (itemOnly(rec, run)) {
            // An item-only row sums several suppliers and has no code of its own, so the run's
            // range stands in for it.
            c.setRange(Criterion::Supplier, run.range(Criterion::Supplier));
        } else {
            const QString supplier = w.model()->stored(row, supplierCodeColumn(rec.layout)).trimmed();
            c.setRange(Criterion::Supplier, {supplier, supplier});
            c.setCheck(Criterion::SupplierExact, true);
        }
    } else {
        c.kinds = stockreport::everyKind(rawMovementDetail());
        c.status = 10;
    }
    // The owner is the widget two levels above the result window, so the detail window does not
    // belong to the result window itself. Without a parent it is null.
    QWidget* owner = w.parentWidget() ? w.parentWidget()->parentWidget() : nullptr;
    openRawDetailDrill(w.env(), c, owner);
}

ReportColumn col(const QString& caption, int width, Qt::Alignment align, const QString& format = {},
                 bool hidden = false) {
    return ReportColumn{caption, width, align, format, hidden};
}

// Builds the definition for one record. The callbacks capture the record and the figures by value,
// so they hold nothing of this call's locals.
ReportDef purchaseReport(const PurchaseRecord& rec, Figures f) {
    ReportDef d = stockreport::summaryReportFrame(rec.window, rec.caption, rec.idPerSupplier);
    d.printTitle = QString::fromUtf8(rec.findCaption);
    d.widthKey = QString::fromLatin1(rec.widthKey);
    d.templateTable = kvreport::TemplateTable::ReportYCL;
    d.toolbar = stockreport::filterToolbar();
    const QString word = QString::fromUtf8(rec.itemWord);
    const Qt::Alignment left = Qt::AlignLeft, right = Qt::AlignRight;
    const QString qty = reportframe::quantityFormat(f.qtyDecimals);
    // The order here must match the purchasecol indices by which rows are filled. The list comes
    // to 10 columns, or 11 with the received quantity, and must agree with purchaseColumnCount.
    d.columns << col(QStringLiteral("flevel"), 600, left, {}, true)
              << col(QStringLiteral("供应商"), 1800, left) << col(word + QStringLiteral("代码"), 1200, left)
              << col(word + QStringLiteral("名称"), 1800, left) << col(QStringLiteral("规格型号"), 1500, left)
              << col(QStringLiteral("计量单位"), 900, left)
              << col(rec.layout.orders ? QStringLiteral("订单数量") : QStringLiteral("数量"), 1100, right,
                     qty)
              << col(QStringLiteral("单价"), 1000, right, reportframe::priceFormat(f.priceDecimals))
              << col(QStringLiteral("金额"), 1200, right, QStringLiteral("#,###0.00"));
    if (rec.layout.orders) d.columns << col(QStringLiteral("入库数"), 1100, right, qty);
    d.columns << col(QStringLiteral("供应商代码"), 600, left, {}, true);
    d.blankZerosFrom = kQty;
    if (rec.idPerItem != 0) {
        d.reportIdFor = [rec](const Criteria& c) {
            return itemOnly(rec, c) ? rec.idPerItem : rec.idPerSupplier;
        };
        // The supplier column is hidden rather than dropped, so the column indices stay the same
        // in both modes.
        d.hiddenFor = [rec](const Criteria& c) {
            return itemOnly(rec, c) ? QList<int>{kSupplier} : QList<int>{};
        };
    }
    d.drill = [rec](reportframe::ReportResultWindow& w, int row) { drillRow(rec, w, row); };
    d.query = [rec, f](kv::Database& db, const Criteria& c, const reportframe::CancelFlag& cancel) {
        // The resolved days, not the raw criteria, go to both the query and the rows, so a drill
        // covers exactly the days that were summed.
        const auto [from, to] = stockreport::ledgerDays(db, c.dateFrom, c.dateTo);
        PurchaseQuery q;
        q.source = rec.source;
        q.perSupplier = !itemOnly(rec, c);
        q.from = from;
        q.to = to;
        q.items = c.range(Criterion::Item);
        // The supplier range still limits an item-only run; only the grouping by supplier goes
        // away.
        q.suppliers = c.range(Criterion::Supplier);
        // Any status other than 1 adds no condition on the bill's state.
        q.auditedOnly = c.status == 1;
        ReportResult r;
        const std::vector<PurchaseSum> sums = purchaseSums(db, q, cancel);
        // A cancelled read returns no sums, so the run stops here with an empty result instead of
        // laying out a grid.
        if (cancel) return r;
        r.rows = purchaseGridRows(sums, rec.layout, q.perSupplier, from, to, f.priceDecimals);
        return r;
    };
    return d;
}

reportframe::FindDef purchaseFind(const PurchaseRecord& rec) {
    stockreport::MonthSummaryFind m;
    m.window = QString::fromLatin1(rec.findWindow);
    m.caption = QString::fromUtf8(rec.findCaption);
    m.tab = QString::fromUtf8(rec.findTab);
    m.itemCaption = QString::fromUtf8(rec.itemWord) + QStringLiteral("代码:");
    m.secondKey = Criterion::Supplier;
    m.secondCaption = QStringLiteral("供应商代码:");
    m.secondClass = 2;
    if (rec.idPerItem != 0)
        m.extra = [](reportframe::CriteriaPanel& p) {
            p.addCheck(Criterion::ItemOnly, QStringLiteral("只按物料汇总"));
        };
    reportframe::FindDef d = stockreport::monthSummaryFind(m);
    d.resizable = rec.resizableFind;
    return d;
}

reportframe::ReportFindWindow* makeWindow(const PurchaseRecord& rec, const reportframe::ReportEnv& env,
                                          QWidget* parent) {
    // The decimals are taken when the window is made, so a later change of the environment's
    // values does not reach its report.
    const Figures f{env.values.qtyDecimals, env.values.priceDecimals};
    return new reportframe::ReportFindWindow(env, purchaseFind(rec), purchaseReport(rec, f), parent);
}

}  // namespace

// Sums in two steps: SQL groups by supplier, item and entry unit, then the loop converts each
// group to the item's unit and merges them. The result is sorted by supplier code, supplier name,
// item code and item id, and is empty when cancelled.
std::vector<PurchaseSum> purchaseSums(kv::Database& db, const PurchaseQuery& q,
                                      const reportframe::CancelFlag& cancel) {
    const bool orders = q.source == PurchaseSource::Orders;
    // The two days answer the first two placeholders. The conditions added below take the same
    // list, so they must stay behind the dates in the text.
    kv::Params p{q.from, q.to};
    kv::MovementFilter filter;
    filter.items = {q.items.from, q.items.to, false};
    filter.itemType = 2;
    QString inner =
        QStringLiteral(
            "SELECT coalesce(a.fsupplyid, 0) AS fsupplyid, b.fitemid, coalesce(b.funitid, 0) AS funitid, "
            "round(sum(coalesce(b.fqty2, 0)), 6) AS fqty, round(sum(coalesce(b.famount, 0)), 6) AS famount, "
            "%1 AS finqty FROM %2 a JOIN %3 b ON b.finterid = a.finterid "
            "WHERE %4 AND coalesce(a.fcancellation, 0) = 0 AND a.fdate >= ? "
            "AND a.fdate <= ?")
            .arg(orders ? QStringLiteral("round(sum(coalesce(b.fInQty, 0)), 6)") : QStringLiteral("0"),
                 orders ? QStringLiteral("icorderbill") : QStringLiteral("icstockbill"),
                 orders ? QStringLiteral("icorderbillentry") : QStringLiteral("icstockbillentry"),
                 kv::KindTraits::in(orders ? kv::KindTrait::SupplierOrder : kv::KindTrait::FromSupplier,
                                    QStringLiteral("a.ftrantype")));
    // Conditions are appended after the arg() call, so a percent sign in their text cannot be
    // taken for a place marker.
    inner += kv::movementCondition(db, filter, QStringLiteral("b.fitemid"), QString(), QString(), p);
    inner += stockreport::supplierCondition(db, QStringLiteral("a.fsupplyid"), q.suppliers, false, p);
    if (q.auditedOnly) inner += QStringLiteral(" AND a.fstatus = 1");
    // The unit must stay in the grouping, since quantities entered in different units cannot be
    // added before conversion.
    inner += QStringLiteral(" GROUP BY coalesce(a.fsupplyid, 0), b.fitemid, coalesce(b.funitid, 0)");
    // the groups by ids first, their names joined on after
    const QString sql =
        QStringLiteral(
            "SELECT s.fNumber, s.fName, g.fitemid, i.fNumber, i.fName, c.fModel, g.funitid, "
            "coalesce(c.fUnitId, 0), coalesce(u.fName, c.fUnit), g.fqty, g.famount, g.finqty FROM (") +
        inner +
        QStringLiteral(
            ") g LEFT JOIN tblItem s ON s.fitemid = g.fsupplyid AND s.fitemclassid = 2 "
            "LEFT JOIN tblItem i ON i.fitemid = g.fitemid LEFT JOIN ICItem c ON c.fitemid = g.fitemid "
            "LEFT JOIN tblMeasureUnit u ON u.fitemid = c.fUnitId");

    // The factors are read once, before the rows, and serve every conversion in the loop.
    const kv::UnitFactors units = kv::UnitFactors::read(db);
    // by supplier code and name, raw-material code and id
    std::map<std::tuple<QString, QString, QString, qint64>, PurchaseSum> groups;
    kv::RowReader r(db, sql, p);
    while (r.next()) {
        if (cancel) return {};
        const QString itemNumber = r.text(3);
        auto inItemUnit = [&](const Decimal& v) {
            // Converts from the entry's unit to the item's. With an item kept in pieces, 30 pieces
            // and 5 boxes of 20 arrive as two rows and end as 30 + 100 = 130. Amounts need no
            // conversion.
            return units.inDefault(v, int(r.integer(6)), int(r.integer(7)), itemNumber);
        };
        // Blank supplier fields make the keys of all suppliers equal, which is what merges an
        // item's rows in an item-only run.
        const QString supplierNumber = q.perSupplier ? r.text(0) : QString();
        const QString supplierName = q.perSupplier ? r.text(1) : QString();
        // The item id in the key keeps two items with the same code apart. A new key starts with
        // zero sums.
        PurchaseSum& s = groups[{supplierNumber, supplierName, itemNumber, r.integer(2)}];
        s.supplierNumber = supplierNumber;
        s.supplierName = supplierName;
        s.itemNumber = itemNumber;
        s.itemName = r.text(4);
        s.model = r.text(5);
        s.unit = r.text(8);
        s.qty += inItemUnit(r.decimal(9));
        s.amount += r.decimal(10);
        s.inQty += inItemUnit(r.decimal(11));
    }
    std::vector<PurchaseSum> out;
    out.reserve(groups.size());
    // The map's order carries over to the vector, and purchaseGridRows relies on it to find where
    // a supplier ends.
    for (auto& [key, s] : groups) out.push_back(std::move(s));
    return out;
}

int purchaseColumnCount(const PurchaseLayout& l) {
    return l.orders ? kOrderColumnCount : kReceiptColumnCount;
}

// Expects the sums with each supplier's entries together. With subtotals, S1 at 100 and 50 and S2
// at 30 give two rows, a subtotal of 150, one row, a subtotal of 30 and a total of 180.
QList<ReportRow> purchaseGridRows(const std::vector<PurchaseSum>& sums, const PurchaseLayout& l,
                                  bool perSupplier, const QDate& from, const QDate& to, int priceDecimals) {
    const int count = purchaseColumnCount(l);
    const QString dates = from.toString(Qt::ISODate) + u',' + to.toString(Qt::ISODate);
    QList<ReportRow> out;
    Sums total, sub;
    const PurchaseSum* last = nullptr;
    auto closeSupplier = [&] {
        // Without a last entry there is no supplier to close, so an empty run gets no subtotal.
        if (!l.subtotals || !last) return;
        ReportRow s;
        s.kind = reportframe::RowKind::Subtotal;
        s.cells = QStringList(count);
        s.cells[kSupplier] = last->supplierName + QStringLiteral("(小计)");
        sub.put(s.cells, l, priceDecimals, true);
        out << s;
    };
    for (const PurchaseSum& g : sums) {
        const bool newSupplier = !last || last->supplierNumber != g.supplierNumber;
        if (last && newSupplier) {
            // The old supplier is closed before the new entry is added and before last moves on,
            // because the subtotal takes its name from last.
            closeSupplier();
            sub = {};
        }
        ReportRow row;
        row.cells = QStringList(count);
        row.cells[kDates] = dates;
        // With subtotals the name shows only on a supplier's first row; otherwise it is repeated
        // on each.
        if (perSupplier && (!l.subtotals || newSupplier)) row.cells[kSupplier] = g.supplierName;
        row.cells[kNumber] = g.itemNumber;
        row.cells[kName] = g.itemName;
        row.cells[kModel] = g.model;
        row.cells[kUnit] = g.unit;
        Sums one;
        one.add(g);
        one.put(row.cells, l, priceDecimals, true);
        // Filled on each group row, even where the name is left blank, because the drill
        // identifies the supplier by this cell.
        row.cells[supplierCodeColumn(l)] = g.supplierNumber;
        out << row;
        total.add(g);
        sub.add(g);
        last = &g;
    }
    // The loop closes a supplier only when the next one begins, so the last one is closed here.
    closeSupplier();
    if (!last) return out;
    // The label moves to the item code column in an item-only run, where the supplier column is
    // hidden.
    ReportRow t = reportframe::totalRow(count, perSupplier ? kSupplier : kNumber);
    // The total shows a price only in the layout with subtotals.
    total.put(t.cells, l, priceDecimals, l.subtotals);
    out << t;
    return out;
}

// These six give the bare definitions from the same builders and records that makeWindow uses, so
// a change to a record reaches both.
ReportDef purchaseReceiptReport(Figures f) { return purchaseReport(kReceipts, f); }
ReportDef purchaseOrderReport(Figures f) { return purchaseReport(kOrders, f); }
ReportDef supplierPurchaseReport(Figures f) { return purchaseReport(kSuppliers, f); }
reportframe::FindDef purchaseReceiptFind() { return purchaseFind(kReceipts); }
reportframe::FindDef purchaseOrderFind() { return purchaseFind(kOrders); }
reportframe::FindDef supplierPurchaseFind() { return purchaseFind(kSuppliers); }

reportframe::ReportFindWindow* makePurchaseReceiptWindow(const reportframe::ReportEnv& env, QWidget* parent) {
    return makeWindow(kReceipts, env, parent);
}

reportframe::ReportFindWindow* makePurchaseOrderWindow(const reportframe::ReportEnv& env, QWidget* parent) {
    return makeWindow(kOrders, env, parent);
}

reportframe::ReportFindWindow* makeSupplierPurchaseWindow(const reportframe::ReportEnv& env,
                                                          QWidget* parent) {
    return makeWindow(kSuppliers, env, parent);
}

}  // namespace yclreport
