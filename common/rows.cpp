/*
 * Steps a query's rows so that a break is not taken for their end, and reads values as exact
 * decimals or days. When stepping fails with an error, next() hands over to stopped(), which
 * always leaves by an exception. The checked decimal readers share checkedWritten.
 */
#include "common/rows.h"

#include <QSqlError>

#include "common/databasedetail.h"

namespace kv {

using namespace dbdetail;

QVariant Rows::decimalAt(int i) const { return exactNumber(q_.value(i)); }

QVariant Rows::value(const QString& name) const {
    // Without decimal-text columns the query answers by name directly; otherwise the name becomes
    // a position, so that value(int) can convert the column.
    if (decimalText_.empty()) return q_.value(name);
    const int i = q_.record().indexOf(name);
    return i < 0 ? q_.value(name) : value(i);
}

bool Rows::next() {
    if (q_.next()) return true;
    // QSqlQuery::next() returns false both at the end and on a failure; only lastError() tells
    // which.
    if (q_.lastError().type() != QSqlError::NoError) stopped();
    return false;
}

void Rows::stopped() {
    if (Database* db = owner_ ? owner_->db : nullptr) db->throwIfStopped(q_, sql_, false);
    // the connection has gone with its Database: the rows' own error
    const QSqlError error = q_.lastError();
    // The error is copied out first, because replacing the query loses it.
    q_ = QSqlQuery();
    DbError e = statementError(error);
    if (endsConnection(error))
        e = DbError(DbErrorKind::ConnectionLost, connectionLostText(), error.nativeErrorCode());
    throw e;
}

namespace {

// PostgreSQL gives a numeric as a decimal; a figure that arrives as a double or a whole number was
// kept by SQLite, exact only within fitsEmbedded.
Decimal checkedWritten(const QVariant& v) {
    const Decimal d = Decimal::fromVariant(v);
    if (d.isOverflow()) throw DbError(DbErrorKind::Overflow, Decimal::overflowText());
    // Decimal text skips this second check; only the overflow test above applies to it.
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

Decimal writtenDecimal(const QVariant& v) { return checkedWritten(v); }

Decimal decimalAt(const Rows& q, int column) { return Decimal::fromVariant(q.value(column)); }

Decimal writtenDecimalAt(const Rows& q, int column) { return checkedWritten(q.value(column)); }

Decimal decimalOf(const Rows& q, const QString& column) { return Decimal::fromVariant(q.value(column)); }

QDate dateFromDb(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return {};
    if (v.metaType().id() == QMetaType::QDate) return v.toDate();
    if (v.metaType().id() == QMetaType::QDateTime) return v.toDateTime().date();
    // The first ten characters are the day: "2024-05-01 13:45:00" reads as 2024-05-01.
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

}  // namespace kv
