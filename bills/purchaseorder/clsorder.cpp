#include "bills/purchaseorder/clsorder.h"

#include "bills/framework/billstate.h"
#include "bills/framework/window/billwindow.h"

namespace purorder {

// The query window's receipt state of order lines and its date box are the record's (queryChoice,
// periodBox).
clsCGIn::clsCGIn(kv::Database* db) : bills::BillEntryClass(bills::kPurchaseOrder, db) {}

}  // namespace purorder
