/*
 * Ties the framework's entry class to the money receipt kind.
 */
#include "bills/moneyreceipt/clssk.h"

namespace sk {

clsMoney::clsMoney(kv::Database* db) : bills::BillEntryClass(bills::kMoneyReceipt, db) {}

}  // namespace sk
