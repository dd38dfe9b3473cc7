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

// The filter the purchase receipt passes to the order-line picker: lines not fully received.
inline const QString kOpenLinesFilter = QStringLiteral(" and fAllQty>fAllInQty ");

}  // namespace purorder
