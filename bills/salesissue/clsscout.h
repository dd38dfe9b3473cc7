#pragma once

#include <QString>
#include <functional>

#include "billentry.h"

namespace bills {
class BillWindow;
}

namespace salesissue {

// The entry class of the sales issue library (bill kind 3, rights letter F, view vGSCOut): the
// framework's bill library configured with the sales issue window and its two source commands.
class clsSCOut : public bills::BillEntryClass {
public:
    explicit clsSCOut(kv::Database* db = nullptr);
};

// The window's commands 销售订单 (MenuSaleOrder, right D16) and 发货通知单 (MenuSaleNotice, right
// E16) in the 编辑 menu: the source library's line picker lists the lines and the picked ones go
// into the bill.
void addSourceCommands(bills::BillWindow& w, bills::LibrarySettings& s);
// Takes lines of `sourceKind` (kSalesOrder or kDeliveryNotice) bills into the window.
void takeSourceLines(bills::BillWindow& w, bills::LibrarySettings& s, int sourceKind);
// The line picker the commands call: fills the picked bill ids and line ids (parallel comma lists,
// both empty when nothing was picked). The source kind's library (the sales order library's
// clsOrder, the delivery notice library's clsNotice), through its findInfo1 with the pick code and no
// extra condition, unless replaced.
std::function<void(bills::LibrarySettings&, int sourceKind, QString* ids, QString* lineIds)>&
sourceLinePicker();

}  // namespace salesissue
