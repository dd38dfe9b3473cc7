// PostgreSQL: statements sent to the server together, in one round trip (libpq's pipeline mode).
#include <libpq-fe.h>

#include <QSqlDriver>
#include <QSqlError>

#include "common/database.h"
#include "common/databasedetail.h"
#include "common/pgwire.h"

namespace kv {

using namespace dbdetail;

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

// Where each answer of a pipeline stands among its results: the BEGIN's, each statement's prepare
// (SIZE_MAX: none) and run, the COMMIT's (SIZE_MAX: none); with statements committed first, where the
// part after their sync starts (0: no such part).
struct Database::PipelineSlots {
    size_t results = 0, firstPart = 0, beginAt = 0, commitAt = SIZE_MAX;
    std::vector<size_t> prepareAt, runAt;
};

Database::PipelineSlots Database::sendPipeline(::pg_conn* conn, std::vector<PipelinedStatement>& queued,
                                               const std::vector<std::pair<QString, Params>>& statements,
                                               bool withBegin, size_t committed, bool commitLast) {
    PipelineSlots at;
    at.prepareAt.assign(queued.size(), SIZE_MAX);
    at.runAt.resize(queued.size());
    auto sendBegin = [&] {
        beginPending_ = false;
        serverTx_ = true;  // as far as anything reached the server
        PQsendQueryParams(conn, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0);
        ++statementCount_;
        at.beginAt = at.results++;
    };
    if (withBegin && committed == 0) sendBegin();
    for (size_t i = 0; i < queued.size(); ++i) {
        if (withBegin && committed > 0 && i == committed) {
            PQpipelineSync(conn);  // commits the statements before it
            at.firstPart = at.results;
            sendBegin();
        }
        PipelinedStatement& q = queued[i];
        if (!q.text.isEmpty()) {
            // a statement twice in the batch is prepared once, by its first run
            if (const auto again = statements_->pipelined.constFind(statements[i].first);
                again != statements_->pipelined.constEnd()) {
                q.name = *again;
            } else {
                PQsendPrepare(conn, q.name.constData(), q.text.constData(), q.values.count(), nullptr);
                at.prepareAt[i] = at.results++;
                if (!q.name.isEmpty()) statements_->pipelined.insert(statements[i].first, q.name);
            }
        }
        PQsendQueryPrepared(conn, q.name.constData(), q.values.count(), q.values.values.data(), nullptr,
                            nullptr, 0);
        ++statementCount_;
        valuesBound_ += statements[i].second.size();
        at.runAt[i] = at.results++;
    }
    if (commitLast) {
        PQsendQueryParams(conn, "COMMIT", 0, nullptr, nullptr, nullptr, nullptr, 0);
        ++statementCount_;
        ++commitsSent_;
        at.commitAt = at.results++;
    }
    PQpipelineSync(conn);
    batched_ += queued.size() + (withBegin ? 1 : 0) + (commitLast ? 1 : 0) - 1;
    return at;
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
    const PipelineSlots at = sendPipeline(conn, *queued, statements, withBegin, committed, commitLast);
    Pipeline p = Pipeline::read(conn, at.firstPart > 0 ? at.firstPart : at.results);
    const bool committedPartRead = at.firstPart == 0 || p.synced;
    if (at.firstPart > 0) {
        Pipeline rest = p.synced ? Pipeline::read(conn, at.results - at.firstPart) : Pipeline{};
        rest.queries.resize(at.results - at.firstPart);
        for (auto& q : rest.queries) p.queries.push_back(std::move(q));
        p.synced = rest.synced;
    }
    const bool broken = PQstatus(conn) != CONNECTION_OK || !p.synced || PQexitPipelineMode(conn) != 1;
    // a statement whose prepare did not run (refused, or skipped after a failure) is not kept
    for (size_t i = 0; i < queued->size(); ++i)
        if (at.prepareAt[i] != SIZE_MAX) {
            const PGresult* r = p.outcome(at.prepareAt[i]);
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
    return pipelineRows(conn, p, at, statements, broken, committedFirst ? committedRows : nullptr, withBegin,
                        commitLast);
}

std::vector<std::vector<QVariantList>> Database::pipelineRows(
    ::pg_conn* conn, const Pipeline& p, const PipelineSlots& at,
    const std::vector<std::pair<QString, Params>>& statements, bool broken,
    std::vector<QVariantList>* committedRows, bool withBegin, bool commitLast) {
    // with the COMMIT sent, a statement whose outcome the server did not tell may have committed
    const QString commitText = QStringLiteral("COMMIT");
    // the rows of statement i, or its failure thrown
    auto rowsOf = [&](size_t i) {
        const QString& sql = statements[i].first;
        // the first failure in the pipeline's order is the statement's (or its prepare's) own
        const PGresult* r = at.prepareAt[i] != SIZE_MAX ? p.outcome(at.prepareAt[i]) : nullptr;
        if (at.prepareAt[i] == SIZE_MAX || (r && succeeded(r))) r = p.outcome(at.runAt[i]);
        if (!r) throw failure(pgError(conn, nullptr), commitLast ? commitText : sql, true);
        if (!succeeded(r)) {
            // the server's refusal skipped the rest, the COMMIT with it
            const bool refusedByServer = PQresultErrorField(r, PG_DIAG_SQLSTATE) != nullptr;
            refusedInPipeline(conn, r, commitLast && !refusedByServer ? commitText : sql,
                              broken || !refusedByServer);
        }
        return p.rows(at.runAt[i]);
    };
    const size_t committed = committedRows ? 1 : 0;
    if (committedRows) *committedRows = rowsOf(0);
    if (withBegin) {
        const PGresult* r = p.outcome(at.beginAt);
        if (!r || !succeeded(r)) throw failure(pgError(conn, r), QStringLiteral("BEGIN"), broken || !r);
    }
    std::vector<std::vector<QVariantList>> out;
    out.reserve(statements.size() - committed);
    for (size_t i = committed; i < statements.size(); ++i) out.push_back(rowsOf(i));
    if (commitLast) {
        const PGresult* c = p.outcome(at.commitAt);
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
        throw DbError(DbErrorKind::Busy, busyText(), error.nativeErrorCode());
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

}  // namespace kv
