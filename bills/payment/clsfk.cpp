/*
 * Passes the payment kind to the framework's bill library.
 */
#include "bills/payment/clsfk.h"

namespace fk {

clsMoney::clsMoney(kv::Database* db) : bills::BillEntryClass(bills::kPayment, db) {}

}  // namespace fk
