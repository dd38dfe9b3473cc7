#pragma once

#include <vector>

#include "common/database.h"
#include "common/stock/stockeffect.h"

namespace kvtest {

// A stock bill as stored (icstockbill/icstockbillentry) with its lines' unit factors, for tests that post
// the stock effect alone, below the bill framework; false when there is no such bill.
bool loadStockBill(kv::Database& db, int interId, kv::StockBillHeader* header,
                   std::vector<kv::StockBillLine>* lines);
// The stored bill's stock effect; empty when the bill does not exist.
kv::StockDeltas storedStockDeltas(kv::Database& db, int interId);
// Applies the stored bill's stock effect (times `sign`) to current stock, inside the caller's transaction.
void postStoredStock(kv::Database& db, int interId, int sign);

}  // namespace kvtest
