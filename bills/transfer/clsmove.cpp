/*
 * The constructor passes the transfer kind and the database to the framework's base.
 */
#include "bills/transfer/clsmove.h"

namespace transfer {

clsMove::clsMove(kv::Database* db) : bills::BillEntryClass(bills::kTransfer, db) {}

}  // namespace transfer
