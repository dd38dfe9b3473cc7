#include "common/schema/accountschema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "common/stock/kindtraits.h"
#include "common/stock/stockmovement.h"
#include "common/stock/stocksummary.h"
#include "common/stock/trademovements.h"

namespace kv {

namespace {

QStringList scriptsIn(const QString& folder) {
    QDir dir(QStringLiteral(":/accountset/") + folder);
    QStringList out;
    const QStringList names = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (const QString& n : names) out << dir.filePath(n);
    return out;
}

// Indexes an engine needs in a form of its own: a typed code is found whatever the case of its letters by
// lower(fNumber). On PostgreSQL its prefixes too, which only a pattern operator class indexes under any
// collation (SQLite's LIKE ignores the case of ASCII letters itself).
void createEngineIndexes(Database& db) {
    db.exec(db.pick(
        QStringLiteral("CREATE INDEX ix_tblItem_code_lower ON tblItem (fitemclassid, lower(fNumber))"),
        QStringLiteral("CREATE INDEX ix_tblItem_code_lower ON tblItem (fitemclassid, fisDetail, "
                       "lower(fNumber) text_pattern_ops)")));
}

}  // namespace

QStringList accountScripts(AccountTemplate t) {
    QStringList out = scriptsIn(QStringLiteral("schema")) + scriptsIn(QStringLiteral("seed"));
    if (t == AccountTemplate::Demo) out += scriptsIn(QStringLiteral("demo"));
    return out;
}

QStringList accountTables() {
    static const QRegularExpression create(
        QStringLiteral("^\\s*CREATE\\s+TABLE\\s+([A-Za-z_][A-Za-z0-9_]*)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    QStringList out;
    for (const QString& path : scriptsIn(QStringLiteral("schema"))) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(f.readAll());
        for (auto it = create.globalMatch(text); it.hasNext();) out << it.next().captured(1);
    }
    return out;
}

void buildAccountSchema(Database& db, AccountTemplate t) {
    JoiningTransaction tx(db);
    for (const QString& path : accountScripts(t)) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw DbError(DbErrorKind::Statement, QStringLiteral("missing script %1").arg(path));
        try {
            // views select bills by the kinds of a trait, which the kinds' records give
            db.execScript(KindTraits::expand(QString::fromUtf8(f.readAll())));
        } catch (const DbError& e) {
            throw DbError(e.kind(), QFileInfo(path).fileName() + QStringLiteral(": ") + e.text());
        }
    }
    createEngineIndexes(db);
    // the movements every stock report reads, from the one definition of each kind's stock effect
    StockMovement::createView(db);
    // the summaries over it
    StockSummaryViews::create(db);
    // the profile edition's movement lines over it
    TradeMovementViews::create(db);
    tx.commit();
}

bool buildSqliteAccountSet(const QString& path, AccountTemplate t, AccountSetBuild build, QString* error) {
    if (QFileInfo::exists(path)) {
        if (error) *error = QStringLiteral("file exists: %1").arg(path);
        return false;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) {
            if (error) *error = f.errorString();
            return false;
        }
    }
    try {
        ConnectionSpec spec;
        spec.engine = Engine::SQLite;
        spec.path = path;
        Database db = Database::open(spec);
        build(db, t);
        db.exec(QStringLiteral("VACUUM"));
    } catch (const DbError& e) {
        QFile::remove(path);
        if (error) *error = e.text();
        return false;
    }
    return true;
}

}  // namespace kv
