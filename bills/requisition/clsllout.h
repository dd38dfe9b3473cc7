#pragma once

#include "bills/framework/window/billentry.h"

namespace requisition {

// The entry class of the production requisition library (bill kind 4, rights letter C, view vLLOut):
// materials issued from a warehouse to production. The framework's bill library configured by its kind.
class clsLLOut : public bills::BillEntryClass {
public:
    explicit clsLLOut(kv::Database* db = nullptr);
};

}  // namespace requisition
