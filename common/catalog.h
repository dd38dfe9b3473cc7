#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include "database.h"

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
// Creates tblKvStockInfo on first use.
void ensureCatalog(Database& catalog);
QList<AccountSetInfo> listAccountSets(Database& catalog);
// Connection to an account set registered in `catalog` (same server, or the file for SQLite).
ConnectionSpec accountSetSpec(const ConnectionSpec& catalog, const AccountSetInfo& info);

}  // namespace kv
