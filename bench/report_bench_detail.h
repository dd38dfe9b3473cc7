#pragma once

#include <vector>

#include "bench/benchsupport.h"
#include "common/database.h"

// The first page of the movement detail 收发明细表 over a year (its first 1,000 lines and the total row,
// as the window first shows them) beside hand-written SQL of the same rows over the bill tables: one
// aggregate for the total and each side's first lines in date order, merged. On an SQLite file the
// report sums the year in day slices on connections of its own while it reads the page; the hand-written
// SQL runs its statements one after the other on the one connection.
std::vector<benchsupport::Step> detailPageSteps(kv::Database& db, const QDate& from, const QDate& to,
                                                int runs);
