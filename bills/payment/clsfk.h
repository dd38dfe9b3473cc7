#pragma once

#include "bills/framework/window/billentry.h"

namespace fk {

// The entry class of the payment library (bill kind 14, rights letter I, view vMoneyOut): the
// framework's bill library for a kind without lines. A payment lowers its supplier's balance by
// its amount; a red one raises it.
class clsMoney : public bills::BillEntryClass {
public:
    explicit clsMoney(kv::Database* db = nullptr);
};

}  // namespace fk
