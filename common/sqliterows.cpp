/*
 * Runs one statement through the sqlite3 C interface behind Qt's QSqlResult. prepare compiles it,
 * exec binds the values and already takes the first step, and the fetch methods move on one row at
 * a time while data and isNull read the current row straight from the engine. pendingRow_ and
 * ended_ carry the position between exec and the fetches: the first marks a row stepped to but not
 * handed out, the second that the statement must not be stepped again before the next exec.
 */
#include "common/sqliterows.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

// sqlite3_stmt is an incomplete type; Qt needs this declaration before handle() can put a pointer
// to it into a QVariant.
Q_DECLARE_OPAQUE_POINTER(sqlite3_stmt*)
Q_DECLARE_METATYPE(sqlite3_stmt*)

namespace kv {

namespace {

// A declared column type as Qt's SQLite driver reads it.
QMetaType::Type declaredType(const QString& declared) {
    // Apart from "numeric", names must match in full: NUMERIC(10,2) becomes Double, while BIGINT
    // and VARCHAR(20) fall through to QString.
    const QString t = declared.toLower();
    if (t == QLatin1String("integer") || t == QLatin1String("int")) return QMetaType::Int;
    if (t == QLatin1String("double") || t == QLatin1String("float") || t == QLatin1String("real") ||
        t.startsWith(QLatin1String("numeric")))
        return QMetaType::Double;
    if (t == QLatin1String("blob")) return QMetaType::QByteArray;
    if (t == QLatin1String("boolean") || t == QLatin1String("bool")) return QMetaType::Bool;
    return QMetaType::QString;
}

// Expects zero-terminated UTF-16. A null pointer gives an empty string, which record() relies on
// for columns without a declared type.
QString text16(const void* p) { return QString(reinterpret_cast<const QChar*>(p)); }

// Binds v to parameter i, counted from 1, and returns SQLite's result code.
int bind(sqlite3_stmt* stmt, int i, const QVariant& v) {
    if (!v.isValid() || v.isNull()) return sqlite3_bind_null(stmt, i);
    switch (v.metaType().id()) {
        case QMetaType::QByteArray: {
            const QByteArray* b = static_cast<const QByteArray*>(v.constData());
            // SQLITE_TRANSIENT makes SQLite take its own copy, so the bytes need not outlive this
            // call. The texts below are locals and depend on that.
            return sqlite3_bind_blob(stmt, i, b->constData(), int(b->size()), SQLITE_TRANSIENT);
        }
        case QMetaType::Int:
        case QMetaType::Bool:
            return sqlite3_bind_int(stmt, i, v.toInt());
        case QMetaType::Double:
            return sqlite3_bind_double(stmt, i, v.toDouble());
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return sqlite3_bind_int64(stmt, i, v.toLongLong());
        case QMetaType::QDateTime: {
            const QString t = v.toDateTime().toString(Qt::ISODateWithMs);
            // The length is in bytes, not characters: a text of 23 QChars is passed as 46.
            return sqlite3_bind_text16(stmt, i, t.utf16(), int(t.size() * sizeof(QChar)), SQLITE_TRANSIENT);
        }
        default: {
            const QString t = v.toString();
            return sqlite3_bind_text16(stmt, i, t.utf16(), int(t.size() * sizeof(QChar)), SQLITE_TRANSIENT);
        }
    }
}

}  // namespace

OnDemandSqliteResult::OnDemandSqliteResult(const QSqlDriver* driver, sqlite3* connection)
    : QSqlResult(driver), db_(connection) {}

OnDemandSqliteResult::~OnDemandSqliteResult() { finalize(); }

QVariant OnDemandSqliteResult::handle() const { return QVariant::fromValue(stmt_); }

void OnDemandSqliteResult::finalize() {
    if (!stmt_) return;
    // Must precede the close below: sqlite3_close refuses with SQLITE_BUSY while a statement of
    // the connection is unfinalized. With several statements left, the earlier attempts fail that
    // way and the last one succeeds.
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    // a driver that went while this statement lived could not close its connection: the last
    // statement closes it
    if (!driver()) sqlite3_close(db_);
}

// Takes the message from the connection, which keeps just the latest one, so it has to be called
// before another SQLite call replaces it.
void OnDemandSqliteResult::fail(const QString& what, int code) {
    setLastError(
        QSqlError(what, text16(sqlite3_errmsg16(db_)), QSqlError::StatementError, QString::number(code)));
}

// Replaces an earlier statement. After a failure stmt_ is null, and exec then returns false.
bool OnDemandSqliteResult::prepare(const QString& query) {
    finalize();
    setSelect(false);
    pendingRow_ = ended_ = false;
    if (!driver() || !driver()->isOpen()) return false;
    const void* tail = nullptr;
    const int res =
        sqlite3_prepare16_v2(db_, query.utf16(), int(query.size() * sizeof(QChar)), &stmt_, &tail);
    if (res != SQLITE_OK) {
        fail(QCoreApplication::translate("QSQLiteResult", "Unable to execute statement"), res);
        finalize();
        return false;
    }
    // tail points behind the first statement. "select 1; " leaves blanks and passes; "select 1;
    // select 2" leaves text and is refused before either has run.
    if (tail && !text16(tail).trimmed().isEmpty()) {
        setLastError(QSqlError(
            QCoreApplication::translate("QSQLiteResult", "Unable to execute statement"),
            QCoreApplication::translate("QSQLiteResult", "Unable to execute multiple statements at a time"),
            QSqlError::StatementError, QString::number(SQLITE_MISUSE)));
        finalize();
        return false;
    }
    return true;
}

bool OnDemandSqliteResult::reset(const QString& query) { return prepare(query) && exec(); }

bool OnDemandSqliteResult::exec() {
    // Null after a failed prepare, and also when the query held no SQL, which SQLite compiles
    // without an error.
    if (!stmt_) return false;
    // SQLite rejects binding to a statement that has been stepped and not reset, so this comes
    // first. Clearing then drops the values of the previous run.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    pendingRow_ = ended_ = false;
    changes_ = -1;
    setAt(QSql::BeforeFirstRow);
    // values bound by name find theirs by name, values bound by position by position
    const int params = sqlite3_bind_parameter_count(stmt_);
    QHash<QString, int> byName;
    for (int k = 0; k < boundValueCount(); ++k) byName.insert(boundValueName(k), k);
    for (int i = 1; i <= params; ++i) {
        const char* name = sqlite3_bind_parameter_name(stmt_, i);
        const auto named = name ? byName.constFind(QString::fromUtf8(name)) : byName.constEnd();
        // A '?' has no name and goes by position, as does a name not found among the bound ones.
        // SQLite counts from 1 and Qt from 0, so the third '?' takes value 2.
        const int k = named != byName.constEnd() ? *named : i - 1;
        if (k >= boundValueCount()) {
            setLastError(QSqlError(QCoreApplication::translate("QSQLiteResult", "Unable to bind parameters"),
                                   QCoreApplication::translate("QSQLiteResult", "Parameter count mismatch"),
                                   QSqlError::StatementError));
            return false;
        }
        const int res = bind(stmt_, i, boundValue(k));
        if (res != SQLITE_OK) {
            fail(QCoreApplication::translate("QSQLiteResult", "Unable to bind parameters"), res);
            return false;
        }
    }
    // For a statement that returns no rows this step does the whole work; for a query it stops at
    // the first row, so errors up to there surface in exec and record() can see the row's types.
    const int res = sqlite3_step(stmt_);
    if (res == SQLITE_ROW) {
        pendingRow_ = true;  // its values stay in the engine until asked for
    } else if (res == SQLITE_DONE) {
        ended_ = true;
    } else {
        // Resetting after a failed step reports that step's error again, so the message read next
        // still belongs to it.
        sqlite3_reset(stmt_);
        fail(QCoreApplication::translate("QSQLiteResult", "Unable to execute statement"), res);
        return false;
    }
    changes_ = sqlite3_changes(db_);
    // Having result columns is what makes it a select, even if no row came back.
    setSelect(sqlite3_column_count(stmt_) > 0);
    // Ends the run at once, so that a finished statement does not hold its lock until it is
    // executed again or destroyed.
    if (ended_) sqlite3_reset(stmt_);
    setActive(true);
    return true;
}

QSqlRecord OnDemandSqliteResult::record() const {
    QSqlRecord rec;
    if (!stmt_) return rec;
    const int columns = sqlite3_column_count(stmt_);
    // the kind of a computed column is read from the current row, as Qt's driver reads it
    const bool onRow = pendingRow_ || (at() >= 0 && !ended_);
    for (int i = 0; i < columns; ++i) {
        const QString name = text16(sqlite3_column_name16(stmt_, i)).remove(u'"');
        const QString table = text16(sqlite3_column_table_name16(stmt_, i)).remove(u'"');
        const QString declared = text16(sqlite3_column_decltype16(stmt_, i));
        // -1 is no SQLite type code, so without a current row a column with no declared type stays
        // UnknownType.
        const int kind = onRow ? sqlite3_column_type(stmt_, i) : -1;
        int type = QMetaType::UnknownType;
        // The declaration wins over the stored value. count(*) has none, so an integer in the
        // current row makes it Int; a NULL there leaves the type unknown.
        if (!declared.isEmpty()) {
            type = declaredType(declared);
        } else {
            switch (kind) {
                case SQLITE_INTEGER:
                    type = QMetaType::Int;
                    break;
                case SQLITE_FLOAT:
                    type = QMetaType::Double;
                    break;
                case SQLITE_BLOB:
                    type = QMetaType::QByteArray;
                    break;
                case SQLITE_TEXT:
                    type = QMetaType::QString;
                    break;
                default:
                    break;
            }
        }
        QSqlField field(name, QMetaType(type), table);
        field.setSqlType(kind);
        rec.append(field);
    }
    return rec;
}

bool OnDemandSqliteResult::step() {
    const int res = sqlite3_step(stmt_);
    if (res == SQLITE_ROW) return true;
    // Stepping a finished statement again would run it from the start; this flag makes fetchNext
    // stop instead. It is set after an error too.
    ended_ = true;
    sqlite3_reset(stmt_);
    if (res != SQLITE_DONE) fail(QCoreApplication::translate("QSQLiteResult", "Unable to fetch row"), res);
    return false;
}

bool OnDemandSqliteResult::fetchNext() {
    if (!stmt_ || !isActive()) return false;
    // exec already stands on this row, and stepping here would lose it. With two rows, the first
    // call clears the flag and sets position 0, the second steps to 1, the third meets the end and
    // sets AfterLastRow.
    if (pendingRow_) {
        pendingRow_ = false;
    } else if (ended_ || !step()) {
        setAt(QSql::AfterLastRow);
        return false;
    }
    // BeforeFirstRow is negative, so the first row gets 0.
    setAt(at() < 0 ? 0 : at() + 1);
    return true;
}

// From row 0, fetch(2) calls fetchNext twice and passes over row 1. At row 5, fetch(3) skips the
// loop and returns false without moving.
bool OnDemandSqliteResult::fetch(int i) {
    if (i == at() && i >= 0) return true;
    // forward only: one row on at a time
    while (at() < i) {
        if (!fetchNext()) return false;
    }
    return at() == i;
}

// Works once per exec, since no row can be returned to after the position has moved.
bool OnDemandSqliteResult::fetchFirst() { return at() == QSql::BeforeFirstRow && fetchNext(); }

// Reads through the remaining rows and ends at AfterLastRow.
bool OnDemandSqliteResult::fetchLast() {
    if (at() == QSql::AfterLastRow) return false;
    while (fetchNext()) {
    }
    return false;  // a forward-only result does not go back to its last row
}

// Also true without a current row or for a column out of range. Both end positions are negative,
// so at() < 0 covers them, and the range is tested before SQLite is asked about the column.
bool OnDemandSqliteResult::isNull(int i) {
    return !stmt_ || at() < 0 || i < 0 || i >= sqlite3_column_count(stmt_) ||
           sqlite3_column_type(stmt_, i) == SQLITE_NULL;
}

// Each call makes a new copy, because SQLite's pointers hold just until the next step, reset or
// finalize.
QVariant OnDemandSqliteResult::data(int i) {
    if (!stmt_ || at() < 0 || i < 0 || i >= sqlite3_column_count(stmt_)) return {};
    switch (sqlite3_column_type(stmt_, i)) {
        case SQLITE_BLOB:
            return QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt_, i)),
                              sqlite3_column_bytes(stmt_, i));
        // Read as 64 bits, so a large value is not cut even where record() calls the column Int.
        case SQLITE_INTEGER:
            return QVariant(qlonglong(sqlite3_column_int64(stmt_, i)));
        case SQLITE_FLOAT:
            // The policy applies to floating values alone: with LowPrecisionInt32 a stored 3.7
            // comes back as 3.
            switch (numericalPrecisionPolicy()) {
                case QSql::LowPrecisionInt32:
                    return sqlite3_column_int(stmt_, i);
                case QSql::LowPrecisionInt64:
                    return QVariant(qlonglong(sqlite3_column_int64(stmt_, i)));
                default:
                    return sqlite3_column_double(stmt_, i);
            }
        case SQLITE_NULL:
            // A null variant that still carries the type QString, unlike the invalid one returned
            // for a bad index.
            return QVariant(QMetaType::fromType<QString>());
        default:
            // SQLite reports bytes and QString wants characters: 10 bytes make 5.
            return QString(reinterpret_cast<const QChar*>(sqlite3_column_text16(stmt_, i)),
                           sqlite3_column_bytes16(stmt_, i) / qsizetype(sizeof(QChar)));
    }
}

// Gives up the current row but keeps the compiled statement and its bindings, so exec can run it
// again without a prepare. ended_ keeps a later fetch from restarting it.
void OnDemandSqliteResult::detachFromResultSet() {
    if (stmt_) sqlite3_reset(stmt_);
    pendingRow_ = false;
    ended_ = true;
}

}  // namespace kv
