#pragma once

#include <QList>

#include "common/database.h"

namespace kv::basedata {

// The counter of base-data ids: tree records and list entries draw their ids from one counter row,
// so an id names one record over every class. The first of the parts of the store (basedatastore.h).
class ItemCounter {
public:
    explicit ItemCounter(Database& db) : db_(db) {}
    Database& db() { return db_; }

    // Next id of the counter 'tblItem' (shared by tree records and list entries).
    int nextItemId();
    // The next `n` ids of that counter in one step: the first as any record takes it, the rest by
    // moving the counter on.
    QList<int> nextItemIds(int n);

protected:
    Database& db_;
};

}  // namespace kv::basedata
