/*
 * Builds the catalog of account sets that login tests read, and points the login at it. A Catalog
 * creates an empty store on the engine under test and add() lists account sets in it; useCatalog()
 * then makes the catalog resolver return its spec and writes the matching connection keys.
 * connectSession() takes the shorter way and sets the session's connection without a login.
 * Resolver, settings and session connection are shared by the whole process, so a later call
 * replaces what an earlier one set.
 */
#pragma once

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <memory>

#include "common/appsettings.h"
#include "common/catalog.h"
#include "common/connection.h"
#include "common/inifile.h"
#include "common/session.h"
#include "common/testsupport/kvtest.h"
#include "main/session/loginservice.h"

namespace sessiontest {

// A catalog of account sets of its own, on the engine under test.
class Catalog {
public:
    Catalog() {
        static int seq = 0;
        // Process id and counter keep names apart between parallel runs and within one run: the
        // second catalog of process 4711 is kvcat_4711_2.
        const QString name = QStringLiteral("kvcat_%1_%2").arg(QCoreApplication::applicationPid()).arg(++seq);
        if (kvtest::onPostgres()) {
            kv::Database admin = kv::Database::open(kvtest::pgServer(), kvtest::pgPassword());
            admin.exec(QStringLiteral("CREATE DATABASE %1").arg(name));
            spec = kvtest::pgServer(name);
        } else {
            spec.engine = kv::Engine::SQLite;
            spec.path = kvtest::scratchDir() + u'/' + name + QStringLiteral(".db");
            // An empty file is a valid empty SQLite database, so open() has a file to work on.
            QFile f(spec.path);
            f.open(QIODevice::WriteOnly);
        }
        // Needs spec complete, since open() connects with it.
        kv::Database db = open();
        kv::ensureCatalog(db);
    }
    ~Catalog() {
        if (!kvtest::onPostgres()) return;
        // An exception leaving a destructor would end the test program, so a failed drop is
        // ignored.
        try {
            kv::Database admin = kv::Database::open(kvtest::pgServer(), kvtest::pgPassword());
            // FORCE ends sessions still connected to the database, which would otherwise block the
            // drop.
            admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(spec.database));
        } catch (...) {
        }
    }
    kv::Database open() const { return kv::Database::open(spec, kvtest::pgPassword()); }
    void add(const QString& number, const QString& name, const kvtest::AccountSet& set,
             const QString& version = QStringLiteral("4.0"), QDate date = QDate(2026, 1, 1)) {
        // fDBName holds the file path on SQLite and the database name on Postgres.
        const QString dbName =
            set.spec().engine == kv::Engine::SQLite ? set.spec().path : set.spec().database;
        kv::Database db = open();
        db.exec(QStringLiteral(
                    "INSERT INTO tblKvStockInfo (fNumber, fName, fDBName, fDate, fVersion, fInUse, noid) "
                    "VALUES (?, ?, ?, ?, ?, 1, ?)"),
                {number, name, dbName, date, version, ++rows_});
    }
    kv::ConnectionSpec spec;

private:
    int rows_ = 0;
};

// Points the login at `catalog` and writes the connection keys it needs.
inline void useCatalog(const Catalog& catalog) {
    const kv::ConnectionSpec spec = catalog.spec;
    // The lambda keeps a copy of the spec, so the resolver does not refer to a destroyed Catalog.
    vusk::setCatalogResolver([spec](const QString&, const QString&) { return spec; });
    vusk::useMainSettingsFile();
    const QString s = QStringLiteral("Kvostrel");
    kv::SetIniS(s, QStringLiteral("StockServer"), QStringLiteral("testserver"));
    kv::SetIniS(s, QStringLiteral("StockSelIndex"), QStringLiteral("0"));
    if (kvtest::onPostgres()) {
        kv::SetIniS(s, QStringLiteral("RZType"), QStringLiteral("0"));
        kv::SetIniS(s, QStringLiteral("DBUserId"), spec.user);
        kv::SetIniS(s, QStringLiteral("DBPassword"), kv::protectSecret(kvtest::pgPassword()));
    } else {
        kv::SetIniS(s, QStringLiteral("RZType"), QStringLiteral("1"));
    }
}

// Makes `set` the session's account set, as a login would.
inline void connectSession(const kvtest::AccountSet& set) {
    kv::closeDB();
    kv::setConnectionString(set.uri());
    kv::setConnectionPassword(set.password());
}

// The part before the first slash is the section and the rest the key: "A/B/C" is looked up as "A"
// and "B/C".
inline QString published(const QString& key) {
    return kv::getAppSetting(QStringLiteral("Kvostrel"), key.section(u'/', 0, 0), key.section(u'/', 1));
}

}  // namespace sessiontest
