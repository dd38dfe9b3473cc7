#pragma once

#include "bills/framework/window/billentry.h"

namespace finishedreceipt {

// The entry class of the finished-goods receipt library (bill kind 1, rights letter G, view vGIn):
// products received from production. The framework's bill library configured by its kind.
class clsCGIn : public bills::BillEntryClass {
public:
    explicit clsCGIn(kv::Database* db = nullptr);
};

}  // namespace finishedreceipt
