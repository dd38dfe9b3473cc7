/*
 * Keeps the tree in tblItem and the class's own table in step as records are added, changed,
 * locked and deleted. A write of a new or altered code first tests its text, then holds the code,
 * then looks for a stored twin, then finds its group, and only then writes rows; the hold must
 * come before the look-up. Bodies given to inRetriedTransaction can run more than once, so change
 * and remove read the record inside them. Deletion is decided by usedBy, which searches a
 * process-wide list of tables that callers can extend.
 */
#include "basedata/groupsandcodes.h"

#include <QSqlRecord>

#include "common/codekey.h"
#include "common/stock/kindtraits.h"
#include "common/textcheck.h"
#include "common/transaction.h"

namespace kv::basedata {

namespace {

// The list is built on the first call and returned by reference, so entries appended through
// addUsageTables stay for the life of the process. Order matters: usedBy reports the first table
// that matches, so the built-in entries are asked before the added ones.
QList<UsageTable>& registry() {
    using kv::KindTables;
    // a bill table's user fields are those of the kinds whose records keep their bills there
    const auto header = [](const char* table, QStringList columns, const char* caption) {
        const QString name = QLatin1String(table);
        return UsageTable{name, std::move(columns), QString::fromUtf8(caption), KindTables::withHeader(name)};
    };
    // The closing true sets layoutLines, which sends usedBy to tblBillInfoEntry for the kinds'
    // extra fields instead of tblBillInfo.
    const auto lines = [](const char* table, QStringList columns, const char* caption) {
        const QString name = QLatin1String(table);
        return UsageTable{name, std::move(columns), QString::fromUtf8(caption), KindTables::withLines(name),
                          true};
    };
    // Entries written with bare braces give no kinds, so usedBy searches just the columns listed
    // for them. The mixed case of the column names does no harm, as they are lowered before they
    // are compared with the table's own.
    static QList<UsageTable> tables = {
        header("icstockbill",
               {"fstockid1", "fstockid2", "fsupplyid", "fcustomerid", "fdeptid", "fempid", "fsaleid",
                "fmanagerid", "ffmanagerid", "fsmanagerid"},
               "库存单据"),
        lines("icstockbillentry",
              {"fitemid", "fstockid", "fstockid1", "fstockid2", "fstockplaceid", "fsb", "fsf", "fdj"},
              "库存单据"),
        header("icorderbill",
               {"fsupplyid", "fcustomerid", "fstockid1", "fdeptid", "fempid", "fsaleid", "fmanagerid"},
               "订单"),
        lines("icorderbillentry", {"fitemid", "fstockid", "fsb", "fsf", "fdj"}, "订单"),
        header("icnoticebill", {"fcustomerid", "fstockid1", "fdeptid", "fempid", "fsaleid", "fmanagerid"},
               "发货通知单"),
        lines("icnoticebillentry", {"fitemid", "fstockid", "fstockplaceid", "fsb", "fsf", "fdj"},
              "发货通知单"),
        header("icsale", {"fcustomerid", "fdeptid", "fempid", "fsaleid", "fmanagerid"}, "销售发票"),
        lines("icsaleentry", {"fitemid", "fstockid", "fsb", "fsf", "fdj"}, "销售发票"),
        header("tblMoney", {"fcustomerid", "fsupplyid", "fdeptid", "fempid"}, "收付款单"),
        {QStringLiteral("tblTimeStock"),
         {"fitemid", "fstockid", "fstockplaceid", "fsb", "fsf", "fdj"},
         QStringLiteral("即时库存")},
        {QStringLiteral("tblStockBal"),
         {"fitemid", "fstockid", "fstockplaceid", "fsb", "fsf", "fdj"},
         QStringLiteral("期间库存余额")},
        {QStringLiteral("tblcustbal"), {"fcustid"}, QStringLiteral("应收款期初余额")},
        {QStringLiteral("tblsuppbal"), {"fsupplyid"}, QStringLiteral("应付款期初余额")},
        {QStringLiteral("ICItem"), {"fH"}, QStringLiteral("物料的关联物料")},
        {QStringLiteral("tblStockPlace"), {"fStockId"}, QStringLiteral("库位")},
        {QStringLiteral("icitem2"),
         {"fDeptId", "fProductId", "fSupplyId", "fStockPlaceId"},
         QStringLiteral("模具")},
        {QStringLiteral("tblMJUse"), {"fitemid", "fdeptid"}, QStringLiteral("模具使用记录")},
        {QStringLiteral("tblMJRecord"), {"fitemid", "fdeptid"}, QStringLiteral("模具记录")},
    };
    return tables;
}

// Records whose codes equal a typed code but for the case of their letters, the exact one first: the
// code names the first when it is exact or alone; several that differ from it only in case name none.
bool namesFirst(qsizetype found, const QString& firstNumber, const QString& typed) {
    // Relies on the exact code being sorted first. With AB and Ab stored, typing AB names the
    // first, while typing ab finds two and equals neither, so it names none.
    return found == 1 || (found > 1 && firstNumber == typed);
}

// The advisory locks of base-data codes on PostgreSQL: (kClassLocks, class) for a class's codes as a
// whole, shared by a write of one code and taken alone by an import's set of rows; (class, hash of a
// key) for one code. Class ids are far below kClassLocks, so the two kinds never meet.
constexpr qint32 kClassLocks = 0x6b76636c;  // "kvcl"

// Two keys that happen to share a hash merely share a lock: one writer waits for the other, and
// the result is still right. The result is signed because the two-argument advisory lock functions
// take 32-bit signed integers.
qint32 keyHash(const QString& key) {
    quint32 h = 2166136261u;  // FNV-1a over the key's UTF-8: the same in every session and release
    for (const char c : key.toUtf8()) {
        // Where char is signed, a UTF-8 byte above 0x7f would widen to a negative number and flip
        // the high bits too; the cast keeps the hash equal on every platform, which sessions on
        // different machines need to meet on one lock.
        h ^= quint8(c);
        h *= 16777619u;
    }
    return qint32(h);
}

}  // namespace

// The dot rules leave no zero-length segment: A.B passes, while .A, A. and A..B are refused.
// findHead depends on this, since it cuts at the last dot and takes both sides as they are.
QString GroupsAndCodes::codeFormatError(const QString& number) {
    if (number.trimmed().isEmpty()) return QStringLiteral("代码不能为空！");
    // Tested on the trimmed text, so a tab or line break at either end is not reported here but by
    // the format message below.
    if (hasControlChars(number.trimmed())) return controlCharsText(QStringLiteral("代码"));
    if (number.size() > 100) return QStringLiteral("代码不能超过100个字符！");
    if (number != number.trimmed() || number.startsWith(u'.') || number.endsWith(u'.') ||
        number.contains(QLatin1String("..")))
        return QStringLiteral("代码 %1 格式不正确！").arg(number);
    return {};
}

// Looks for the direct parent only; the levels above it are taken from what that group's row
// already stores. `p` is reset first, so on None and Several it holds the defaults and not a
// half-filled place.
GroupsAndCodes::HeadFound GroupsAndCodes::findHead(int classId, const QString& number, int selfId,
                                                   Placement* p) {
    *p = Placement{};
    // The code 01.02.003 is cut into the head 01.02 and the short number 003. A code without a dot
    // is a root: it keeps the defaults, parent 0, depth 1 and prefix ".".
    const int cut = number.lastIndexOf(u'.');
    if (cut < 0) {
        p->shortNumber = number;
        return HeadFound::One;
    }
    const QString parentCode = number.left(cut);
    // the group of the code's head whatever the case of its letters, the exact one first
    const std::vector<QVariantList> rows = kv::rowsOfCode(
        db_,
        QStringLiteral("SELECT fitemid, fDepth, fNBNumber, fNumber FROM tblItem WHERE fitemclassid + 0 = ? "
                       "AND fisDetail = 0 AND fitemid <> ? AND %1"),
        QStringLiteral("fNumberKey"), {classId, selfId}, parentCode, 3);
    if (rows.empty()) return HeadFound::None;
    if (!namesFirst(qsizetype(rows.size()), rows[0][3].toString(), parentCode)) return HeadFound::Several;
    p->parentId = rows[0][0].toInt();
    p->depth = rows[0][1].toInt() + 1;
    p->nbPrefix = rows[0][2].toString();
    // A group stored without a path gets one made from its own id: for parent 17 the prefix is
    // ".17.", and a record 42 placed there ends up with ".17.42.".
    if (p->nbPrefix.isEmpty()) p->nbPrefix = QStringLiteral(".%1.").arg(p->parentId);
    p->shortNumber = number.mid(cut + 1);
    return HeadFound::One;
}

GroupsAndCodes::Placement GroupsAndCodes::place(int classId, const QString& number, int selfId) {
    Placement p;
    const HeadFound found = findHead(classId, number, selfId, &p);
    if (found == HeadFound::One) return p;
    // A dot is certain to be found here, because findHead answers One for a code that has none.
    const QString parentCode = number.left(number.lastIndexOf(u'.'));
    if (found == HeadFound::None)
        throw BaseDataError(QStringLiteral("上级类别 %1 不存在，代码 %2 无法归类！请先增加类别 %1。")
                                .arg(parentCode, number));
    throw BaseDataError(
        QStringLiteral("上级类别 %1 有几个只差字母大小写的类别，代码 %2 无法归类！").arg(parentCode, number));
}

// Counts direct children, groups and details alike. That is enough to tell whether a group is
// empty, since anything deeper hangs below a direct child.
int GroupsAndCodes::memberCount(int classId, int groupId) {
    // a group's members are of its class: the class leads the index of parents
    return db_
        .scalar(QStringLiteral("SELECT count(*) FROM tblItem WHERE fitemclassid = ? AND fParentid = ?"),
                {classId, groupId})
        .toInt();
}

// Returns the stored spelling, not the typed one: with AB stored, asking for ab gives AB, which
// lets the message show the user the record that is in the way.
QString GroupsAndCodes::takenCode(int classId, const QString& number, int selfId) {
    const std::vector<QVariantList> taken = kv::rowsOfCode(
        db_, QStringLiteral("SELECT fNumber FROM tblItem WHERE fitemclassid + 0 = ? AND fitemid <> ? AND %1"),
        QStringLiteral("fNumberKey"), {classId, selfId}, number, 0);
    return taken.empty() ? QString() : taken[0][0].toString();
}

void GroupsAndCodes::checkCode(int classId, const QString& number, const QString& name, int selfId,
                               const QString& ownCode, int* drawnId) {
    // The text checks come first because they need no database: a malformed code or name is
    // refused before a lock is taken.
    const QString err = codeFormatError(number);
    if (!err.isEmpty()) throw BaseDataError(err);
    if (name.trimmed().isEmpty()) throw BaseDataError(QStringLiteral("名称不能为空！"));
    if (hasControlChars(name.trimmed())) throw BaseDataError(controlCharsText(QStringLiteral("名称")));
    if (name.size() > 100) throw BaseDataError(QStringLiteral("名称不能超过100个字符！"));
    // a record keeps its own code, also where an earlier release stored a twin of it
    if (selfId != 0 && number == ownCode) return;
    // The hold has to precede the look-up. Two sessions adding ab and AB could otherwise both find
    // nothing and both insert, and the unique index would accept the pair.
    holdCode(classId, number, drawnId);
    // one code, one record, whatever the case of its letters; the message names the stored code
    if (const QString taken = takenCode(classId, number, selfId); !taken.isEmpty())
        throw BaseDataError(QStringLiteral("代码 %1 已经存在，不能重复！").arg(taken));
}

void GroupsAndCodes::holdCode(int classId, const QString& number, int* drawnId) {
    // SQLite's write transaction holds the whole file from its BEGIN already
    if (db_.engine() != Engine::PostgreSQL) return;
    // The shared class lock lets writers of different codes run side by side, yet makes them wait
    // for a holder of classHold. The second lock hashes the case-blind key, so spellings that
    // differ only in case compete for the same one. Both are transaction locks, released by commit
    // or rollback.
    const std::vector<std::pair<QString, Params>> locks{
        {QStringLiteral("SELECT pg_advisory_xact_lock_shared(?, ?)"), {kClassLocks, classId}},
        {QStringLiteral("SELECT pg_advisory_xact_lock(?, ?)"), {classId, keyHash(kv::codeKey(number))}}};
    // A non-zero id means an earlier run of a retried body has already drawn one; it is kept, and
    // just the locks are taken again.
    if (!drawnId || *drawnId != 0) {
        db_.selectEach(locks);
        return;
    }
    std::vector<QVariantList> id;
    db_.selectEachAfterCommitted(idDrawnAtOnce(), &id, locks);
    // With no row returned the id stays 0, and insertTreeRow then draws one itself.
    if (!id.empty()) *drawnId = id.front().front().toInt();
}

// Takes exclusively the same lock pair that holdCode takes shared, so it waits for running
// single-code writers and then keeps new ones out. The statements are only returned; nothing is
// held until the caller sends them.
kv::Statements GroupsAndCodes::classHold(int classId) const {
    if (db_.engine() != Engine::PostgreSQL) return {};
    return {{QStringLiteral("SELECT pg_advisory_xact_lock(?, ?)"), {kClassLocks, classId}}};
}

int GroupsAndCodes::addGroup(int classId, const QString& typedNumber, const QString& typedName) {
    const QString number = storableText(typedNumber), name = storableTrimmed(typedName);
    // Called outside the transaction body, which leaves holdCode's statements as the first thing
    // sent there, as drawing an id ahead of BEGIN requires.
    treeClass(classId);
    // Declared outside the retried body so that a second run finds the id drawn by the first. That
    // id was committed separately and a rollback does not return it, hence the wrapper that gives
    // it back on failure.
    int drawn = 0;
    int* const draws = db_.inTransaction() ? nullptr : &drawn;  // a joined transaction draws as it writes
    return givingBackOnFailure(drawn, [&] {
        return kv::inRetriedTransaction(db_, [&](JoiningTransaction& tx) {
            checkCode(classId, number, name, 0, {}, draws);
            const Placement p = place(classId, number, 0);
            const int id = insertTreeRow(classId, number, name, p, false, drawn);
            tx.commit();
            return id;
        });
    });
}

// Follows the same path as addGroup, but writes two rows under one id, in tblItem and in the
// class's table. Both belong to one transaction, so a failure in the second also undoes the first.
int GroupsAndCodes::addDetail(int classId, const QString& typedNumber, const QString& typedName,
                              const FieldValues& values) {
    const QString number = storableText(typedNumber), name = storableTrimmed(typedName);
    const ClassInfo c = treeClass(classId);
    int drawn = 0;
    int* const draws = db_.inTransaction() ? nullptr : &drawn;  // a joined transaction draws as it writes
    return givingBackOnFailure(drawn, [&] {
        return kv::inRetriedTransaction(db_, [&](JoiningTransaction& tx) {
            checkCode(classId, number, name, 0, {}, draws);
            const Placement p = place(classId, number, 0);
            columnValues(classId, values, true);  // bad values are refused before the rows are written
            const int id = insertTreeRow(classId, number, name, p, true, drawn);
            insertClassRow(c, id, number, name, values);
            tx.commit();
            return id;
        });
    });
}

int GroupsAndCodes::insertTreeRow(int classId, const QString& number, const QString& name, const Placement& p,
                                  bool isDetail, int drawn) {
    // The id must be known before the insert, because fNBNumber ends with it.
    const int id = drawn != 0 ? drawn : nextItemId();
    db_.execAffected(
        QStringLiteral(
            "INSERT INTO tblItem (fitemid, fNumber, fName, fitemclassid, fParentid, fisDetail, "
            "fDepth, fIsLock, fNBNumber, fShortNumber, fNumberKey) VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, "
            "?, ?)"),
        {id, number, name.trimmed(), classId, p.parentId, isDetail ? 1 : 0, p.depth,
         p.nbPrefix + QString::number(id) + u'.', p.shortNumber, kv::codeKey(number)});
    return id;
}

// Column names cannot be bound as parameters, so they are joined into the statement text while the
// values are bound. The three lists grow together; an entry added to one without the others would
// shift values into the wrong columns.
void GroupsAndCodes::insertClassRow(const ClassInfo& c, int id, const QString& number, const QString& name,
                                    const FieldValues& values) {
    const auto cols = columnValues(c.id, values, true);
    QStringList names{QStringLiteral("fitemid"), QStringLiteral("fnumber"), QStringLiteral("fname")};
    Params params{id, number, name.trimmed()};
    QStringList marks{QStringLiteral("?"), QStringLiteral("?"), QStringLiteral("?")};
    for (const auto& [col, v] : cols) {
        names << col;
        params.push_back(Value(v));
        marks << valueMark(v);
    }
    db_.execAffected(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(c.table, names.join(u','), marks.join(u',')),
        params);
}

// A changed code moves the record to the group its new head names; an unchanged one leaves parent,
// depth and path as stored. Fields in `values` apply to details only and are ignored for a group.
void GroupsAndCodes::change(int itemId, const QString& typedNumber, const QString& typedName,
                            const FieldValues& values) {
    const QString number = storableText(typedNumber), name = storableTrimmed(typedName);
    kv::inRetriedTransaction(db_, [&](JoiningTransaction& tx) {
        // Read inside the transaction so that a repeated run judges the record as it stands then,
        // not as it stood before the first try.
        const auto r = record(itemId);
        if (!r) throw BaseDataError(QStringLiteral("该资料已不存在！"));
        const ClassInfo c = treeClass(r->classId);
        checkCode(r->classId, number, name, itemId, r->number);
        Placement p;
        QString nb = r->nbNumber;
        int parentId = r->parentId, depth = r->depth;
        QString shortNumber = r->shortNumber;
        if (number != r->number) {
            // The members' own codes begin with this group's code. Renaming 01 to 03 would leave
            // 01.02 below a group whose code is no longer its head.
            if (!r->isDetail && memberCount(r->classId, itemId) > 0)
                throw BaseDataError(QStringLiteral("类别 %1 下有下级资料，不能修改代码！").arg(r->number));
            p = place(r->classId, number, itemId);
            parentId = p.parentId;
            depth = p.depth;
            // The path keeps the record's own id as its last step, so only the part before it
            // changes: moving record 42 from the root to group 17 turns ".42." into ".17.42.".
            nb = p.nbPrefix + QString::number(itemId) + u'.';
            shortNumber = p.shortNumber;
        }
        db_.execAffected(
            QStringLiteral(
                "UPDATE tblItem SET fNumber = ?, fNumberKey = ?, fName = ?, fParentid = ?, fDepth = ?, "
                "fNBNumber = ?, fShortNumber = ? WHERE fitemid = ?"),
            {number, kv::codeKey(number), name.trimmed(), parentId, depth, nb, shortNumber, itemId});
        if (kv::keyWrittenAgain(r->number, number))
            db_.execAffected(QStringLiteral("UPDATE tblItem SET fNumberKey = ? WHERE fitemid = ?"),
                             {kv::codeKey(number), itemId});
        if (r->isDetail) {
            // Passing false treats the values as changes to an existing record; columns that do
            // not come back from here are not named in the UPDATE and keep their contents.
            const auto cols = columnValues(r->classId, values, false);
            QStringList sets{QStringLiteral("fnumber = ?"), QStringLiteral("fname = ?")};
            Params params{number, name.trimmed()};
            for (const auto& [col, v] : cols) {
                // Decimals are rounded to six places by the database, so 1.23456789 is stored as
                // 1.234568. Other types are bound unchanged.
                sets << (v.userType() == qMetaTypeId<Decimal>() ? col + QStringLiteral(" = round(?, 6)")
                                                                : col + QStringLiteral(" = ?"));
                params.push_back(Value(v));
            }
            // Has to be added last, since its mark is the one in the WHERE clause, after those of
            // the SET list.
            params.push_back(itemId);
            const int n = db_.execAffected(QStringLiteral("UPDATE %1 SET %2 WHERE fitemid = ?")
                                               .arg(c.table, sets.join(QStringLiteral(", "))),
                                           params);
            if (n == 0) insertClassRow(c, itemId, number, name, values);  // a detail always has its row
        }
        tx.commit();
    });
}

void GroupsAndCodes::setLocked(int itemId, bool locked) {
    kv::inRetriedTransaction(db_, [&](JoiningTransaction& tx) {
        // Both engines count matched rows even if the value stays the same, so locking a locked
        // record succeeds, and a count other than 1 means that the record is gone.
        if (db_.execAffected(QStringLiteral("UPDATE tblItem SET fIsLock = ? WHERE fitemid = ?"),
                             {locked ? 1 : 0, itemId}) != 1)
            throw BaseDataError(QStringLiteral("该资料已不存在！"));
        tx.commit();
    });
}

// The checks and both deletes share one transaction, so a refusal leaves everything as it was. A
// group is refused for its members, a detail for its use elsewhere or, with customers and
// suppliers, for an open balance.
void GroupsAndCodes::remove(int itemId) {
    kv::inRetriedTransaction(db_, [&](JoiningTransaction& tx) {
        const auto r = record(itemId);
        if (!r) throw BaseDataError(QStringLiteral("该资料已不存在！"));
        const ClassInfo c = treeClass(r->classId);
        const QString who = QStringLiteral("%1 %2").arg(r->number, r->name);
        if (!r->isDetail) {
            if (memberCount(r->classId, itemId) > 0)
                throw BaseDataError(QStringLiteral("类别 %1 下有下级资料，不能删除！").arg(who));
        } else {
            const QString use = usedBy(itemId);
            if (!use.isEmpty())
                throw BaseDataError(QStringLiteral("%1 已在%2中使用，不能删除！").arg(who, use));
            if (r->classId == kCustomers || r->classId == kSuppliers) {
                // Each amount is tested by itself, so 100 and -100 still block the deletion
                // although they add up to zero. A NULL amount does not block, because comparing it
                // with 0 is not true in SQL.
                const int n = db_.scalar(QStringLiteral(
                                             "SELECT count(*) FROM %1 WHERE fitemid = ? AND (famount <> 0 OR "
                                             "fInitAmount <> 0)")
                                             .arg(c.table),
                                         {itemId})
                                  .toInt();
                if (n > 0)
                    throw BaseDataError(QStringLiteral("%1 尚有%2余额，不能删除！")
                                            .arg(who, r->classId == kCustomers ? QStringLiteral("应收款")
                                                                               : QStringLiteral("应付款")));
            }
            db_.exec(QStringLiteral("DELETE FROM %1 WHERE fitemid = ?").arg(c.table), {itemId});
        }
        db_.exec(QStringLiteral("DELETE FROM tblItem WHERE fitemid = ?"), {itemId});
        tx.commit();
    });
}

// Appends without looking for duplicates, so a set of tables should be added once; a repeated
// entry costs another search but does not change the answer.
void GroupsAndCodes::addUsageTables(const QList<UsageTable>& tables) { registry() += tables; }

// Returns by value, so a caller's list neither follows later additions nor alters the registry.
QList<UsageTable> GroupsAndCodes::usageTables() { return registry(); }

// A condition that is never true returns no rows but still describes the columns, which works
// alike on both engines. The names are lowered for comparison. The table name goes into the text
// directly, so the caller must have checked it as a plain identifier, as usedBy does.
QStringList GroupsAndCodes::columnsOf(const QString& table) {
    QStringList out;
    kv::Rows q = db_.exec(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table));
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i) out << rec.fieldName(i).toLower();
    return out;
}

// Stops at the first table holding the id, so the caption names one use and not all of them. The
// cost is highest for an unused record, where each listed column that exists is searched.
QString GroupsAndCodes::usedBy(int itemId) {
    for (const UsageTable& u : registry()) {
        // A database need not have every listed table; one that is absent is passed over, as
        // querying it would raise an error.
        if (!isPlainIdentifier(u.table) || !db_.hasTable(u.table)) continue;
        const QStringList have = columnsOf(u.table);
        QStringList columns = u.columns;
        // Without this test an empty list of kinds would produce IN (), which PostgreSQL rejects.
        if (!u.layoutKinds.isEmpty() && db_.hasTable(QStringLiteral("tblBillInfo"))) {
            // the look-up fields of the kinds' layouts, the designer's user fields among them
            QStringList marks;
            Params kinds;
            for (int k : u.layoutKinds) {
                marks << QStringLiteral("?");
                kinds.push_back(k);
            }
            const QString sql =
                u.layoutLines ? QStringLiteral(
                                    "SELECT DISTINCT FFieldName FROM tblBillInfoEntry WHERE fColId <> 0 AND "
                                    "fIsInsert = 1 AND fTypeId IN (%1)")
                              : QStringLiteral(
                                    "SELECT DISTINCT fFieldName FROM tblBillInfo WHERE fItemClassId <> 0 AND "
                                    "FFieldType IN (1, 2) AND fTypeId IN (%1)");
            // One mark is made for each kind, so two kinds give IN (?, ?) with the ids bound in
            // the same order.
            kv::Rows q = db_.exec(sql.arg(marks.join(QStringLiteral(", "))), kinds);
            while (q.next()) {
                const QString col = q.value(0).toString().trimmed();
                // Layouts may spell a field in another case than the list above; ignoring case
                // avoids searching the same column twice.
                if (!columns.contains(col, Qt::CaseInsensitive)) columns << col;
            }
        }
        for (const QString& col : columns) {
            // A layout can name a field that the table does not have. It is skipped, because on
            // PostgreSQL a failed statement would also spoil the transaction that remove runs this
            // in.
            if (!isPlainIdentifier(col) || !have.contains(col.toLower())) continue;
            // A single matching row settles the question, so the search ends there instead of
            // counting them all.
            kv::Rows q =
                db_.exec(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1").arg(u.table, col), {itemId});
            if (q.next()) return u.caption;
        }
    }
    return {};
}

}  // namespace kv::basedata
