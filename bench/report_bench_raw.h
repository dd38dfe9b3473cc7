#pragma once

#include <vector>

#include "bench/benchsupport.h"
#include "common/database.h"

// The raw-material ledger 库存台账 for a year, on the account set report_bench has run its other steps
// on: thirteen months of raw-material bills in 千克 and 吨 are added under their periods' closings,
// then the ledger of one raw material from January to December (twelve periods, the first eleven
// closed) is timed beside its two hand-written statements (rawledgerhand.h).
std::vector<benchsupport::Step> rawLedgerSteps(kv::Database& db, int lines, int runs);
