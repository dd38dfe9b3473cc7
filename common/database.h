#pragma once

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

#include "common/connectionspec.h"
#include "common/dberror.h"
#include "common/dbvalue.h"
#include "common/decimal.h"
#include "common/rows.h"

class QSqlError;
struct pg_conn;    // libpq's connection
struct pg_result;  // libpq's result

// The database module, in its parts: where a connection goes (connectionspec.h), its errors and their
// texts (dberror.h), bound values (dbvalue.h), the rows of a read (rows.h), the connection itself
// (here: database.cpp opens it and keeps it, statements.cpp runs statements on it, pgpipeline.cpp sends
// several together on PostgreSQL), transactions (transaction.h) and statement texts (sqltext.h).

namespace kv {

// How long opening a PostgreSQL connection may wait for the server (seconds, default 5).
void setConnectTimeout(int seconds);
int connectTimeoutSeconds();

// The end of the program, from any thread and for good: the statement running on each connection of the
// process stops (on the server too) and its transaction is rolled back whole, as a lost connection leaves
// it; on SQLite every long statement stops and a wait for another connection's lock gives up, from then on
// too. A statement that fails from then on fails as stopped (Cancelled's text), never as busy, so nothing
// runs its transaction again. On PostgreSQL the stop reaches the statements running when it is sent: a
// caller that waits for a thread to come back from its statement sends it again now and then.
void stopEveryStatement();
bool everyStatementStopped();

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

    // The statement's rows, streamed: on PostgreSQL they come from the server as they are read, so
    // the connection runs no other statement until they have all been read (or let go). Every read
    // reads a figure the same way (see Rows::value) and throws when its rows stop on an error.
    Rows exec(const QString& sql, const Params& params = {});
    // The same rows read from the server whole before it returns: the caller may run other
    // statements while it reads them, and holds them all in memory meanwhile (RowReader, reports).
    Rows execWhole(const QString& sql, const Params& params = {});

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
    // SQLite: the rows of the reads run by exec, execWhole and execNamed make their values only when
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
    // Transactions begun on this connection so far: while one is open, the number that names it.
    quint64 transactionsBegun() const { return transactionsBegun_; }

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
    struct PipelineSlots;
    struct PipelinedStatement;
    // Sends [BEGIN,] each statement ([its prepare,] its run) [and COMMIT] with the syncs, nothing read.
    PipelineSlots sendPipeline(::pg_conn* conn, std::vector<PipelinedStatement>& queued,
                               const std::vector<std::pair<QString, Params>>& statements, bool withBegin,
                               size_t committed, bool commitLast);
    // The rows of each statement read, or the first failure thrown as the statement's own.
    std::vector<std::vector<QVariantList>> pipelineRows(
        ::pg_conn* conn, const Pipeline& p, const PipelineSlots& at,
        const std::vector<std::pair<QString, Params>>& statements, bool broken,
        std::vector<QVariantList>* committedRows, bool withBegin, bool commitLast);
    // The connection's libpq handle when a pipeline can start on it: connected, not in pipeline mode,
    // what Qt's driver left unread thrown away, in the transaction status `status` (a
    // PGTransactionStatusType); else null.
    ::pg_conn* idleConnection(int status);
    // The name a pipelined statement is kept under, and whether it has still to be prepared; false
    // when its marks do not match its values.
    bool pipelinedName(const QString& sql, size_t count, QByteArray* name, QByteArray* text);
    void sendPendingBegin();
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
    enum class Fetch { Streamed, Whole };
    Rows run(const QString& sql, const Params& params, Fetch fetch);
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
    quint64 transactionsBegun_ = 0;
    std::unique_ptr<Statements> statements_;
    std::shared_ptr<Rows::Owner> owner_;  // made with the first rows, cleared when this goes
};

// A list as one bound JSON array, for Database::idRows and textRows.
Value jsonList(const QList<qint64>& ids);
Value jsonList(const QStringList& texts);

}  // namespace kv

#include "common/sqltext.h"
#include "common/transaction.h"
