#pragma once

#include <QString>
#include <functional>
#include <utility>

#include "common/database.h"

namespace kv {

// Draws the next identifier of a tblMaxNum counter (names compare without letter case) in one
// atomic step: two sessions never get the same value. A missing counter row starts above
// `highestInUse` (the caller's max of the identifiers already stored). Inside an open transaction
// the step belongs to it (its row stays locked until that transaction ends); otherwise it commits
// at once.
qint64 nextId(Database& db, const QString& counter, qint64 highestInUse = 0);
// The same, asking for the highest identifier in use only when the counter row is missing.
qint64 nextId(Database& db, const QString& counter, const std::function<qint64()>& highestInUse);

// The same for the identifiers of `table` (column finterid): a missing counter row starts above the
// highest one stored. On PostgreSQL outside a transaction it is one statement that commits at once,
// so the counter row is locked only while that statement runs.
qint64 nextIdOf(Database& db, const QString& counter, const QString& table);

// PostgreSQL: nextIdOf as one statement, for a caller that sends it with others outside a transaction
// (Database::selectEachAfterCommitted): its one row holds the identifier, a missing counter row made by
// it. Throws DbError for a table name that is no plain identifier.
std::pair<QString, Params> nextIdStatement(const QString& counter, const QString& table);

// Gives back `id`, drawn outside a transaction for a write that failed, when it is still the
// counter's last: no other session has drawn one since. Otherwise it stays spent.
void giveBackId(Database& db, const QString& counter, qint64 id);

}  // namespace kv
