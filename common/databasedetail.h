#pragma once

// What the parts of the database module share among themselves (database.cpp, statements.cpp,
// rows.cpp, pgpipeline.cpp, pgwire.cpp, and cancel.cpp, which stops their statements); nothing outside
// them includes it.

#include <QHash>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

#include "common/database.h"

class QSqlError;

namespace kv {

namespace dbdetail {

QString errorText(const QSqlError& e);

// The first word of a statement, upper case.
QString headOf(const QString& sql);

bool opensTransaction(const QString& head);

bool isCommit(const QString& head);

bool isRollback(const QString& sql, const QString& head);

// The server's word that it ended the session (an administrator, a shutdown, a crash) or that the
// connection failed; libpq may still call such a connection open.
bool endsConnection(const QSqlError& e);

// A WITH whose text names no write (a read with its sub-queries); on the safe side, told by the text.
bool withOnlyReads(const QString& sql);

// A statement that stores none of the values bound to it: a SELECT, a VALUES, or a WITH that only
// reads. Any other statement may store them.
bool storesNoValue(const QString& sql);

// A statement that cannot change stored data by itself.
bool writesNothing(const QString& sql, const QString& head);

// A failed statement as the caller should see it. A value too large for numeric(18,6) (PostgreSQL's
// 22003, SQLite's integer sum overflow), a lock held elsewhere, a deadlock and a full disk get the
// system's own text instead of the engine's.
DbError statementError(const QSqlError& e);

// PostgreSQL refuses to run a kept statement whose result columns a schema change altered.
bool isStalePlan(const QSqlError& e);

// The columns of a PostgreSQL result read with numerics as text (they show as doubles in its record).
std::vector<bool> textNumerics(const QSqlQuery& q);

// A numeric read as its text, as an exact decimal; one that a decimal does not hold exactly (a
// computed figure with more decimals, a sum past 12 digits) as the double it was read as before.
QVariant exactNumber(const QVariant& v);

// Statements worth keeping prepared: PostgreSQL prepares only these, and other statements (schema,
// settings, transaction control) run once. A result of "*" columns is not kept either: a table
// changed elsewhere changes its width, which Qt's SQLite driver does not expect of a prepared
// statement.
bool selectsAllColumns(const QString& sql);
bool isPreparable(const QString& sql);

// Statements kept prepared on one connection at the most (and pipelined ones named on the server).
inline constexpr int kKeptStatements = 200;

// Every open connection is within reach of stopEveryStatement: made so once open, let go before it
// closes (cancel.cpp). On SQLite it also waits for another connection's lock up to kBusyWaitMs, a wait
// that a stop ends.
inline constexpr int kBusyWaitMs = 15000;
void keepStoppable(const QString& name, const QSqlDatabase& h);
void noLongerStoppable(const QString& name);

}  // namespace dbdetail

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

}  // namespace kv
