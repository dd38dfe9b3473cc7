#pragma once

#include <QString>

#include "common/database.h"

namespace kv {

// The summary views the stock reports read over the movement view (vGoodsInOutDetail), so that a
// summary row and the movement lines behind it always agree:
// - vGBillSum1: per day and item what came in and went out, by the side each movement is placed
//   on; an amount adjustment counts with its amount alone, as the movement lists show it.
// - vGoodsSum: per period (tblPeriod), warehouse and item the stored opening (ftype 1), receipts
//   (2) and issues (3) in one quantity, fqty in unit fUnitid: pieces for finished goods (unit 0),
//   the quantity fqty2 in the line's unit otherwise. A period after the current one opens with the
//   current period's stored opening and the movements since its start. fdate: the movement's day,
//   the period's first day on opening rows.
class StockSummaryViews {
public:
    static QString billSumStatement();
    static QString goodsSumStatement();
    // Drops and creates both views (in the caller's transaction when one is open). Throws DbError.
    static void create(Database& db);
};

}  // namespace kv
