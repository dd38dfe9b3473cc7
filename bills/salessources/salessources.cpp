/*
 * Adds commands to a sales bill window that bring in lines of sales orders or delivery notices. A
 * command goes through takeSourceLines, which checks the window and the user's right, runs the
 * picker and hands the picked ids to the window. The picker sits in one shared function object
 * that callers can replace.
 */
#include "bills/salessources/salessources.h"

#include "bills/deliverynotice/clsnotice.h"
#include "bills/framework/window/billwindow.h"
#include "bills/salesorder/clssaleorder.h"

namespace salessources {

// Returns a reference to the one static picker, so an assignment through it replaces the picker
// for all later calls in the program.
std::function<void(bills::LibrarySettings&, int, QString*, QString*)>& sourceLinePicker() {
    static std::function<void(bills::LibrarySettings&, int, QString*, QString*)> picker =
        [](bills::LibrarySettings& s, int sourceKind, QString* ids, QString* lineIds) {
            if (sourceKind == bills::kSalesOrder) {
                // the sales order library's picker: every line of the audited, normal orders
                salesorder::clsOrder order(s.db);
                order.findInfo1(QLatin1String(bills::kPickAccessCode), salesorder::kAllLinesFilter);
                *ids = order.ReturnString;
                *lineIds = order.ReturnString1;
                return;
            }
            if (sourceKind == bills::kDeliveryNotice) {
                // the delivery notice library's picker: every line of the audited, normal notices
                deliverynotice::clsNotice notice(s.db);
                notice.findInfo1(QLatin1String(bills::kPickAccessCode), QStringLiteral("  "));
                *ids = notice.ReturnString;
                *lineIds = notice.ReturnString1;
                return;
            }
            // The result of billKind is used directly, so sourceKind must be a known kind;
            // takeSourceLines has tested that before it calls the picker.
            bills::BillLibrary source(*bills::billKind(sourceKind), s.db);
            source.findInfo1(QLatin1String(bills::kPickAccessCode), QStringLiteral("  "));
            *ids = source.ReturnString;
            *lineIds = source.ReturnString1;
        };
    return picker;
}

void takeSourceLines(bills::BillWindow& w, bills::LibrarySettings& s, int sourceKind) {
    if (w.isReadOnly()) return;
    const bills::BillKindDef* source = bills::billKind(sourceKind);
    if (!source || !bills::checkRight(s, source->right("16"))) return;
    QString ids, lineIds;
    sourceLinePicker()(s, sourceKind, &ids, &lineIds);
    // When the picker is left without a choice the ids are empty, and the bill stays as it was.
    if (ids.trimmed().isEmpty()) return;
    w.takeSourceLines(sourceKind, ids, lineIds);
}

void addSourceCommands(bills::BillWindow& w, bills::LibrarySettings& s) {
    // The commands hold references to w and s, so both must outlive them.
    w.addEditCommand(QStringLiteral("MenuSaleOrder"), QStringLiteral("销售订单"),
                     [&w, &s] { takeSourceLines(w, s, bills::kSalesOrder); });
    w.addEditCommand(QStringLiteral("MenuSaleNotice"), QStringLiteral("发货通知单"),
                     [&w, &s] { takeSourceLines(w, s, bills::kDeliveryNotice); });
}

}  // namespace salessources
