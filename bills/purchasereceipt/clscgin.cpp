/*
 * Connects the purchase receipt window to the purchase order library. The entry class hands
 * addOrderCommand to the framework, the command's handler runs takeOrderLines, and that calls the
 * replaceable picker and passes both id lists on to the window.
 */
#include "bills/purchasereceipt/clscgin.h"

#include "bills/framework/window/billwindow.h"
#include "bills/purchaseorder/clsorder.h"

namespace cgin {

// Returns a reference to a function-local static, so an assigned replacement stays in force for
// all later calls in the process until it is set back.
std::function<void(bills::LibrarySettings&, QString*, QString*)>& orderLinePicker() {
    static std::function<void(bills::LibrarySettings&, QString*, QString*)> picker =
        [](bills::LibrarySettings& s, QString* ids, QString* lineIds) {
            purorder::clsCGIn order(s.db);
            order.findInfo2(purorder::kOpenLinesFilter);
            *ids = order.ReturnString;
            *lineIds = order.ReturnString1;
        };
    return picker;
}

void takeOrderLines(bills::BillWindow& w, bills::LibrarySettings& s) {
    if (w.isReadOnly()) return;
    if (!bills::checkRight(s, QStringLiteral("A16"))) return;
    QString ids, lineIds;
    orderLinePicker()(s, &ids, &lineIds);
    if (ids.trimmed().isEmpty()) return;
    w.takeSourceLines(bills::kPurchaseOrder, ids, lineIds);
}

void addOrderCommand(bills::BillWindow& w, bills::LibrarySettings& s) {
    // The handler holds both arguments by reference, so the window and the settings must outlive
    // the command.
    w.addEditCommand(QStringLiteral("MenuPurchaseOrder"), QStringLiteral("采购订单"),
                     [&w, &s] { takeOrderLines(w, s); });
}

clsCGIn::clsCGIn(kv::Database* db) : bills::BillEntryClass(bills::kPurchaseReceipt, db, addOrderCommand) {}

}  // namespace cgin
