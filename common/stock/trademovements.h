#pragma once

#include <QString>
#include <QStringList>

#include "common/database.h"

namespace kv {

// The profile edition's movement lines, filters over the movement view (vGoodsInOutDetail), so a
// summary or balance row and the lines behind it always agree. Every view has one row per placed
// movement of a non-void bill: its side and kind, the item's code, name, 型号 (fnumber1) and 壁厚
// (fmodel, the item's field B), the bill's department and the line's colour; fqty pieces for
// finished goods and the quantity fqty2 in the line's unit (funitid) otherwise, fweight, famount,
// and by side fqty1/fweight1 (received) and fqty2/fweight2 (issued). Length is not kept (flength
// empty); fcancellation is 0.
// - vTradeMovement: every item and kind.
// - vGXCProductOut: finished goods' sales issues (3).
// - vGXCOtherIn / vGXCOtherOut: finished goods' other receipts (every receipt-side row but
//   purchases, 2) and other issues (every issue-side row but sales issues, 3).
// - vSCIn / vSCout: finished goods' receipt-side and issue-side rows; vSCIn also gives the pieces
//   as forderqty and the length as fentrySelfBZ22.
// Amount adjustments (6) move neither pieces nor weight and are in vTradeMovement alone.
class TradeMovementViews {
public:
    static QStringList names();
    static QString statement(const QString& view);
    // Drops and creates the views (in the caller's transaction when one is open). Throws DbError.
    static void create(Database& db);
};

}  // namespace kv
