#include "common/schema/accountschema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>

#include "common/codekey.h"
#include "common/stock/kindtraits.h"
#include "common/stock/stockmovement.h"
#include "common/stock/stocksummary.h"
#include "common/stock/trademovements.h"
#include "common/transaction.h"

namespace kv {

namespace {

QStringList scriptsIn(const QString& folder) {
    QDir dir(QStringLiteral(":/accountset/") + folder);
    QStringList out;
    const QStringList names = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (const QString& n : names) out << dir.filePath(n);
    return out;
}

// An index an engine needs in a form of its own: on PostgreSQL the list's search takes a code's prefix
// whatever the case of its ASCII letters by lower(fNumber), which only a pattern operator class indexes
// under any collation (SQLite's LIKE ignores that case itself and takes no index here).
void createEngineIndexes(Database& db) {
    if (db.engine() == Engine::PostgreSQL)
        db.exec(
            QStringLiteral("CREATE INDEX ix_tblItem_code_lower ON tblItem (fitemclassid, fisDetail, "
                           "lower(fNumber) text_pattern_ops)"));
}

// Room an engine keeps on a table's pages: on PostgreSQL current stock, which every posting updates, keeps
// a fifth of each page free, so that a row's new version goes on the row's own page and neither index
// takes an entry for it (a heap-only update). Pages written before keep their rows until they change.
constexpr int kStockFillFactor = 80;

bool engineStorageInPlace(Database& db) {
    if (db.engine() != Engine::PostgreSQL) return true;
    return db.scalar(
                 QStringLiteral("SELECT count(*) FROM pg_class WHERE oid = to_regclass('tbltimestock') AND "
                                "? = ANY(coalesce(reloptions, '{}'))"),
                 {QStringLiteral("fillfactor=%1").arg(kStockFillFactor)})
               .toInt() > 0;
}

void setEngineStorage(Database& db) {
    if (db.engine() == Engine::PostgreSQL)
        db.exec(QStringLiteral("ALTER TABLE tblTimeStock SET (fillfactor = %1)").arg(kStockFillFactor));
}

// The tables whose codes are compared by their keys, with the width of the code.
struct KeyedTable {
    const char* name;
    int width;
};
constexpr KeyedTable kKeyedTables[] = {{"tblItem", 100}, {"tblSubType", 50}};

bool codeKeysInPlace(Database& db) {
    for (const KeyedTable& t : kKeyedTables)
        if (!db.columnsOf(QLatin1String(t.name)).contains(QLatin1String("fnumberkey"))) return false;
    for (const KeyedTable& t : kKeyedTables)
        if (db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE fNumberKey IS NULL LIMIT 1")
                          .arg(QLatin1String(t.name)))
                .isValid())
            return false;
    return true;
}

// The bigint key of the advisory lock that lets one session at a time bring an account set up to date.
constexpr qint64 kUpgradeLock = 0x6b76757067726164;  // "kvuprad"

}  // namespace

void fillCodeKeys(Database& db) {
    JoiningTransaction tx(db);
    for (const KeyedTable& t : kKeyedTables) {
        const QString table = QLatin1String(t.name);
        const std::vector<QVariantList> rows =
            db.select(QStringLiteral("SELECT fitemid, fNumber FROM %1 WHERE fNumberKey IS NULL").arg(table));
        if (db.engine() == Engine::SQLite) {
            for (const QVariantList& r : rows)
                db.execAffected(QStringLiteral("UPDATE %1 SET fNumberKey = ? WHERE fitemid = ?").arg(table),
                                {codeKey(r[1].toString()), r[0].toLongLong()});
            continue;
        }
        // a few thousand rows a statement, bound as one value
        constexpr size_t kPerStatement = 4000;
        for (size_t at = 0; at < rows.size(); at += kPerStatement) {
            QJsonArray keys;
            for (size_t i = at; i < std::min(rows.size(), at + kPerStatement); ++i)
                keys.append(QJsonObject{{QStringLiteral("id"), rows[i][0].toLongLong()},
                                        {QStringLiteral("k"), codeKey(rows[i][1].toString())}});
            db.execAffected(QStringLiteral("UPDATE %1 SET fNumberKey = j.k FROM json_to_recordset(CAST(? AS "
                                           "json)) AS j(id bigint, k text) WHERE %1.fitemid = j.id")
                                .arg(table),
                            {QString::fromUtf8(QJsonDocument(keys).toJson(QJsonDocument::Compact))});
        }
    }
    tx.commit();
}

void upgradeAccountSet(Database& db) {
    // only what the engine does faster: a role that may not change the table signs in all the same, and
    // outside a transaction the refusal leaves nothing else undone
    if (!db.inTransaction() && !engineStorageInPlace(db)) {
        try {
            setEngineStorage(db);
        } catch (const DbError&) {
        }
    }
    if (codeKeysInPlace(db)) return;
    inRetriedTransaction(db, [&](JoiningTransaction& tx) {
        // a second session signing in meanwhile waits here, then finds the work done
        if (db.engine() == Engine::PostgreSQL)
            db.select(QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {kUpgradeLock});
        db.forgetStatements();  // what this connection knew of the tables may be another session's past
        for (const KeyedTable& t : kKeyedTables) {
            const QString table = QLatin1String(t.name);
            if (!db.columnsOf(table).contains(QLatin1String("fnumberkey")))
                db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN fNumberKey VARCHAR(%2)")
                            .arg(table)
                            .arg(t.width));
            db.exec(
                QStringLiteral("CREATE INDEX IF NOT EXISTS ix_%1_numberkey ON %1 (fNumberKey)").arg(table));
        }
        // the earlier look-ups' index, which nothing reads on SQLite any more
        if (db.engine() == Engine::SQLite)
            db.exec(QStringLiteral("DROP INDEX IF EXISTS ix_tblItem_code_lower"));
        fillCodeKeys(db);
        tx.commit();
    });
}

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
    setEngineStorage(db);
    // the codes of the scripts' rows
    fillCodeKeys(db);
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
