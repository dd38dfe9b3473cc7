// Base-data import benchmark: a sheet of raw materials (code under one of 50 groups, name, model,
// unit, prices, a date and a linked item by name) imported in append mode into an empty account
// set, then again in overwrite mode over the records it made, with 20,000 and 100,000 rows, on
// SQLite and PostgreSQL. Run by hand; see bench/README.md.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "accountschema.h"
#include "basedatastore.h"
#include "basedatatransfer.h"

namespace {

constexpr int kGroups = 50;
constexpr int kLinked = 20;  // items the sheet's rows link to by name

kv::Sheet sheetOf(kv::Database& db, int rows) {
    const QStringList header = vusksetup::transferLayout(db, vusksetup::kRawMaterials).captions();
    kv::Sheet s{QStringLiteral("Sheet1"), {header}};
    auto cells = [&](QStringList r, const QMap<QString, QString>& values) {
        for (int i = 3; i < header.size(); ++i) r << values.value(header[i]);
        return r;
    };
    for (int g = 1; g <= kGroups; ++g)
        s.rows << QStringList{QStringLiteral("G%1").arg(g, 2, 10, QChar(u'0')),
                              QStringLiteral("类别%1").arg(g), QStringLiteral("是")};
    for (int i = 1; i <= rows - kGroups; ++i)
        s.rows << cells(
            {QStringLiteral("G%1.%2").arg(1 + i % kGroups, 2, 10, QChar(u'0')).arg(i, 6, 10, QChar(u'0')),
             QStringLiteral("原材料%1").arg(i), QString()},
            {{QStringLiteral("规格型号"), QStringLiteral("%1*1220*12").arg(1000 + i % 2000)},
             {QStringLiteral("单位"), QStringLiteral("张")},
             {QStringLiteral("每箱片数"), QString::number(i % 20)},
             {QStringLiteral("采购单价"), QStringLiteral("%1.5").arg(i % 1000)},
             {QStringLiteral("自定义F"), QStringLiteral("2026-03-01")},
             {QStringLiteral("关联物料"), QStringLiteral("成品%1").arg(1 + i % kLinked)}});
    return s;
}

void runOn(const char* engine, kv::Database& db, int rows) {
    kv::basedata::BaseDataStore store(db);
    const int group = store.addGroup(kv::basedata::kItems, QStringLiteral("P"), QStringLiteral("成品"));
    Q_UNUSED(group);
    for (int i = 1; i <= kLinked; ++i)
        store.addDetail(kv::basedata::kItems, QStringLiteral("P.%1").arg(i), QStringLiteral("成品%1").arg(i),
                        {{QStringLiteral("ftype"), 1}});
    const kv::Sheet sheet = sheetOf(db, rows);
    for (const auto mode : {kv::basedata::ImportMode::Append, kv::basedata::ImportMode::Overwrite}) {
        vusksetup::BaseDataImport import(db, vusksetup::kRawMaterials, mode);
        QList<int> columns;
        for (int i = 0; i < import.layout().captions().size(); ++i) columns << i;
        import.setColumns(columns);
        const quint64 statements = db.statementCount();
        QElapsedTimer t;
        t.start();
        const auto outcome = import.run(
            sheet, [](const vusksetup::BaseDataImport::Progress&) { return true; }, [](const QString&) {});
        const double seconds = double(t.elapsed()) / 1000.0;
        const int stored =
            db.scalar(QStringLiteral("SELECT count(*) FROM tblItem t JOIN ICItem i ON i.fitemid = t.fitemid "
                                     "WHERE i.ftype = 2 AND i.fH > 0"))
                .toInt();
        std::printf(
            "%-10s %-9s %7d rows  %7.2f s  %8.0f rows/s  %7llu statements  %d correct, %d failed, %d "
            "stored%s\n",
            engine, mode == kv::basedata::ImportMode::Append ? "append" : "overwrite", rows, seconds,
            double(rows) / seconds, static_cast<unsigned long long>(db.statementCount() - statements),
            outcome.correct, outcome.failed, stored,
            outcome.failed == 0 && stored == rows - kGroups ? "" : "  MISMATCH");
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QList<int> sizes;
    bool pg = false, sqlite = true;
    QString pgUri;
    const QStringList args = app.arguments();
    auto usage = [] {
        std::fprintf(
            stderr,
            "usage: import_bench [ROWS...] [--pg-only] [--pg [postgresql://user@host:port/emptydb]]\n");
        return 2;
    };
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--pg-only"))
            sqlite = false, pg = true;
        else if (a == QLatin1String("--pg")) {
            pg = true;
            if (i + 1 < args.size() && args[i + 1].startsWith(QLatin1String("postgres"))) pgUri = args[++i];
        } else if (a.toInt() > kGroups)
            sizes << a.toInt();
        else
            return usage();
    }
    if (sizes.isEmpty()) sizes = {20000, 100000};
    std::printf(
        "import_bench: append into an empty account set, then overwrite the same rows; times are "
        "wall-clock\n");
    try {
        if (sqlite) {
            for (int rows : sizes) {
                QTemporaryDir dir;
                const QString path = dir.filePath(QStringLiteral("import.kv"));
                QString error;
                if (!kv::buildSqliteAccountSet(path, kv::AccountTemplate::Empty, &error)) {
                    std::fprintf(stderr, "sqlite account set: %s\n", qPrintable(error));
                    return 1;
                }
                kv::ConnectionSpec spec;
                spec.engine = kv::Engine::SQLite;
                spec.path = path;
                kv::Database db = kv::Database::open(spec);
                runOn("SQLite", db, rows);
            }
        }
        if (pg) {
            // Either an empty database named on the command line (password in KV_BENCH_PG_PASSWORD; one
            // size only), or fresh databases on the throwaway cluster of scripts/pg-cluster.sh (its
            // KV_TEST_PG_* variables), dropped at the end.
            if (!pgUri.isEmpty()) {
                const auto spec = kv::ConnectionSpec::parse(pgUri);
                if (!spec) return usage();
                kv::Database db = kv::Database::open(*spec, qEnvironmentVariable("KV_BENCH_PG_PASSWORD"));
                kv::buildAccountSet(db, kv::AccountTemplate::Empty);
                runOn("PostgreSQL", db, sizes.first());
            } else {
                if (qEnvironmentVariable("KV_TEST_PG_HOST").isEmpty()) {
                    std::fprintf(stderr,
                                 "--pg without a URI needs the cluster of scripts/pg-cluster.sh: "
                                 "eval \"$(scripts/pg-cluster.sh start DIR)\" first\n");
                    return 2;
                }
                kv::ConnectionSpec admin;
                admin.engine = kv::Engine::PostgreSQL;
                admin.host = qEnvironmentVariable("KV_TEST_PG_HOST");
                admin.port = qEnvironmentVariableIntValue("KV_TEST_PG_PORT");
                admin.user = qEnvironmentVariable("KV_TEST_PG_USER");
                admin.database = QStringLiteral("postgres");
                const QString password = qEnvironmentVariable("KV_TEST_PG_PASSWORD");
                for (int rows : sizes) {
                    const QString created =
                        QStringLiteral("kvimport_%1_%2").arg(QCoreApplication::applicationPid()).arg(rows);
                    kv::Database(kv::Database::open(admin, password))
                        .exec(QStringLiteral("CREATE DATABASE %1").arg(created));
                    {
                        kv::Database db = kv::Database::open(admin.withDatabase(created), password);
                        kv::buildAccountSet(db, kv::AccountTemplate::Empty);
                        runOn("PostgreSQL", db, rows);
                    }
                    kv::Database(kv::Database::open(admin, password))
                        .exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(created));
                }
            }
        }
    } catch (const kv::DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
