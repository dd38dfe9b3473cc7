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

    // PostgreSQL: the statement that draws one id and commits at once, sent ahead of a transaction's
    // BEGIN (Database::selectEachAfterCommitted), so that sessions adding records at the same time wait
    // for each other's draw only, never for each other's transactions. Its one row is the id, none when
    // the counter row is missing (the write then draws in its transaction, nextItemId).
    static std::pair<QString, Params> idDrawnAtOnce();

    // Runs `write`, a transaction that may draw its record's id ahead of its BEGIN into `drawn`; a
    // failure that sent no COMMIT gives that id back while it is still the counter's last.
    template <class Write>
    auto givingBackOnFailure(const int& drawn, Write&& write) -> decltype(write()) {
        const quint64 commitsBefore = db_.commitsSent();
        try {
            return write();
        } catch (...) {
            if (drawn != 0 && db_.commitsSent() == commitsBefore) giveBack(drawn);
            throw;
        }
    }

private:
    void giveBack(int id) noexcept;

protected:
    Database& db_;
};

}  // namespace kv::basedata
