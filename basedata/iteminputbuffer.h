#pragma once

#include <QList>
#include <QString>

#include "common/database.h"
#include "common/decimal.h"

namespace kv::basedata {

// Rows of a multiple item pick, in tblItemInput, kept per picking session.
struct ItemInputRow {
    int itemId = 0;
    Decimal qty;
    Decimal zs;
    Decimal weight;
    int stockId = 0;
    int unitId = 0;
};

class ItemInputBuffer {
public:
    // The key of this process's rows (one per running program).
    static QString sessionKey();
    // Replaces this session's rows by `rows` (fEntryId 1..n in order).
    static void replace(Database& db, int userId, const QList<ItemInputRow>& rows);
    static QList<ItemInputRow> read(Database& db);
    static void clear(Database& db);
};

}  // namespace kv::basedata
