#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include "common/database.h"

namespace kv {

// One registered account set (a row of tblKvStockInfo).
struct AccountSetInfo {
    QString number;  // fNumber
    QString name;    // fName
    QString description;
    QString dbName;  // fDBName: SQLite file path or PostgreSQL database name
    QDate date;
    QString version;
    int noid = 0;
};

inline constexpr const char* kProgramVersion = "4.0";

// The catalog of account sets on the embedded engine: a file in the data folder.
ConnectionSpec defaultCatalogSpec();
// The catalog for the server named in the settings file (StockServer). The computer's own name,
// "(local)", "." or an empty name mean the embedded engine; anything else names a PostgreSQL
// server as host[:port] (a host beginning with '/' is a socket folder), whose catalog is the
// database "kvcatalog", reached as `user`.
ConnectionSpec catalogSpecForServer(const QString& server, const QString& user);
inline constexpr const char* kCatalogDatabase = "kvcatalog";
// Creates tblKvStockInfo on first use.
void ensureCatalog(Database& catalog);
QList<AccountSetInfo> listAccountSets(Database& catalog);
// Connection to an account set registered in `catalog` (same server, or the file for SQLite).
ConnectionSpec accountSetSpec(const ConnectionSpec& catalog, const AccountSetInfo& info);

}  // namespace kv
