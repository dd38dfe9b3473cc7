#include "rights.h"

#include <QRegularExpression>
#include <QSet>

#include "connection.h"
#include "msgbox.h"
#include "session.h"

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
    return db.scalar(sql, {code, userId, userId}).toInt() > 0;
}

bool isHaveRight(Database& db, const QString& code) {
    if (session().isAdmin) return true;
    bool ok = false;
    try {
        ok = userHasGrant(db, session().userId, code);
    } catch (const DbError& e) {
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
    QString t = text.trimmed();
    static const QRegularExpression leadingAnd(QStringLiteral("^and\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
    const bool hadAnd = leadingAnd.match(t).hasMatch();
    if (hadAnd) t = t.mid(3).trimmed();
    if (condition) condition->clear();
    if (t.isEmpty()) return !hadAnd;
    static const QSet<QString> forbidden = {
        QStringLiteral("select"), QStringLiteral("insert"),   QStringLiteral("update"),
        QStringLiteral("delete"), QStringLiteral("drop"),     QStringLiteral("alter"),
        QStringLiteral("create"), QStringLiteral("exec"),     QStringLiteral("execute"),
        QStringLiteral("union"),  QStringLiteral("truncate"), QStringLiteral("into"),
        QStringLiteral("grant"),  QStringLiteral("revoke"),   QStringLiteral("declare"),
        QStringLiteral("merge"),  QStringLiteral("copy"),     QStringLiteral("attach"),
        QStringLiteral("detach"), QStringLiteral("pragma"),   QStringLiteral("vacuum"),
        QStringLiteral("commit"), QStringLiteral("rollback"), QStringLiteral("begin"),
        QStringLiteral("from"),   QStringLiteral("where"),    QStringLiteral("having"),
        QStringLiteral("order"),  QStringLiteral("group"),    QStringLiteral("limit"),
        QStringLiteral("set")};
    int depth = 0;
    QString word;
    auto wordOk = [&]() {
        const bool ok = !forbidden.contains(word.toLower());
        word.clear();
        return ok;
    };
    for (int i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == u'\'' || c == u'"') {
            if (!wordOk()) return false;
            // a doubled quote inside a literal stands for itself
            int j = i + 1;
            for (;; ++j) {
                if (j >= t.size()) return false;
                if (t[j] == c) {
                    if (j + 1 < t.size() && t[j + 1] == c) {
                        ++j;
                        continue;
                    }
                    break;
                }
            }
            i = j;
            continue;
        }
        if (c.isLetterOrNumber() || c == u'_') {
            word += c;
            continue;
        }
        if (!wordOk()) return false;
        if (c == u';' || c == u'`' || c == u'[' || c == u']') return false;
        if (c == u'-' && i + 1 < t.size() && t[i + 1] == u'-') return false;
        if (c == u'/' && i + 1 < t.size() && t[i + 1] == u'*') return false;
        if (c == u'*' && i + 1 < t.size() && t[i + 1] == u'/') return false;
        if (c == u'(') ++depth;
        if (c == u')' && --depth < 0) return false;
    }
    if (!wordOk() || depth != 0) return false;
    if (condition) *condition = t;
    return true;
}

QString fixedQueryCondition(Database& db, int userId, int typeId) {
    const QString stored =
        db.scalar(QStringLiteral("SELECT fSQL FROM tblFindSeek WHERE fUserId = ? AND fTypeId = ?"),
                  {userId, typeId})
            .toString();
    QString condition;
    if (!isSingleCondition(stored, &condition)) return {};
    return condition;
}

}  // namespace kv
