/*
 * Gives the notice's bill library a menu command that opens the sales order picker and hands the
 * picked order and line ids to the notice window.
 */
#include "bills/deliverynotice/clsnotice.h"

#include "bills/framework/window/billwindow.h"
#include "bills/salesorder/clssaleorder.h"

namespace deliverynotice {

// Returns a reference to one static function, so an assignment to it replaces the picker for the
// whole program.
std::function<void(bills::LibrarySettings&, QString*, QString*)>& orderLinePicker() {
    static std::function<void(bills::LibrarySettings&, QString*, QString*)> picker =
        [](bills::LibrarySettings& s, QString* ids, QString* lineIds) {
            salesorder::clsOrder order(s.db);
            order.findInfo1(QLatin1String(bills::kPickAccessCode), salesorder::kNotNotifiedFilter);
            *ids = order.ReturnString;
            *lineIds = order.ReturnString1;
        };
    return picker;
}

void takeOrderLines(bills::BillWindow& w, bills::LibrarySettings& s) {
    if (w.isReadOnly()) return;
    const bills::BillKindDef* orders = bills::billKind(bills::kSalesOrder);
    // The right is that of the sales order's kind, not the notice's, and is checked before the
    // picker opens.
    if (!orders || !bills::checkRight(s, orders->right("16"))) return;
    QString ids, lineIds;
    orderLinePicker()(s, &ids, &lineIds);
    // Nothing was picked, so the window stays as it is.
    if (ids.trimmed().isEmpty()) return;
    w.takeSourceLines(bills::kSalesOrder, ids, lineIds);
}

void addOrderCommand(bills::BillWindow& w, bills::LibrarySettings& s) {
    // Holds both by reference: window and settings must outlive the command.
    w.addEditCommand(QStringLiteral("MenuSaleOrder"), QStringLiteral("销售订单"),
                     [&w, &s] { takeOrderLines(w, s); });
}

// The query window is the sales order's, its date box included (the record's periodBox).
clsNotice::clsNotice(kv::Database* db) : bills::BillEntryClass(bills::kDeliveryNotice, db, addOrderCommand) {}

}  // namespace deliverynotice
