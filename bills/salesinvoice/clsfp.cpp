#include "clsfp.h"

#include "clsorder.h"

namespace salesinvoice {

// The query window's date box is the orders': 今天, 本月, 今年, 全部.
clsFP::clsFP(kv::Database* db) : bills::BillEntryClass(bills::kSalesInvoice, db, addSourceCommands) {
    library().settings().kind.periodBox = purorder::periodChoice();
}

}  // namespace salesinvoice
