#pragma once

#include "basedata/basedatatypes.h"
#include "basedata/importstore.h"
#include "basedata/iteminputbuffer.h"

namespace kv::basedata {

// The rules of base data, in parts each over the one before: the id counter (itemcounter.h), records
// and their search (recordsearch.h), classes and their fields (classfields.h), the tree's groups and
// codes (groupsandcodes.h), list classes and their entries (listentries.h) and the import
// (importstore.h). Every write runs in one transaction (joining the caller's when one is open).
class BaseDataStore : public ImportStore {
public:
    using ImportStore::ImportStore;
};

}  // namespace kv::basedata
