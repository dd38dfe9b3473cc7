/*
 * Keeps two per-user settings for each bill kind: which columns are hidden, and one query
 * condition. Only hidden columns have rows in tblEntryVisible, so columns() builds the full list
 * from the layout tables and then lays those marks over it. Both save methods delete the user's
 * rows for the kind and insert the new state within one transaction, so a save replaces and never
 * merges.
 */
#include "main/session/columnstore.h"

#include "common/rights.h"
#include "common/rows.h"
#include "common/sqlcondition.h"

namespace vusk {

QList<int> entryVisibleKinds() { return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 77}; }
// The same kinds as above without 0, 17 and 77. Kind 10 is in neither list.
QList<int> findSeekKinds() { return {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16}; }

QList<BillKind> ColumnStore::billKinds(const QList<int>& kinds) {
    QList<BillKind> out;
    kv::Rows q = db_.exec(QStringLiteral("SELECT fTypeId, fNewBillName FROM tblMaxBillNo ORDER BY fTypeId"));
    // Loops over the table and not over `kinds`, so the order of `kinds` has no effect and a
    // number given twice there adds no second entry.
    while (q.next())
        if (kinds.contains(q.value(0).toInt())) out << BillKind{q.value(0).toInt(), q.value(1).toString()};
    return out;
}

QList<UserChoice> ColumnStore::ordinaryUsers() {
    QList<UserChoice> out;
    kv::Rows q = db_.exec(
        QStringLiteral("SELECT fuserid, fusername FROM tblUser WHERE fusertype = 0 ORDER BY fusername"));
    while (q.next()) out << UserChoice{q.value(0).toInt(), q.value(1).toString()};
    return out;
}

// Line columns get list 1 and result columns list 2. These are the values fBillTypeId holds, which
// the marking loop at the end depends on.
QList<ColumnRow> ColumnStore::columns(int typeId, int userId) {
    QList<ColumnRow> out;
    if (db_.hasTable(QStringLiteral("tblBillInfoEntry"))) {
        kv::Rows q =
            db_.exec(QStringLiteral(
                         "SELECT fFieldName, fCaption FROM tblBillInfoEntry WHERE fTypeId = ? ORDER BY fCol"),
                     {typeId});
        while (q.next()) out << ColumnRow{q.value(0).toString(), q.value(1).toString(), 1, false};
    }
    // Each layout table is tested on its own, so either one can be absent while the other still
    // supplies its columns.
    if (db_.hasTable(QStringLiteral("tblFindInfoEntry"))) {
        kv::Rows q = db_.exec(
            QStringLiteral(
                "SELECT fFieldName, fTitleName FROM tblFindInfoEntry WHERE fTypeId = ? ORDER BY fEntryId"),
            {typeId});
        while (q.next()) out << ColumnRow{q.value(0).toString(), q.value(1).toString(), 2, false};
    }
    kv::Rows q =
        db_.exec(QStringLiteral(
                     "SELECT fFieldName, fBillTypeId FROM tblEntryVisible WHERE fTypeId = ? AND fUserId = ?"),
                 {typeId, userId});
    while (q.next()) {
        const QString field = q.value(0).toString();
        const int list = q.value(1).toInt();
        // List and name must both match: a field hidden in list 1 stays visible in list 2. A mark
        // whose field is in no layout changes nothing.
        for (ColumnRow& r : out)
            if (r.list == list && r.fieldName.compare(field, Qt::CaseInsensitive) == 0) r.hidden = true;
    }
    return out;
}

// `rows` has to be the kind's complete list, because the delete also drops marks of columns that
// are not in it. With nothing hidden, the user's marks are just cleared.
void ColumnStore::saveColumns(int typeId, int userId, const QList<ColumnRow>& rows) {
    kv::Transaction tx(db_);
    db_.exec(QStringLiteral("DELETE FROM tblEntryVisible WHERE fUserId = ? AND fTypeId = ?"),
             {userId, typeId});
    for (const ColumnRow& r : rows)
        if (r.hidden)
            db_.exec(QStringLiteral("INSERT INTO tblEntryVisible (fUserId, fTypeId, fBillTypeId, fFieldName) "
                                    "VALUES (?, ?, ?, ?)"),
                     {userId, typeId, r.list, r.fieldName});
    tx.commit();
}

QString ColumnStore::condition(int typeId, int userId) {
    return db_
        .scalar(QStringLiteral("SELECT fSQL FROM tblFindSeek WHERE fTypeId = ? AND fUserId = ?"),
                {typeId, userId})
        .toString();
}

bool ColumnStore::saveCondition(int typeId, int userId, const QString& text, QString* message) {
    const kv::ConditionCheck check = kv::checkCondition(text);
    if (!check.ok) {
        if (message)
            *message = QStringLiteral("查询条件无效：只能输入一个条件，不能含有分号、注释或其它语句！\n") +
                       check.why;
        return false;
    }
    // the names must be columns of the kind's list view, or every query of the user would fail
    if (!check.columns.isEmpty()) {
        const QString view =
            db_.scalar(QStringLiteral("SELECT fView FROM tblFindInfo WHERE fTypeId = ?"), {typeId})
                .toString()
                .trimmed();
        // A view name that is not a plain identifier is never passed to columnsOf(). The column
        // list is then empty, and every column the condition names is refused.
        const QStringList columns = kv::isPlainIdentifier(view) ? db_.columnsOf(view) : QStringList();
        // Only the condition's side is lowered, so this relies on columnsOf() giving lower-case
        // names.
        for (const QString& c : check.columns)
            if (!columns.contains(c.toLower())) {
                if (message) *message = QStringLiteral("查询条件无效：单据列表中没有字段“%1”！").arg(c);
                return false;
            }
    }
    kv::Transaction tx(db_);
    db_.exec(QStringLiteral("DELETE FROM tblFindSeek WHERE fUserId = ? AND fTypeId = ?"), {userId, typeId});
    db_.exec(QStringLiteral("INSERT INTO tblFindSeek (fTypeId, fUserId, fSQL) VALUES (?, ?, ?)"),
             {typeId, userId, text});
    tx.commit();
    return true;
}

}  // namespace vusk
