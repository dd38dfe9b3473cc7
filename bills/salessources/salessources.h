#pragma once

#include <QString>
#include <functional>

#include "bills/framework/window/billentry.h"

namespace bills {
class BillWindow;
}

namespace salessources {

// The commands 销售订单 (MenuSaleOrder, right D16) and 发货通知单 (MenuSaleNotice, right E16) in the
// 编辑 menu of a sales bill window: the source library's line picker lists the lines and the picked
// ones go into the bill as the kind's settings take them.
void addSourceCommands(bills::BillWindow& w, bills::LibrarySettings& s);
// Takes lines of `sourceKind` (kSalesOrder or kDeliveryNotice) bills into the window.
void takeSourceLines(bills::BillWindow& w, bills::LibrarySettings& s, int sourceKind);
// The line picker the commands call: fills the picked bill ids and line ids (parallel comma lists,
// both empty when nothing was picked). The source kind's library (the sales order library's
// clsOrder, the delivery notice library's clsNotice), through its findInfo1 with the pick code and no
// extra condition, unless replaced.
std::function<void(bills::LibrarySettings&, int sourceKind, QString* ids, QString* lineIds)>&
sourceLinePicker();

}  // namespace salessources
