#pragma once

#include <QSqlQuery>
#include <QString>

#include "database.h"
#include "readonlyrun.h"

namespace selfreport {

// The refusal of any stored statement that is not one query.
QString singleQueryText();  // "SQL语句只能是一条查询语句!"

// A report statement is written by an administrator and run by every user who holds the report's
// right, so it must be one query: the scanner reads it with the lexical rules of the engine (quotes,
// quoted names, comments, and on PostgreSQL escape strings and dollar quotes), finds the statements
// it holds, and accepts only a single one that starts with SELECT or WITH. A trailing ";" is allowed.
// The engine's read-only scope (kv::ReadOnlyRun) is what keeps a checked query from writing.
struct QueryCheck {
    bool ok = false;
    QString statement;  // the one statement, without its trailing ";" and outer blanks
};
QueryCheck checkQuery(const QString& text, kv::Engine engine);

// A checked statement prepared on `db` inside a read-only scope that lives as long as the object: bind
// its values (named :strSql0 ... or positional ?), exec and read the rows through query(). Throws
// DbError: singleQueryText() for a text that is not one query, the engine's own text for a statement
// it cannot prepare. On PostgreSQL `db` must not be in a write transaction.
class CheckedQuery {
public:
    CheckedQuery(kv::Database& db, const QString& text);
    CheckedQuery(const CheckedQuery&) = delete;
    CheckedQuery& operator=(const CheckedQuery&) = delete;
    QSqlQuery& query() { return q_; }

private:
    QString statement_;      // checked before anything reaches the database
    kv::ReadOnlyRun scope_;  // then the scope, which the query never outlives
    QSqlQuery q_;
};

}  // namespace selfreport
