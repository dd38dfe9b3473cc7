#pragma once

#include "bills/framework/window/billentry.h"

namespace stocktaking {

// The entry class of the stocktaking library (bill kind 5, rights letter K, view vPD): signed
// corrections of counted stock that change boxes, pieces, square metres and amount, never the plain
// quantity. The framework's bill library configured by its kind.
class clsPD : public bills::BillEntryClass {
public:
    explicit clsPD(kv::Database* db = nullptr);
};

}  // namespace stocktaking
