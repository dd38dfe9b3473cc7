#pragma once

#include <QString>
#include <functional>

#include "billentry.h"

namespace bills {
class BillWindow;
}

namespace salesinvoice {

// The entry class of the sales invoice library (bill kind 16, rights letter H, view vSaleFP): the
// framework's bill library configured with the invoice window and its two source commands. An
// invoice moves no stock, no customer balance and no running total of a source line.
class clsFP : public bills::BillEntryClass {
public:
    explicit clsFP(kv::Database* db = nullptr);
};

// The window's commands 销售订单 (MenuSaleOrder, right D16) and 发货通知单 (MenuSaleNotice, right
// E16) in the 编辑 menu: the source library's line picker lists the lines and the picked ones are
// copied into the invoice without their quantities.
void addSourceCommands(bills::BillWindow& w, bills::LibrarySettings& s);
// Copies lines of `sourceKind` bills (kSalesOrder or kDeliveryNotice) into the window.
void takeSourceLines(bills::BillWindow& w, bills::LibrarySettings& s, int sourceKind);
// The line picker the commands call: fills the picked bill ids and line ids (parallel comma lists,
// both empty when nothing was picked). Orders through the sales order library's clsOrder, notices
// through the framework's library of kind 13, each with the pick code and no extra condition, unless
// replaced.
std::function<void(bills::LibrarySettings&, int sourceKind, QString* ids, QString* lineIds)>&
sourceLinePicker();

}  // namespace salesinvoice
