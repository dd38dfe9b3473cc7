#pragma once

#include <QString>
#include <QStringList>

#include "common/database.h"
#include "common/session.h"

// Users of the report window tests.
namespace reporttest {

// What a user without the right is told.
inline const QString kRefused = QStringLiteral("您无此权限！请与系统管理员联系");

// Gives user 2 the right with system code `right`.
inline void grantRight(kv::Database& db, const QString& right) {
    db.exec(
        "INSERT INTO tblUserPrivillenge (fuserid, fPrivillengeId) SELECT 2, fitemid FROM "
        "tblSystemPrivillenge WHERE fNumber = ?",
        {right});
}

// Signs in user 2, `name`, who holds no right but those given.
inline void signInPlainUser(kv::Database& db, const QString& name, const QStringList& rights = {}) {
    db.exec("INSERT INTO tblUser (fuserid, fusername, fusertype, fType) VALUES (2, ?, 0, 1)", {name});
    for (const QString& r : rights) grantRight(db, r);
    kv::session().userId = 2;
    kv::session().isAdmin = false;
}

}  // namespace reporttest
