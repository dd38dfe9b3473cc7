#pragma once

#include <QString>

#include "common/database.h"
#include "common/readonlyrun.h"
#include "common/rows.h"

namespace selfreport {

// The refusal of any stored statement that is not one query.
QString singleQueryText();  // "SQL语句只能是一条查询语句!"
// The refusal of a statement that would write or reach past the account set's data (found by the
// scanner, by the engine when the definition is saved, or when it runs).
QString readOnlyText();  // "SQL语句只能读取本账套的数据!"

// A report statement is written by an administrator and run by every user who holds the report's
// right, so it must be one query: the scanner reads it with the lexical rules of the engine (quotes,
// quoted names, comments, and on PostgreSQL escape strings and dollar quotes), finds the statements
// it holds, and accepts only a single one that starts with SELECT or WITH. A trailing ";" is allowed.
// It also refuses (readOnlyText) what makes a query write or leave the reading role: INTO (a query that
// creates a table), and on PostgreSQL the function that changes settings and those that run a statement
// given as text, however the name is written.
// The engine's read-only scope (kv::ReadOnlyRun, as the reading role) is what keeps a checked query
// from writing or reading past the account set.
struct QueryCheck {
    bool ok = false;
    QString statement;  // the one statement, without its trailing ";" and outer blanks
    QString refusal;    // when not ok: singleQueryText() or readOnlyText()
};
QueryCheck checkQuery(const QString& text, kv::Engine engine);

// A checked statement run on `db` inside a read-only scope as the account set's reading role, which lives
// as long as the object. Throws DbError: the check's refusal for a text that is not one query (before
// anything reaches the database), ReadOnlyRun::readerUnavailableText() when the role cannot be taken, the
// engine's own text for a statement it cannot run. On PostgreSQL `db` must not be in a write transaction.
struct QueryLimits {
    int timeLimitSeconds = kv::ReadOnlyRun::kTimeLimitSeconds;
    const std::atomic_bool* cancel = nullptr;  // SQLite: stops the statement
    qint64 maxValueBytes = 0;                  // SQLite: the longest value the statement may make; 0 its own
};
class CheckedQuery {
public:
    CheckedQuery(kv::Database& db, const QString& text, const QueryLimits& limits = {});
    CheckedQuery(const CheckedQuery&) = delete;
    CheckedQuery& operator=(const CheckedQuery&) = delete;

    const QString& statement() const { return statement_; }
    // Runs the statement with its values bound by name (:strSql0, :kvKey0 ...), rows read forward only;
    // failures as kv::Database::execNamed's, rows that stop on an error as kv::Rows'.
    kv::Rows& run(const QList<QPair<QString, kv::Value>>& values = {});

private:
    kv::Database& db_;
    QString statement_;      // checked before anything reaches the database
    kv::ReadOnlyRun scope_;  // then the scope, which the query never outlives
    kv::Rows q_;
};

}  // namespace selfreport
