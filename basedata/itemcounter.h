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

    // The id of one record a transaction about to begin writes, drawn and committed at once on
    // PostgreSQL, so that sessions adding records at the same time wait for each other's draw only, not
    // for each other's transactions. 0 on SQLite (whose writers take turns anyway) and inside an open
    // transaction: the write then draws its id itself (nextItemId). `write(id)` runs the transaction; a
    // failure that sent no COMMIT gives the id back while it is still the counter's last.
    template <class Write>
    auto withIdDrawnFirst(Write&& write) -> decltype(write(0)) {
        const int id = db_.engine() == Engine::PostgreSQL && !db_.inTransaction() ? nextItemId() : 0;
        const quint64 commitsBefore = db_.commitsSent();
        try {
            return write(id);
        } catch (...) {
            if (id != 0 && db_.commitsSent() == commitsBefore) giveBack(id);
            throw;
        }
    }

private:
    void giveBack(int id) noexcept;

protected:
    Database& db_;
};

}  // namespace kv::basedata
