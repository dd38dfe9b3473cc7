#pragma once

#include <QString>
#include <functional>

#include "bills/framework/window/billentry.h"

namespace bills {
class BillWindow;
}

namespace deliverynotice {

// The entry class of the delivery notice library (bill kind 13, rights letter E, view vSaleNotice):
// the framework's bill library configured with the notice window and its command that takes open
// sales-order lines. newInfo and findInfo take the sales libraries' codes; findInfo1 (pick code) is
// the picker of audited, normal notice lines that the sales issue and the sales invoice call,
// returning the picked lines' bill and line ids.
class clsNotice : public bills::BillEntryClass {
public:
    explicit clsNotice(kv::Database* db = nullptr);
};

// The window's command 销售订单 (MenuSaleOrder, right D16) in the 编辑 menu: the sales order
// library's picker lists the order lines not yet notified in full and the picked ones go into the
// notice with their full quantities.
void addOrderCommand(bills::BillWindow& w, bills::LibrarySettings& s);
// Takes picked sales-order lines into the window.
void takeOrderLines(bills::BillWindow& w, bills::LibrarySettings& s);
// The picker the command calls: fills the picked order ids and line ids (parallel comma lists, both
// empty when nothing was picked). The sales order library's findInfo1 with the pick code and the
// filter of lines not notified in full, unless replaced.
std::function<void(bills::LibrarySettings&, QString* ids, QString* lineIds)>& orderLinePicker();

}  // namespace deliverynotice
