#pragma once

#include "bills/framework/window/billentry.h"

namespace transfer {

// The entry class of the stock transfer library (bill kind 9, rights letter L, view vGMove): goods moved
// from the giving warehouse fstockid2 to the receiving warehouse fstockid1. The framework's bill library
// configured by its kind.
class clsMove : public bills::BillEntryClass {
public:
    explicit clsMove(kv::Database* db = nullptr);
};

}  // namespace transfer
