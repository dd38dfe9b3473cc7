// Build step: writes the template account sets from the schema scripts.
#include <QCoreApplication>
#include <QFile>
#include <cstdio>

#include "accountschema.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: mktemplate OUT.kv empty|demo\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString kind = QString::fromLocal8Bit(argv[2]);
    QFile::remove(out);
    QString error;
    if (!kv::buildSqliteAccountSet(
            out, kind == QLatin1String("demo") ? kv::AccountTemplate::Demo : kv::AccountTemplate::Empty,
            &error)) {
        std::fprintf(stderr, "mktemplate: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
