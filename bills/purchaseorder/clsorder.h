#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "bills/framework/window/billentry.h"

class QWidget;

namespace bills {
class BillWindow;
}

namespace purorder {

// The entry class of the purchase order library (bill kind 11, rights letter A, view vPurOrder):
// the framework's bill library configured for orders. It bears the receipt library's class name
// in its own namespace.
class clsCGIn : public bills::BillEntryClass {
public:
    explicit clsCGIn(kv::Database* db = nullptr);
};

// The query window's receipt state of order lines: 入库不足, 全部入库, 全部 (the start choice).
bills::QueryChoice receiptStateChoice();

// The query window's date box of orders: 今天, 本月, 今年, 全部, opening on 全部, every choice remembered.
bills::PeriodBox periodChoice();

// The filter the purchase receipt passes to the order-line picker: lines not fully received.
inline const QString kOpenLinesFilter = QStringLiteral(" and fAllQty>fAllInQty ");

}  // namespace purorder
