/*
 * Binds the shared bill entry class to the requisition kind, adding no behaviour.
 */
#include "bills/requisition/clsllout.h"

namespace requisition {

clsLLOut::clsLLOut(kv::Database* db) : bills::BillEntryClass(bills::kRequisition, db) {}

}  // namespace requisition
