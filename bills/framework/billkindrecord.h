#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "bills/framework/billkind.h"

namespace bills {

// Each kind's record is a JSON file beside its library (bills/<folder>/kind.json), compiled into the
// framework as a resource. A record names its "base" (stock, order, money or none), whose defaults
// it keeps unless it gives a field; its fields carry the names of BillKindDef's, a partner reads
// "supplier" or "customer", another kind is named by its folder, an empty string stays unset, and
// "about" says what the kind is for. "number" (ftrantype), "constant" (its name in C++), "position" (its
// place in allBillKinds()) and "stockEffect" (receipt, issue, transfer or adjust) are read by the build
// as well (cmake/BillKinds.cmake), which makes the constants and common/stock's table from them, and
// "menu" and "layoutMenu" (the kind's rows in the main program's menus) are the build's alone.

// The record of kind `kind` from `json`; `file` names it in the error. Throws std::runtime_error naming
// the file and the field when the record is malformed: not an object, an unknown field, a field of the
// wrong type, an unknown base, partner or kind, or no caption, view, rights letter, header table or
// counter.
BillKindDef readBillKindRecord(int kind, const QByteArray& json, const QString& file);

// Every kind's record, in the order allBillKinds() lists them.
QList<BillKindDef> loadBillKindRecords();

}  // namespace bills
