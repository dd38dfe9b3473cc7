#pragma once

#include <QList>

#include "bills/framework/posting.h"

namespace billtest {

// Stored bills of `kind` as their effects read them, through the path the state changes take: their
// headers held (Posting::holdHeaders), then their lines (Posting::loadLines). A bill that is gone or of
// another kind is missing.
QList<bills::EffectBill> storedEffectBills(kv::Database& db, const bills::BillKindDef& kind,
                                           const QList<qint64>& ids);
// Posts the stored bills of `kind` (sign +1 applies them, -1 takes them back) as a state change does,
// inside the caller's transaction, for tests that write bills' rows themselves.
bills::Outcome postStoredBills(kv::Database& db, const bills::BillKindDef& kind, const QList<qint64>& ids,
                               int sign, bool confirmed);

}  // namespace billtest
