// Set-up step of the run command: registers a demo account set on the embedded engine, once.
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "common/appsettings.h"
#include "common/catalog.h"
#include "common/schema/accountschema.h"

// Makes sure the catalog exists, then copies the demo template to accounts/demo.kv and enters it
// in the catalog as number 001. That row marks the work as done and is written last, so a run that
// failed earlier can be repeated and reuses the files already there. A kv::DbError from any step
// ends in exit code 1.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString folder = kv::dataFolder() + QStringLiteral("/accounts");
    const QString file = folder + QStringLiteral("/demo.kv");
    try {
        kv::ConnectionSpec catSpec = kv::defaultCatalogSpec();
        if (!QFileInfo::exists(catSpec.path)) {
            QFile f(catSpec.path);
            // QFile creates the file but no folders, so a missing parent folder ends here.
            if (!f.open(QIODevice::WriteOnly)) throw kv::DbError(kv::DbErrorKind::Statement, f.errorString());
        }
        kv::Database cat = kv::Database::open(catSpec);
        kv::ensureCatalog(cat);
        if (cat.scalar(QStringLiteral("SELECT count(*) FROM tblKvStockInfo WHERE fNumber = ?"), {"001"})
                .toInt() > 0) {
            std::printf("demo account set already registered\n");
            return 0;
        }
        // A demo.kv left without its catalog row is registered as it stands, keeping its data.
        if (!QFileInfo::exists(file)) {
            QDir().mkpath(folder);
            const QString tmpl =
                QCoreApplication::applicationDirPath() + u'/' + QLatin1String(kv::kDemoTemplateFile);
            if (!QFile::copy(tmpl, file))
                throw kv::DbError(kv::DbErrorKind::Statement, QStringLiteral("cannot copy ") + tmpl);
            // The copy takes over the template's permissions; a read-only template would otherwise
            // give an account set that cannot be written.
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        }
        // noid follows the highest in use: 4 gives 5, and an empty table gives 1.
        cat.exec(
            QStringLiteral("INSERT INTO tblKvStockInfo (fNumber, fName, fDescription, fDBName, fUserName, "
                           "fPassword, fDate, fVersion, fInUse, noid) "
                           "VALUES (?, ?, '', ?, '', '', ?, ?, 1, (SELECT coalesce(max(noid), 0) + 1 FROM "
                           "tblKvStockInfo))"),
            {"001", QStringLiteral("演示账套"), file, QDate::currentDate(),
             QString::fromLatin1(kv::kProgramVersion)});
        std::printf("demo account set created: %s\n", qPrintable(file));
    } catch (const kv::DbError& e) {
        std::fprintf(stderr, "kvdemo: %s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
