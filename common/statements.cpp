// The statements of a connection: values bound, statements run and kept prepared, their rows read.
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <charconv>
#include <optional>

#include "common/database.h"
#include "common/databasedetail.h"
#include "common/resultbound.h"
#include "common/sqliterows.h"
#include "common/textcheck.h"

namespace kv {

using namespace dbdetail;

namespace {

bool changesSchema(const QString& sql) {
    const QString head = sql.trimmed().left(8).toUpper();
    return head.startsWith(QLatin1String("CREATE")) || head.startsWith(QLatin1String("ALTER")) ||
           head.startsWith(QLatin1String("DROP"));
}

}  // namespace

QVariant Database::toDbValue(const Value& val, const QString& sql) const {
    const QVariant& v = val.v;
    if (!v.isValid() || v.isNull()) return QVariant();
    if (v.metaType() == QMetaType::fromType<Decimal>()) {
        Decimal d = v.value<Decimal>();
        if (d.isOverflow()) throw DbError(DbErrorKind::Overflow, Decimal::overflowText());
        if (engine() == Engine::SQLite) {
            // a read compares with the double; only a statement that may store the figure refuses it
            if (!fitsEmbedded(d) && (sql.isEmpty() || !storesNoValue(sql)))
                throw DbError(DbErrorKind::Overflow, embeddedOverflowText());
            return d.toDouble();
        }
        return d.toString();
    }
    switch (v.metaType().id()) {
        case QMetaType::QDate:
            return v.toDate().toString(Qt::ISODate);
        case QMetaType::QDateTime:
            return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        case QMetaType::Bool:
            return v.toBool() ? 1 : 0;
        case QMetaType::QString: {
            // no statement binds a text the engine would not read back as it went in
            const QString* t = static_cast<const QString*>(v.constData());
            return isStorableText(*t) ? v : QVariant(storableText(*t));
        }
        default:
            return v;
    }
}

Rows Database::exec(const QString& sql, const Params& params) { return run(sql, params, Fetch::Streamed); }

Rows Database::execWhole(const QString& sql, const Params& params) { return run(sql, params, Fetch::Whole); }

Rows Database::rowsOf(QSqlQuery&& q, const QString& sql) {
    if (!owner_) owner_ = std::make_shared<Rows::Owner>(Rows::Owner{this});
    Rows rows(std::move(q), owner_, sql);
    rows.decimalText_ = textNumerics(rows.q_);
    return rows;
}

Rows Database::run(const QString& sql, const Params& params, Fetch fetch) {
    if (name_.isEmpty()) throw DbError(DbErrorKind::Unreachable, QStringLiteral("database not open"));
    checkBoundText(params);
    const QString head = headOf(sql);
    if (beginPending_ && !isCommit(head) && !isRollback(sql, head)) sendPendingBegin();
    if (isRollback(sql, head) && (txLost_ || connectionBroken())) {
        // the server ended that transaction with the connection
        txLost_ = serverTx_ = false;
        if (connectionBroken()) reconnect();
        return rowsOf(QSqlQuery(handle()), sql);
    }
    // a schema change lets the kept statements go: found lost first, they go without a word
    if (changesSchema(sql)) schemaChanged();
    checkConnection();
    ++statementCount_;
    valuesBound_ += params.size();
    if (isCommit(head)) ++commitsSent_;
    if (engine() == Engine::SQLite && selectsAllColumns(sql)) {
        // Qt's SQLite driver sizes a result by the columns seen at prepare time; a connection whose
        // schema is stale (another session added a column) would read past it when the statement
        // re-prepares itself at its first step. A statement that reads the schema table first
        // makes this connection load the current schema.
        QSqlQuery refresh(handle());
        refresh.exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE 0"));
    }
    std::optional<QSqlQuery> q(std::in_place, newQuery(head));
    q->setForwardOnly(true);
    if (engine() == Engine::PostgreSQL) {
        // numerics as their text, read into decimals by Rows (SQLite stores them as numbers either
        // way): a double holds 15 digits, numeric(18,6) 18
        q->setNumericalPrecisionPolicy(QSql::HighPrecision);
        // the rows as one result, not one result per row as a forward-only query reads them
        if (fetch == Fetch::Whole) q->setForwardOnly(false);
    }
    bool ok;
    if (params.empty()) {
        ok = q->exec(sql);
    } else {
        ok = q->prepare(sql);
        if (ok) {
            for (const Value& p : params) q->addBindValue(toDbValue(p, sql));
            ok = q->exec();
        }
    }
    if (!ok) {
        const QSqlError error = q->lastError();
        // freed after the rollback: the server refuses to free it in the aborted transaction
        if (!isCommit(head) && !isRollback(sql, head)) keepUntilRollback(*q, error);
        release(std::move(*q), error);  // before a reconnect: its statement belongs to the old connection
        q.reset();
        DbError e = failure(error, sql);
        if (isCommit(head) || isRollback(sql, head)) serverTx_ = false;
        // a rollback that lost the connection has happened all the same
        if (isRollback(sql, head) && e.kind() == DbErrorKind::ConnectionLost)
            return rowsOf(QSqlQuery(handle()), sql);
        throw e;
    }
    if (opensTransaction(head))
        serverTx_ = true;
    else if (isCommit(head) || isRollback(sql, head))
        serverTx_ = false;
    if (isRollback(sql, head) && statements_) statements_->failedInTransaction.clear();
    return rowsOf(std::move(*q), sql);
}

// A query of a read on SQLite whose rows are bounded (a ResultBudget lives on the thread) or run
// read-only makes its values only when asked for, so a row can be measured before it is copied.
QSqlQuery Database::newQuery(const QString& head) {
    const bool read = head == QLatin1String("SELECT") || head == QLatin1String("WITH");
    if (engine() != Engine::SQLite || !read || (!rowsOnDemand_ && !ResultBudget::current()))
        return QSqlQuery(handle());
    const QSqlDatabase h = handle();
    const QVariant connection = h.driver() ? h.driver()->handle() : QVariant();
    if (qstrcmp(connection.typeName(), "sqlite3*") != 0) return QSqlQuery(h);
    sqlite3* c = *static_cast<sqlite3* const*>(connection.constData());
    if (!c) return QSqlQuery(h);
    return QSqlQuery(new OnDemandSqliteResult(h.driver(), c));
}

// The kept, executed query of `sql`. A statement that is not kept (or not preparable) runs in `spare`.
QSqlQuery& Database::prepared(const QString& sql, const Params& params, std::unique_ptr<Rows>* spare) {
    if (name_.isEmpty()) throw DbError(DbErrorKind::Unreachable, QStringLiteral("database not open"));
    checkBoundText(params);
    // a kept statement was found preparable when it was kept
    if ((!statements_ || !statements_->kept.contains(sql)) && !isPreparable(sql)) {
        *spare = std::make_unique<Rows>(exec(sql, params));
        return (*spare)->q_;
    }
    sendPendingBegin();
    checkConnection();
    if (!statements_) statements_ = std::make_unique<Statements>();
    for (int attempt = 0;; ++attempt) {
        auto it = statements_->kept.find(sql);
        if (it == statements_->kept.end()) {
            auto q = std::make_shared<QSqlQuery>(handle());
            q->setForwardOnly(true);
            // numerics as their text, read into decimals by exactValue: a double holds 15 digits,
            // numeric(18,6) 18
            if (engine() == Engine::PostgreSQL) q->setNumericalPrecisionPolicy(QSql::HighPrecision);
            if (!q->prepare(sql)) {
                const QSqlError error = q->lastError();
                release(std::move(*q), error);
                q.reset();
                throw failure(error, sql);
            }
            if (statements_->kept.size() >= kKeptStatements) statements_->dropOldest(foundLost());
            it = statements_->kept.insert(sql, Statements::Entry{std::move(q), 0});
        }
        it->used = ++statements_->clock;
        ++statementCount_;
        valuesBound_ += params.size();
        QSqlQuery& q = *it->query;
        for (size_t i = 0; i < params.size(); ++i) q.bindValue(int(i), toDbValue(params[i], sql));
        if (q.exec()) return q;
        const QSqlError error = q.lastError();
        if (connectionBroken() || (engine() == Engine::PostgreSQL && endsConnection(error))) {
            release(std::move(q), error);
            statements_->kept.erase(it);
            throw failure(error, sql);
        }
        if (isStalePlan(error)) {
            statements_->kept.erase(it);
            // outside a transaction the statement is simply prepared again; inside one the whole
            // transaction has to run again, as after a deadlock
            if (!inTx_ && attempt == 0) continue;
            throw DbError(DbErrorKind::Busy, busyText(), error.nativeErrorCode());
        }
        throw statementError(error);
    }
}

Rows Database::execNamed(const QString& sql, const QList<QPair<QString, Value>>& params) {
    if (name_.isEmpty()) throw DbError(DbErrorKind::Unreachable, QStringLiteral("database not open"));
    Params values;
    values.reserve(size_t(params.size()));
    for (const auto& p : params) values.push_back(p.second);
    checkBoundText(values);
    sendPendingBegin();
    checkConnection();
    ++statementCount_;
    valuesBound_ += values.size();
    std::optional<QSqlQuery> q(std::in_place, newQuery(headOf(sql)));
    q->setForwardOnly(true);
    bool ok = q->prepare(sql);
    if (ok) {
        for (const auto& [name, value] : params) q->bindValue(name, toDbValue(value, sql));
        ok = q->exec();
    }
    if (!ok) {
        const QSqlError error = q->lastError();
        keepUntilRollback(*q, error);
        release(std::move(*q), error);  // before a reconnect: its statement belongs to the old connection
        q.reset();
        throw failure(error, sql);
    }
    return rowsOf(std::move(*q), sql);
}

void Database::throwIfStopped(QSqlQuery& q, const QString& sql, bool kept) {
    const QSqlError error = q.lastError();
    if (error.type() == QSqlError::NoError) return;
    if (kept) {
        if (connectionBroken() || (engine() == Engine::PostgreSQL && endsConnection(error))) {
            // as a kept statement that failed to run: it goes with its connection
            release(std::move(q), error);
            statements_->kept.remove(sql);
        } else {
            q.finish();
        }
        throw failure(error, sql);
    }
    keepUntilRollback(q, error);
    release(std::move(q), error);
    q = QSqlQuery();
    throw failure(error, sql);
}

void Database::release(QSqlQuery&& q, const QSqlError& error) {
    QSqlQuery failed(std::move(q));
    if (engine() != Engine::PostgreSQL || !(connectionBroken() || endsConnection(error))) return;
    if (!statements_) statements_ = std::make_unique<Statements>();
    statements_->ofLostConnection.push_back(std::make_shared<QSqlQuery>(std::move(failed)));
}

void Database::keepUntilRollback(QSqlQuery& q, const QSqlError& error) {
    if (engine() != Engine::PostgreSQL || !serverTx_ || connectionBroken() || endsConnection(error)) return;
    if (!statements_) statements_ = std::make_unique<Statements>();
    statements_->failedInTransaction.push_back(std::make_unique<QSqlQuery>(std::move(q)));
}

int Database::execAffected(const QString& sql, const Params& params) {
    std::unique_ptr<Rows> spare;
    QSqlQuery& q = prepared(sql, params, &spare);
    const int n = q.numRowsAffected();
    q.finish();
    return n;
}

QVariant Database::scalar(const QString& sql, const Params& params) {
    std::unique_ptr<Rows> spare;
    QSqlQuery& q = prepared(sql, params, &spare);
    QVariant v;
    if (q.next()) {
        v = q.value(0);
        if (const std::vector<bool> text = textNumerics(q); !text.empty() && text[0]) v = exactNumber(v);
    } else {
        throwIfStopped(q, sql, !spare);
    }
    q.finish();
    return v;
}

std::vector<QVariantList> Database::select(const QString& sql, const Params& params) {
    std::unique_ptr<Rows> spare;
    QSqlQuery& q = prepared(sql, params, &spare);
    std::vector<QVariantList> rows;
    const int columns = q.record().count();
    const std::vector<bool> text = textNumerics(q);
    while (q.next()) {
        QVariantList row;
        row.reserve(columns);
        if (text.empty()) {
            for (int c = 0; c < columns; ++c) row << q.value(c);
        } else {
            for (int c = 0; c < columns; ++c) row << (text[size_t(c)] ? exactNumber(q.value(c)) : q.value(c));
        }
        rows.push_back(std::move(row));
    }
    throwIfStopped(q, sql, !spare);
    q.finish();
    return rows;
}

Decimal Database::scalarDecimal(const QString& sql, const Params& params) {
    return Decimal::fromVariant(scalar(sql, params));
}

void Database::execScript(const QString& script) {
    schemaChanged();
    QString text = script;
    if (engine() == Engine::PostgreSQL)
        text.replace(QRegularExpression(QStringLiteral("\\bBLOB\\b")), QStringLiteral("BYTEA"));
    for (const QString& stmt : splitScript(text)) exec(stmt);
}

bool Database::hasTable(const QString& name) {
    const QString key = name.toLower();
    if (statements_ && statements_->tables.contains(key)) return true;
    QVariant n;
    if (engine() == Engine::SQLite)
        n = scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type IN ('table','view') AND "
                                  "lower(name) = lower(?)"),
                   {name});
    else
        n = scalar(QStringLiteral(
                       "SELECT count(*) FROM information_schema.tables WHERE table_schema = current_schema() "
                       "AND table_name = lower(?)"),
                   {name});
    if (n.toInt() <= 0) return false;  // not remembered: it may be created later
    if (!statements_) statements_ = std::make_unique<Statements>();
    statements_->tables.insert(key, {});
    return true;
}

const QStringList& Database::columnsOf(const QString& table) {
    static const QStringList none;
    if (!isPlainIdentifier(table)) return none;
    const QString key = table.toLower();
    if (statements_) {
        auto it = statements_->columns.constFind(key);
        if (it != statements_->columns.constEnd()) return *it;
    }
    if (!hasTable(table)) return none;
    QStringList cols;
    {
        Rows q = exec(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table));
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i) cols << rec.fieldName(i).toLower();
    }
    return *statements_->columns.insert(key, cols);
}

QString Database::idRows() const {
    return pick(
        QStringLiteral("SELECT value FROM json_each(?)"),
        QStringLiteral("SELECT CAST(value AS bigint) FROM json_array_elements_text(CAST(? AS json))"));
}

QString Database::textRows() const {
    return pick(QStringLiteral("SELECT value FROM json_each(?)"),
                QStringLiteral("SELECT value FROM json_array_elements_text(CAST(? AS json))"));
}

Value jsonList(const QList<qint64>& ids) {
    QString out;
    out.reserve(ids.size() * 8 + 2);
    out += u'[';
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (i > 0) out += u',';
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, ids[i]).ptr;
        out += QLatin1StringView(digits, end - digits);
    }
    out += u']';
    return Value(out);
}

Value jsonList(const QStringList& texts) {
    return Value(
        QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(texts)).toJson(QJsonDocument::Compact)));
}

}  // namespace kv
