#include "common/readonlyrun.h"

#include <sqlite3.h>

#include <QCryptographicHash>
#include <QSqlDriver>
#include <chrono>
#include <climits>

#include "common/cancel.h"

namespace kv {

namespace {

// Columns that hold secrets (the stored password hashes), which no statement run read-only may read,
// lower case.
struct SecretColumn {
    const char* table;
    const char* column;
};
constexpr SecretColumn kSecretColumns[] = {{"tbluser", "fpassword"}};

bool isSecret(const char* table, const char* column) {
    if (!table || !column) return false;
    for (const SecretColumn& s : kSecretColumns)
        if (qstricmp(table, s.table) == 0 && qstricmp(column, s.column) == 0) return true;
    return false;
}

// Reading only: the statement itself, the tables and views it reads, and the functions it calls, except
// those that reach outside the database. A secret column reads as NULL, wherever the statement names it.
int readOnlyAuthorizer(void*, int action, const char* arg1, const char* arg2, const char*, const char*) {
    switch (action) {
        case SQLITE_READ:
            return isSecret(arg1, arg2) ? SQLITE_IGNORE : SQLITE_OK;
        case SQLITE_SELECT:
        case SQLITE_RECURSIVE:
            return SQLITE_OK;
        case SQLITE_FUNCTION: {
            const QByteArray name = QByteArray(arg2 ? arg2 : arg1 ? arg1 : "").toLower();
            static const QList<QByteArray> outside{"load_extension", "fts3_tokenizer", "readfile",
                                                   "writefile", "edit"};
            return outside.contains(name) ? SQLITE_DENY : SQLITE_OK;
        }
        default:
            return SQLITE_DENY;
    }
}

sqlite3* sqliteHandle(Database& db) {
    const QVariant h = db.handle().driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

}  // namespace

// The time limit and the caller's cancel, added to what stops the connection's statements anyway (the
// program's end, a token watching it).
struct ReadOnlyRun::SqliteGuard {
    SqliteGuard(Database& db, std::chrono::steady_clock::time_point deadline, const std::atomic_bool* cancel)
        : stop(db, [deadline, cancel] {
              return (cancel && cancel->load()) || std::chrono::steady_clock::now() > deadline;
          }) {}
    ExtraStop stop;
};

ReadOnlyRun::ReadOnlyRun(Database& db, int timeLimitSeconds)
    : ReadOnlyRun(db, Options{timeLimitSeconds, false, nullptr, 0}) {}

ReadOnlyRun::ReadOnlyRun(Database& db, const Options& options) : db_(db) {
    const int seconds = qMax(1, options.timeLimitSeconds);
    if (db.engine() == Engine::SQLite) {
        sqlite3* h = sqliteHandle(db);
        if (!h) throw DbError(DbErrorKind::Statement, QStringLiteral("not an SQLite connection"));
        guard_ = std::make_unique<SqliteGuard>(
            db, std::chrono::steady_clock::now() + std::chrono::seconds(seconds), options.cancel);
        sqlite3_set_authorizer(h, readOnlyAuthorizer, nullptr);
        if (options.maxValueBytes > 0)
            sqliteLength_ =
                sqlite3_limit(h, SQLITE_LIMIT_LENGTH, int(qMin<qint64>(options.maxValueBytes, INT_MAX)));
        sqlite_ = h;
        // a row is measured before its values are copied
        previousRowsOnDemand_ = db.rowsOnDemand();
        db.setRowsOnDemand(true);
        return;
    }
    if (db.inTransaction())
        throw DbError(DbErrorKind::Statement, QStringLiteral("只读查询不能在写入事务中执行"));
    db.exec(QStringLiteral("BEGIN READ ONLY"));
    pgTransaction_ = true;
    try {
        db.exec(QStringLiteral("SET LOCAL statement_timeout = %1").arg(qint64(seconds) * 1000));
        if (options.asReader) db.exec(QStringLiteral("SET LOCAL ROLE ") + readerRoleName(db.spec().database));
    } catch (const DbError& e) {
        try {
            db.exec(QStringLiteral("ROLLBACK"));
        } catch (...) {
        }
        pgTransaction_ = false;
        // a lost connection says so; any other failure of the role means it is missing or out of reach
        if (!options.asReader || e.kind() == DbErrorKind::ConnectionLost ||
            e.kind() == DbErrorKind::OutcomeUnknown)
            throw;
        throw DbError(DbErrorKind::Statement, readerUnavailableText(), e.code());
    }
}

ReadOnlyRun::~ReadOnlyRun() {
    if (sqlite_) {
        sqlite3_set_authorizer(static_cast<sqlite3*>(sqlite_), nullptr, nullptr);
        guard_.reset();
        if (sqliteLength_ >= 0)
            sqlite3_limit(static_cast<sqlite3*>(sqlite_), SQLITE_LIMIT_LENGTH, sqliteLength_);
        db_.setRowsOnDemand(previousRowsOnDemand_);
    }
    if (pgTransaction_) {
        try {
            db_.exec(QStringLiteral("ROLLBACK"));
        } catch (...) {
        }
    }
}

bool ReadOnlyRun::stoppedByLimit(const DbError& e) {
    // PostgreSQL's query_canceled; SQLite's SQLITE_INTERRUPT
    return e.code() == QLatin1String("57014") || e.code() == QLatin1String("9") ||
           e.text().contains(QLatin1String("interrupted"));
}

bool ReadOnlyRun::refusedByScope(const DbError& e) {
    // PostgreSQL's insufficient_privilege and read_only_sql_transaction; SQLite's SQLITE_AUTH
    return e.code() == QLatin1String("42501") || e.code() == QLatin1String("25006") ||
           e.code() == QLatin1String("23") || e.text().contains(QLatin1String("not authorized"));
}

QString ReadOnlyRun::readerUnavailableText() {
    return QStringLiteral(
        "无法使用账套的只读数据库角色,查询没有执行!请系统管理员在账套管理中打开该账套后再试。");
}

QString readerRoleName(const QString& database) {
    QString base;
    for (const QChar c : database.toLower())
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_') base += c;
    // the hash of the exact name keeps apart names that differ only in case or in other characters
    const QByteArray hash =
        QCryptographicHash::hash(database.toUtf8(), QCryptographicHash::Sha1).toHex().left(10);
    return QStringLiteral("kvread_") + base.left(32) + u'_' + QString::fromLatin1(hash);
}

namespace {

// The relations of `schema` the reading role may not read whole, as oids separated by ",": the tables
// of secret columns and every view that reads such a column, directly or through another view (a view
// reads with its owner's rights).
QString withheldRelations(Database& db, const QString& schema) {
    QStringList out;
    for (const SecretColumn& s : kSecretColumns) {
        for (const QVariantList& r :
             db.select(QStringLiteral(
                           "WITH RECURSIVE secret AS (SELECT c.oid AS relid, a.attnum FROM pg_class c "
                           "JOIN pg_namespace n ON n.oid = c.relnamespace JOIN pg_attribute a ON a.attrelid "
                           "= c.oid "
                           "WHERE n.nspname = ? AND c.relname = ? AND a.attname = ? AND NOT a.attisdropped), "
                           "readers(relid) AS (SELECT relid FROM secret UNION "
                           "SELECT w.ev_class FROM pg_depend d JOIN pg_rewrite w ON w.oid = d.objid "
                           "JOIN readers r ON d.refobjid = r.relid "
                           "WHERE d.classid = 'pg_rewrite'::regclass AND d.refclassid = 'pg_class'::regclass "
                           "AND w.ev_class <> r.relid AND (r.relid NOT IN (SELECT relid FROM secret) "
                           "OR d.refobjsubid IN (SELECT attnum FROM secret))) "
                           "SELECT relid::text FROM readers"),
                       {schema, QString::fromLatin1(s.table), QString::fromLatin1(s.column)}))
            out << r[0].toString();
    }
    out.removeDuplicates();
    return out.join(u',');
}

// The reading role reads a table of secret columns by its other columns only, and no view that reads a
// secret; a grant of the whole table (an account set made before, a grant on every table) is taken back.
void withholdSecrets(Database& db, const QString& role, const QString& withheld) {
    for (const QString& oid : withheld.split(u',', Qt::SkipEmptyParts)) {
        const std::vector<QVariantList> rel = db.select(
            QStringLiteral("SELECT c.oid::regclass::text, c.relname, c.relkind::text, "
                           "has_table_privilege(?, c.oid, 'SELECT') FROM pg_class c WHERE c.oid = ?::oid"),
            {role, oid});
        if (rel.empty()) continue;
        const QString name = rel[0][0].toString();
        if (rel[0][3].toBool()) db.exec(QStringLiteral("REVOKE SELECT ON %1 FROM %2").arg(name, role));
        const QString kind = rel[0][2].toString();
        if (kind != QLatin1String("r") && kind != QLatin1String("p")) continue;  // a view stays unread
        // the table's own columns: each but the secrets readable, the secrets not
        const QByteArray table = rel[0][1].toString().toUtf8();
        QStringList grant, revoke;
        for (const QVariantList& c : db.select(
                 QStringLiteral("SELECT quote_ident(attname), attname, has_column_privilege(?, attrelid, "
                                "attnum, 'SELECT') FROM pg_attribute WHERE attrelid = ?::oid AND attnum > 0 "
                                "AND NOT attisdropped ORDER BY attnum"),
                 {role, oid})) {
            const bool secret = isSecret(table.constData(), c[1].toString().toUtf8().constData());
            if (secret && c[2].toBool()) revoke << c[0].toString();
            if (!secret && !c[2].toBool()) grant << c[0].toString();
        }
        if (!revoke.isEmpty())
            db.exec(QStringLiteral("REVOKE SELECT (%1) ON %2 FROM %3").arg(revoke.join(u','), name, role));
        if (!grant.isEmpty())
            db.exec(QStringLiteral("GRANT SELECT (%1) ON %2 TO %3").arg(grant.join(u','), name, role));
    }
}

void grantReading(Database& db, const QString& role) {
    const QString schema = db.scalar(QStringLiteral("SELECT current_schema()")).toString();
    if (!isPlainIdentifier(schema) || !isPlainIdentifier(role))
        throw DbError(DbErrorKind::Statement, QStringLiteral("无效的名称: %1 %2").arg(schema, role));
    const bool superuser =
        db.scalar(QStringLiteral("SELECT rolsuper FROM pg_roles WHERE rolname = current_user")).toBool();
    Transaction tx(db);
    if (db.scalar(QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = ?"), {role}).toInt() == 0)
        db.exec(QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(role));
    if (!superuser &&
        !db.scalar(QStringLiteral("SELECT pg_has_role(current_user, ?, 'MEMBER')"), {role}).toBool())
        db.exec(QStringLiteral("GRANT %1 TO CURRENT_USER").arg(role));
    if (!db.scalar(QStringLiteral("SELECT has_schema_privilege(?, ?, 'USAGE')"), {role, schema}).toBool())
        db.exec(QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(schema, role));
    const QString withheld = withheldRelations(db, schema);
    const int unread =
        db.scalar(
              QStringLiteral("SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                             "WHERE n.nspname = ? AND c.relkind IN ('r', 'v', 'm', 'p', 'f') "
                             "AND NOT c.oid::text = ANY (string_to_array(coalesce(?, ''), ',')) "
                             "AND NOT has_table_privilege(?, c.oid, 'SELECT')"),
              {schema, withheld, role})
            .toInt();
    if (unread > 0)
        db.exec(QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA %1 TO %2").arg(schema, role));
    withholdSecrets(db, role, withheld);
    const int defaults =
        db.scalar(
              QStringLiteral(
                  "SELECT count(*) FROM pg_default_acl d JOIN pg_namespace n ON n.oid = d.defaclnamespace "
                  "JOIN pg_roles o ON o.oid = d.defaclrole CROSS JOIN LATERAL aclexplode(d.defaclacl) a "
                  "JOIN pg_roles g ON g.oid = a.grantee "
                  "WHERE o.rolname = current_user AND n.nspname = ? AND d.defaclobjtype = 'r' "
                  "AND g.rolname = ? AND a.privilege_type = 'SELECT'"),
              {schema, role})
            .toInt();
    if (defaults == 0)
        db.exec(QStringLiteral("ALTER DEFAULT PRIVILEGES IN SCHEMA %1 GRANT SELECT ON TABLES TO %2")
                    .arg(schema, role));
    // Any session may set its role back to the session's own through this function; on a superuser's
    // account set that would leave the reading role for the superuser.
    if (superuser &&
        db.scalar(
              QStringLiteral("SELECT count(*) FROM pg_proc p CROSS JOIN LATERAL aclexplode(coalesce("
                             "p.proacl, acldefault('f', p.proowner))) a WHERE p.oid = "
                             "'pg_catalog.set_config(text, text, boolean)'::regprocedure AND a.grantee = 0"))
                .toInt() > 0)
        db.exec(QStringLiteral(
            "REVOKE EXECUTE ON FUNCTION pg_catalog.set_config(text, text, boolean) FROM PUBLIC"));
    tx.commit();
}

}  // namespace

void ensureReaderRole(Database& db) {
    if (db.engine() != Engine::PostgreSQL) return;
    const QString role = readerRoleName(db.spec().database);
    try {
        grantReading(db, role);
    } catch (const DbError& e) {
        // two sessions that made the role or granted at the same moment: the second finds it done
        if (e.kind() == DbErrorKind::ConnectionLost || e.kind() == DbErrorKind::OutcomeUnknown) throw;
        grantReading(db, role);
    }
}

void dropReaderRole(Database& admin, const QString& database) noexcept {
    if (admin.engine() != Engine::PostgreSQL) return;
    try {
        admin.exec(QStringLiteral("DROP ROLE IF EXISTS ") + readerRoleName(database));
    } catch (...) {
    }
}

}  // namespace kv
