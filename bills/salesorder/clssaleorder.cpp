#include "bills/salesorder/clssaleorder.h"

#include "bills/purchaseorder/clsorder.h"

namespace salesorder {

// The query window is the purchase order's: its date box included.
clsOrder::clsOrder(kv::Database* db) : bills::BillEntryClass(bills::kSalesOrder, db) {
    library().settings().kind.periodBox = purorder::periodChoice();
}

}  // namespace salesorder
