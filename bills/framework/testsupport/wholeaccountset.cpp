#include "bills/framework/accountset.h"
#include "common/testsupport/kvtest.h"

namespace kvtest {

// The tests from the bill framework up: the whole account set, with each kind's bill view and the
// partner moves.
void buildTemplate(kv::Database& db, kv::AccountTemplate t) { bills::buildAccountSet(db, t); }

}  // namespace kvtest
