// Build step: writes the template account sets from the schema scripts; the demo one also gets the
// demo company's bills, saved through the bill services.
#include <QCoreApplication>
#include <QFile>
#include <cstdio>

#include "bills/framework/accountset.h"
#include "bills/framework/demobills.h"

// Builds the account set at the given path from nothing, then for the demo kind reopens it to add
// bills and compact it. Exit code 2 means wrong usage, 1 a failed build.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: mktemplate OUT.kv empty|demo\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString kind = QString::fromLocal8Bit(argv[2]);
    // The result is ignored because on a first build there is nothing to remove.
    QFile::remove(out);
    const bool demo = kind == QLatin1String("demo");
    QString error;
    if (!bills::buildSqliteAccountSet(out, demo ? kv::AccountTemplate::Demo : kv::AccountTemplate::Empty,
                                      &error)) {
        std::fprintf(stderr, "mktemplate: %s\n", qPrintable(error));
        return 1;
    }
    if (demo) {
        try {
            kv::ConnectionSpec spec;
            spec.engine = kv::Engine::SQLite;
            spec.path = out;
            kv::Database db = kv::Database::open(spec);
            kv::addDemoBills(db);
            // SQLite refuses VACUUM inside a transaction, so addDemoBills must leave none open.
            db.exec(QStringLiteral("VACUUM"));
        } catch (const kv::DbError& e) {
            // db is already destroyed here; removing the file keeps a half-filled template from
            // passing for a finished one.
            QFile::remove(out);
            std::fprintf(stderr, "mktemplate: %s\n", qPrintable(e.text()));
            return 1;
        }
    }
    return 0;
}
