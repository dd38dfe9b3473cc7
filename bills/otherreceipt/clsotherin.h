#pragma once

#include "bills/framework/window/billentry.h"

namespace otherreceipt {

// The entry class of the other receipt library (bill kind 7, rights letter M, view vGOtherIn): goods
// received for any other reason, in a window shaped by the user's item-type restriction. The
// framework's bill library configured by its kind.
class clsOtherIn : public bills::BillEntryClass {
public:
    explicit clsOtherIn(kv::Database* db = nullptr);
};

}  // namespace otherreceipt
