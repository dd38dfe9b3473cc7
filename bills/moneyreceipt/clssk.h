#pragma once

#include "bills/framework/window/billentry.h"

namespace sk {

// The entry class of the money receipt library (bill kind 15, rights letter J, view vMoneyIn): the
// framework's bill library for a kind without lines. A receipt lowers its customer's balance by
// its amount; a red one raises it.
class clsMoney : public bills::BillEntryClass {
public:
    explicit clsMoney(kv::Database* db = nullptr);
};

}  // namespace sk
