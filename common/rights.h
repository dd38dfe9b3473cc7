#pragma once

#include <QString>

#include "database.h"

namespace kv {

// True when the user, or any group of the user, holds the right `code` (tblSystemPrivillenge.fNumber).
// Administrators are not asked about: callers test the session's flag first.
bool userHasGrant(Database& db, int userId, const QString& code);

// The check before a window opens or an action runs, for the session's user: administrators pass
// without touching the database; otherwise the grants are read now (a revoked right counts at once)
// and a refusal shows "您无此权限！请与系统管理员联系".
bool isHaveRight(const QString& code);
// The same on a connection the caller already holds.
bool isHaveRight(Database& db, const QString& code);

}  // namespace kv
