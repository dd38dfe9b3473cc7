#include "bills/salesinvoice/clsfp.h"

#include "bills/purchaseorder/clsorder.h"

namespace salesinvoice {

// The query window's date box has the orders' choices (今天, 本月, 今年, 全部) under its own label.
clsFP::clsFP(kv::Database* db) : bills::BillEntryClass(bills::kSalesInvoice, db, addSourceCommands) {
    bills::PeriodBox box = purorder::periodChoice();
    box.label = QStringLiteral("月份：");
    library().settings().kind.periodBox = box;
}

}  // namespace salesinvoice
