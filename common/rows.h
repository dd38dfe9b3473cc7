#pragma once

#include <QDate>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

#include "common/decimal.h"

namespace kv {

class Database;

// The rows of one statement, read forward. They end with all of their rows or with an error: when the
// rows stop because the connection broke, the statement was stopped or the server failed part-way,
// next() throws DbError as the failed statement would have (the connection's loss handled as every
// statement's is), so no caller takes part of a result for the whole.
class Rows {
public:
    Rows() = default;
    Rows(Rows&&) noexcept = default;
    Rows& operator=(Rows&&) noexcept = default;
    Rows(const Rows&) = delete;
    Rows& operator=(const Rows&) = delete;

    // The next row; false after the last. Throws DbError when the rows stopped on an error.
    bool next();
    // A column's value as the engine holds it: on PostgreSQL a NUMERIC as an exact decimal (never
    // through a double), which reads as a number through toDouble(), toInt() and toString().
    QVariant value(int i) const { return isDecimalText(i) ? decimalAt(i) : q_.value(i); }
    QVariant value(const QString& name) const;
    bool isNull(int i) const { return q_.isNull(i); }
    bool isNull(const QString& name) const { return q_.isNull(name); }
    QSqlRecord record() const { return q_.record(); }
    // Positioned on a row.
    bool isValid() const { return q_.isValid(); }
    // How many rows, where the result knows it before they are read (-1 when they stream in).
    int size() const { return q_.size(); }
    int numRowsAffected() const { return q_.numRowsAffected(); }
    QVariant lastInsertId() const { return q_.lastInsertId(); }
    // Lets the rows not read go (the statement's result is freed).
    void finish() { q_.finish(); }

    // The statement's query, for what reads a row's values in place (the row's size); never to step it.
    const QSqlQuery& query() const { return q_; }

private:
    friend class Database;
    struct Owner;
    Rows(QSqlQuery q, std::shared_ptr<Owner> owner, QString sql)
        : q_(std::move(q)), owner_(std::move(owner)), sql_(std::move(sql)) {}
    [[noreturn]] void stopped();
    bool isDecimalText(int i) const { return size_t(i) < decimalText_.size() && decimalText_[size_t(i)]; }
    QVariant decimalAt(int i) const;
    QSqlQuery q_;
    std::vector<bool> decimalText_;  // the columns that arrive as a decimal's text
    std::shared_ptr<Owner> owner_;   // the connection, while it lives
    QString sql_;
};

// Which Database a connection's rows belong to; cleared when it goes, moved with it.
struct Rows::Owner {
    Database* db = nullptr;
};

// Reads a column as an exact decimal (NULL is 0).
Decimal decimalAt(const Rows& q, int column);
Decimal decimalOf(const Rows& q, const QString& column);
// The same for a value of a selected row; writtenDecimal like writtenDecimalAt below.
inline Decimal decimalOf(const QVariant& v) { return Decimal::fromVariant(v); }
Decimal writtenDecimal(const QVariant& v);
// Reads a value the statement has just written (RETURNING): SQLite stores a sum too large for
// numeric(18,6), or past what it keeps exactly (fitsEmbedded), without complaint, so such a value
// throws DbError (Overflow) and the caller's transaction is rolled back. PostgreSQL refuses the
// statement itself.
Decimal writtenDecimalAt(const Rows& q, int column);

// A stored day as either engine returns it (a date, a timestamp, or ISO text); invalid for NULL.
QDate dateFromDb(const QVariant& v);

}  // namespace kv
