/*
 * Stores the entries of list classes in tblSubType and the class definitions in tblItemClass.
 * Typed text is brought to its storable, trimmed form first; the write then runs in a retried
 * transaction that reads the current rows, refuses with BaseDataError where a rule fails, and
 * commits last. Adding and changing an entry share one set of checks. Entry ids come from the
 * counter shared with tree records, while class ids are worked out from the highest one stored.
 */
#include "basedata/listentries.h"

#include <algorithm>

#include "common/codekey.h"
#include "common/textcheck.h"
#include "common/transaction.h"

namespace kv::basedata {

std::optional<Record> ListEntries::listEntry(int entryId) {
    const std::vector<QVariantList> rows = db_.select(
        QStringLiteral("SELECT fitemid, fNumber, fName, fitemclassid FROM tblSubType WHERE fitemid = ?"),
        {entryId});
    if (rows.empty()) return std::nullopt;
    const QVariantList& row = rows.front();
    Record r;
    r.id = row[0].toInt();
    r.number = row[1].toString();
    r.name = row[2].toString();
    r.classId = row[3].toInt();
    r.locked = false;
    r.shortNumber = r.number;
    return r;
}

QList<Record> ListEntries::listEntries(int classId) {
    QList<Record> out;
    kv::Rows q = db_.exec(
        QStringLiteral("SELECT fitemid FROM tblSubType WHERE fitemclassid = ? ORDER BY fNumber"), {classId});
    // The ids are gathered before listEntry runs its own query for each; an entry deleted in
    // between comes back empty and is skipped.
    QList<int> ids;
    while (q.next()) ids << q.value(0).toInt();
    for (int id : ids)
        if (auto r = listEntry(id)) out << *r;
    return out;
}

// The rules an entry must meet before it is written. selfId is the entry being changed, so its own
// row does not count as a duplicate; a new entry passes 0.
static void checkListEntry(Database& db, int classId, const QString& number, const QString& name,
                           int selfId) {
    if (number.trimmed().isEmpty()) throw BaseDataError(QStringLiteral("代码不能为空！"));
    if (name.trimmed().isEmpty()) throw BaseDataError(QStringLiteral("名称不能为空！"));
    if (hasControlChars(number.trimmed())) throw BaseDataError(controlCharsText(QStringLiteral("代码")));
    if (hasControlChars(name.trimmed())) throw BaseDataError(controlCharsText(QStringLiteral("名称")));
    // QString::size counts UTF-16 units, so a character outside the basic plane counts as two.
    if (number.trimmed().size() > 50 || name.trimmed().size() > 50)
        throw BaseDataError(QStringLiteral("代码和名称不能超过50个字符！"));
    // one code, one entry, whatever the case of its letters (the class as a filter: see common/codekey.h)
    const std::vector<QVariantList> taken = kv::rowsOfCode(
        db,
        QStringLiteral("SELECT fNumber FROM tblSubType WHERE fitemclassid + 0 = ? AND fitemid <> ? AND %1"),
        QStringLiteral("fNumberKey"), {classId, selfId}, number.trimmed(), 0);
    // The message quotes the stored code, not the typed one: typing ab1 where AB1 exists reports
    // AB1.
    if (!taken.empty())
        throw BaseDataError(QStringLiteral("代码 %1 已经存在，不能重复！").arg(taken[0][0].toString()));
    // Names are compared directly with =, with no key as for codes, and within the class only, so
    // two classes may hold the same name.
    if (db.scalar(
              QStringLiteral(
                  "SELECT count(*) FROM tblSubType WHERE fitemclassid = ? AND fName = ? AND fitemid <> ?"),
              {classId, name.trimmed(), selfId})
            .toInt() > 0)
        throw BaseDataError(QStringLiteral("名称 %1 已经存在，不能重复！").arg(name.trimmed()));
}

int ListEntries::addListEntry(int classId, const QString& typedNumber, const QString& typedName) {
    const QString number = storableTrimmed(typedNumber), name = storableTrimmed(typedName);
    const auto c = classInfo(classId);
    if (!c || c->isTree()) throw BaseDataError(QStringLiteral("其它资料类别 %1 不存在！").arg(classId));
    // Declared outside the transaction because givingBackOnFailure keeps a reference to it and
    // reads the id after a failure; 0 means none was drawn.
    int drawn = 0;
    int* const draws = db_.inTransaction() ? nullptr : &drawn;  // a joined transaction draws as it writes
    return givingBackOnFailure(drawn, [&] {
        return kv::inRetriedTransaction(db_, [&](JoiningTransaction& tx) {
            holdCode(classId, number, draws);
            checkListEntry(db_, classId, number, name, 0);
            // An id drawn ahead is used as it is. With a null draws pointer, drawn stays 0 and the
            // id is taken from the counter here, within the transaction.
            const int id = drawn != 0 ? drawn : nextItemId();
            db_.exec(
                QStringLiteral("INSERT INTO tblSubType (fitemid, fNumber, fName, fitemclassid, fNumberKey) "
                               "VALUES (?, ?, ?, ?, ?)"),
                {id, number, name, classId, kv::codeKey(number)});
            tx.commit();
            return id;
        });
    });
}

void ListEntries::changeListEntry(int entryId, const QString& typedNumber, const QString& typedName) {
    const QString number = storableTrimmed(typedNumber), name = storableTrimmed(typedName);
    kv::inRetriedTransaction(db_, [&](JoiningTransaction& tx) {
        // Read inside the body so each attempt sees the present row; the class comes from it,
        // which means an entry keeps its class.
        const auto r = listEntry(entryId);
        if (!r) throw BaseDataError(QStringLiteral("该资料已不存在！"));
        holdCode(r->classId, number);
        checkListEntry(db_, r->classId, number, name, entryId);
        db_.exec(
            QStringLiteral("UPDATE tblSubType SET fNumber = ?, fNumberKey = ?, fName = ? WHERE fitemid = ?"),
            {number, kv::codeKey(number), name, entryId});
        // r was read before the update, so the old code is compared with the new one here. If
        // needed, the key goes in again by a statement that leaves fNumber alone.
        if (kv::keyWrittenAgain(r->number, number))
            db_.exec(QStringLiteral("UPDATE tblSubType SET fNumberKey = ? WHERE fitemid = ?"),
                     {kv::codeKey(number), entryId});
        tx.commit();
    });
}

void ListEntries::removeListEntry(int entryId) {
    kv::inRetriedTransaction(db_, [&](JoiningTransaction& tx) {
        const auto r = listEntry(entryId);
        if (!r) throw BaseDataError(QStringLiteral("该资料已不存在！"));
        // Asked within the deleting transaction; the text names where the entry is used, and empty
        // means it is free.
        const QString use = usedBy(entryId);
        if (!use.isEmpty())
            throw BaseDataError(
                QStringLiteral("%1 %2 已在%3中使用，不能删除！").arg(r->number, r->name, use));
        db_.exec(QStringLiteral("DELETE FROM tblSubType WHERE fitemid = ?"), {entryId});
        tx.commit();
    });
}

int ListEntries::addListClass(const QString& name) {
    const QString n = storableTrimmed(name);
    if (n.isEmpty()) throw BaseDataError(QStringLiteral("类别名称不能为空！"));
    if (hasControlChars(n)) throw BaseDataError(controlCharsText(QStringLiteral("类别名称")));
    if (n.size() > 50) throw BaseDataError(QStringLiteral("类别名称不能超过50个字符！"));
    return kv::inRetriedTransaction(db_, [&](JoiningTransaction& tx) {
        // The name is looked for among all classes, tree classes included, since the query has no
        // filter by type.
        if (db_.scalar(QStringLiteral("SELECT count(*) FROM tblItemClass WHERE fItemName = ?"), {n}).toInt() >
            0)
            throw BaseDataError(QStringLiteral("类别 %1 已经存在！").arg(n));
        // user classes from 100 on, below the import's pseudo-classes 9001/9002
        const int id = std::max(
            100,
            db_
                    .scalar(QStringLiteral(
                        "SELECT coalesce(max(fitemclassid), 0) FROM tblItemClass WHERE fitemclassid < 9000"))
                    .toInt() +
                1);
        // The id is one above the highest below 9000: 104 gives 105, a highest id under 100 gives
        // 100, and 8999 gives 9000, which is refused. Gaps lower down are not filled.
        if (id >= 9000) throw BaseDataError(QStringLiteral("类别数已满！"));
        db_.exec(QStringLiteral(
                     "INSERT INTO tblItemClass (fitemclassid, fItemName, fItemTable, fItemType, fviewname) "
                     "VALUES (?, ?, 'tblSubType', '1', '')"),
                 {id, n});
        tx.commit();
        return id;
    });
}

void ListEntries::renameClass(int classId, const QString& name) {
    const QString n = storableTrimmed(name);
    if (n.isEmpty()) throw BaseDataError(QStringLiteral("类别名称不能为空！"));
    if (hasControlChars(n)) throw BaseDataError(controlCharsText(QStringLiteral("类别名称")));
    if (n.size() > 50) throw BaseDataError(QStringLiteral("类别名称不能超过50个字符！"));
    kv::inRetriedTransaction(db_, [&](JoiningTransaction& tx) {
        if (db_.scalar(QStringLiteral(
                           "SELECT count(*) FROM tblItemClass WHERE fItemName = ? AND fitemclassid <> ?"),
                       {n, classId})
                .toInt() > 0)
            throw BaseDataError(QStringLiteral("类别 %1 已经存在！").arg(n));
        // Both engines count a matched row even if the name stays the same, so a count other than
        // 1 means the class is gone.
        if (db_.execAffected(QStringLiteral("UPDATE tblItemClass SET fItemName = ? WHERE fitemclassid = ?"),
                             {n, classId}) != 1)
            throw BaseDataError(QStringLiteral("该类别已不存在！"));
        tx.commit();
    });
}

void ListEntries::removeListClass(int classId) {
    kv::inRetriedTransaction(db_, [&](JoiningTransaction& tx) {
        const auto c = classInfo(classId);
        if (!c) throw BaseDataError(QStringLiteral("该类别已不存在！"));
        if (c->isTree()) throw BaseDataError(QStringLiteral("系统类别 %1 不能删除！").arg(c->name));
        // Only the definition row is deleted below, so entries still carrying this class id would
        // be left without a class.
        if (db_.scalar(QStringLiteral("SELECT count(*) FROM tblSubType WHERE fitemclassid = ?"), {classId})
                .toInt() > 0)
            throw BaseDataError(QStringLiteral("类别 %1 下有资料，不能删除！").arg(c->name));
        db_.exec(QStringLiteral("DELETE FROM tblItemClass WHERE fitemclassid = ?"), {classId});
        tx.commit();
    });
}

}  // namespace kv::basedata
