#pragma once

#include <QDate>
#include <QStringList>

#include "reports/frame/configuredcolumns.h"
#include "reports/frame/findwindow.h"
#include "reports/frame/reportdef.h"
#include "reports/frame/reportenv.h"

class QWidget;

// The purchase reports of the profile edition.
// - Over the non-void purchase-order lines by order date, on configured columns: 采购订单汇总表 (611)
//   per supplier, product and colour, 采购订单明细表 (612) per order line, each with a subtotal after
//   each supplier, and 产品采购统计 (614) per product. Supplier, salesman (the order's), colour (the
//   line's) and product ranges narrow them; the unit price is amount ÷ weight; 入库数 is what the
//   receipts took of a line (fInQty).
// - 采购汇总表 (205) over vGXCWGIn: per supplier and product, the weight, the amount with tax and
//   their unit price.
// The weight is the line's weight for finished goods and its quantity in the item's own unit for
// raw materials. Code ranges admit a code at or beyond a bound and every code that contains it.
namespace tradereport {

enum class PurchaseReport { OrderSummary, OrderDetail, ProductStats, ReceiptSummary };

int purchaseReportId(PurchaseReport r);

// The row source of the order reports: the columns their configured fields may name.
QStringList purchaseOrderSource(PurchaseReport r);
reportframe::ConfiguredColumns purchaseOrderColumns(kv::Database& db, PurchaseReport r);

// The rows of an order report on its configured columns (ranges Item, Supplier, Salesman,
// Colour; the days). Throws kv::DbError.
reportframe::ReportResult purchaseOrderRows(kv::Database& db, PurchaseReport r,
                                            const reportframe::ConfiguredColumns& cols,
                                            const reportframe::Criteria& c, int priceDecimals,
                                            const reportframe::CancelFlag& cancel);
// The rows of 采购汇总表 (ranges Item, Supplier; status; the days). Throws kv::DbError.
reportframe::ReportResult receiptSummaryRows(kv::Database& db, const reportframe::Criteria& c,
                                             int priceDecimals, const reportframe::CancelFlag& cancel);

// The report record (the order reports read their columns now) and its criteria window.
reportframe::ReportDef purchaseReport(kv::Database& db, PurchaseReport r, int priceDecimals);
reportframe::FindDef purchaseFind(PurchaseReport r, const QDate& today = QDate::currentDate());
reportframe::ReportFindWindow* makePurchaseWindow(const reportframe::ReportEnv& env, PurchaseReport r,
                                                  QWidget* parent = nullptr);

}  // namespace tradereport
