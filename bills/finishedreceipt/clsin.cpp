/*
 * Ties the framework's bill entry class to the finished-receipt kind.
 */
#include "bills/finishedreceipt/clsin.h"

namespace finishedreceipt {

clsCGIn::clsCGIn(kv::Database* db) : bills::BillEntryClass(bills::kFinishedReceipt, db) {}

}  // namespace finishedreceipt
