/*
 * Builds a demo account set for a test, opens it, and points the program-wide connection settings
 * and session at it; teardown takes this down again. The helpers then change who is logged in,
 * what that user may do and which period is current. Values held both in a table and in the
 * session are written to both, so code under test may read either.
 */
#pragma once

#include "common/appsettings.h"
#include "common/connection.h"
#include "common/inifile.h"
#include "common/msgbox.h"
#include "common/session.h"
#include "common/testsupport/kvtest.h"
#include "main/shell/libraryregistry.h"

namespace shelltest {

// The demo account set (started 2026/1) as the session's account set, the administrator logged in.
class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override {
        set = std::make_unique<kvtest::AccountSet>(kv::AccountTemplate::Demo);
        db = set->open();
        kv::setConnectionString(set->uri());
        kv::setConnectionPassword(set->password());
        kv::setAppProfileName(kvtest::scratchDir() + QStringLiteral("/setupInfo.ini"));
        kv::SetIniS(QStringLiteral("KvERP"), QStringLiteral("iSaveIndex"), QStringLiteral("0"));
        kv::Session s;
        s.connectionString = set->uri();
        s.userId = 1;
        s.userName = QStringLiteral("管理员");
        s.isAdmin = true;
        s.startYear = 2026;
        s.startPeriod = 1;
        s.currentYear = 2026;
        s.currentPeriod = 1;
        s.accountSetName = QStringLiteral("演示账套");
        s.appPath = kvtest::scratchDir();
        // Replaces the whole session, so fields not set above hold their defaults.
        kv::session() = s;
    }
    void TearDown() override {
        kv::closeDB();
        vusk::LibraryRegistry::clear();
        kv::session() = kv::Session{};
        db.close();
        set.reset();
    }

    // A plain user (id 2) without any right, logged in instead of the administrator.
    void logInPlainUser() {
        db.exec(
            "INSERT INTO tblUser (fuserid, fusername, fpassword, fusertype, fdeleted) VALUES (2, '张三', '', "
            "0, 0)");
        kv::session().userId = 2;
        kv::session().userName = QStringLiteral("张三");
        kv::session().isAdmin = false;
    }
    // Rights go to user 2, whoever is logged in, so this pairs with logInPlainUser(). A code that
    // matches no fNumber inserts no row.
    void grant(const QString& code) {
        db.exec(
            "INSERT INTO tblUserPrivillenge (fuserid, fPrivillengeId) SELECT 2, fitemid FROM "
            "tblSystemPrivillenge "
            "WHERE fNumber = ?",
            {code});
    }
    // Rows of type 4 and 5 hold the current year and period; the start period stays 2026/1.
    void setCurrent(int year, int period) {
        db.exec("UPDATE tblSystemInfo SET fValue = ? WHERE fTypeId = 4", {QString::number(year)});
        db.exec("UPDATE tblSystemInfo SET fValue = ? WHERE fTypeId = 5", {QString::number(period)});
        kv::session().currentYear = year;
        kv::session().currentPeriod = period;
    }
    QString published(const char* key) {
        return kv::getAppSetting(QStringLiteral("Kvostrel"), QStringLiteral("SystemSetup"),
                                 QString::fromLatin1(key));
    }
    QString sysValue(int typeId) {
        return db.scalar("SELECT fValue FROM tblSystemInfo WHERE fTypeId = ?", {typeId}).toString();
    }

    // Declared before db, so db is destroyed first, matching the order in TearDown().
    std::unique_ptr<kvtest::AccountSet> set;
    kv::Database db;
};

}  // namespace shelltest
