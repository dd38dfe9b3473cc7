#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "common/decimal.h"
#include "common/rows.h"

class QSqlError;
struct pg_conn;    // libpq's connection
struct pg_result;  // libpq's result

namespace kv {

enum class Engine { SQLite, PostgreSQL };

// Where an account set (or the catalog) lives. As text:
//   sqlite:/abs/path/file.kv
//   postgresql://user@host:port/dbname        (host "localhost" etc.)
//   postgresql://user@:port/dbname?host=/socket/dir
// It never carries a password.
struct ConnectionSpec {
    Engine engine = Engine::SQLite;
    QString path;  // SQLite file
    QString host;  // PostgreSQL host name or socket folder
    int port = 5432;
    QString user;
    QString database;

    static std::optional<ConnectionSpec> parse(const QString& uri);
    QString uri() const;
    // The same server with another database (PostgreSQL) or file (SQLite).
    ConnectionSpec withDatabase(const QString& dbOrPath) const;
};

enum class DbErrorKind {
    Unreachable,      // server not there or refused the connection
    DatabaseMissing,  // no such database or file, or not a database
    AuthFailed,       // user name or password refused
    UnknownUser,      // signed in as the operating-system user, whom the server has no role for
    Statement,        // a statement failed
    Busy,             // locked by another session, a deadlock or a serialization failure: worth a retry
    Overflow,         // a value does not fit numeric(18,6); the text is Decimal::overflowText()
    ConnectionLost,   // the connection broke before anything was committed: connectionLostText()
    OutcomeUnknown,   // the connection broke while a write may have committed: outcomeUnknownText()
};

class DbError : public std::runtime_error {
public:
    DbError(DbErrorKind kind, const QString& text, const QString& code = {})
        : std::runtime_error(text.toStdString()), kind_(kind), text_(text), code_(code) {}
    DbErrorKind kind() const { return kind_; }
    const QString& text() const { return text_; }
    // The engine's own error number of a failed statement (SQLSTATE on PostgreSQL), when known.
    const QString& code() const { return code_; }

private:
    DbErrorKind kind_;
    QString text_;
    QString code_;
};

// One bound value. Decimals, dates and times are written the way each engine stores them.
struct Value {
    QVariant v;
    Value() = default;
    Value(int x) : v(x) {}
    Value(long x) : v(qlonglong(x)) {}
    Value(long long x) : v(qlonglong(x)) {}
    Value(bool x) : v(x ? 1 : 0) {}
    Value(double x) : v(x) {}
    Value(const char* s) : v(QString::fromUtf8(s)) {}
    Value(const QString& s) : v(s) {}
    Value(Decimal d) : v(QVariant::fromValue(d)) {}
    Value(const QDate& d) : v(d) {}
    Value(const QDateTime& t) : v(t) {}
    Value(const QVariant& x) : v(x) {}
    static Value null() { return Value(QVariant()); }
};
using Params = std::vector<Value>;

// How long opening a PostgreSQL connection may wait for the server (seconds, default 5).
void setConnectTimeout(int seconds);
int connectTimeoutSeconds();

// One open connection. Statements take bound values only; a failure throws DbError.
class Database {
public:
    Database();
    Database(Database&& o) noexcept;
    Database& operator=(Database&& o) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    // Throws DbError (Unreachable, DatabaseMissing, AuthFailed, UnknownUser) when the open fails.
    static Database open(const ConnectionSpec& spec, const QString& password = {});
    static Database open(const QString& uri, const QString& password = {});

    bool isOpen() const { return !name_.isEmpty(); }
    Engine engine() const { return spec_.engine; }
    const ConnectionSpec& spec() const { return spec_; }
    QSqlDatabase handle() const;
    void close();

    // Limits each statement to `seconds` (0: no limit). SQLite has no statement limit.
    void setStatementTimeout(int seconds);

    // The statement's rows, which the caller owns and may read while it runs other statements (on
    // PostgreSQL only after reading every row of a forward-only result). Rows that stop on an error
    // throw from their next() (see Rows).
    Rows exec(const QString& sql, const Params& params = {});
    // The same, numerics read as their exact text on PostgreSQL (read them through Decimal, never
    // toInt or toDouble); see RowReader.
    Rows execExact(const QString& sql, const Params& params = {});

    // These keep each SELECT, INSERT, UPDATE and DELETE prepared on this connection and reuse it, so a
    // repeated statement is parsed (and on PostgreSQL prepared) once. Their results are read before
    // they return.
    int execAffected(const QString& sql, const Params& params = {});  // rows changed
    QVariant scalar(const QString& sql, const Params& params = {});   // first column of first row, or invalid
    Decimal scalarDecimal(const QString& sql, const Params& params = {});
    // Every row of the result, each as its column values.
    std::vector<QVariantList> select(const QString& sql, const Params& params = {});
    // A statement run once with its values bound by name (":name"; a name may stand more than once), its
    // rows read forward only. A failure throws as exec's does, a broken connection handled the same way.
    Rows execNamed(const QString& sql, const QList<QPair<QString, Value>>& params);
    // Drops the prepared statements and what the connection knows of its tables (after schema changes
    // made elsewhere; this connection's own schema statements do it themselves).
    void forgetStatements();
    // Runs `sql` (a statement that may return rows) as the last of the open transaction and commits
    // it: afterwards no transaction is open. On PostgreSQL, when the connection waits inside the
    // transaction, the statement and the COMMIT go to the server together, so the locks the statement
    // takes wait for no round trip to the client. A failed statement throws as select() does and
    // leaves the transaction open for the caller's rollback; a failed COMMIT throws as commit() does.
    // Outside a transaction it is select().
    std::vector<QVariantList> selectThenCommit(const QString& sql, const Params& params = {});
    // Runs statements that may return rows, in their order, and returns each one's rows, as select()
    // would one after another. On PostgreSQL inside a transaction they go to the server together, with
    // the transaction's BEGIN when it has not gone yet, and the results come back together: one round
    // trip, the same statements in the same order, so the same locks in the same order. A failed
    // statement throws as select() does (the statements after it not run) and leaves the transaction
    // for the caller's rollback.
    std::vector<std::vector<QVariantList>> selectEach(
        const std::vector<std::pair<QString, Params>>& statements);
    // selectEach for the transaction's last statements, then its commit, as selectThenCommit runs one:
    // on PostgreSQL the statements and the COMMIT go in one round trip.
    std::vector<std::vector<QVariantList>> selectEachThenCommit(
        const std::vector<std::pair<QString, Params>>& statements);
    // SQLite: the rows of the reads run by exec, execExact and execNamed make their values only when
    // asked for (see ResultBudget::chargeRow); while a read-only run lives, and whenever a
    // ResultBudget lives on the thread.
    void setRowsOnDemand(bool on) { rowsOnDemand_ = on; }
    bool rowsOnDemand() const { return rowsOnDemand_; }
    // Runs `committed` outside the transaction, committed at once, then `statements` as selectEach runs
    // them; the transaction's BEGIN must not have gone yet (PostgreSQL), else it throws Busy, so that
    // the transaction runs again (outside a transaction it throws Statement). On PostgreSQL all
    // go to the server in one round trip, a sync between `committed` and the BEGIN. `committedRows`
    // receives its rows once it has committed, before a failure after it throws. A connection lost
    // before its commit was read throws OutcomeUnknown.
    std::vector<std::vector<QVariantList>> selectEachAfterCommitted(
        const std::pair<QString, Params>& committed, std::vector<QVariantList>* committedRows,
        const std::vector<std::pair<QString, Params>>& statements);
    // Statements run on this connection so far (transaction control included), for measurements.
    quint64 statementCount() const { return statementCount_; }
    // Round trips to the server those statements took: statements sent together count once (Qt's
    // driver preparing a statement new to the connection takes one more, not counted).
    quint64 roundTripCount() const { return statementCount_ - batched_; }
    // Values bound to those statements, for measurements.
    quint64 valuesBound() const { return valuesBound_; }
    // COMMITs sent on this connection so far, answered or not: once one has gone, what it ended may
    // be stored whatever came back.
    quint64 commitsSent() const { return commitsSent_; }
    // Runs a script of statements separated by ';' at line ends (schema files).
    void execScript(const QString& script);

    // Write transaction. On SQLite it takes the write lock at once, so counters read inside it cannot race.
    // On PostgreSQL, where BEGIN takes nothing, it goes to the server with the transaction's first
    // statement (in selectEach's round trip, or just before a statement of its own).
    // When the PostgreSQL connection breaks, the connection is opened again once and the statement
    // throws ConnectionLost (nothing was committed) or OutcomeUnknown (a COMMIT or a single write
    // outside a transaction may have committed); nothing is run again. A transaction that lost its
    // connection refuses every statement and its commit until it is rolled back.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return inTx_; }

    // True when a table or view of that name exists. A table once found is remembered by the
    // connection until a schema statement runs on it.
    bool hasTable(const QString& name);
    // The columns of a table, lower-case (remembered like hasTable); empty when there is no such table.
    const QStringList& columnsOf(const QString& table);

    // Engine-specific statement text for the few places where the two differ.
    QString pick(const QString& sqlite, const QString& postgresql) const {
        return engine() == Engine::SQLite ? sqlite : postgresql;
    }
    // A list bound as one value, a JSON array (jsonList): the rows of its elements, as the subquery
    // `x IN (%1)` takes them, each an integer (idRows) or a text (textRows). The statement keeps one
    // text and one value however long the list: the engine plans it once, and SQLite, which looks each
    // bound value up by its name, neither spends the square of the list on it nor meets its limit of
    // values.
    QString idRows() const;
    QString textRows() const;

    // Throws DbError (Overflow) for a decimal that does not fit; on SQLite for one past fitsEmbedded
    // unless `sql`, the statement it is bound to, stores no value (a read). No statement: one that may.
    QVariant toDbValue(const Value& v, const QString& sql = {}) const;

private:
    struct Statements;
    struct Pipeline;
    std::optional<std::vector<QVariantList>> pipelinedThenCommit(const QString& sql, const Params& params);
    std::optional<std::vector<std::vector<QVariantList>>> pipelinedEach(
        const std::vector<std::pair<QString, Params>>& statements, bool committedFirst,
        std::vector<QVariantList>* committedRows, bool commitLast = false);
    // The connection's libpq handle when a pipeline can start on it: connected, not in pipeline mode,
    // what Qt's driver left unread thrown away, in the transaction status `status` (a
    // PGTransactionStatusType); else null.
    ::pg_conn* idleConnection(int status);
    // The name a pipelined statement is kept under, and whether it has still to be prepared; false
    // when its marks do not match its values.
    bool pipelinedName(const QString& sql, size_t count, QByteArray* name, QByteArray* text);
    void sendPendingBegin();
    struct PipelinedStatement;
    // The statements as a pipeline sends them; nullopt when one cannot go so (not a statement kept
    // prepared, a value of a kind not sent as text, marks that do not match the values).
    std::optional<std::vector<PipelinedStatement>> pipelineOf(
        const std::vector<std::pair<QString, Params>>& statements);
    // The server refused a pipelined statement (or its prepare): thrown as select() throws it, a stale
    // kept statement as Busy so the transaction runs again.
    [[noreturn]] void refusedInPipeline(::pg_conn* conn, const ::pg_result* r, const QString& sql,
                                        bool broken);
    [[noreturn]] void pipelineFailed(::pg_conn* conn, const Pipeline& p, bool prepare, bool broken,
                                     const QString& sql);
    Rows run(const QString& sql, const Params& params, bool exactNumerics);
    Rows rowsOf(QSqlQuery&& q, const QString& sql);
    QSqlQuery newQuery(const QString& head);
    // The kept, executed query of `sql`; a statement that is not kept runs in `spare`.
    QSqlQuery& prepared(const QString& sql, const Params& params, std::unique_ptr<Rows>* spare);
    // After next() on a query returned false: throws, as a failed statement, when its rows stopped on
    // an error (the connection broke, the statement was stopped) rather than at their end; the query
    // is released first. A kept query whose connection broke is let go with it.
    void throwIfStopped(QSqlQuery& q, const QString& sql, bool kept);
    friend class Rows;
    void schemaChanged();
    bool connectionBroken() const;
    // PostgreSQL: the server has ended the connection, as far as it said so; nothing is sent.
    bool foundLost();
    void checkConnection();
    // `broken`: the caller found the connection failed.
    DbError failure(const QSqlError& e, const QString& sql, bool broken = false);
    // A statement of execNamed that failed inside a transaction is freed after the rollback.
    void keepUntilRollback(QSqlQuery& q, const QSqlError& error);
    // A failed statement let go: freed now, or with the connection when that broke.
    void release(QSqlQuery&& q, const QSqlError& error);
    bool reconnect();
    void dropConnection();
    QString name_;
    ConnectionSpec spec_;
    bool inTx_ = false;
    bool serverTx_ = false;      // a transaction is open on the server (begin() or a BEGIN statement)
    bool txLost_ = false;        // it was lost with the connection; refused until rolled back
    bool beginPending_ = false;  // PostgreSQL: begin() was called, its BEGIN not sent yet
    int statementTimeout_ = 0;
    quint64 statementCount_ = 0;
    bool rowsOnDemand_ = false;
    quint64 batched_ = 0;  // statements sent in a round trip another one of them took
    quint64 valuesBound_ = 0;
    quint64 commitsSent_ = 0;
    std::unique_ptr<Statements> statements_;
    std::shared_ptr<Rows::Owner> owner_;  // made with the first rows, cleared when this goes
};

// A list as one bound JSON array, for Database::idRows and textRows.
Value jsonList(const QList<qint64>& ids);
Value jsonList(const QStringList& texts);

// The refusal of a statement sent on a transaction after its COMMIT: it would run outside it.
[[noreturn]] void refuseAfterCommit();

// Runs a transaction's last statements `f` (its COMMIT with them): `done` once they returned, or once a
// failure left the transaction no longer open (`stillOpen` false); refused when `done` already.
template <class F, class StillOpen>
auto endTransaction(bool& done, F& f, StillOpen stillOpen) -> decltype(f()) {
    if (done) refuseAfterCommit();
    try {
        if constexpr (std::is_void_v<decltype(f())>) {
            f();
            done = true;
        } else {
            auto out = f();
            done = true;
            return out;
        }
    } catch (...) {
        if (!stillOpen()) done = true;
        throw;
    }
}

// Rolls back unless committed. Once its COMMIT has been sent it takes no statement more.
class Transaction {
public:
    explicit Transaction(Database& db) : db_(db) { db_.begin(); }
    ~Transaction() {
        if (!done_ && db_.inTransaction()) {
            try {
                db_.rollback();
            } catch (...) {
            }
        }
    }
    void commit() {
        last([&] { db_.commit(); });
    }
    // Runs the transaction's last statement and commits (Database::selectThenCommit).
    std::vector<QVariantList> selectThenCommit(const QString& sql, const Params& params = {}) {
        return last([&] { return db_.selectThenCommit(sql, params); });
    }
    // The same for several statements (Database::selectEachThenCommit).
    std::vector<std::vector<QVariantList>> selectEachThenCommit(
        const std::vector<std::pair<QString, Params>>& statements) {
        return last([&] { return db_.selectEachThenCommit(statements); });
    }
    // Its COMMIT has been sent (whatever came back).
    bool committed() const { return done_; }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    // The transaction's end: done once it returned, or once a failure left no transaction open (a
    // statement refused before the COMMIT leaves it for the rollback).
    template <class F>
    auto last(F&& f) -> decltype(f()) {
        return endTransaction(done_, f, [this] { return db_.inTransaction(); });
    }
    Database& db_;
    bool done_ = false;
};

// Joins the caller's transaction when one is open (its commit and rollback stay the caller's),
// else runs its own, rolled back unless committed. Once committed it takes no statement more.
class JoiningTransaction {
public:
    explicit JoiningTransaction(Database& db) : db_(db), own_(!db.inTransaction()) {
        if (own_) db_.begin();
    }
    ~JoiningTransaction() {
        if (own_ && !done_ && db_.inTransaction()) {
            try {
                db_.rollback();
            } catch (...) {
            }
        }
    }
    void commit() {
        last([&] {
            if (own_) db_.commit();
        });
    }
    // Runs the transaction's last statement and commits (Database::selectThenCommit); joined, only
    // the statement runs and the commit stays the caller's.
    std::vector<QVariantList> selectThenCommit(const QString& sql, const Params& params = {}) {
        return last([&] { return own_ ? db_.selectThenCommit(sql, params) : db_.select(sql, params); });
    }
    // The same for several statements (Database::selectEachThenCommit).
    std::vector<std::vector<QVariantList>> selectEachThenCommit(
        const std::vector<std::pair<QString, Params>>& statements) {
        return last([&] { return own_ ? db_.selectEachThenCommit(statements) : db_.selectEach(statements); });
    }
    // Its last statements have gone: committed, or (joined) left to the caller's commit.
    bool committed() const { return done_; }
    JoiningTransaction(const JoiningTransaction&) = delete;
    JoiningTransaction& operator=(const JoiningTransaction&) = delete;

private:
    // As Transaction's: joined, a failure leaves the caller's transaction to the caller.
    template <class F>
    auto last(F&& f) -> decltype(f()) {
        return endTransaction(done_, f, [this] { return !own_ || db_.inTransaction(); });
    }
    Database& db_;
    bool own_;
    bool done_ = false;
};

// Runs `body(tx)` in a write transaction; `body` commits it (returning without commit rolls back).
// A deadlock, a serialization failure or a busy SQLite file rolls the whole transaction back and runs it
// again, a few times with a short random pause; then DbError (Busy) with busyText(). Inside a
// transaction the caller already holds, `body` joins it and runs once (the caller decides).
template <class F>
auto inRetriedTransaction(Database& db, F&& body) -> decltype(body(std::declval<JoiningTransaction&>()));
inline constexpr int kTransactionAttempts = 8;
QString busyText();
// A text longer than its column (PostgreSQL), a LIKE pattern past the engine's limit (SQLite), a value
// larger than the engine holds.
QString textTooLongText();
QString patternTooLongText();
QString valueTooBigText();
// The server ran out of memory for a statement (a value or row past what it holds, too).
QString serverOutOfMemoryText();
QString connectionLostText();
QString outcomeUnknownText();
void pauseBeforeRetry(int attempt);

// SQLite keeps figures as doubles, which hold six decimals exactly below 10^9 (15 significant
// digits), through the sums its statements round to six decimals: on SQLite a figure is stored only
// within that range, else refused with embeddedOverflowText (never stored rounded).
inline constexpr int64_t kEmbeddedMaxUnits = 999999999999999LL;  // 999,999,999.999999
bool fitsEmbedded(Decimal d);
QString embeddedOverflowText();
// What `engine` stores of a figure (PostgreSQL: numeric(18,6)'s 12 whole digits), and the refusal of
// a larger one: for windows that refuse at entry what a save would refuse.
bool fitsStored(Engine engine, Decimal d);
QString storedOverflowText(Engine engine);

// Reads a column as an exact decimal (NULL is 0).
Decimal decimalAt(const Rows& q, int column);
// The same for a value of a selected row; writtenDecimal like writtenDecimalAt below.
inline Decimal decimalOf(const QVariant& v) { return Decimal::fromVariant(v); }
Decimal writtenDecimal(const QVariant& v);
// Reads a value the statement has just written (RETURNING): SQLite stores a sum too large for
// numeric(18,6), or past what it keeps exactly (fitsEmbedded), without complaint, so such a value
// throws DbError (Overflow) and the caller's transaction is rolled back. PostgreSQL refuses the
// statement itself.
Decimal writtenDecimalAt(const Rows& q, int column);
Decimal decimalOf(const Rows& q, const QString& column);

// A stored day as either engine returns it (a date, a timestamp, or ISO text); invalid for NULL.
QDate dateFromDb(const QVariant& v);

// True when `name` is a plain identifier (letters, digits, underscore, not starting with a digit).
bool isPlainIdentifier(const QString& name);

// The statements of a script, split at ';' that ends a line; "--" comment lines dropped.
QStringList splitScript(const QString& script);

template <class F>
auto inRetriedTransaction(Database& db, F&& body) -> decltype(body(std::declval<JoiningTransaction&>())) {
    if (db.inTransaction()) {
        JoiningTransaction tx(db);
        return body(tx);
    }
    for (int attempt = 1;; ++attempt) {
        try {
            JoiningTransaction tx(db);
            return body(tx);
        } catch (const DbError& e) {
            if (e.kind() != DbErrorKind::Busy) throw;
            if (attempt >= kTransactionAttempts) throw DbError(DbErrorKind::Busy, busyText());
        }
        pauseBeforeRetry(attempt);
    }
}

}  // namespace kv
