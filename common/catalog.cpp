#include "catalog.h"

#include "appsettings.h"

namespace kv {

ConnectionSpec defaultCatalogSpec() {
    ConnectionSpec s;
    s.engine = Engine::SQLite;
    s.path = dataFolder() + QStringLiteral("/kvcatalog.db");
    return s;
}

void ensureCatalog(Database& catalog) {
    if (catalog.hasTable(QStringLiteral("tblKvStockInfo"))) return;
    catalog.exec(QStringLiteral(
        "CREATE TABLE tblKvStockInfo (fNumber VARCHAR(30), fName VARCHAR(100), fDescription VARCHAR(200), "
        "fDBName VARCHAR(200), fUserName VARCHAR(100), fPassword VARCHAR(50), fDate DATE, fVersion "
        "VARCHAR(50), "
        "fInUse INTEGER, noid INTEGER)"));
    catalog.exec(QStringLiteral("CREATE UNIQUE INDEX ux_tblKvStockInfo_number ON tblKvStockInfo (fNumber)"));
}

QList<AccountSetInfo> listAccountSets(Database& catalog) {
    QList<AccountSetInfo> out;
    if (!catalog.hasTable(QStringLiteral("tblKvStockInfo"))) return out;
    QSqlQuery q =
        catalog.exec(QStringLiteral("SELECT fNumber, fName, fDescription, fDBName, fDate, fVersion, noid "
                                    "FROM tblKvStockInfo ORDER BY fNumber"));
    while (q.next()) {
        AccountSetInfo a;
        a.number = q.value(0).toString();
        a.name = q.value(1).toString();
        a.description = q.value(2).toString();
        a.dbName = q.value(3).toString();
        a.date = QDate::fromString(q.value(4).toString().left(10), Qt::ISODate);
        a.version = q.value(5).toString();
        a.noid = q.value(6).toInt();
        out << a;
    }
    return out;
}

ConnectionSpec accountSetSpec(const ConnectionSpec& catalog, const AccountSetInfo& info) {
    return catalog.withDatabase(info.dbName);
}

}  // namespace kv
