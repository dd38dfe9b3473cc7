#pragma once

#include <QString>

#include "common/database.h"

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

// A fixed query condition (tblFindSeek.fSQL) is one condition on the kind's view, as checkCondition
// (sqlcondition.h) reads it: it may begin with "and" (it continues " where 1=1 "); column names, literals,
// operators, parentheses and a few harmless functions only. The empty text is valid and restricts nothing.
// `condition` gets the text without the leading "and", ready to be applied as "and (condition)".
bool isSingleCondition(const QString& text, QString* condition = nullptr);
// The user's fixed condition for one bill kind, without the leading "and"; empty when none. A stored
// text that is not one valid condition (not written by this program) throws DbError with
// fixedConditionFailedText(): the user's queries never run without their restriction.
QString fixedQueryCondition(Database& db, int userId, int typeId);
// Shown instead of any query of the kind while the user's fixed condition cannot run.
QString fixedConditionFailedText();

}  // namespace kv
