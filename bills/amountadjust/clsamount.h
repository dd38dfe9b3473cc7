#pragma once

#include "bills/framework/window/billentry.h"

namespace amountadjust {

// The entry class of the amount adjustment library (bill kind 6, rights letter O, view vAmount):
// corrections of the value of current stock, line by line. The framework's bill library configured
// by its kind.
class clsAmount : public bills::BillEntryClass {
public:
    explicit clsAmount(kv::Database* db = nullptr);
};

}  // namespace amountadjust
