#include "clsfp.h"

#include "billwindow.h"
#include "clsorder.h"
#include "clssaleorder.h"

namespace salesinvoice {

std::function<void(bills::LibrarySettings&, int, QString*, QString*)>& sourceLinePicker() {
    static std::function<void(bills::LibrarySettings&, int, QString*, QString*)> picker =
        [](bills::LibrarySettings& s, int sourceKind, QString* ids, QString* lineIds) {
            if (sourceKind == bills::kSalesOrder) {
                salesorder::clsOrder order(s.db);
                order.findInfo1(QLatin1String(bills::kPickAccessCode), salesorder::kAllLinesFilter);
                *ids = order.ReturnString;
                *lineIds = order.ReturnString1;
                return;
            }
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
    if (ids.trimmed().isEmpty()) return;
    w.takeSourceLines(sourceKind, ids, lineIds);
}

void addSourceCommands(bills::BillWindow& w, bills::LibrarySettings& s) {
    w.addEditCommand(QStringLiteral("MenuSaleOrder"), QStringLiteral("销售订单"),
                     [&w, &s] { takeSourceLines(w, s, bills::kSalesOrder); });
    w.addEditCommand(QStringLiteral("MenuSaleNotice"), QStringLiteral("发货通知单"),
                     [&w, &s] { takeSourceLines(w, s, bills::kDeliveryNotice); });
}

// The query window's date box is the orders': 今天, 本月, 今年, 全部.
clsFP::clsFP(kv::Database* db) : bills::BillEntryClass(bills::kSalesInvoice, db, addSourceCommands) {
    library().settings().kind.periodBox = purorder::periodChoice();
}

}  // namespace salesinvoice
