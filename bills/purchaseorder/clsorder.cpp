#include "bills/purchaseorder/clsorder.h"

#include "bills/framework/billstate.h"
#include "bills/framework/window/billwindow.h"

namespace purorder {

bills::QueryChoice receiptStateChoice() {
    const QString all = QStringLiteral("fAllQty"), in = QStringLiteral("fAllInQty");
    bills::QueryChoice c;
    c.label = QStringLiteral("入库情况");
    c.options = {{QStringLiteral("入库不足"), 0, all, QStringLiteral(">"), in},
                 {QStringLiteral("全部入库"), 1, all, QStringLiteral("<="), in},
                 {QStringLiteral("全部"), 10, QString(), QString(), QString()}};
    c.initialIndex = 2;
    return c;
}

bills::PeriodBox periodChoice() {
    return {QStringLiteral("月    份："),
            {{QStringLiteral("今天"), 1},
             {QStringLiteral("本月"), 2},
             {QStringLiteral("今年"), 3},
             {QStringLiteral("全部"), 10}},
            3,
            3};
}

clsCGIn::clsCGIn(kv::Database* db) : bills::BillEntryClass(bills::kPurchaseOrder, db) {
    library().settings().kind.queryChoice = receiptStateChoice();
    library().settings().kind.periodBox = periodChoice();
}

}  // namespace purorder
