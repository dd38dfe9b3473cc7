#include "readonlyrun.h"

#include <sqlite3.h>

#include <QSqlDriver>

namespace kv {

namespace {

// Reading only: the statement itself, the tables and views it reads, and the functions it calls, except
// the two that reach outside the database.
int readOnlyAuthorizer(void*, int action, const char* arg1, const char* arg2, const char*, const char*) {
    switch (action) {
        case SQLITE_SELECT:
        case SQLITE_READ:
        case SQLITE_RECURSIVE:
            return SQLITE_OK;
        case SQLITE_FUNCTION: {
            const QByteArray name = QByteArray(arg2 ? arg2 : arg1 ? arg1 : "").toLower();
            return name == "load_extension" || name == "fts3_tokenizer" ? SQLITE_DENY : SQLITE_OK;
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

ReadOnlyRun::ReadOnlyRun(Database& db, int timeLimitSeconds) : db_(db) {
    if (db.engine() == Engine::SQLite) {
        sqlite3* h = sqliteHandle(db);
        if (!h) throw DbError(DbErrorKind::Statement, QStringLiteral("not an SQLite connection"));
        sqlite3_set_authorizer(h, readOnlyAuthorizer, nullptr);
        sqlite_ = h;
        return;
    }
    if (db.inTransaction())
        throw DbError(DbErrorKind::Statement, QStringLiteral("只读查询不能在写入事务中执行"));
    db.exec(QStringLiteral("BEGIN READ ONLY"));
    pgTransaction_ = true;
    try {
        db.exec(QStringLiteral("SELECT set_config('statement_timeout', ?, true)"),
                {QString::number(qMax(1, timeLimitSeconds) * 1000)});
    } catch (...) {
        db.exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

ReadOnlyRun::~ReadOnlyRun() {
    if (sqlite_) sqlite3_set_authorizer(static_cast<sqlite3*>(sqlite_), nullptr, nullptr);
    if (pgTransaction_) {
        try {
            db_.exec(QStringLiteral("ROLLBACK"));
        } catch (...) {
        }
    }
}

}  // namespace kv
