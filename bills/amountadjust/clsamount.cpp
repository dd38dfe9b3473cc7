/*
 * Binds the framework's bill library to the amount adjustment's kind.
 */
#include "bills/amountadjust/clsamount.h"

namespace amountadjust {

clsAmount::clsAmount(kv::Database* db) : bills::BillEntryClass(bills::kAmountAdjust, db) {}

}  // namespace amountadjust
