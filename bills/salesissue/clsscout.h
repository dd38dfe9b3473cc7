#pragma once

#include "bills/framework/window/billentry.h"
#include "bills/salessources/salessources.h"

namespace salesissue {

// The entry class of the sales issue library (bill kind 3, rights letter F, view vGSCOut): the
// framework's bill library configured with the sales issue window and its two source commands.
class clsSCOut : public bills::BillEntryClass {
public:
    explicit clsSCOut(kv::Database* db = nullptr);
};

// The window's source commands and their line picker, shared by the sales bills.
using salessources::addSourceCommands;
using salessources::sourceLinePicker;
using salessources::takeSourceLines;

}  // namespace salesissue
