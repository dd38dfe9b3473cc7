// The connection: opened, watched for its loss, opened again, closed.
#include "common/database.h"

#include <libpq-fe.h>

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <atomic>
#include <cstdio>
#include <mutex>

#include "common/databasedetail.h"

namespace kv {

using namespace dbdetail;

int g_connectTimeout = 5;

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

}  // namespace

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

}  // namespace kv
