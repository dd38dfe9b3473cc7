/*
 * Reads and writes the users, groups and memberships of an account set over one borrowed database
 * connection. A save or delete checks its input and returns a refusal with the text to show, or
 * else does its writes inside a transaction. Membership lives in tblUserGroupRelation, and a save
 * replaces the rows of its user or group as a whole. The administrator flag on a user row repeats
 * membership of the administrators' group, so saveUser and saveGroup both have to keep the two in
 * step.
 */
#include "main/session/userstore.h"

#include "common/counters.h"
#include "common/password.h"
#include "common/rows.h"
#include "common/textcheck.h"

namespace vusk {

namespace {

// Columns are read by position, in the order of kUserColumns; both must change together. NULL
// counts as enabled for fdeleted, as 0 (all) for fitemtype and as 1 (all) for fType.
UserRow readUser(const kv::Rows& q) {
    UserRow u;
    u.id = q.value(0).toInt();
    u.name = q.value(1).toString();
    u.userType = q.value(2).toInt();
    u.memo = q.value(3).toString();
    u.deleted = q.value(4).isNull() ? 0 : q.value(4).toInt();
    u.itemType = q.value(5).isNull() ? 0 : q.value(5).toInt();
    u.billView = q.value(6).isNull() ? 1 : q.value(6).toInt();
    return u;
}

// fpassword is left out, so a UserRow does not carry the hash.
const char* kUserColumns = "fuserid, fusername, fusertype, fmemory, fdeleted, fitemtype, fType";

QList<int> ids(kv::Rows q) {
    QList<int> out;
    while (q.next()) out << q.value(0).toInt();
    return out;
}

// An empty password stays empty and is not hashed. An empty result for a non-empty password counts
// as a failure and is thrown, since storing it would leave the user without a password.
QString hashOrThrow(const QString& plain) {
    if (plain.isEmpty()) return {};
    const QString h = kv::hashPassword(plain);
    if (h.isEmpty()) throw kv::DbError(kv::DbErrorKind::Statement, QStringLiteral("密码加密失败"));
    return h;
}

}  // namespace

QList<UserRow> UserStore::users() {
    QList<UserRow> out;
    kv::Rows q =
        db_.exec(QStringLiteral("SELECT %1 FROM tblUser ORDER BY fuserid").arg(QLatin1String(kUserColumns)));
    while (q.next()) out << readUser(q);
    return out;
}

QList<UserRow> UserStore::usersForNewGroup() {
    QList<UserRow> out;
    kv::Rows q = db_.exec(
        QStringLiteral("SELECT %1 FROM tblUser WHERE fdeleted = 0 AND fusertype = 0 ORDER BY fuserid")
            .arg(QLatin1String(kUserColumns)));
    while (q.next()) out << readUser(q);
    return out;
}

std::optional<UserRow> UserStore::user(int id) {
    kv::Rows q = db_.exec(
        QStringLiteral("SELECT %1 FROM tblUser WHERE fuserid = ?").arg(QLatin1String(kUserColumns)), {id});
    if (!q.next()) return std::nullopt;
    return readUser(q);
}

namespace {

// A group row as the windows show it: account sets made before the built-in group of all users
// was named in Chinese still store its English name.
GroupRow groupAt(const kv::Rows& q) {
    GroupRow g{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()};
    if (g.id == UserStore::kUsersGroup && g.name == QLatin1String("Users"))
        g.name = UserStore::usersGroupName();
    return g;
}

}  // namespace

QList<GroupRow> UserStore::groups() {
    QList<GroupRow> out;
    kv::Rows q =
        db_.exec(QStringLiteral("SELECT fGroupId, fGroupName, fmemory FROM tblUserGroup ORDER BY fGroupId"));
    while (q.next()) out << groupAt(q);
    return out;
}

std::optional<GroupRow> UserStore::group(int id) {
    kv::Rows q = db_.exec(
        QStringLiteral("SELECT fGroupId, fGroupName, fmemory FROM tblUserGroup WHERE fGroupId = ?"), {id});
    if (!q.next()) return std::nullopt;
    return groupAt(q);
}

QList<int> UserStore::groupsOfUser(int userId) {
    return ids(db_.exec(
        QStringLiteral("SELECT fGroupId FROM tblUserGroupRelation WHERE fUserId = ? ORDER BY fGroupId"),
        {userId}));
}

QList<int> UserStore::usersOfGroup(int groupId) {
    return ids(db_.exec(
        QStringLiteral("SELECT fUserId FROM tblUserGroupRelation WHERE fGroupId = ? ORDER BY fUserId"),
        {groupId}));
}

// Hands kv::nextId the highest id in use, but at least 1. With an empty table the floor is thus
// the id of the built-in administrator, which keeps that id from going to an ordinary user.
int UserStore::nextUserId() {
    const qint64 top =
        db_.scalar(QStringLiteral("SELECT coalesce(max(fuserid), 0) FROM tblUser")).toLongLong();
    return int(kv::nextId(db_, QStringLiteral("tblUser"), qMax<qint64>(top, 1)));
}

// Works like nextUserId with a floor of 2, which keeps both built-in group ids reserved.
int UserStore::nextGroupId() {
    const qint64 top =
        db_.scalar(QStringLiteral("SELECT coalesce(max(fGroupId), 0) FROM tblUserGroup")).toLongLong();
    return int(kv::nextId(db_, QStringLiteral("tblUserGroup"), qMax<qint64>(top, 2)));
}

// The checks on the typed text come before those that query the database, and the first that fails
// decides the message. The flag true in a refusal sends the focus to the name; a password mismatch
// leaves it false.
AdminResult UserStore::saveUser(const UserEdit& e) {
    const QString name = e.name.trimmed();
    if (name.isEmpty()) return AdminResult::refused(QStringLiteral("用户名称不能为空！"), true);
    if (kv::hasControlChars(name))
        return AdminResult::refused(kv::controlCharsText(QStringLiteral("用户名称")), true);
    if (name.size() > 50) return AdminResult::refused(QStringLiteral("用户名称不能超过50个字符！"), true);
    if (e.password != e.confirm) return AdminResult::refused(QStringLiteral("两次输入的密码不一致！"));
    const bool isNew = e.id == 0;
    // The user's own row is left out of the count, so an edit may keep its name.
    if (db_.scalar(QStringLiteral("SELECT count(*) FROM tblUser WHERE fusername = ? AND fuserid <> ?"),
                   {name, e.id})
            .toInt() > 0)
        return AdminResult::refused(QStringLiteral("用户名称已经存在！"), true);
    if (!isNew && !user(e.id)) return AdminResult::refused(QStringLiteral("该用户已经不存在！"));

    // A group listed twice would get two relation rows, so repeats are dropped: 1, 2, 1 becomes 1,
    // 2.
    QList<int> groups;
    for (int g : e.groups)
        if (!groups.contains(g)) groups << g;
    // the built-in administrator stays one
    if (e.id == kAdminUser && !groups.contains(kAdminGroup)) groups << kAdminGroup;
    // The flag follows from the final group list, after the administrators' group may have been
    // added back; the caller does not supply it.
    const int userType = groups.contains(kAdminGroup) ? 1 : 0;
    // A typed password is hashed; on an edit empty boxes keep the stored one.
    const QString typed = e.password.trimmed();
    const QString hash = hashOrThrow(typed);

    const int id = isNew ? nextUserId() : e.id;
    kv::Transaction tx(db_);
    if (isNew) {
        // coalesce stores empty text where an empty hash is bound as NULL.
        db_.exec(QStringLiteral(
                     "INSERT INTO tblUser (fuserid, fusername, fpassword, fusertype, fmemory, fdeleted, "
                     "fType, fitemtype) VALUES (?, ?, coalesce(?, ''), ?, ?, ?, ?, ?)"),
                 {id, name, hash, userType, e.memo.trimmed(), e.disabled ? 1 : 0, e.billView, e.itemType});
    } else {
        db_.exec(QStringLiteral("UPDATE tblUser SET fusername = ?, fusertype = ?, fmemory = ?, fdeleted = ?, "
                                "fType = ?, fitemtype = ? WHERE fuserid = ?"),
                 {name, userType, e.memo.trimmed(), e.disabled ? 1 : 0, e.billView, e.itemType, id});
        if (!typed.isEmpty())
            db_.exec(QStringLiteral("UPDATE tblUser SET fpassword = ? WHERE fuserid = ?"), {hash, id});
    }
    // Memberships are rewritten in full. The delete has to come before the inserts, or it would
    // take the new rows with it.
    db_.exec(QStringLiteral("DELETE FROM tblUserGroupRelation WHERE fUserId = ?"), {id});
    for (int g : groups)
        db_.exec(QStringLiteral("INSERT INTO tblUserGroupRelation (fUserId, fGroupId) VALUES (?, ?)"),
                 {id, g});
    tx.commit();
    return AdminResult::done(id);
}

AdminResult UserStore::saveGroup(const GroupEdit& e) {
    const QString name = e.name.trimmed();
    if (name.isEmpty()) return AdminResult::refused(QStringLiteral("用户名称不能为空！"), true);
    if (name.size() > 200) return AdminResult::refused(QStringLiteral("用户组名称不能超过200个字符！"), true);
    const bool isNew = e.id == 0;
    // groupAt shows a stored "Users" under its Chinese name, so the count below would not notice
    // that a group named 用户 clashes with it. This test compares with the name as shown; the
    // built-in group itself is exempt.
    const bool shownAsUsers = e.id != kUsersGroup && name == usersGroupName() && group(kUsersGroup) &&
                              group(kUsersGroup)->name == name;
    if (shownAsUsers ||
        db_.scalar(QStringLiteral("SELECT count(*) FROM tblUserGroup WHERE fGroupName = ? AND fGroupId <> ?"),
                   {name, e.id})
                .toInt() > 0)
        return AdminResult::refused(QStringLiteral("用户组名称已经存在！"), true);
    if (!isNew && !group(e.id)) return AdminResult::refused(QStringLiteral("该用户组已经不存在！"));

    QList<int> members;
    for (int u : e.users)
        if (!members.contains(u)) members << u;
    // Saving the administrators' group keeps the built-in administrator in it, whatever list came
    // in.
    if (e.id == kAdminGroup && !members.contains(kAdminUser)) members << kAdminUser;

    const int id = isNew ? nextGroupId() : e.id;
    kv::Transaction tx(db_);
    // The former members must be read before the relation rows are deleted, as they tell who lost
    // the administrator flag. If the administrators' group goes from users 1, 4 to 1, 5, then 4
    // gets fusertype 0 while 1 and 5 get 1.
    const QList<int> before = isNew ? QList<int>() : usersOfGroup(id);
    if (isNew)
        db_.exec(QStringLiteral("INSERT INTO tblUserGroup (fGroupId, fGroupName, fmemory) VALUES (?, ?, ?)"),
                 {id, name, e.memo.trimmed()});
    else if (id > kAdminGroup)  // the built-in groups keep their names
        db_.exec(QStringLiteral("UPDATE tblUserGroup SET fGroupName = ?, fmemory = ? WHERE fGroupId = ?"),
                 {name, e.memo.trimmed(), id});
    db_.exec(QStringLiteral("DELETE FROM tblUserGroupRelation WHERE fGroupId = ?"), {id});
    for (int u : members)
        db_.exec(QStringLiteral("INSERT INTO tblUserGroupRelation (fUserId, fGroupId) VALUES (?, ?)"),
                 {u, id});
    if (id == kAdminGroup) {
        // membership of the administrators' group is the administrator flag
        for (int u : before)
            if (!members.contains(u))
                db_.exec(QStringLiteral("UPDATE tblUser SET fusertype = 0 WHERE fuserid = ?"), {u});
        for (int u : members)
            db_.exec(QStringLiteral("UPDATE tblUser SET fusertype = 1 WHERE fuserid = ?"), {u});
    }
    tx.commit();
    return AdminResult::done(id);
}

void UserStore::clearPassword(int userId) {
    db_.exec(QStringLiteral("UPDATE tblUser SET fpassword = '' WHERE fuserid = ?"), {userId});
}

// Refuses the built-in administrator, the user at work and anyone entered as operator or checker
// in one of the probed tables. Otherwise it removes the user together with the rows that hang on
// the id.
AdminResult UserStore::deleteUser(int userId, int loggedInUserId) {
    if (userId == kAdminUser) return AdminResult::refused(QStringLiteral("系统管理员不能删除！"));
    if (userId == loggedInUserId) return AdminResult::refused(QStringLiteral("当前登陆的用户不能删除！"));
    struct Probe {
        const char* table;
        const char* message;
    };
    static const Probe probes[] = {
        {"icstockbill", "该用户在库存单据中已经使用,不能删除"},
        {"icorderbill", "该用户在订单中已经使用,不能删除"},
        {"icnoticebill", "该用户在通知单中已经使用,不能删除"},
        {"icsale", "该用户在发票中已经使用,不能删除"},
        {"tblMoney", "该用户在收付款单中已经使用,不能删除"},
    };
    kv::Transaction tx(db_);
    for (const Probe& p : probes) {
        // A table name cannot be bound as a parameter, so it is put into the statement text; it
        // comes from the fixed list above.
        const QString table = QLatin1String(p.table);
        // An account set without this table cannot have used the user there.
        if (!db_.hasTable(table)) continue;
        if (db_.scalar(
                   QStringLiteral("SELECT count(*) FROM %1 WHERE foperator = ? OR fchecker = ?").arg(table),
                   {userId, userId})
                .toInt() > 0)
            return AdminResult::refused(QString::fromUtf8(p.message));
    }
    // Nothing of the user is left behind for a later user of the same identifier.
    db_.exec(QStringLiteral("DELETE FROM tblUserGroupRelation WHERE fUserId = ?"), {userId});
    db_.exec(QStringLiteral("DELETE FROM tblUserPrivillenge WHERE fuserid = ?"), {userId});
    db_.exec(QStringLiteral("DELETE FROM tblEntryVisible WHERE fUserId = ?"), {userId});
    db_.exec(QStringLiteral("DELETE FROM tblFindSeek WHERE fUserId = ?"), {userId});
    db_.exec(QStringLiteral("DELETE FROM tblUser WHERE fuserid = ?"), {userId});
    tx.commit();
    return AdminResult::done(userId);
}

// Ids 1 and 2 are the built-in groups; they are refused, as is 0 or less. A group with members is
// refused too, so no relation rows remain to be deleted. In tblGroupPrivillenge the column fuserid
// holds the group id.
AdminResult UserStore::deleteGroup(int groupId) {
    if (groupId <= kAdminGroup) return AdminResult::refused(QStringLiteral("系统用户组不能删除！"));
    kv::Transaction tx(db_);
    if (db_.scalar(QStringLiteral("SELECT count(*) FROM tblUserGroupRelation WHERE fGroupId = ?"), {groupId})
            .toInt() > 0)
        return AdminResult::refused(QStringLiteral("该用户组已经使用,不能删除！"));
    // group grants count for members: none may wait for a later group of the same identifier
    db_.exec(QStringLiteral("DELETE FROM tblGroupPrivillenge WHERE fuserid = ?"), {groupId});
    db_.exec(QStringLiteral("DELETE FROM tblUserGroup WHERE fGroupId = ?"), {groupId});
    tx.commit();
    return AdminResult::done(groupId);
}

}  // namespace vusk
