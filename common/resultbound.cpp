#include "common/resultbound.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QSqlResult>
#include <atomic>

#include "common/database.h"
#include "common/sqliterows.h"

namespace kv {

namespace {

std::atomic<qint64> g_limit{kDefaultResultBytes};
thread_local ResultBudget* t_current = nullptr;

// What a value holds besides its text (the value itself and its list entry).
constexpr qint64 kValueOverhead = 16;

qint64 heldBytes(const QVariant& v) {
    switch (v.metaType().id()) {
        case QMetaType::QString:
            return qint64(static_cast<const QString*>(v.constData())->size()) * 2;
        case QMetaType::QByteArray:
            return static_cast<const QByteArray*>(v.constData())->size();
        default:
            return 8;
    }
}

}  // namespace

qint64 resultByteLimit() { return g_limit.load(); }

void setResultByteLimit(qint64 bytes) { g_limit = qMax<qint64>(1, bytes); }

QString resultTooLargeText(qint64 bytes) {
    constexpr qint64 kMB = 1024 * 1024;
    const QString size = bytes >= kMB ? QStringLiteral("%1MB").arg(bytes / kMB)
                                      : QStringLiteral("%1KB").arg(qMax<qint64>(1, (bytes + 1023) / 1024));
    return QStringLiteral("查询结果超过%1,无法显示!请缩小查询范围后再试。").arg(size);
}

ResultBudget::ResultBudget(qint64 limit) : limit_(qMax<qint64>(1, limit)), previous_(t_current) {
    t_current = this;
}

ResultBudget::~ResultBudget() { t_current = previous_; }

ResultBudget* ResultBudget::current() { return t_current; }

void ResultBudget::charge(qint64 bytes) {
    used_ += bytes;
    if (used_ > limit_) throw DbError(DbErrorKind::Statement, resultTooLargeText(limit_));
}

void ResultBudget::chargeRow(const QSqlQuery& q, int columns) {
    qint64 bytes = qint64(columns) * kValueOverhead;
    const QSqlResult* result = q.result();
    const QVariant h = result ? result->handle() : QVariant();
    // Qt's PostgreSQL driver names its result by the struct's tag
    if (h.isValid() &&
        (qstrcmp(h.typeName(), "pg_result*") == 0 || qstrcmp(h.typeName(), "PGresult*") == 0)) {
        // the driver keeps the row as the server sent it and makes a value only when asked; a forward-only
        // query holds one row at a time
        const PGresult* r = *static_cast<PGresult* const*>(h.constData());
        const int row = q.isForwardOnly() ? 0 : q.at();
        if (r && row >= 0 && row < PQntuples(r) && columns <= PQnfields(r)) {
            for (int c = 0; c < columns; ++c) bytes += PQgetlength(r, row, c);
            charge(bytes);
            return;
        }
    }
    // a row read on demand on SQLite is still in the engine: a text or blob is measured there, as the
    // engine holds it, before any value is made
    if (const auto* lazy = dynamic_cast<const OnDemandSqliteResult*>(result)) {
        sqlite3_stmt* stmt = lazy->statement();
        if (stmt && q.isValid() && columns <= sqlite3_column_count(stmt)) {
            for (int c = 0; c < columns; ++c) {
                const int kind = sqlite3_column_type(stmt, c);
                bytes += kind == SQLITE_TEXT || kind == SQLITE_BLOB ? sqlite3_column_bytes(stmt, c) : 8;
            }
            charge(bytes);
            return;
        }
    }
    for (int c = 0; c < columns; ++c) bytes += heldBytes(q.value(c));
    charge(bytes);
}

}  // namespace kv
