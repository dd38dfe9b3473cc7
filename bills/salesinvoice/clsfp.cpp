#include "bills/salesinvoice/clsfp.h"

namespace salesinvoice {

// The query window's date box has the orders' choices (今天, 本月, 今年, 全部) under its own label (the
// record's periodBox).
clsFP::clsFP(kv::Database* db) : bills::BillEntryClass(bills::kSalesInvoice, db, addSourceCommands) {}

}  // namespace salesinvoice
