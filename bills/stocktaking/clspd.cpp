/*
 * Binds the general bill entry class to the stocktaking kind.
 */
#include "bills/stocktaking/clspd.h"

namespace stocktaking {

clsPD::clsPD(kv::Database* db) : bills::BillEntryClass(bills::kStocktaking, db) {}

}  // namespace stocktaking
