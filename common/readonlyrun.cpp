#include "common/readonlyrun.h"

#include <sqlite3.h>

#include <QCryptographicHash>
#include <QSqlDriver>
#include <chrono>

namespace kv {

namespace {

// Reading only: the statement itself, the tables and views it reads, and the functions it calls, except
// those that reach outside the database.
int readOnlyAuthorizer(void*, int action, const char* arg1, const char* arg2, const char*, const char*) {
    switch (action) {
        case SQLITE_SELECT:
        case SQLITE_READ:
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

// SQLite runs the progress handler every so many steps of a statement.
constexpr int kStepsPerCheck = 10000;

}  // namespace

struct ReadOnlyRun::SqliteGuard {
    std::chrono::steady_clock::time_point deadline;
    const std::atomic_bool* cancel = nullptr;
};

ReadOnlyRun::ReadOnlyRun(Database& db, int timeLimitSeconds)
    : ReadOnlyRun(db, Options{timeLimitSeconds, false, nullptr}) {}

ReadOnlyRun::ReadOnlyRun(Database& db, const Options& options) : db_(db) {
    const int seconds = qMax(1, options.timeLimitSeconds);
    if (db.engine() == Engine::SQLite) {
        sqlite3* h = sqliteHandle(db);
        if (!h) throw DbError(DbErrorKind::Statement, QStringLiteral("not an SQLite connection"));
        guard_ = std::make_unique<SqliteGuard>();
        guard_->deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        guard_->cancel = options.cancel;
        sqlite3_set_authorizer(h, readOnlyAuthorizer, nullptr);
        sqlite3_progress_handler(
            h, kStepsPerCheck,
            [](void* p) -> int {
                const auto* g = static_cast<const SqliteGuard*>(p);
                return (g->cancel && g->cancel->load()) || std::chrono::steady_clock::now() > g->deadline;
            },
            guard_.get());
        sqlite_ = h;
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
        sqlite3_progress_handler(static_cast<sqlite3*>(sqlite_), 0, nullptr, nullptr);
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
    const int unread =
        db.scalar(
              QStringLiteral("SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                             "WHERE n.nspname = ? AND c.relkind IN ('r', 'v', 'm', 'p', 'f') "
                             "AND NOT has_table_privilege(?, c.oid, 'SELECT')"),
              {schema, role})
            .toInt();
    if (unread > 0)
        db.exec(QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA %1 TO %2").arg(schema, role));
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
