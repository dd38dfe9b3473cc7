#include "common/database.h"

#include <libpq-fe.h>

#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QUrl>
#include <QUrlQuery>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

#include "common/resultbound.h"
#include "common/sqliterows.h"
#include "common/textcheck.h"

namespace kv {

namespace {
int g_connectTimeout = 5;
}  // namespace

void setConnectTimeout(int seconds) { g_connectTimeout = qMax(1, seconds); }
int connectTimeoutSeconds() { return g_connectTimeout; }

namespace {

std::atomic<int> g_connectionSeq{0};

QString nextConnectionName() { return QStringLiteral("kvdb_%1").arg(++g_connectionSeq); }

// `asSystemUser`: the open named no user, so libpq signed in as the operating-system user.
DbErrorKind classifyPgOpenError(const QString& text, bool asSystemUser) {
    const QString t = text.toLower();
    const bool noRole = t.contains(QLatin1String("role \"")) && t.contains(QLatin1String("does not exist"));
    // no user name or password was typed that could be wrong
    if (noRole && asSystemUser) return DbErrorKind::UnknownUser;
    if (t.contains(QLatin1String("password authentication failed")) ||
        t.contains(QLatin1String("no password supplied")) ||
        t.contains(QLatin1String("authentication failed")) || noRole)
        return DbErrorKind::AuthFailed;
    if (t.contains(QLatin1String("database \"")) && t.contains(QLatin1String("does not exist")))
        return DbErrorKind::DatabaseMissing;
    return DbErrorKind::Unreachable;
}

QString errorText(const QSqlError& e) {
    QString t = e.databaseText().trimmed();
    if (t.isEmpty()) t = e.driverText().trimmed();
    if (t.isEmpty()) t = e.text().trimmed();
    if (t.isEmpty()) t = QStringLiteral("数据库操作失败,操作没有完成!");
    return t;
}

// The first word of a statement, upper case.
QString headOf(const QString& sql) {
    const QString t = sql.trimmed();
    qsizetype n = 0;
    while (n < t.size() && t.at(n).isLetter()) ++n;
    return t.left(n).toUpper();
}

bool opensTransaction(const QString& head) {
    return head == QLatin1String("BEGIN") || head == QLatin1String("START");
}

bool isCommit(const QString& head) { return head == QLatin1String("COMMIT") || head == QLatin1String("END"); }

bool isRollback(const QString& sql, const QString& head) {
    return head == QLatin1String("ROLLBACK") && !sql.contains(QLatin1String(" TO "), Qt::CaseInsensitive);
}

// The server's word that it ended the session (an administrator, a shutdown, a crash) or that the
// connection failed; libpq may still call such a connection open.
bool endsConnection(const QSqlError& e) {
    const QString code = e.nativeErrorCode();
    return code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01") ||
           code == QLatin1String("57P02") || code == QLatin1String("57P03");
}

// A WITH whose text names no write (a read with its sub-queries); on the safe side, told by the text.
bool withOnlyReads(const QString& sql) {
    static const QRegularExpression write(QStringLiteral("\\b(INSERT|UPDATE|DELETE|MERGE|REPLACE)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    return !write.match(sql).hasMatch();
}

// A statement that stores none of the values bound to it: a SELECT, a VALUES, or a WITH that only
// reads. Any other statement may store them.
bool storesNoValue(const QString& sql) {
    const QString head = headOf(sql);
    if (head == QLatin1String("SELECT") || head == QLatin1String("VALUES")) return true;
    return head == QLatin1String("WITH") && withOnlyReads(sql);
}

// A statement that cannot change stored data by itself.
bool writesNothing(const QString& sql, const QString& head) {
    if (head == QLatin1String("WITH")) return withOnlyReads(sql);
    return head == QLatin1String("SELECT") || head == QLatin1String("BEGIN") ||
           head == QLatin1String("START") || head == QLatin1String("ROLLBACK") ||
           head == QLatin1String("SET") || head == QLatin1String("SHOW");
}

// A failed statement as the caller should see it. A value too large for numeric(18,6) (PostgreSQL's
// 22003, SQLite's integer sum overflow) gets the system's own text instead of the engine's.
DbError statementError(const QSqlError& e) {
    const QString t = errorText(e);
    const QString code = e.nativeErrorCode();
    if (code == QLatin1String("22003") || t.contains(QLatin1String("numeric field overflow")) ||
        t.contains(QLatin1String("integer overflow")))
        return DbError(DbErrorKind::Overflow, Decimal::overflowText());
    if (code == QLatin1String("40P01") || code == QLatin1String("40001") ||
        t.contains(QLatin1String("database is locked")) || t.contains(QLatin1String("could not serialize")) ||
        t.contains(QLatin1String("deadlock detected")))
        return DbError(DbErrorKind::Busy, t, code);
    // limits of the engines, in the system's own words
    if (code == QLatin1String("22001") || t.contains(QLatin1String("value too long for type")))
        return DbError(DbErrorKind::Statement, textTooLongText(), code);
    if (t.contains(QLatin1String("LIKE or GLOB pattern too complex")))
        return DbError(DbErrorKind::Statement, patternTooLongText(), code);
    if (code == QLatin1String("54000") || t.contains(QLatin1String("string or blob too big")))
        return DbError(DbErrorKind::Statement, valueTooBigText(), code);
    // the server ran out of memory, or a value or row would pass what it can hold (1 GB)
    if (code == QLatin1String("53200") ||
        (code == QLatin1String("XX000") && t.contains(QLatin1String("invalid memory alloc request size"))))
        return DbError(DbErrorKind::Statement, serverOutOfMemoryText(), code);
    return DbError(DbErrorKind::Statement, t, code);
}

// Statements worth keeping prepared: PostgreSQL prepares only these, and other statements (schema,
// settings, transaction control) run once. A result of "*" columns is not kept either: a table
// changed elsewhere changes its width, which Qt's SQLite driver does not expect of a prepared
// statement.
bool selectsAllColumns(const QString& sql) {
    static const QRegularExpression star(
        QStringLiteral("(\\bSELECT|\\bRETURNING|,)\\s*([A-Za-z_][A-Za-z0-9_]*\\.)?\\*"),
        QRegularExpression::CaseInsensitiveOption);
    return star.match(sql).hasMatch();
}

bool isPreparable(const QString& sql) {
    const QString head = sql.trimmed().left(7).toUpper();
    const bool kind = head.startsWith(QLatin1String("SELECT")) || head.startsWith(QLatin1String("INSERT")) ||
                      head.startsWith(QLatin1String("UPDATE")) || head.startsWith(QLatin1String("DELETE")) ||
                      head.startsWith(QLatin1String("WITH"));
    return kind && !selectsAllColumns(sql);
}

bool changesSchema(const QString& sql) {
    const QString head = sql.trimmed().left(8).toUpper();
    return head.startsWith(QLatin1String("CREATE")) || head.startsWith(QLatin1String("ALTER")) ||
           head.startsWith(QLatin1String("DROP"));
}

// PostgreSQL refuses to run a kept statement whose result columns a schema change altered.
bool isStalePlan(const QSqlError& e) {
    return e.nativeErrorCode() == QLatin1String("0A000") ||
           errorText(e).contains(QLatin1String("cached plan must not change result type"));
}

constexpr int kKeptStatements = 200;

}  // namespace

// The statements kept prepared on one connection, least recently used dropped first, and the
// tables it has found.
struct Database::Statements {
    struct Entry {
        std::shared_ptr<QSqlQuery> query;
        quint64 used = 0;
    };
    QHash<QString, Entry> kept;
    quint64 clock = 0;
    QHash<QString, QStringList> tables;  // lower-case name -> columns (empty list: found, columns unread)
    QHash<QString, QStringList> columns;
    // Statements that failed inside a PostgreSQL transaction: the server frees them only after the
    // transaction has been rolled back.
    std::vector<std::unique_ptr<QSqlQuery>> failedInTransaction;
    // Statements of a connection that broke: freed only after its driver (see dropConnection).
    std::vector<std::shared_ptr<QSqlQuery>> ofLostConnection;
    // Statements selectThenCommit prepared on the server itself: text -> their name there.
    QHash<QString, QByteArray> pipelined;
    int pipelinedSeq = 0;

    // `lost`: the connection is gone, so the statement waits for its driver to go (see dropConnection).
    void dropOldest(bool lost) {
        auto oldest = kept.end();
        for (auto it = kept.begin(); it != kept.end(); ++it)
            if (oldest == kept.end() || it->used < oldest->used) oldest = it;
        if (oldest == kept.end()) return;
        if (lost) ofLostConnection.push_back(oldest->query);
        kept.erase(oldest);
    }
    void dropKept(bool lost) {
        if (lost)
            for (const Entry& e : std::as_const(kept)) ofLostConnection.push_back(e.query);
        kept.clear();
    }
};

std::optional<ConnectionSpec> ConnectionSpec::parse(const QString& uri) {
    ConnectionSpec s;
    if (uri.startsWith(QLatin1String("sqlite:"), Qt::CaseInsensitive)) {
        s.engine = Engine::SQLite;
        s.path = uri.mid(7);
        if (s.path.startsWith(QLatin1String("//"))) s.path = s.path.mid(2);
        if (s.path.isEmpty()) return std::nullopt;
        return s;
    }
    if (uri.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
        uri.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive)) {
        QUrl url(uri, QUrl::StrictMode);
        if (!url.isValid()) return std::nullopt;
        s.engine = Engine::PostgreSQL;
        s.host = url.host();
        s.port = url.port(5432);
        s.user = url.userName();
        s.database = url.path().mid(1);
        QUrlQuery query(url);
        if (query.hasQueryItem(QStringLiteral("host")))
            s.host = query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded);
        if (!url.password().isEmpty()) return std::nullopt;  // passwords never travel in the string
        if (s.database.isEmpty()) return std::nullopt;
        return s;
    }
    return std::nullopt;
}

QString ConnectionSpec::uri() const {
    if (engine == Engine::SQLite) return QStringLiteral("sqlite:") + path;
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setUserName(user);
    url.setPath(u'/' + database);
    url.setPort(port);
    if (host.startsWith(u'/')) {
        url.setHost(QString());
        QUrlQuery q;
        q.addQueryItem(QStringLiteral("host"), QString::fromLatin1(QUrl::toPercentEncoding(host)));
        url.setQuery(q);
        // QUrl drops an empty host with a port; build the authority by hand.
        return QStringLiteral("postgresql://%1@:%2/%3?host=%4")
            .arg(QString::fromLatin1(QUrl::toPercentEncoding(user)))
            .arg(port)
            .arg(database, QString::fromLatin1(QUrl::toPercentEncoding(host)));
    }
    url.setHost(host);
    return url.toString();
}

ConnectionSpec ConnectionSpec::withDatabase(const QString& dbOrPath) const {
    ConnectionSpec s = *this;
    if (engine == Engine::SQLite)
        s.path = dbOrPath;
    else
        s.database = dbOrPath;
    return s;
}

Database::Database() = default;

Database::Database(Database&& o) noexcept
    : name_(std::move(o.name_)),
      spec_(std::move(o.spec_)),
      inTx_(o.inTx_),
      serverTx_(o.serverTx_),
      txLost_(o.txLost_),
      beginPending_(o.beginPending_),
      statementTimeout_(o.statementTimeout_),
      statementCount_(o.statementCount_),
      rowsOnDemand_(o.rowsOnDemand_),
      batched_(o.batched_),
      valuesBound_(o.valuesBound_),
      commitsSent_(o.commitsSent_),
      statements_(std::move(o.statements_)),
      owner_(std::move(o.owner_)) {
    if (owner_) owner_->db = this;
    o.name_.clear();
    o.inTx_ = o.serverTx_ = o.txLost_ = o.beginPending_ = false;
}

Database& Database::operator=(Database&& o) noexcept {
    if (this != &o) {
        close();
        name_ = std::move(o.name_);
        spec_ = std::move(o.spec_);
        inTx_ = o.inTx_;
        serverTx_ = o.serverTx_;
        txLost_ = o.txLost_;
        beginPending_ = o.beginPending_;
        statementTimeout_ = o.statementTimeout_;
        statementCount_ = o.statementCount_;
        rowsOnDemand_ = o.rowsOnDemand_;
        batched_ = o.batched_;
        valuesBound_ = o.valuesBound_;
        commitsSent_ = o.commitsSent_;
        statements_ = std::move(o.statements_);
        if (owner_) owner_->db = nullptr;
        owner_ = std::move(o.owner_);
        if (owner_) owner_->db = this;
        o.name_.clear();
        o.inTx_ = o.serverTx_ = o.txLost_ = o.beginPending_ = false;
    }
    return *this;
}

Database::~Database() {
    close();
    if (owner_) owner_->db = nullptr;
}

void Database::close() {
    if (!name_.isEmpty() && serverTx_) {
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        if (db.isOpen()) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("ROLLBACK"));
        }
    }
    // on PostgreSQL the session's end frees what it prepared, also when the server has already ended
    // it without the client knowing
    if (engine() == Engine::PostgreSQL && !name_.isEmpty()) dropConnection();
    statements_.reset();  // kept queries go before their connection
    if (!name_.isEmpty()) {
        {
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            if (db.isOpen()) db.close();
        }
        QSqlDatabase::removeDatabase(name_);
        name_.clear();
    }
    inTx_ = serverTx_ = txLost_ = beginPending_ = false;
}

namespace {
void quietEndOfSession(const QSqlDatabase& h);
void quietDriverOnEndedSessions();
}  // namespace

Database Database::open(const QString& uri, const QString& password) {
    auto spec = ConnectionSpec::parse(uri);
    if (!spec) throw DbError(DbErrorKind::DatabaseMissing, QStringLiteral("invalid connection string"));
    return open(*spec, password);
}

Database Database::open(const ConnectionSpec& spec, const QString& password) {
    Database d;
    d.spec_ = spec;
    const QString name = nextConnectionName();
    if (spec.engine == Engine::SQLite) {
        QFileInfo fi(spec.path);
        if (!fi.exists() || !fi.isFile())
            throw DbError(DbErrorKind::DatabaseMissing,
                          QStringLiteral("no database file: %1").arg(spec.path));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(spec.path);
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=15000"));
            if (!db.open()) {
                QString t = errorText(db.lastError());
                db = QSqlDatabase();
                QSqlDatabase::removeDatabase(name);
                throw DbError(DbErrorKind::DatabaseMissing, t);
            }
        }
        d.name_ = name;
        try {
            // A file that is not a database fails here, not at open.
            d.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        } catch (const DbError& e) {
            d.close();
            throw DbError(DbErrorKind::DatabaseMissing, e.text());
        }
        return d;
    }
    quietDriverOnEndedSessions();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(spec.host);
        db.setPort(spec.port);
        db.setDatabaseName(spec.database);
        db.setUserName(spec.user);
        db.setPassword(password);
        db.setConnectOptions(QStringLiteral("connect_timeout=%1").arg(connectTimeoutSeconds()));
        if (!db.open()) {
            QString t = errorText(db.lastError());
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw DbError(classifyPgOpenError(t, spec.user.isEmpty()), t);
        }
    }
    d.name_ = name;
    quietEndOfSession(d.handle());
    d.exec(QStringLiteral("SET client_min_messages TO warning"));
    return d;
}

QSqlDatabase Database::handle() const { return QSqlDatabase::database(name_, false); }

void Database::setStatementTimeout(int seconds) {
    statementTimeout_ = qMax(0, seconds);
    if (engine() == Engine::PostgreSQL)
        exec(QStringLiteral("SET statement_timeout = %1").arg(qMax(0, seconds) * 1000));
}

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

Rows Database::exec(const QString& sql, const Params& params) { return run(sql, params, false); }

Rows Database::execExact(const QString& sql, const Params& params) { return run(sql, params, true); }

Rows Database::rowsOf(QSqlQuery&& q, const QString& sql) {
    if (!owner_) owner_ = std::make_shared<Rows::Owner>(Rows::Owner{this});
    return Rows(std::move(q), owner_, sql);
}

bool Rows::next() {
    if (q_.next()) return true;
    if (q_.lastError().type() != QSqlError::NoError) stopped();
    return false;
}

void Rows::stopped() {
    if (Database* db = owner_ ? owner_->db : nullptr) db->throwIfStopped(q_, sql_, false);
    // the connection has gone with its Database: the rows' own error
    const QSqlError error = q_.lastError();
    q_ = QSqlQuery();
    DbError e = statementError(error);
    if (endsConnection(error))
        e = DbError(DbErrorKind::ConnectionLost, connectionLostText(), error.nativeErrorCode());
    throw e;
}

Rows Database::run(const QString& sql, const Params& params, bool exactNumerics) {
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
    if (exactNumerics && engine() == Engine::PostgreSQL) {
        // numerics as their text (SQLite stores them as numbers either way); the rows come as one
        // result, not one result per row as a forward-only query reads them
        q->setNumericalPrecisionPolicy(QSql::HighPrecision);
        q->setForwardOnly(false);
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

bool Database::connectionBroken() const {
    return engine() == Engine::PostgreSQL && !name_.isEmpty() && !handle().isOpen();
}

// Before a statement: a transaction that lost its connection runs nothing more, and a connection
// found broken is opened again (nothing of the statement has been sent yet).
void Database::checkConnection() {
    if (txLost_) throw DbError(DbErrorKind::ConnectionLost, connectionLostText());
    if (!connectionBroken()) return;
    if (serverTx_) {
        serverTx_ = false;
        txLost_ = true;
        reconnect();
        throw DbError(DbErrorKind::ConnectionLost, connectionLostText());
    }
    if (!reconnect()) throw DbError(DbErrorKind::ConnectionLost, connectionLostText());
}

// The error of a failed statement. When it failed because the connection broke, the connection is
// opened again once and the statement is not run again: whatever was in the open transaction is
// gone, while a COMMIT, or a write outside a transaction, may or may not have reached the server.
DbError Database::failure(const QSqlError& e, const QString& sql, bool broken) {
    if (!broken && !connectionBroken() && !(engine() == Engine::PostgreSQL && endsConnection(e)))
        return statementError(e);
    const QString head = headOf(sql);
    const bool mayHaveCommitted = isCommit(head) || (!serverTx_ && !writesNothing(sql, head));
    if (serverTx_ && !isCommit(head) && !isRollback(sql, head)) txLost_ = true;
    serverTx_ = false;
    reconnect();
    return mayHaveCommitted ? DbError(DbErrorKind::OutcomeUnknown, outcomeUnknownText(), e.nativeErrorCode())
                            : DbError(DbErrorKind::ConnectionLost, connectionLostText(), e.nativeErrorCode());
}

// The connection and its driver go before the statements prepared on it: a statement freed while its
// driver is there is freed over the connection, which fails on one the server has ended (Qt warns for
// each, and libpq refuses outright while the connection is still in pipeline mode). The server frees
// a session's statements with the session. What the caller may still hold of the connection is left
// without a driver and sends nothing.
void Database::dropConnection() {
    std::unique_ptr<Statements> stale = std::move(statements_);
    QSqlDatabase::removeDatabase(name_);
    name_.clear();
    if (stale) {
        statements_ = std::make_unique<Statements>();
        statements_->tables = std::move(stale->tables);
        statements_->columns = std::move(stale->columns);
    }
}

// A statement freed over a connection the server has ended fails (and Qt warns of it); whether it
// has ended shows in what the server sent before it closed, read here without sending anything.
namespace {

// libpq writes what the server says outside a statement to stderr; the server's word that it ends the
// session is the connection's loss, which the next statement reports, so it is not written. That word
// is a FATAL (an administrator's command, a fast shutdown), or a WARNING with its own code when the
// server ends every session at once (the crash of another server process, an immediate shutdown).
void noticeReceived(void*, const PGresult* r) {
    const char* severity = PQresultErrorField(r, PG_DIAG_SEVERITY_NONLOCALIZED);
    if (severity && (qstrcmp(severity, "FATAL") == 0 || qstrcmp(severity, "PANIC") == 0)) return;
    const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    if (state && (qstrcmp(state, "57P01") == 0 || qstrcmp(state, "57P02") == 0)) return;
    // a ROLLBACK of a transaction the server had already ended (a COMMIT whose answer was lost, a
    // cancel) has done what it was for
    if (state && qstrcmp(state, "25P01") == 0) return;
    fprintf(stderr, "%s", PQresultErrorMessage(r));
}

void quietEndOfSession(const QSqlDatabase& h) {
    const QVariant v = h.driver() ? h.driver()->handle() : QVariant();
    if (qstrcmp(v.typeName(), "PGconn*") != 0 && qstrcmp(v.typeName(), "pg_conn*") != 0) return;
    if (PGconn* conn = *static_cast<PGconn* const*>(v.constData()))
        PQsetNoticeReceiver(conn, noticeReceived, nullptr);
}

// Qt's PostgreSQL driver warns of what an ended session brings, which the system reports itself: a
// statement a caller still held, freed after the server had ended its session (the server frees it
// with the session), and a session the server ended while the driver opened it, whose version the
// driver could not read (a server libpq can talk to is never as old as that warning says) nor its
// date style set (libpq's words that the connection is gone); the open then finds the connection
// lost and opens it again. These words, and no others, go unwritten.
bool endedSessionWarning(const QString& text) {
    if (text == QLatin1String("This version of PostgreSQL is not supported and may not work.")) return true;
    static const QLatin1String unfreed("Unable to free statement: ");
    QStringView why(text);
    if (why.startsWith(unfreed)) why = why.mid(unfreed.size());
    why = why.trimmed();
    return why == QLatin1String("no connection to the server") ||
           why.contains(QLatin1String("server closed the connection unexpectedly"));
}

std::atomic<QtMessageHandler> g_driverMessagesGoTo{nullptr};

void driverMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtWarningMsg && endedSessionWarning(text)) return;
    if (const QtMessageHandler next = g_driverMessagesGoTo.load()) next(type, context, text);
}

void quietDriverOnEndedSessions() {
    static std::once_flag once;
    std::call_once(once, [] {
        // the handler in place (Qt's own when none was installed) writes every other message; Qt's
        // own writes those of the moment between
        g_driverMessagesGoTo = qInstallMessageHandler(nullptr);
        qInstallMessageHandler(driverMessage);
    });
}

}  // namespace

bool Database::foundLost() {
    if (engine() != Engine::PostgreSQL || name_.isEmpty()) return false;
    const QSqlDatabase h = handle();
    if (!h.isOpen()) return true;
    const QVariant v = h.driver() ? h.driver()->handle() : QVariant();
    if (qstrcmp(v.typeName(), "PGconn*") != 0 && qstrcmp(v.typeName(), "pg_conn*") != 0) return false;
    PGconn* conn = *static_cast<PGconn* const*>(v.constData());
    if (!conn || PQstatus(conn) != CONNECTION_OK) return true;
    if (PQpipelineStatus(conn) != PQ_PIPELINE_OFF) return false;
    // the server's reason first, then the close
    return PQconsumeInput(conn) != 1 || PQconsumeInput(conn) != 1 || PQstatus(conn) != CONNECTION_OK;
}

bool Database::reconnect() {
    const QString old = name_;
    const QString fresh = nextConnectionName();
    QSqlDatabase::cloneDatabase(old, fresh);
    dropConnection();
    name_ = fresh;
    QSqlDatabase h = handle();
    if (!h.open()) return false;
    quietEndOfSession(h);
    QSqlQuery q(h);
    q.exec(QStringLiteral("SET client_min_messages TO warning"));
    if (statementTimeout_ > 0)
        q.exec(QStringLiteral("SET statement_timeout = %1").arg(statementTimeout_ * 1000));
    return h.isOpen();
}

void Database::schemaChanged() {
    if (!statements_) return;
    statements_->dropKept(foundLost());
    statements_->tables.clear();
    statements_->columns.clear();
}

void Database::forgetStatements() { schemaChanged(); }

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
            throw DbError(DbErrorKind::Busy, errorText(error));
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

namespace {

// The columns of a PostgreSQL result read with numerics as text (they show as doubles in its record).
std::vector<bool> textNumerics(const QSqlQuery& q) {
    std::vector<bool> out;
    if (q.numericalPrecisionPolicy() != QSql::HighPrecision) return out;
    const QSqlRecord rec = q.record();
    out.resize(size_t(rec.count()));
    for (int c = 0; c < rec.count(); ++c) out[size_t(c)] = rec.field(c).metaType().id() == QMetaType::Double;
    return out;
}

// A numeric read as its text, as an exact decimal; one that a decimal does not hold exactly (a
// computed figure with more decimals, a sum past 12 digits) as the double it was read as before.
QVariant exactNumber(const QVariant& v) {
    if (v.metaType().id() != QMetaType::QString) return v;
    const QByteArray text = static_cast<const QString*>(v.constData())->toLatin1();
    Decimal d;
    if (Decimal::tryParseExact(text.constData(), text.size(), &d)) return QVariant::fromValue(d);
    return QVariant(text.toDouble());
}

}  // namespace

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

namespace {

// `sql` with its '?' marks numbered as PostgreSQL writes them ($1, $2, ...); marks inside quotes
// stay text. Empty when the marks are not `count`.
QByteArray numberedMarks(const QString& sql, size_t count) {
    QString out;
    out.reserve(sql.size() + 16);
    size_t n = 0;
    QChar quote;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'?') {
            out += u'$' + QString::number(++n);
            continue;
        }
        out += c;
    }
    return n == count ? out.toUtf8() : QByteArray();
}

// A bound value as the text PostgreSQL reads for it; nullopt for SQL NULL. Values of the kinds
// toDbValue makes only (a kind it does not make gives false in `known`).
std::optional<QByteArray> pgText(const QVariant& v, bool* known) {
    *known = true;
    if (!v.isValid() || v.isNull()) return std::nullopt;
    switch (v.metaType().id()) {
        case QMetaType::QString: {
            const QString* t = static_cast<const QString*>(v.constData());
            if (t->isNull()) return std::nullopt;  // Qt binds a null text as NULL
            return t->toUtf8();
        }
        case QMetaType::Int:
        case QMetaType::LongLong:
            return QByteArray::number(v.toLongLong());
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            return QByteArray::number(v.toULongLong());
        case QMetaType::Double:
            return v.toString().toUtf8();
        default:
            *known = false;
            return std::nullopt;
    }
}

// A value of type T, or T's NULL.
template <class T>
QVariant typed(bool null, T value) {
    return null ? QVariant(QMetaType::fromType<T>()) : QVariant::fromValue(value);
}

// A number as the server writes it, read without Qt's general parser when it is plain digits (what
// std::from_chars reads exactly as Qt does); anything else, as Qt reads it.
template <class T, class Slow>
T numberOf(QByteArrayView bytes, Slow slow) {
    if (!bytes.isEmpty() && bytes.back() >= '0' && bytes.back() <= '9') {
        T x{};
        const auto r = std::from_chars(bytes.data(), bytes.data() + bytes.size(), x);
        if (r.ec == std::errc() && r.ptr == bytes.data() + bytes.size()) return x;
    }
    return slow(bytes);
}

// A column value of a result read as Qt's driver reads it with its default number precision. Numbers
// are read from the bytes themselves (locale-free, as the server writes them), texts as UTF-8.
QVariant pgValue(const PGresult* r, int row, int column) {
    const bool null = PQgetisnull(r, row, column);
    const QByteArrayView bytes(PQgetvalue(r, row, column), PQgetlength(r, row, column));
    switch (PQftype(r, column)) {  // the type oids of pg_type
        case 16:
            return typed(null, !bytes.isEmpty() && bytes.front() == 't');
        case 20:
            return typed(null, numberOf<qlonglong>(bytes, [](QByteArrayView b) { return b.toLongLong(); }));
        case 21:
        case 23:
            return typed(null, numberOf<int>(bytes, [](QByteArrayView b) { return b.toInt(); }));
        case 26:
            return typed(null, bytes.toUInt());
        case 1700: {
            // exactly, as select() reads it
            Decimal d;
            if (!null && Decimal::tryParseExact(bytes.data(), bytes.size(), &d))
                return QVariant::fromValue(d);
            return typed(null, bytes.toDouble());
        }
        case 700:
        case 701:
            return typed(null, numberOf<double>(bytes, [](QByteArrayView b) { return b.toDouble(); }));
        case 1082:
            return typed(null, QDate::fromString(QString::fromLatin1(bytes), Qt::ISODate));
        case 1114:
            return typed(null, QDateTime::fromString(QString::fromLatin1(bytes), Qt::ISODate));
        case 1184:
            return typed(null, QDateTime::fromString(QString::fromLatin1(bytes), Qt::ISODate).toLocalTime());
        default:
            return typed(null, QString::fromUtf8(bytes));
    }
}

bool succeeded(const PGresult* r) {
    const ExecStatusType s = PQresultStatus(r);
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK || s == PGRES_SINGLE_TUPLE;
}

// The failure of a pipelined statement as Qt's driver reports a failed statement.
QSqlError pgError(PGconn* conn, const PGresult* r) {
    const char* text = r ? PQresultErrorMessage(r) : nullptr;
    if (!text || !*text) text = PQerrorMessage(conn);
    const QString code = QString::fromLatin1(r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr);
    QString message = QString::fromUtf8(text);
    if (!code.isEmpty()) message += u'(' + code + u')';
    return QSqlError(QStringLiteral("QPSQL: Unable to create query"), message, QSqlError::StatementError,
                     code);
}

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

}  // namespace

// The texts of a statement's values, one after another; a move keeps them where they are.
class TextBuffer {
public:
    // Space for `n` more bytes at the end, to be taken with used().
    char* room(size_t n) {
        if (size_ + n > capacity_) {
            const size_t capacity = std::max(capacity_ * 2, size_ + n + 256);
            auto grown = std::make_unique<char[]>(capacity);
            if (size_) std::memcpy(grown.get(), data_.get(), size_);
            data_ = std::move(grown);
            capacity_ = capacity;
        }
        return data_.get() + size_;
    }
    void used(size_t n) { size_ += n; }
    void append(const char* from, size_t n) {
        std::memcpy(room(n), from, n);
        used(n);
    }
    size_t size() const { return size_; }
    const char* data() const { return data_.get(); }

private:
    std::unique_ptr<char[]> data_;
    size_t size_ = 0, capacity_ = 0;
};

// The text of a value of the common kinds, appended to `out` as pgText(toDbValue(v)) writes it;
// false, nothing appended, for any other kind (or NULL), which takes that path. Throws DbError
// (Overflow) for a decimal too big, as toDbValue does.
bool appendPgText(const QVariant& v, TextBuffer& out) {
    constexpr size_t kNumber = 32;  // room for any whole number or decimal
    auto whole = [&](auto x) {
        char* at = out.room(kNumber);
        out.used(size_t(std::to_chars(at, at + kNumber, x).ptr - at));
    };
    const QMetaType type = v.metaType();
    if (type == QMetaType::fromType<Decimal>()) {
        const Decimal d = *static_cast<const Decimal*>(v.constData());
        if (d.isOverflow()) throw DbError(DbErrorKind::Overflow, Decimal::overflowText());
        static_assert(Decimal::kMaxChars <= kNumber);
        out.used(size_t(d.toChars(out.room(kNumber))));
        return true;
    }
    switch (type.id()) {
        case QMetaType::Int:
            whole(*static_cast<const int*>(v.constData()));
            return true;
        case QMetaType::LongLong:
            whole(*static_cast<const qlonglong*>(v.constData()));
            return true;
        case QMetaType::Bool:
            out.append(*static_cast<const bool*>(v.constData()) ? "1" : "0", 1);
            return true;
        case QMetaType::QString: {
            const QString* t = static_cast<const QString*>(v.constData());
            if (t->isNull()) return false;
            // ASCII as it is; other text through Qt's UTF-8
            const QChar* c = t->constData();
            const size_t n = size_t(t->size());
            char* at = out.room(n);
            for (size_t i = 0; i < n; ++i) {
                if (c[i].unicode() >= 0x80) {
                    const QByteArray utf8 = storableText(*t).toUtf8();  // as toDbValue binds it
                    out.append(utf8.constData(), size_t(utf8.size()));
                    return true;
                }
                at[i] = char(c[i].unicode());
            }
            out.used(n);
            return true;
        }
        case QMetaType::QDate: {
            const QDate d = *static_cast<const QDate*>(v.constData());
            int y = 0, m = 0, day = 0;
            if (!d.isValid()) return false;
            d.getDate(&y, &m, &day);
            if (y < 1 || y > 9999) return false;
            const char text[] = {char('0' + y / 1000),
                                 char('0' + y / 100 % 10),
                                 char('0' + y / 10 % 10),
                                 char('0' + y % 10),
                                 '-',
                                 char('0' + m / 10),
                                 char('0' + m % 10),
                                 '-',
                                 char('0' + day / 10),
                                 char('0' + day % 10)};
            out.append(text, sizeof text);
            return true;
        }
        default:
            return false;
    }
}

// Bound values as libpq takes them: each as its text, or null for NULL. The texts share one buffer.
struct PgParams {
    TextBuffer bytes;                 // each value's text ended by a NUL
    std::vector<const char*> values;  // into `bytes`, which a move keeps in place (a copy would not)
    PgParams() = default;
    PgParams(PgParams&&) = default;
    PgParams& operator=(PgParams&&) = default;
    PgParams(const PgParams&) = delete;
    PgParams& operator=(const PgParams&) = delete;
    int count() const { return int(values.size()); }
    // The values of a statement, checked and written as `db` writes them; nullopt when a value is of a
    // kind not sent this way. Throws DbError as binding them would (text with NUL, a decimal too big).
    static std::optional<PgParams> of(const Database& db, const Params& params) {
        checkBoundText(params);
        PgParams p;
        p.bytes.room(params.size() * 12);
        // offsets first: the buffer may move while it grows
        std::vector<ptrdiff_t> at;
        at.reserve(params.size());
        for (const Value& v : params) {
            const ptrdiff_t start = ptrdiff_t(p.bytes.size());
            if (v.v.isValid() && !v.v.isNull() && appendPgText(v.v, p.bytes)) {
                p.bytes.append("", 1);
                at.push_back(start);
                continue;
            }
            bool known = false;
            const std::optional<QByteArray> text = pgText(db.toDbValue(v), &known);
            if (!known) return std::nullopt;
            if (!text) {
                at.push_back(-1);
                continue;
            }
            p.bytes.append(text->constData(), size_t(text->size()) + 1);
            at.push_back(start);
        }
        p.values.reserve(params.size());
        const char* texts = p.bytes.data();
        for (const ptrdiff_t a : at) p.values.push_back(a < 0 ? nullptr : texts + a);
        return std::optional<PgParams>(std::move(p));
    }
};

// A statement queued in a pipeline: its values and the name it runs under (`text`: to be prepared first).
struct Database::PipelinedStatement {
    PgParams values;
    QByteArray name, text;
};

// The results of one pipeline, read up to its sync or until the connection failed: each query's
// results in order (rows may come one per result when the connection was left in single-row mode).
struct Database::Pipeline {
    std::vector<std::vector<Result>> queries;
    bool synced = false;

    static Pipeline read(PGconn* conn, size_t count) {
        Pipeline p;
        p.queries.resize(count);
        size_t query = 0;
        // each query's results end with a null, the pipeline with its sync
        while (query <= count) {
            PGresult* r = PQgetResult(conn);
            if (!r) {
                if (PQstatus(conn) != CONNECTION_OK) break;
                ++query;
                continue;
            }
            Result held(r, &PQclear);
            if (PQresultStatus(r) == PGRES_PIPELINE_SYNC) {
                p.synced = true;
                break;
            }
            if (query < count) p.queries[query].push_back(std::move(held));
        }
        return p;
    }
    // The result that tells how query `i` ended: its first failure, else its last; null when none came.
    const PGresult* outcome(size_t i) const {
        for (const Result& r : queries[i])
            if (!succeeded(r.get())) return r.get();
        return queries[i].empty() ? nullptr : queries[i].back().get();
    }
    std::vector<QVariantList> rows(size_t i) const {
        std::vector<QVariantList> out;
        for (const Result& part : queries[i]) {
            const PGresult* r = part.get();
            const int n = PQntuples(r), columns = PQnfields(r);
            for (int row = 0; row < n; ++row) {
                QVariantList values;
                values.reserve(columns);
                for (int c = 0; c < columns; ++c) values << pgValue(r, row, c);
                out.push_back(std::move(values));
            }
        }
        return out;
    }
};

std::vector<QVariantList> Database::selectThenCommit(const QString& sql, const Params& params) {
    if (auto rows = pipelinedThenCommit(sql, params)) return std::move(*rows);
    std::vector<QVariantList> rows = select(sql, params);
    commit();
    return rows;
}

PGconn* Database::idleConnection(int status) {
    const QVariant h = handle().driver() ? handle().driver()->handle() : QVariant();
    // PGconn is libpq's name for struct pg_conn
    if (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0) return nullptr;
    PGconn* conn = *static_cast<PGconn* const*>(h.constData());
    if (!conn || PQstatus(conn) != CONNECTION_OK || PQpipelineStatus(conn) != PQ_PIPELINE_OFF) return nullptr;
    // Qt's driver leaves the end of a result read only in part (scalar's first row) unread, and throws it
    // away before its next statement: so does this, before a pipeline starts
    if (PQtransactionStatus(conn) == PQTRANS_ACTIVE)
        while (PGresult* r = PQgetResult(conn)) PQclear(r);
    if (PQconsumeInput(conn) != 1 || PQisBusy(conn) || PQtransactionStatus(conn) != status) return nullptr;
    // a server that ended the session has sent its reason, then closed: the close shows on a second read
    if (PQconsumeInput(conn) != 1 || PQstatus(conn) != CONNECTION_OK) return nullptr;
    return conn;
}

bool Database::pipelinedName(const QString& sql, size_t count, QByteArray* name, QByteArray* text) {
    if (!statements_) statements_ = std::make_unique<Statements>();
    text->clear();
    const auto named = statements_->pipelined.constFind(sql);
    if (named != statements_->pipelined.constEnd()) {
        *name = *named;
        return true;
    }
    *text = numberedMarks(sql, count);
    if (text->isEmpty()) return false;
    // beyond the kept ones a statement is prepared unnamed, for this run only
    name->clear();
    if (statements_->pipelined.size() < kKeptStatements)
        *name = "kv_pipelined_" + QByteArray::number(++statements_->pipelinedSeq);
    return true;
}

void Database::sendPendingBegin() {
    if (!beginPending_) return;
    beginPending_ = false;
    try {
        exec(QStringLiteral("BEGIN"));
    } catch (const DbError&) {
        // the caller's transaction has not started: it runs nothing until rolled back
        txLost_ = true;
        throw;
    }
}

// PostgreSQL: the statement and the COMMIT in one pipeline with one sync; nullopt, nothing sent, when
// the connection is not waiting inside the transaction or a value is of a kind it does not send.
std::optional<std::vector<QVariantList>> Database::pipelinedThenCommit(const QString& sql,
                                                                       const Params& params) {
    if (engine() != Engine::PostgreSQL || !inTx_ || txLost_ || name_.isEmpty()) return {};
    sendPendingBegin();  // a transaction of one statement: its BEGIN goes first
    if (!serverTx_) return {};
    PGconn* conn = idleConnection(PQTRANS_INTRANS);
    if (!conn) return {};
    const std::optional<PgParams> values = PgParams::of(*this, params);
    if (!values) return {};
    QByteArray name, text;
    if (!pipelinedName(sql, params.size(), &name, &text)) return {};
    const bool prepare = !text.isEmpty();
    if (PQenterPipelineMode(conn) != 1) return {};
    if (prepare) PQsendPrepare(conn, name.constData(), text.constData(), values->count(), nullptr);
    statementCount_ += 2;
    ++batched_;
    valuesBound_ += params.size();
    // queued in the pipeline; a failure to send shows in the results read below
    PQsendQueryPrepared(conn, name.constData(), values->count(), values->values.data(), nullptr, nullptr, 0);
    PQsendQueryParams(conn, "COMMIT", 0, nullptr, nullptr, nullptr, nullptr, 0);
    ++commitsSent_;
    PQpipelineSync(conn);
    const size_t first = prepare ? 1 : 0;
    const Pipeline p = Pipeline::read(conn, first + 2);
    const bool broken = PQstatus(conn) != CONNECTION_OK || !p.synced || PQexitPipelineMode(conn) != 1;
    const PGresult* prepared = prepare ? p.outcome(0) : nullptr;
    if (prepared && succeeded(prepared) && !name.isEmpty()) statements_->pipelined.insert(sql, name);
    const PGresult* statement = p.outcome(first);
    const PGresult* commitResult = p.outcome(first + 1);
    // a failure skips the rest of a pipeline: a COMMIT that ran follows a statement that succeeded
    if (!broken && statement && succeeded(statement) && commitResult && succeeded(commitResult) &&
        qstrcmp(PQcmdStatus(const_cast<PGresult*>(commitResult)), "COMMIT") == 0) {
        inTx_ = serverTx_ = false;
        return p.rows(first);
    }
    pipelineFailed(conn, p, prepare, broken, sql);
}

std::vector<std::vector<QVariantList>> Database::selectEach(
    const std::vector<std::pair<QString, Params>>& statements) {
    if (auto rows = pipelinedEach(statements, false, nullptr)) return std::move(*rows);
    std::vector<std::vector<QVariantList>> out;
    out.reserve(statements.size());
    for (const auto& [sql, params] : statements) out.push_back(select(sql, params));
    return out;
}

std::vector<std::vector<QVariantList>> Database::selectEachThenCommit(
    const std::vector<std::pair<QString, Params>>& statements) {
    if (!inTx_) return selectEach(statements);
    if (auto rows = pipelinedEach(statements, false, nullptr, true)) return std::move(*rows);
    std::vector<std::vector<QVariantList>> out = selectEach(statements);
    commit();
    return out;
}

std::optional<std::vector<Database::PipelinedStatement>> Database::pipelineOf(
    const std::vector<std::pair<QString, Params>>& statements) {
    if (!statements_) statements_ = std::make_unique<Statements>();
    std::vector<PipelinedStatement> queued;
    queued.reserve(statements.size());
    for (const auto& [sql, params] : statements) {
        // a kept one was found preparable when it was kept, and runs under its name
        const auto kept = statements_->pipelined.constFind(sql);
        const bool isKept = kept != statements_->pipelined.constEnd();
        if (!isKept && !isPreparable(sql)) return {};
        std::optional<PgParams> values = PgParams::of(*this, params);
        if (!values) return {};
        PipelinedStatement q{std::move(*values), {}, {}};
        if (isKept)
            q.name = *kept;
        else if (!pipelinedName(sql, params.size(), &q.name, &q.text))
            return {};
        queued.push_back(std::move(q));
    }
    return queued;
}

// PostgreSQL inside a transaction: [BEGIN,] and each statement ([its prepare,] its run) in one pipeline
// with one sync; nullopt, nothing sent, when the connection is not waiting or a statement cannot go so.
// With `committedFirst` the first statement goes before the BEGIN (which must not have gone yet), with a
// sync of its own that commits it; its rows go to `committedRows` once that sync is read.
std::optional<std::vector<std::vector<QVariantList>>> Database::pipelinedEach(
    const std::vector<std::pair<QString, Params>>& statements, bool committedFirst,
    std::vector<QVariantList>* committedRows, bool commitLast) {
    const size_t committed = committedFirst ? 1 : 0;
    if (engine() != Engine::PostgreSQL || !inTx_ || txLost_ || name_.isEmpty() || statements.empty() ||
        (committedFirst && commitLast))
        return {};
    const bool withBegin = beginPending_;
    if (!withBegin && (!serverTx_ || committed > 0)) return {};
    PGconn* conn = idleConnection(withBegin ? PQTRANS_IDLE : PQTRANS_INTRANS);
    if (!conn) return {};
    std::optional<std::vector<PipelinedStatement>> queued = pipelineOf(statements);
    if (!queued || PQenterPipelineMode(conn) != 1) return {};
    // from here on everything is sent; a failure to send shows in the results read below
    size_t results = 0, firstPart = 0, beginAt = 0;
    auto sendBegin = [&] {
        beginPending_ = false;
        serverTx_ = true;  // as far as anything reached the server
        PQsendQueryParams(conn, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0);
        ++statementCount_;
        beginAt = results++;
    };
    if (withBegin && committed == 0) sendBegin();
    std::vector<size_t> prepareAt(queued->size(), SIZE_MAX), runAt(queued->size());
    for (size_t i = 0; i < queued->size(); ++i) {
        if (withBegin && committed > 0 && i == committed) {
            PQpipelineSync(conn);  // commits the statements before it
            firstPart = results;
            sendBegin();
        }
        PipelinedStatement& q = (*queued)[i];
        if (!q.text.isEmpty()) {
            // a statement twice in the batch is prepared once, by its first run
            if (const auto again = statements_->pipelined.constFind(statements[i].first);
                again != statements_->pipelined.constEnd()) {
                q.name = *again;
            } else {
                PQsendPrepare(conn, q.name.constData(), q.text.constData(), q.values.count(), nullptr);
                prepareAt[i] = results++;
                if (!q.name.isEmpty()) statements_->pipelined.insert(statements[i].first, q.name);
            }
        }
        PQsendQueryPrepared(conn, q.name.constData(), q.values.count(), q.values.values.data(), nullptr,
                            nullptr, 0);
        ++statementCount_;
        valuesBound_ += statements[i].second.size();
        runAt[i] = results++;
    }
    size_t commitAt = SIZE_MAX;
    if (commitLast) {
        PQsendQueryParams(conn, "COMMIT", 0, nullptr, nullptr, nullptr, nullptr, 0);
        ++statementCount_;
        ++commitsSent_;
        commitAt = results++;
    }
    PQpipelineSync(conn);
    batched_ += queued->size() + (withBegin ? 1 : 0) + (commitLast ? 1 : 0) - 1;
    Pipeline p = Pipeline::read(conn, firstPart > 0 ? firstPart : results);
    const bool committedPartRead = firstPart == 0 || p.synced;
    if (firstPart > 0) {
        Pipeline rest = p.synced ? Pipeline::read(conn, results - firstPart) : Pipeline{};
        rest.queries.resize(results - firstPart);
        for (auto& q : rest.queries) p.queries.push_back(std::move(q));
        p.synced = rest.synced;
    }
    const bool broken = PQstatus(conn) != CONNECTION_OK || !p.synced || PQexitPipelineMode(conn) != 1;
    // a statement whose prepare did not run (refused, or skipped after a failure) is not kept
    for (size_t i = 0; i < queued->size(); ++i)
        if (prepareAt[i] != SIZE_MAX) {
            const PGresult* r = p.outcome(prepareAt[i]);
            if (!r || !succeeded(r)) statements_->pipelined.remove(statements[i].first);
        }
    if (!committedPartRead) {
        // the connection went before the committed statements' sync came back: whether they committed
        // is not known, and the transaction is gone
        serverTx_ = false;
        DbError e = failure(pgError(conn, nullptr), statements.front().first, true);
        txLost_ = true;
        throw e;
    }
    // with the COMMIT sent, a statement whose outcome the server did not tell may have committed
    const QString commitText = QStringLiteral("COMMIT");
    // the rows of statement i, or its failure thrown
    auto rowsOf = [&](size_t i) {
        const QString& sql = statements[i].first;
        // the first failure in the pipeline's order is the statement's (or its prepare's) own
        const PGresult* r = prepareAt[i] != SIZE_MAX ? p.outcome(prepareAt[i]) : nullptr;
        if (prepareAt[i] == SIZE_MAX || (r && succeeded(r))) r = p.outcome(runAt[i]);
        if (!r) throw failure(pgError(conn, nullptr), commitLast ? commitText : sql, true);
        if (!succeeded(r)) {
            // the server's refusal skipped the rest, the COMMIT with it
            const bool refusedByServer = PQresultErrorField(r, PG_DIAG_SQLSTATE) != nullptr;
            refusedInPipeline(conn, r, commitLast && !refusedByServer ? commitText : sql,
                              broken || !refusedByServer);
        }
        return p.rows(runAt[i]);
    };
    if (committedFirst) *committedRows = rowsOf(0);
    if (withBegin) {
        const PGresult* r = p.outcome(beginAt);
        if (!r || !succeeded(r)) throw failure(pgError(conn, r), QStringLiteral("BEGIN"), broken || !r);
    }
    std::vector<std::vector<QVariantList>> out;
    out.reserve(queued->size() - committed);
    for (size_t i = committed; i < queued->size(); ++i) out.push_back(rowsOf(i));
    if (commitLast) {
        const PGresult* c = p.outcome(commitAt);
        if (!broken && c && succeeded(c) && qstrcmp(PQcmdStatus(const_cast<PGresult*>(c)), "COMMIT") == 0) {
            inTx_ = serverTx_ = false;
            return out;
        }
        // the COMMIT refused, or the connection failed after it may have reached the server: the
        // transaction has ended either way, committed or not
        const QSqlError error = pgError(conn, c);
        inTx_ = false;
        DbError e = failure(error, commitText, broken || !c);
        txLost_ = serverTx_ = false;
        throw e;
    }
    if (broken) throw failure(pgError(conn, nullptr), statements.back().first, true);
    return out;
}

std::vector<std::vector<QVariantList>> Database::selectEachAfterCommitted(
    const std::pair<QString, Params>& committed, std::vector<QVariantList>* committedRows,
    const std::vector<std::pair<QString, Params>>& statements) {
    if (!inTx_) throw DbError(DbErrorKind::Statement, QStringLiteral("no transaction to run ahead of"));
    // a statement of the transaction went first (a look-up of the tables): run the transaction again
    if (!beginPending_) throw DbError(DbErrorKind::Busy, busyText());
    std::vector<std::pair<QString, Params>> all;
    all.reserve(statements.size() + 1);
    all.push_back(committed);
    all.insert(all.end(), statements.begin(), statements.end());
    if (!statements.empty())
        if (auto rows = pipelinedEach(all, true, committedRows)) return std::move(*rows);
    // a connection found lost before anything went is opened again, and the caller told, as a statement
    // sent on it would have told it
    if (connectionBroken()) {
        reconnect();
        throw DbError(DbErrorKind::ConnectionLost, connectionLostText());
    }
    // one after another: the committed statement on its own, outside the transaction, which then
    // begins as usual
    beginPending_ = inTx_ = false;
    try {
        *committedRows = select(committed.first, committed.second);
    } catch (const DbError&) {
        beginPending_ = inTx_ = true;
        throw;
    }
    beginPending_ = inTx_ = true;
    return selectEach(statements);
}

void Database::refusedInPipeline(PGconn* conn, const PGresult* r, const QString& sql, bool broken) {
    const QSqlError error = pgError(conn, r);
    // a kept statement whose result a schema change altered, or that the session no longer has
    if (!broken && (isStalePlan(error) || error.nativeErrorCode() == QLatin1String("26000"))) {
        statements_->pipelined.remove(sql);
        throw DbError(DbErrorKind::Busy, errorText(error));
    }
    throw failure(error, sql, broken);
}

// A pipeline of [prepare,] statement, COMMIT that did not commit, thrown as the failure it was.
void Database::pipelineFailed(PGconn* conn, const Pipeline& p, bool prepare, bool broken,
                              const QString& sql) {
    const size_t first = prepare ? 1 : 0;
    const PGresult* prepared = prepare ? p.outcome(0) : nullptr;
    const PGresult* statement = p.outcome(first);
    const bool statementOk =
        (!prepare || (prepared && succeeded(prepared))) && statement && succeeded(statement);
    // The server's own error for the statement (or its prepare) means it never reached the COMMIT:
    // the transaction stays, aborted, for the caller's rollback, as after select().
    const PGresult* refused = prepared && !succeeded(prepared) ? prepared : statement;
    if (!statementOk && refused && PQresultErrorField(refused, PG_DIAG_SQLSTATE))
        refusedInPipeline(conn, refused, sql, broken);
    // The COMMIT was refused, or the connection failed after the statement may have reached the
    // server: the transaction has ended either way, committed or not.
    const QSqlError error = pgError(conn, statementOk ? p.outcome(first + 1) : refused);
    inTx_ = false;
    DbError e = failure(error, QStringLiteral("COMMIT"), broken || !statementOk);
    txLost_ = serverTx_ = false;
    throw e;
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

void Database::begin() {
    if (inTx_) throw DbError(DbErrorKind::Statement, QStringLiteral("transaction already open"));
    if (engine() == Engine::PostgreSQL) {
        if (name_.isEmpty()) throw DbError(DbErrorKind::Unreachable, QStringLiteral("database not open"));
        beginPending_ = true;
    } else {
        exec(QStringLiteral("BEGIN IMMEDIATE"));
    }
    inTx_ = true;
}

void Database::commit() {
    if (!inTx_) return;
    if (beginPending_) {  // nothing was sent
        beginPending_ = false;
        inTx_ = false;
        return;
    }
    try {
        exec(QStringLiteral("COMMIT"));
    } catch (const DbError& e) {
        inTx_ = false;
        if (e.kind() == DbErrorKind::ConnectionLost || e.kind() == DbErrorKind::OutcomeUnknown) {
            txLost_ = serverTx_ = false;
            throw;
        }
        try {
            exec(QStringLiteral("ROLLBACK"));
        } catch (...) {
        }
        throw;
    }
    inTx_ = false;
}

void Database::rollback() {
    if (!inTx_) return;
    inTx_ = false;
    if (beginPending_) {
        beginPending_ = false;
        return;
    }
    exec(QStringLiteral("ROLLBACK"));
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

QString busyText() { return QStringLiteral("其他用户正在修改相同的数据,操作没有完成,请稍后再试!"); }

QString textTooLongText() { return QStringLiteral("输入的文字超过了允许的长度,操作没有完成!"); }

QString patternTooLongText() { return QStringLiteral("查询条件中的文字太长,无法查询,请缩短后再试!"); }

QString valueTooBigText() { return QStringLiteral("数据超过了数据库允许的大小,操作没有完成!"); }

QString serverOutOfMemoryText() {
    return QStringLiteral("数据库服务器内存不足,操作没有完成!请缩小查询范围后再试。");
}

QString connectionLostText() { return QStringLiteral("数据库连接已断开,操作没有完成,请重新操作!"); }

QString outcomeUnknownText() {
    return QStringLiteral("数据库连接已断开,无法确认操作是否已经完成,请先查看数据,再决定是否重新操作!");
}

void pauseBeforeRetry(int attempt) {
    // a random pause that grows with the attempts, so two sessions that met once do not meet again
    thread_local std::mt19937 rng{std::random_device{}()};
    const int ceiling = 5 * attempt * attempt;
    std::this_thread::sleep_for(
        std::chrono::milliseconds(std::uniform_int_distribution<int>(1, ceiling)(rng)));
}

namespace {

// PostgreSQL gives a numeric as a decimal; a figure that arrives as a double or a whole number was
// kept by SQLite, exact only within fitsEmbedded.
Decimal checkedWritten(const QVariant& v) {
    const Decimal d = Decimal::fromVariant(v);
    if (d.isOverflow()) throw DbError(DbErrorKind::Overflow, Decimal::overflowText());
    switch (v.metaType().id()) {
        case QMetaType::Double:
        case QMetaType::LongLong:
        case QMetaType::Int:
            if (!fitsEmbedded(d)) throw DbError(DbErrorKind::Overflow, embeddedOverflowText());
            break;
        default:
            break;
    }
    return d;
}

}  // namespace

bool fitsEmbedded(Decimal d) { return !d.isOverflow() && d.abs() <= Decimal::fromUnits(kEmbeddedMaxUnits); }

void refuseAfterCommit() {
    throw DbError(DbErrorKind::Statement, QStringLiteral("a statement after the transaction's COMMIT"));
}

QString embeddedOverflowText() { return QStringLiteral("数值超出允许的范围(整数部分最多9位)!"); }

bool fitsStored(Engine engine, Decimal d) {
    return engine == Engine::SQLite ? fitsEmbedded(d) : !d.isOverflow();
}

QString storedOverflowText(Engine engine) {
    return engine == Engine::SQLite ? embeddedOverflowText() : Decimal::overflowText();
}

Decimal writtenDecimal(const QVariant& v) { return checkedWritten(v); }

Decimal decimalAt(const Rows& q, int column) { return Decimal::fromVariant(q.value(column)); }

Decimal writtenDecimalAt(const Rows& q, int column) { return checkedWritten(q.value(column)); }

Decimal decimalOf(const Rows& q, const QString& column) { return Decimal::fromVariant(q.value(column)); }

QDate dateFromDb(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return {};
    if (v.metaType().id() == QMetaType::QDate) return v.toDate();
    if (v.metaType().id() == QMetaType::QDateTime) return v.toDateTime().date();
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

bool isPlainIdentifier(const QString& name) {
    // what ^[A-Za-z_][A-Za-z0-9_]{0,62}$ matches (its $ takes one final line feed too), without a
    // regular expression: every statement a save builds checks its names
    qsizetype n = name.size();
    if (n > 0 && name.at(n - 1) == u'\n') --n;
    if (n < 1 || n > 63) return false;
    auto letter = [](char16_t c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
    };
    const QChar* c = name.constData();
    if (!letter(c[0].unicode())) return false;
    for (qsizetype i = 1; i < n; ++i)
        if (!letter(c[i].unicode()) && (c[i].unicode() < u'0' || c[i].unicode() > u'9')) return false;
    return true;
}

QStringList splitScript(const QString& script) {
    QStringList out;
    QString current;
    const QStringList lines = script.split(u'\n');
    for (QString line : lines) {
        line.remove(u'\r');
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1String("--"))) continue;
        current += line + u'\n';
        if (t.endsWith(u';')) {
            QString stmt = current.trimmed();
            stmt.chop(1);
            if (!stmt.trimmed().isEmpty()) out << stmt;
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty()) out << current.trimmed();
    return out;
}

}  // namespace kv
