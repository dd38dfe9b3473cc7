#pragma once

#include "common/database.h"

namespace kv {

// Saves the demo company's bills through the bill framework's save and state services, as a user
// would enter and audit them, so a newcomer finds bills in the lists and goods in stock. Each bill
// kind adds its bills in one step of demobills.cpp, after the kinds whose lines it takes.
// The account set must be started and hold the demo base data. Throws DbError with the
// service's own text when a bill is refused.
void addDemoBills(Database& db);

}  // namespace kv
