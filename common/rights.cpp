/*
 * Answers whether a user holds a right and supplies the condition that narrows a user's queries.
 * Both isHaveRight overloads let administrators through first, then rest on the count in
 * userHasGrant and report a refusal in a message box. fixedQueryCondition passes stored text
 * through isSingleCondition and throws when it does not pass.
 */
#include "common/rights.h"

#include "common/connection.h"
#include "common/msgbox.h"
#include "common/session.h"
#include "common/sqlcondition.h"

namespace kv {

namespace {
const QString kRefused = QStringLiteral("您无此权限！请与系统管理员联系");
}

bool userHasGrant(Database& db, int userId, const QString& code) {
    const QString sql = QStringLiteral(
        "SELECT count(*) FROM tblSystemPrivillenge b WHERE b.fNumber = ? AND ("
        " EXISTS (SELECT 1 FROM tblUserPrivillenge a WHERE a.fuserid = ? AND a.fPrivillengeId = b.fitemid)"
        " OR EXISTS (SELECT 1 FROM tblGroupPrivillenge g JOIN tblUserGroupRelation r ON r.fGroupId = "
        "g.fuserid"
        "            WHERE r.fUserId = ? AND g.fPrivillengeId = b.fitemid))");
    // The values bind in order: the code, then the user's id once for each EXISTS. A right held
    // both directly and through two groups still counts its row once; an unknown code counts 0.
    return db.scalar(sql, {code, userId, userId}).toInt() > 0;
}

bool isHaveRight(Database& db, const QString& code) {
    if (session().isAdmin) return true;
    bool ok = false;
    try {
        ok = userHasGrant(db, session().userId, code);
    } catch (const DbError& e) {
        // A failed read counts as no right; returning here keeps the refusal box from following
        // the error's.
        msgBox(e.text(), QMessageBox::Critical);
        return false;
    }
    if (!ok) msgBox(kRefused, QMessageBox::Warning);
    return ok;
}

bool isHaveRight(const QString& code) {
    if (session().isAdmin) return true;
    if (!openDB(0)) return false;
    DBScope scope;
    return isHaveRight(sharedDB(), code);
}

bool isSingleCondition(const QString& text, QString* condition) {
    const ConditionCheck c = checkCondition(text);
    // A refused text leaves `condition` empty, just as a valid empty one does, so only the return
    // value tells them apart.
    if (condition) *condition = c.ok ? c.condition : QString();
    return c.ok;
}

QString fixedQueryCondition(Database& db, int userId, int typeId) {
    const QString stored =
        db.scalar(QStringLiteral("SELECT fSQL FROM tblFindSeek WHERE fUserId = ? AND fTypeId = ?"),
                  {userId, typeId})
            .toString();
    QString condition;
    if (!isSingleCondition(stored, &condition))
        throw DbError(DbErrorKind::Statement, fixedConditionFailedText());
    return condition;
}

QString fixedConditionFailedText() {
    return QStringLiteral("您的固定查询条件无法执行,不能查询,请与系统管理员联系！");
}

}  // namespace kv
