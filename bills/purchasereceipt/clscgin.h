#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "bills/framework/window/billentry.h"

class QWidget;

namespace bills {
class BillWindow;
}

namespace cgin {

// The entry class of the purchase receipt library (bill kind 2, rights letter B): the framework's
// bill library configured with the purchase receipt window and its 采购订单 command.
class clsCGIn : public bills::BillEntryClass {
public:
    explicit clsCGIn(kv::Database* db = nullptr);
};

// The receipt window's command 采购订单 (MenuPurchaseOrder in the 编辑 menu): with the right A16 the
// purchase order library's picker lists the open order lines and the picked ones go into the bill.
void addOrderCommand(bills::BillWindow& w, bills::LibrarySettings& s);
void takeOrderLines(bills::BillWindow& w, bills::LibrarySettings& s);
// The order-line picker the command calls: fills the picked order ids and line ids (parallel comma
// lists, both empty when nothing was picked). The order library's findInfo2 unless replaced.
std::function<void(bills::LibrarySettings&, QString* ids, QString* lineIds)>& orderLinePicker();

}  // namespace cgin
