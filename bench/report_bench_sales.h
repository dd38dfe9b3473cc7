#pragma once

#include <vector>

#include "bench/benchsupport.h"
#include "common/database.h"

// The decision analysis's sales statistics over a year, on the account set report_bench has run its other
// steps on (its items put under twenty product classes first): each statistic as the window asks for it
// (`decision::salesByKey` for every key, by salesman and customer, by class and month) beside one
// hand-written statement of the same groups, the lines summed by ids and the names joined on.
std::vector<benchsupport::Step> salesStatSteps(kv::Database& db, int runs);
