/*
 * Its only code forwards kind, database and source-command hook to the framework base.
 */
#include "bills/salesissue/clsscout.h"

namespace salesissue {

clsSCOut::clsSCOut(kv::Database* db) : bills::BillEntryClass(bills::kSalesIssue, db, addSourceCommands) {}

}  // namespace salesissue
