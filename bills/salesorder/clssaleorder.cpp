#include "bills/salesorder/clssaleorder.h"

namespace salesorder {

// The query window is the purchase order's, its date box included (the record's periodBox).
clsOrder::clsOrder(kv::Database* db) : bills::BillEntryClass(bills::kSalesOrder, db) {}

}  // namespace salesorder
