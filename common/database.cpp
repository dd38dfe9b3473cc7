// The connection: opened, watched for its loss, opened again, closed.
#include "common/database.h"

#include <libintl.h>
#include <libpq-fe.h>
#include <poll.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <atomic>
#include <cerrno>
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

// What a server said when it refused a sign-in, in words no translation of its messages changes:
// the error's SQLSTATE and the server routine that raised it. Qt's driver hands over only the text,
// which the server writes in the language of its lc_messages; so a second attempt asks libpq for the
// verbose form, "SEVERITY:  SQLSTATE: message" and a last line "...:  routine, file.c:line", whose
// labels are libpq's own words and may be translated, but not the code nor the routine.
struct Refusal {
    QString code;     // empty: the server was not reached, or sent no error
    QString routine;  // where the server raised it
    QString user;     // the user libpq signed in as (the operating-system user when none was named)
    bool needsPassword = false;  // the server asked for a password and none was given
};

Refusal readRefusal(PGconn* conn) {
    Refusal r;
    r.user = QString::fromUtf8(PQuser(conn));
    r.needsPassword = PQconnectionNeedsPassword(conn) == 1;
    // libpq keeps the errors of every address it tried; the last is the one that ended the attempt
    const QString text = QString::fromUtf8(PQerrorMessage(conn));
    static const QRegularExpression code(QStringLiteral(":  ([0-9A-Z]{5}): "));
    static const QRegularExpression routine(QStringLiteral("\\b(\\w+), [^\\s,]+:\\d+$"),
                                            QRegularExpression::MultilineOption);
    qsizetype at = -1;
    for (QRegularExpressionMatchIterator i = code.globalMatch(text); i.hasNext();) {
        const QRegularExpressionMatch m = i.next();
        r.code = m.captured(1);
        at = m.capturedEnd();
    }
    if (at >= 0) r.routine = routine.match(text, at).captured(1);
    return r;
}

// Signs in once more, as the failed open did, only to read why the server refuses; the good path
// never comes here.
Refusal probeRefusal(const ConnectionSpec& spec, const QString& password) {
    const QByteArray host = spec.host.toUtf8(), port = QByteArray::number(spec.port),
                     database = spec.database.toUtf8(), user = spec.user.toUtf8(), pw = password.toUtf8();
    std::vector<const char*> keys, values;
    auto add = [&](const char* key, const QByteArray& value) {
        if (value.isEmpty()) return;
        keys.push_back(key);
        values.push_back(value.constData());
    };
    add("host", host);
    if (spec.port > 0) add("port", port);
    add("dbname", database);
    add("user", user);
    add("password", pw);
    keys.push_back(nullptr);
    values.push_back(nullptr);
    std::unique_ptr<PGconn, decltype(&PQfinish)> conn(PQconnectStartParams(keys.data(), values.data(), 0),
                                                      &PQfinish);
    if (!conn) return {};
    PQsetErrorVerbosity(conn.get(), PQERRORS_VERBOSE);
    QDeadlineTimer deadline(connectTimeoutSeconds() * 1000);
    PostgresPollingStatusType state = PGRES_POLLING_WRITING;
    while (PQstatus(conn.get()) != CONNECTION_BAD && state != PGRES_POLLING_OK &&
           state != PGRES_POLLING_FAILED) {
        pollfd fd{PQsocket(conn.get()), short(state == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        const int ready = ::poll(&fd, 1, int(qMax<qint64>(0, deadline.remainingTime())));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return {};  // no answer in time: not reached
        state = PQconnectPoll(conn.get());
    }
    if (PQstatus(conn.get()) == CONNECTION_OK) return {};  // let in this time: nothing to read
    return readRefusal(conn.get());
}

// `asSystemUser`: the open named no user, so libpq signed in as the operating-system user.
DbErrorKind classifyRefusal(const Refusal& r, bool asSystemUser) {
    if (r.code == QLatin1String("28P01")) return DbErrorKind::AuthFailed;  // the password
    if (r.code == QLatin1String("28000")) {
        // pg_hba.conf admits no such connection: the server refuses access
        if (r.routine == QLatin1String("ClientAuthentication")) return DbErrorKind::Unreachable;
        // the method of pg_hba.conf (peer, ident, ...) did not accept the user
        if (r.routine == QLatin1String("auth_failed")) return DbErrorKind::AuthFailed;
        // let in, then refused at the session's start: no role of that name, or one that may not log
        // in; with no user name typed that could be wrong, the server lacks the operating-system user
        return asSystemUser ? DbErrorKind::UnknownUser : DbErrorKind::AuthFailed;
    }
    if (r.code == QLatin1String("3D000")) return DbErrorKind::DatabaseMissing;
    if (r.code.isEmpty() && r.needsPassword) return DbErrorKind::AuthFailed;
    return DbErrorKind::Unreachable;
}

QString unknownUserText(const QString& user) {
    return QStringLiteral("服务器上没有用户 %1,不能用windows混合认证登录!").arg(user);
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

}  // namespace

}  // namespace kv

// Qt's PostgreSQL driver opens a connection with PQconnectdb and runs its opening statements on it (the
// server's version, the encoding, the date style, the time zone) before it hands the connection over: the
// last words of a session the server ends meanwhile would go to stderr, libpq's default for what comes
// outside a statement. Defined in the program (which exports it, common/CMakeLists.txt), this stands in
// for libpq's own PQconnectdb and opens the connection the same way, the string taken as its parameters
// (expand_dbname), then gives it the notice receiver before anything runs on it.
extern "C" PGconn* PQconnectdb(const char* conninfo) {
    const char* keys[] = {"dbname", nullptr};
    const char* values[] = {conninfo, nullptr};
    PGconn* conn = PQconnectdbParams(keys, values, 1);
    if (conn) PQsetNoticeReceiver(conn, kv::noticeReceived, nullptr);
    return conn;
}

namespace kv {

namespace {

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

// libpq translates its own texts (not the server's) into the client's language, and Qt's driver warns
// with them, where endedSessionWarning reads them. The system never shows them: every failure is told
// in its own words. So libpq keeps them untranslated in this program, whatever its locale: its text
// domain, bound by libpq at its first message, is bound again to a folder that holds no catalog.
void keepLibpqUntranslated() {
    char* why = nullptr;
    PQconninfoOption* parsed = PQconninfoParse("libpq", &why);  // not key=value: libpq says so
    if (parsed) PQconninfoFree(parsed);
    if (why) PQfreemem(why);
    const QByteArray domain = "libpq5-" + QByteArray::number(PQlibVersion() / 10000);
    bindtextdomain(domain.constData(), "/dev/null");
}

void quietDriverOnEndedSessions() {
    static std::once_flag once;
    std::call_once(once, [] {
        keepLibpqUntranslated();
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
    if (!name_.isEmpty()) noLongerStoppable(name_);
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
            if (!db.open()) {
                QString t = errorText(db.lastError());
                db = QSqlDatabase();
                QSqlDatabase::removeDatabase(name);
                throw DbError(DbErrorKind::DatabaseMissing, t);
            }
            // another connection's lock is waited for (kBusyWaitMs), as long as nothing stops the wait
            keepStoppable(name, db);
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
        QElapsedTimer waited;
        waited.start();
        if (!db.open()) {
            QString t = errorText(db.lastError());
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            // an open that waited out its time reached no server: nothing to ask it
            const Refusal why = waited.elapsed() >= connectTimeoutSeconds() * 1000 - 100
                                    ? Refusal()
                                    : probeRefusal(spec, password);
            const DbErrorKind kind = classifyRefusal(why, spec.user.isEmpty());
            if (kind == DbErrorKind::UnknownUser) t = unknownUserText(why.user);
            throw DbError(kind, t, why.code);
        }
    }
    d.name_ = name;
    quietEndOfSession(d.handle());
    keepStoppable(name, d.handle());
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
    noLongerStoppable(name_);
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
    keepStoppable(name_, h);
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
