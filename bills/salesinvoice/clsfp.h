#pragma once

#include "bills/framework/window/billentry.h"
#include "bills/salessources/salessources.h"

namespace salesinvoice {

// The entry class of the sales invoice library (bill kind 16, rights letter H, view vSaleFP): the
// framework's bill library configured with the invoice window and its two source commands. An
// invoice moves no stock, no customer balance and no running total of a source line.
class clsFP : public bills::BillEntryClass {
public:
    explicit clsFP(kv::Database* db = nullptr);
};

// The window's source commands and their line picker, shared by the sales bills.
using salessources::addSourceCommands;
using salessources::sourceLinePicker;
using salessources::takeSourceLines;

}  // namespace salesinvoice
