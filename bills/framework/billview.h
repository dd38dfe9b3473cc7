#pragma once

#include <QString>

#include "common/database.h"

namespace bills {

struct BillKindDef;

// Order kinds keep their bills in icorderbill / icorderbillentry.
bool isOrderKind(const BillKindDef& def);
// Kinds whose view is built from their layout rows: the kinds with a layout profile (stock bills,
// orders, the delivery notice, the sales invoice, money bills).
bool hasBillView(const BillKindDef& def);

// The statement that creates the view of a stock-bill, order, delivery-notice or invoice kind (orders add
// their fulfilment totals and the measures the pickers compare; the notice its audit opinion, its
// order line with that order's number and what was issued against it): a fixed select list (header, line,
// item, period, users, source bills) followed by the stored line columns and the header fields
// of the kind's layout rows, each look-up with its "Number" and "Name" columns. Throws DbError.
QString billViewStatement(kv::Database& db, int kind);

// The statement that creates the view of a header-only kind (money bills): one row per bill of the
// kind, the fixed columns (state, users, period, names of state and colour, fAmount, fMemory, fcd,
// fcddate) followed by the header fields of the kind's layout rows, each look-up with its "Number"
// and "Name" columns. Throws DbError.
QString headerOnlyViewStatement(kv::Database& db, int kind);

// Drops and creates the kind's view from its layout rows. The layout designer calls this after it
// rewrote the rows, and the account-set build after the seed, so the two can never disagree.
// The new view is read once before it counts as made. Runs in the caller's transaction when one is
// open. Throws DbError.
void createBillView(kv::Database& db, int kind);

}  // namespace bills
