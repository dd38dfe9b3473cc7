#include "common/testsupport/kvtest.h"

namespace kvtest {

// The tests below the bill framework: the tables, seed rows and stock views, no bill views.
void buildTemplate(kv::Database& db, kv::AccountTemplate t) { kv::buildAccountSchema(db, t); }

}  // namespace kvtest
