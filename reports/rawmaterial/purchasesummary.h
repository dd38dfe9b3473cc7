#pragma once

#include <QDate>
#include <vector>

#include "reports/frame/findwindow.h"
#include "reports/frame/reportdef.h"
#include "reports/frame/reportenv.h"
#include "reports/stock/currentstock.h"

// The raw-material purchase summaries, one query body in three records: 采购入库汇总表 (purchase
// receipts; templates 6 per supplier, 7 per raw material), 采购订单汇总表 (purchase orders, with the
// received quantity; 9 and 10) and 供应商采购汇总表 (purchase receipts per supplier with a subtotal
// after each supplier; 12). Quantities are fqty2 in the item's own unit; void bills never count.
namespace yclreport {

using stockreport::Figures;

namespace purchasecol {
enum PurchaseColumn {
    kDates,     // hidden: the run's first and last day, "yyyy-MM-dd,yyyy-MM-dd"
    kSupplier,  // supplier name; "合计" per supplier, "name(小计)"
    kNumber,    // raw-material code; "合计" per raw material
    kName,
    kModel,
    kUnit,
    kQty,
    kPrice,
    kAmount,
    // receipts: the supplier code (hidden) last
    kReceiptSupplierCode,
    kReceiptColumnCount,
    // orders: the received quantity, then the supplier code
    kInQty = kReceiptSupplierCode,
    kOrderSupplierCode,
    kOrderColumnCount
};
}  // namespace purchasecol

enum class PurchaseSource { Receipts, Orders };

// What one run sums: receipt lines (kind 2, by bill date) or order lines (kind 11, by order date) of
// raw materials, within the days (both included) and the code ranges (compared as text, both bounds
// included), audited bills only when asked.
struct PurchaseQuery {
    PurchaseSource source = PurchaseSource::Receipts;
    bool perSupplier = true;  // else per raw material alone
    QDate from, to;
    reportframe::CodeRange items, suppliers;
    bool auditedOnly = false;
};

// One group: a supplier (empty per raw material alone, or for bills without one), a raw material and
// its unit, with the summed quantity, amount and (orders) received quantity in that unit.
struct PurchaseSum {
    QString supplierNumber, supplierName;
    QString itemNumber, itemName, model, unit;
    kv::Decimal qty, amount, inQty;
};

// The groups ordered by supplier code (bills without a supplier first) and raw-material code. Throws
// kv::DbError, also when a line's unit has no factor to the item's unit.
std::vector<PurchaseSum> purchaseSums(kv::Database& db, const PurchaseQuery& q,
                                      const reportframe::CancelFlag& cancel);

// How a record shows the groups.
struct PurchaseLayout {
    bool orders = false;     // the received-quantity column
    bool subtotals = false;  // "name(小计)" after each supplier, its name on its first line alone
};

// Column count of a layout (the last column, hidden, keeps the supplier code of a row).
int purchaseColumnCount(const PurchaseLayout& l);

// The grid rows: one per group with its price (amount ÷ quantity, halves to even, empty over 0), the
// subtotals when asked, and "合计" (column 1 per supplier, column 2 per raw material alone) over the
// group rows, priced only with subtotals.
QList<reportframe::ReportRow> purchaseGridRows(const std::vector<PurchaseSum>& sums, const PurchaseLayout& l,
                                               bool perSupplier, const QDate& from, const QDate& to,
                                               int priceDecimals);

// The three records and their criteria windows.
reportframe::ReportDef purchaseReceiptReport(Figures f);   // frmResult3
reportframe::ReportDef purchaseOrderReport(Figures f);     // frmResult6
reportframe::ReportDef supplierPurchaseReport(Figures f);  // frmResult1
reportframe::FindDef purchaseReceiptFind();
reportframe::FindDef purchaseOrderFind();
reportframe::FindDef supplierPurchaseFind();
reportframe::ReportFindWindow* makePurchaseReceiptWindow(const reportframe::ReportEnv& env, QWidget* parent);
reportframe::ReportFindWindow* makePurchaseOrderWindow(const reportframe::ReportEnv& env, QWidget* parent);
reportframe::ReportFindWindow* makeSupplierPurchaseWindow(const reportframe::ReportEnv& env, QWidget* parent);

}  // namespace yclreport
