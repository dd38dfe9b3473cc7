/*
 * Finds the catalog database that registers account sets, creates its table and lists its rows. A
 * server name becomes a ConnectionSpec, the caller opens a Database from it, and ensureCatalog and
 * listAccountSets work on that open connection. accountSetSpec then turns a listed row into the
 * connection for that account set.
 */
#include "common/catalog.h"

#include <QSysInfo>

#include "common/appsettings.h"

namespace kv {

ConnectionSpec defaultCatalogSpec() {
    ConnectionSpec s;
    s.engine = Engine::SQLite;
    s.path = dataFolder() + QStringLiteral("/kvcatalog.db");
    return s;
}

ConnectionSpec catalogSpecForServer(const QString& server, const QString& user) {
    const QString name = server.trimmed();
    if (name.isEmpty() || name == QLatin1String("(local)") || name == QLatin1String(".") ||
        name.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) == 0)
        return defaultCatalogSpec();
    ConnectionSpec s;
    s.engine = Engine::PostgreSQL;
    s.host = name;
    // "db1:5433" has its last colon at 3 and gives host "db1" with port 5433. When the text after
    // the colon is not a number, or the colon comes first, the whole name stays the host and the
    // port keeps its default.
    const int colon = name.lastIndexOf(u':');
    if (colon > 0) {
        bool ok = false;
        const int port = name.mid(colon + 1).toInt(&ok);
        if (ok) {
            s.host = name.left(colon);
            s.port = port;
        }
    }
    s.user = user;
    s.database = QString::fromLatin1(kCatalogDatabase);
    return s;
}

void ensureCatalog(Database& catalog) {
    // An existing table is taken as it is: its columns and index are not checked.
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
    // A catalog without the table lists as empty and is not changed by the call.
    if (!catalog.hasTable(QStringLiteral("tblKvStockInfo"))) return out;
    // Values are read by position below, so a change to this column list must be matched there.
    kv::Rows q =
        catalog.exec(QStringLiteral("SELECT fNumber, fName, fDescription, fDBName, fDate, fVersion, noid "
                                    "FROM tblKvStockInfo ORDER BY fNumber"));
    while (q.next()) {
        AccountSetInfo a;
        a.number = q.value(0).toString();
        a.name = q.value(1).toString();
        a.description = q.value(2).toString();
        a.dbName = q.value(3).toString();
        a.date = dateFromDb(q.value(4));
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
