/*
 * Hands the other issue kind and the database to the framework's entry class.
 */
#include "bills/otherissue/clsotherout.h"

namespace otherissue {

clsOtherOut::clsOtherOut(kv::Database* db) : bills::BillEntryClass(bills::kOtherIssue, db) {}

}  // namespace otherissue
