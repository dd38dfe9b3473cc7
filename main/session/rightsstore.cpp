#include "main/session/rightsstore.h"

#include "common/rows.h"

namespace vusk {

QString RightsStore::table() const {
    return subject_ == GrantSubject::User ? QStringLiteral("tblUserPrivillenge")
                                          : QStringLiteral("tblGroupPrivillenge");
}

QList<RightsGroup> RightsStore::groups() {
    QList<RightsGroup> out;
    kv::Rows q = db_.exec(QStringLiteral(
        "SELECT fitemid, fNumber, fName FROM tblSystemPrivillenge WHERE fisDetail = 0 ORDER BY fNumber"));
    while (q.next()) out << RightsGroup{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()};
    return out;
}

QList<RightRow> RightsStore::rights(int groupId, int subjectId) {
    QList<RightRow> out;
    kv::Rows q = db_.exec(
        QStringLiteral(
            "SELECT a.fitemid, a.fNumber, a.fName, coalesce(b.fPrivillengeId, 0) "
            "FROM tblSystemPrivillenge a LEFT OUTER JOIN %1 b ON b.fuserid = ? AND b.fPrivillengeId = "
            "a.fitemid WHERE a.fisDetail = 1 AND (? = 0 OR a.fParentId = ?) ORDER BY a.fNumber")
            .arg(table()),
        {subjectId, groupId, groupId});
    while (q.next())
        out << RightRow{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(),
                        q.value(3).toInt() > 0};
    return out;
}

bool RightsStore::save(int subjectId, const QList<RightRow>& shown) {
    if (shown.isEmpty()) return false;
    kv::Transaction tx(db_);
    for (const RightRow& r : shown) {
        db_.exec(QStringLiteral("DELETE FROM %1 WHERE fuserid = ? AND fPrivillengeId = ?").arg(table()),
                 {subjectId, r.id});
        if (r.granted)
            db_.exec(QStringLiteral("INSERT INTO %1 (fuserid, fPrivillengeId) VALUES (?, ?)").arg(table()),
                     {subjectId, r.id});
    }
    tx.commit();
    return true;
}

}  // namespace vusk
