/*
 * Fixes the bill kind when built; the framework base does the rest.
 */
#include "bills/otherreceipt/clsotherin.h"

namespace otherreceipt {

clsOtherIn::clsOtherIn(kv::Database* db) : bills::BillEntryClass(bills::kOtherReceipt, db) {}

}  // namespace otherreceipt
