#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "common/database.h"

namespace vusk {

struct UserRow {
    int id = 0;
    QString name;
    int userType = 0;  // fusertype: 1 administrator
    QString memo;
    int deleted = 0;
    int itemType = 0;  // 0 all, 1 finished goods, 2 raw material
    int billView = 1;  // fType: 1 all, 2 group, 3 own
};

struct GroupRow {
    int id = 0;
    QString name;
    QString memo;
};

// What a user properties window saves.
struct UserEdit {
    int id = 0;  // 0: a new user
    QString name;
    QString password;  // typed; empty on an edit keeps the stored password
    QString confirm;
    QString memo;
    int billView = 1;
    int itemType = 0;
    bool disabled = false;
    QList<int> groups;  // member groups, in list order
};

struct GroupEdit {
    int id = 0;  // 0: a new group
    QString name;
    QString memo;
    QList<int> users;  // members, in list order
};

// Outcome of an administration command: ok, or the message that refused it.
struct AdminResult {
    bool ok = false;
    QString message;         // shown by the caller (warning) when !ok
    int id = 0;              // the saved user or group
    bool nameField = false;  // a refusal about the name (focus goes there)
    static AdminResult done(int id = 0) { return {true, {}, id, false}; }
    static AdminResult refused(const QString& m, bool name = false) { return {false, m, 0, name}; }
};

// Users, groups and memberships of an account set. Statements take bound values only; every
// write that belongs together runs in one transaction. DbError reaches the caller.
class UserStore {
public:
    static constexpr int kAdminUser = 1;
    static constexpr int kUsersGroup = 1;
    // The name the built-in group of all users goes by.
    static QString usersGroupName() { return QStringLiteral("用户"); }
    static constexpr int kAdminGroup = 2;

    explicit UserStore(kv::Database& db) : db_(db) {}

    QList<UserRow> users();
    QList<GroupRow> groups();
    std::optional<UserRow> user(int id);
    std::optional<GroupRow> group(int id);
    QList<int> groupsOfUser(int userId);   // ascending
    QList<int> usersOfGroup(int groupId);  // ascending
    // Enabled ordinary users, offered to a new group.
    QList<UserRow> usersForNewGroup();

    // Next identifiers; a missing counter row starts above the highest identifier in use.
    int nextUserId();
    int nextGroupId();

    AdminResult saveUser(const UserEdit& e);
    AdminResult saveGroup(const GroupEdit& e);
    // Empties the password (an administrator's act).
    void clearPassword(int userId);
    AdminResult deleteUser(int userId, int loggedInUserId);
    AdminResult deleteGroup(int groupId);

private:
    kv::Database& db_;
};

}  // namespace vusk
