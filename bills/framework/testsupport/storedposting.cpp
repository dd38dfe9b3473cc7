/*
 * Reads stored bills back and posts their combined effects in one go, so that rows a test wrote by
 * hand count like saved bills.
 */
#include "bills/framework/testsupport/storedposting.h"

#include <algorithm>

namespace billtest {

QList<bills::EffectBill> storedEffectBills(kv::Database& db, const bills::BillKindDef& kind,
                                           const QList<qint64>& ids) {
    // Ids are sorted and repeats dropped, so {7, 3, 7} becomes {3, 7} and a bill named twice is
    // posted once.
    QList<qint64> sorted = ids;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    QList<bills::EffectBill> out;
    if (sorted.isEmpty()) return out;
    for (const bills::HeldHeader& h : bills::Posting::holdHeaders(db, kind, sorted)) out << h.bill;
    bills::Posting::loadLines(db, kind, out);
    return out;
}

bills::Outcome postStoredBills(kv::Database& db, const bills::BillKindDef& kind, const QList<qint64>& ids,
                               int sign, bool confirmed) {
    bills::BillEffects all;
    for (const bills::EffectBill& b : storedEffectBills(db, kind, ids))
        all.add(bills::Posting::effectsOf(kind, b));
    return bills::Posting::post(db, kind, all, sign, confirmed);
}

}  // namespace billtest
