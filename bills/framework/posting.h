#pragma once

#include <QList>
#include <QString>

#include "billkind.h"
#include "database.h"
#include "stockeffect.h"

namespace bills {

struct PostingResult {
    bool ok = true;
    QString message;
    bool needsConfirmation = false;  // stock would go negative and the account set asks first
};

// The only code that applies a bill's effects: current stock, the partner's running balance and
// the running totals of source lines. Runs inside the caller's transaction; on a refusal the caller
// rolls back.
class Posting {
public:
    // sign +1 applies the stored bills' effects (save, re-enable), -1 takes them back (change,
    // delete, void). `confirmed`: the user already agreed to negative stock.
    // `applied` receives the stock deltas applied (before the sign); with checkNegative false the
    // negative-stock test is left to the caller (a change tests the net effect of old and new lines).
    static PostingResult apply(kv::Database& db, const BillKindDef& kind, const QList<qint64>& ids, int sign,
                               bool confirmed, kv::StockDeltas* applied = nullptr, bool checkNegative = true);
    // The negative-stock switch applied to keys that `deltas` (times `sign`) lowered.
    static PostingResult checkNegativeStock(kv::Database& db, const kv::StockDeltas& deltas, int sign,
                                            bool confirmed);

    // The negative-stock switch (tblSystemInfo row 42): "1" refuses, anything else asks.
    static bool negativeStockRefused(kv::Database& db);
    // Keys of `deltas` that the change lowered and that now hold a negative quantity or pieces.
    static QList<kv::StockKey> negativeAfter(kv::Database& db, const kv::StockDeltas& deltas, int sign);

    static QString negativeStockRefusal();
    static QString negativeStockQuestion();

private:
    static void applySources(kv::Database& db, const BillKindDef& kind, const QList<qint64>& ids, int sign);
    static void applyPartner(kv::Database& db, const BillKindDef& kind, const QList<qint64>& ids, int sign);
};

}  // namespace bills
