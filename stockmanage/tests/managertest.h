#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <memory>

#include "common/readonlyrun.h"
#include "common/testsupport/kvtest.h"
#include "stockmanage/manager/accountsetmanager.h"

// A manager on its own catalog (a catalog file, or a catalog database with a name of its own, so
// parallel test processes never meet) and an account-set folder of its own.
class ManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int seq = 0;
        prefix_ = QStringLiteral("kvm%1_%2").arg(QCoreApplication::applicationPid()).arg(++seq);
        kvm::ManagerServer server;
        if (kvtest::onPostgres()) {
            server.catalog = kvtest::pgServer(prefix_ + QStringLiteral("_cat"));
            server.password = kvtest::pgPassword();
        } else {
            server.catalog.engine = kv::Engine::SQLite;
            server.catalog.path = kvtest::scratchDir() + u'/' + prefix_ + QStringLiteral("/kvcatalog.db");
        }
        folder = kvtest::scratchDir() + u'/' + prefix_ + QStringLiteral("_sets");
        mgr = std::make_unique<kvm::AccountSetManager>(server);
    }

    void TearDown() override {
        if (!kvtest::onPostgres()) return;
        try {
            kv::Database admin = kv::Database::open(kvtest::pgServer(), kvtest::pgPassword());
            kv::Rows q = admin.exec(QStringLiteral("SELECT datname FROM pg_database WHERE datname LIKE ?"),
                                    {prefix_ + QStringLiteral("%")});
            QStringList names;
            while (q.next()) names << q.value(0).toString();
            for (const QString& n : names) {
                admin.exec(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(n));
                kv::dropReaderRole(admin, n);
            }
            if (!role_.isEmpty()) admin.exec(QStringLiteral("DROP ROLE IF EXISTS ") + role_);
        } catch (...) {
        }
    }

    // A manager that signs in to the server as a role of this test that is no superuser, with the
    // rights a manager's role needs: making databases and the account sets' reading roles.
    std::unique_ptr<kvm::AccountSetManager> managerAsPlainRole() {
        role_ = prefix_ + QStringLiteral("_role");
        const QString password = QStringLiteral("pw-") + prefix_;
        kv::Database admin = kv::Database::open(kvtest::pgServer(), kvtest::pgPassword());
        admin.exec(admin
                       .scalar(QStringLiteral("SELECT format('CREATE ROLE %I LOGIN CREATEDB CREATEROLE "
                                              "NOSUPERUSER PASSWORD %L', CAST(? AS TEXT), CAST(? AS TEXT))"),
                               {role_, password})
                       .toString());
        kvm::ManagerServer server;
        server.catalog = kvtest::pgServer(prefix_ + QStringLiteral("_rolecat"));
        server.catalog.user = role_;
        server.password = password;
        return std::make_unique<kvm::AccountSetManager>(server);
    }

    // A database name of this test (lower case: PostgreSQL lists names as stored).
    QString dbName(const QString& suffix) const { return prefix_ + u'_' + suffix; }

    kvm::Result create(const QString& code, const QString& suffix,
                       kv::AccountTemplate kind = kv::AccountTemplate::Empty) {
        return mgr->create({code, QStringLiteral("名称") + code, dbName(suffix), folder, kind});
    }

    kv::AccountSetInfo info(const QString& code) {
        for (const kv::AccountSetInfo& a : mgr->list())
            if (a.number == code) return a;
        ADD_FAILURE() << "not registered: " << code.toStdString();
        return {};
    }

    kv::Database open(const kv::AccountSetInfo& a) {
        return kv::Database::open(mgr->specFor(a), mgr->server().password);
    }

    // True when the database (file or server database) of that location exists.
    bool exists(const QString& location) {
        if (!kvtest::onPostgres()) return QFileInfo::exists(location);
        kv::Database admin = kv::Database::open(kvtest::pgServer(), kvtest::pgPassword());
        return admin.scalar(QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = ?"), {location})
                   .toInt() > 0;
    }

    // A backup file in this test's folder.
    QString backupPath(const QString& name) const {
        QDir().mkpath(folder);
        return folder + u'/' + name;
    }

    QString locationOf(const QString& suffix) const { return mgr->locationFor(dbName(suffix), folder); }

    std::unique_ptr<kvm::AccountSetManager> mgr;
    QString folder;

private:
    QString prefix_;
    QString role_;
};
