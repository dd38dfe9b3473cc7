#pragma once

#include <optional>

#include "reports/frame/findwindow.h"
#include "reports/frame/reportdef.h"
#include "reports/frame/reportenv.h"
#include "reports/stock/currentstock.h"

// The sales summaries over a range of months (the periods they name), audited bills or all:
// - 销售汇总表 (report 104) per salesman, customer and item of the finished goods sold: the posted
//   boxes, pieces, m², the price per m² and the amount including tax, a subtotal per salesman;
//   a row drills into its sales-issue lines in the movement detail;
// - 客户产品销售汇总表 (106) per customer and item, a subtotal per customer, and 产品销售汇总表 per item
//   and customer (108) or per item (111), on the lines of vgproductout: the one quantity (pieces of
//   finished goods, else in the item's own unit; a unit without a factor refuses), the cost
//   (the stored amount) with its unit price, the sales amount including tax with its unit price and
//   the gross profit; a row drills into its sales lines.
// Criteria: the months, item codes, customer codes (and salesman codes for 104), all text bounds
// with both ends included, 审核 or 全部.
namespace stockreport {

// The rows of 销售汇总表; bills without salesman or customer group under the empty code. Throws
// kv::DbError.
reportframe::ReportResult salesSummaryRows(kv::Database& db, const reportframe::Criteria& c, Figures f,
                                           const reportframe::CancelFlag& cancel);
// The rows of 客户产品销售汇总表; lines without a customer form the group "(无客户)".
reportframe::ReportResult customerProductRows(kv::Database& db, const reportframe::Criteria& c, Figures f,
                                              const reportframe::CancelFlag& cancel);
// The rows of 产品销售汇总表 per item and customer (the check ByCustomer) or per item.
reportframe::ReportResult productSalesRows(kv::Database& db, const reportframe::Criteria& c, Figures f,
                                           const reportframe::CancelFlag& cancel);

reportframe::ReportDef salesSummaryReport(Figures f);
reportframe::ReportDef customerProductReport(Figures f);
reportframe::ReportDef productSalesReport(Figures f);
reportframe::FindDef salesSummaryFind();
// The two product summaries open on the account set's current period.
reportframe::FindDef customerProductFind(const reportframe::ReportEnv& env);
reportframe::FindDef productSalesFind(const reportframe::ReportEnv& env);

// The criteria windows (report5: frmFind5, report7: frmFind7, report9: frmFind9) with their result
// windows.
reportframe::ReportFindWindow* makeSalesSummaryWindow(const reportframe::ReportEnv& env, QWidget* parent);
reportframe::ReportFindWindow* makeCustomerProductWindow(const reportframe::ReportEnv& env, QWidget* parent);
reportframe::ReportFindWindow* makeProductSalesWindow(const reportframe::ReportEnv& env, QWidget* parent);

// What a product row's drill lists: the sales lines (vgproductout) of one item, its code exactly,
// between two days, of one customer (its code; empty: the lines without one) or of a customer range,
// audited only with status 1.
struct SalesLineDrill {
    QDate from, to;
    QString itemNumber;
    std::optional<QString> customer;
    reportframe::CodeRange customers;
    int status = 10;
};

// The lines in the detail window's layout of their own: batch, note and warehouse, then per side
// unit, quantity (the summaries' one quantity, in that unit), unit price and amount; a total row with the
// summed quantity and amount and their average price. Zeros of the lines stay. Throws kv::DbError.
reportframe::ReportResult salesLineRows(kv::Database& db, const SalesLineDrill& d, Figures f,
                                        const reportframe::CancelFlag& cancel);
reportframe::ReportDef salesLineReport(Figures f);
// The drill's detail window of its own, without printing and 过滤, shown modeless; nothing after a
// failure (shown).
reportframe::ReportResultWindow* openSalesLineDrill(const reportframe::ReportEnv& env,
                                                    const SalesLineDrill& d, const QString& tip,
                                                    QWidget* parent);

}  // namespace stockreport
