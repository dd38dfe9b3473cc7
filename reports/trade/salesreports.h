#pragma once

#include <QDate>
#include <QStringList>

#include "reports/frame/configuredcolumns.h"
#include "reports/frame/findwindow.h"
#include "reports/frame/reportdef.h"
#include "reports/frame/reportenv.h"

class QWidget;

// The sales reports of the profile edition over the non-void sales-issue lines (audited only with
// 审核): the amount is the line's amount (a red bill's negative), the weight the line's weight for
// finished goods and its quantity in the item's own unit for raw materials, the salesman the bill's.
// - 销售日报表 (201, one day) and 销售时间段报表 (202, two days) per customer and product;
// - 业务员销售时间段报表 (617) per salesman and customer;
// - 业务员销售统计 (613, configured columns) per salesman, customer, product and colour, a subtotal
//   after each salesman;
// - 发货情况表 (204) per open sales order falling due within two days.
// Code ranges admit a code at or beyond a bound and every code that contains it.
namespace tradereport {

enum class SalesReport { Daily, Between, Salesman, SalesmanStats, Delivery };

int salesReportId(SalesReport r);

// The row source of 业务员销售统计: the columns its configured fields may name.
QStringList salesmanStatsSource();
reportframe::ConfiguredColumns salesmanStatsColumns(kv::Database& db);

// The rows of a report for its criteria (ranges Item, Customer, Salesman, Colour; status;
// the days). Throws kv::DbError.
reportframe::ReportResult salesRows(kv::Database& db, SalesReport r, const reportframe::Criteria& c,
                                    const reportframe::CancelFlag& cancel);
// 业务员销售统计 on its configured columns.
reportframe::ReportResult salesmanStatsRows(kv::Database& db, const reportframe::ConfiguredColumns& cols,
                                            const reportframe::Criteria& c,
                                            const reportframe::CancelFlag& cancel);

// The report record (613 reads its columns now) and its criteria window.
reportframe::ReportDef salesReport(kv::Database& db, SalesReport r);
reportframe::FindDef salesFind(SalesReport r, const QDate& today = QDate::currentDate());
reportframe::ReportFindWindow* makeSalesWindow(const reportframe::ReportEnv& env, SalesReport r,
                                               QWidget* parent = nullptr,
                                               const QDate& today = QDate::currentDate());

// 发货情况表 for the orders due the day after `today`, without showing the criteria window: the
// result window is shown when the run succeeded (its criteria window stays hidden); nothing is left
// open otherwise. Returns the criteria window, or nullptr after a failure (shown).
reportframe::ReportFindWindow* runDeliveryForTomorrow(const reportframe::ReportEnv& env, QWidget* parent,
                                                      const QDate& today = QDate::currentDate());

}  // namespace tradereport
