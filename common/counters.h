#pragma once

#include <QString>

#include "database.h"

namespace kv {

// Draws the next identifier of a tblMaxNum counter (names compare without letter case) in one
// atomic step: two sessions never get the same value. A missing counter row starts above
// `highestInUse` (the caller's max of the identifiers already stored). Inside an open transaction
// the step belongs to it; otherwise it commits at once.
qint64 nextId(Database& db, const QString& counter, qint64 highestInUse = 0);

}  // namespace kv
