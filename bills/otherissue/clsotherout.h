#pragma once

#include "bills/framework/window/billentry.h"

namespace otherissue {

// The entry class of the other issue library (bill kind 8, rights letter N, view vGOtherOut): goods
// that leave a warehouse without a sale. The framework's bill library configured by its kind.
class clsOtherOut : public bills::BillEntryClass {
public:
    explicit clsOtherOut(kv::Database* db = nullptr);
};

}  // namespace otherissue
