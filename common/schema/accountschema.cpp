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

QString triggerName(const KeyedTable& t) {
    return QStringLiteral("tr_%1_numberkey").arg(QLatin1String(t.name));
}

// The index by which an earlier release, which may still open the account set, takes a code's prefix on
// PostgreSQL (this release reads the keys' index below).
void createEngineIndexes(Database& db) {
    if (db.engine() == Engine::PostgreSQL)
        db.exec(
            QStringLiteral("CREATE INDEX ix_tblItem_code_lower ON tblItem (fitemclassid, fisDetail, "
                           "lower(fNumber) text_pattern_ops)"));
}

// The list's search takes a code's prefix by its key, after the class and the detail flag; on PostgreSQL
// only a pattern operator class indexes a prefix under any collation.
QString prefixIndex(Database& db) {
    return db.pick(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_tblItem_numberkey_prefix ON tblItem "
                                  "(fitemclassid, fisDetail, fNumberKey, fIsLock)"),
                   QStringLiteral("CREATE INDEX IF NOT EXISTS ix_tblItem_numberkey_prefix ON tblItem "
                                  "(fitemclassid, fisDetail, fNumberKey text_pattern_ops, fIsLock)"));
}

// A code written without its key (by an earlier release, which knows no keys) clears the key it left
// behind, so that no stale key names the record: a key stays only where its writer changed it with the
// code. Look-ups find a record without a key by its code, and the next sign-in writes the key.
void createCodeKeyTriggers(Database& db) {
    if (db.engine() == Engine::PostgreSQL)
        db.exec(
            QStringLiteral("CREATE OR REPLACE FUNCTION kv_numberkey_cleared() RETURNS trigger LANGUAGE "
                           "plpgsql AS $$ BEGIN NEW.fNumberKey := NULL; RETURN NEW; END $$"));
    for (const KeyedTable& t : kKeyedTables) {
        const QString table = QLatin1String(t.name), name = triggerName(t);
        db.exec(db.engine() == Engine::PostgreSQL
                    ? QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(name, table)
                    : QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(name));
        db.exec(
            db.pick(QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF fNumber ON %2 FOR EACH ROW WHEN "
                                   "NEW.fNumber IS NOT OLD.fNumber AND NEW.fNumberKey IS OLD.fNumberKey "
                                   "BEGIN UPDATE %2 SET fNumberKey = NULL WHERE fitemid = NEW.fitemid; END"),
                    QStringLiteral("CREATE TRIGGER %1 BEFORE UPDATE OF fNumber ON %2 FOR EACH ROW WHEN "
                                   "(NEW.fNumber IS DISTINCT FROM OLD.fNumber AND NEW.fNumberKey IS NOT "
                                   "DISTINCT FROM OLD.fNumberKey) EXECUTE FUNCTION kv_numberkey_cleared()"))
                .arg(name, table));
    }
}

// Whether the account set holds what its codes' keys need: the key columns, the triggers that clear a
// stale key and the index of the keys' prefixes. One read of the catalog.
bool codeKeyObjectsInPlace(Database& db) {
    QStringList tables, triggers;
    for (const KeyedTable& t : kKeyedTables) {
        tables << QLatin1String(t.name).toString().toLower();
        triggers << u'\'' + triggerName(t).toLower() + u'\'';
    }
    QString sql;
    if (db.engine() == Engine::SQLite) {
        for (const QString& table : tables)
            sql += QStringLiteral(
                       "(SELECT count(*) FROM pragma_table_info('%1') WHERE lower(name) = "
                       "'fnumberkey') + ")
                       .arg(table);
        sql += QStringLiteral(
                   "(SELECT count(*) FROM sqlite_master WHERE (type = 'trigger' AND lower(name) IN (%1)) OR "
                   "(type = 'index' AND lower(name) = 'ix_tblitem_numberkey_prefix'))")
                   .arg(triggers.join(u','));
    } else {
        QStringList relations;
        for (const QString& table : tables) relations << QStringLiteral("to_regclass('%1')").arg(table);
        sql = QStringLiteral(
                  "(SELECT count(*) FROM pg_attribute WHERE attrelid IN (%1) AND attname = 'fnumberkey' AND "
                  "NOT attisdropped) + (SELECT count(*) FROM pg_trigger WHERE tgrelid IN (%1) AND tgname IN "
                  "(%2)) + (SELECT count(*) FROM pg_class WHERE oid = "
                  "to_regclass('ix_tblitem_numberkey_prefix'))")
                  .arg(relations.join(u','), triggers.join(u','));
    }
    return db.scalar(QStringLiteral("SELECT ") + sql).toInt() == 2 * int(std::size(kKeyedTables)) + 1;
}

bool codeKeysInPlace(Database& db) {
    if (!codeKeyObjectsInPlace(db)) return false;
    QStringList keyless;
    for (const KeyedTable& t : kKeyedTables)
        keyless << QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE fNumberKey IS NULL)")
                       .arg(QLatin1String(t.name));
    return db.scalar(QStringLiteral("SELECT CASE WHEN %1 THEN 1 ELSE 0 END")
                         .arg(keyless.join(QStringLiteral(" OR "))))
               .toInt() == 0;
}

// Writes the key of each code of `table` whose key is missing (every one that differs from its code's
// with `all`). A row is written only while it holds the code read: one whose code another session
// changed meanwhile keeps what that session left.
void writeCodeKeys(Database& db, const QString& table, bool all) {
    const std::vector<QVariantList> rows =
        db.select(QStringLiteral("SELECT fitemid, fNumber, fNumberKey FROM %1%2")
                      .arg(table, all ? QString() : QStringLiteral(" WHERE fNumberKey IS NULL")));
    QJsonArray keys;
    auto write = [&] {
        if (keys.isEmpty()) return;
        db.execAffected(
            db.pick(QStringLiteral(
                        "UPDATE %1 SET fNumberKey = j.k FROM (SELECT json_extract(value, '$.id') AS id, "
                        "json_extract(value, '$.c') AS c, json_extract(value, '$.k') AS k FROM "
                        "json_each(?)) AS j WHERE %1.fitemid = j.id AND %1.fNumber = j.c"),
                    QStringLiteral(
                        "UPDATE %1 SET fNumberKey = j.k FROM json_to_recordset(CAST(? AS json)) AS j(id "
                        "bigint, c text, k text) WHERE %1.fitemid = j.id AND %1.fNumber = j.c"))
                .arg(table),
            {QString::fromUtf8(QJsonDocument(keys).toJson(QJsonDocument::Compact))});
        keys = QJsonArray();
    };
    // a few thousand rows a statement, bound as one value
    constexpr qsizetype kPerStatement = 4000;
    for (const QVariantList& r : rows) {
        const QString code = r[1].toString(), key = codeKey(code);
        if (!r[2].isNull() && r[2].toString() == key) continue;
        keys.append(QJsonObject{{QStringLiteral("id"), r[0].toLongLong()},
                                {QStringLiteral("c"), code},
                                {QStringLiteral("k"), key}});
        if (keys.size() == kPerStatement) write();
    }
    write();
}

// The bigint key of the advisory lock that lets one session at a time bring an account set up to date.
constexpr qint64 kUpgradeLock = 0x6b76757067726164;  // "kvuprad"

}  // namespace

void fillCodeKeys(Database& db) {
    JoiningTransaction tx(db);
    for (const KeyedTable& t : kKeyedTables) writeCodeKeys(db, QLatin1String(t.name), false);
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
        const bool objects = codeKeyObjectsInPlace(db);
        if (!objects) {
            for (const KeyedTable& t : kKeyedTables) {
                const QString table = QLatin1String(t.name);
                if (!db.columnsOf(table).contains(QLatin1String("fnumberkey")))
                    db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN fNumberKey VARCHAR(%2)")
                                .arg(table)
                                .arg(t.width));
                db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_%1_numberkey ON %1 (fNumberKey)")
                            .arg(table));
            }
            // the earlier look-ups' index, which nothing reads on SQLite any more
            if (db.engine() == Engine::SQLite)
                db.exec(QStringLiteral("DROP INDEX IF EXISTS ix_tblItem_code_lower"));
            db.exec(prefixIndex(db));
            // from here on (PostgreSQL: the trigger holds the table's writes until the commit) a code
            // written without its key clears it; the keys written before it are each checked once
            createCodeKeyTriggers(db);
        }
        for (const KeyedTable& t : kKeyedTables) writeCodeKeys(db, QLatin1String(t.name), !objects);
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
    db.exec(prefixIndex(db));
    createCodeKeyTriggers(db);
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
