#pragma once

#include <QString>

#include "bills/framework/window/billentry.h"

namespace salesorder {

// The entry class of the sales order library (bill kind 12, rights letter D, view vSaleOrder): the
// framework's bill library configured for sales orders. newInfo and findInfo take the sales
// libraries' codes; findInfo1 (pick code) is the picker of order lines that the sales issue, the
// delivery notice and the sales invoice call, returning the picked lines' bill and line ids.
class clsOrder : public bills::BillEntryClass {
public:
    explicit clsOrder(kv::Database* db = nullptr);
};

// What the sales issue and the sales invoice add to the picker's query: nothing.
inline const QString kAllLinesFilter = QStringLiteral("  ");
// What the delivery notice adds: the lines not yet notified in full.
inline const QString kNotNotifiedFilter = QStringLiteral(" and fallqty>fNoticeQty  ");

}  // namespace salesorder
