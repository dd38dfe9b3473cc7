#pragma once

#include <QDate>
#include <QString>
#include <initializer_list>
#include <vector>

#include "common/database.h"
#include "common/decimal.h"
#include "common/rows.h"

namespace kv {

// A result read by column position. Names are looked up once, when the caller asks for their
// positions, never per row (Qt's PostgreSQL driver rebuilds the whole record at every look-up by
// name). On PostgreSQL numerics arrive as their text, so a decimal is read exactly, without a double
// on the way, and the whole result comes from the server at once (a report holds its rows anyway;
// a long one reads them in pages).
class RowReader {
public:
    // Runs the statement.
    RowReader(Database& db, const QString& sql, const Params& params = {});

    // The next row; charged to the thread's ResultBudget when one lives (throws DbError past its limit).
    bool next();
    // The position of a column, by name in any letter case; DbError when the result has none.
    int column(const QString& name) const;
    // -1 when the result has no such column.
    int columnOrNone(const QString& name) const;
    std::vector<int> columns(std::initializer_list<const char*> names) const;
    int columnCount() const { return count_; }

    bool isNull(int i) const { return q_.isNull(i); }
    QVariant value(int i) const { return q_.value(i); }
    // NULL reads as empty text.
    QString text(int i) const;
    // NULL reads as 0.
    Decimal decimal(int i) const { return Decimal::fromVariant(q_.value(i)); }
    // The text of a number (canonical, "12.5"); empty for NULL.
    QString number(int i) const;
    // number(i), and its value (as decimal(i)) into `*value`, the column read once.
    QString number(int i, Decimal* value) const;
    // Whole numbers (ids, kinds, flags); a numeric's text is read through its decimal; NULL is 0.
    qint64 integer(int i) const;
    // Invalid for NULL.
    QDate date(int i) const { return dateFromDb(q_.value(i)); }
    // The day as "yyyy-MM-dd"; empty for NULL.
    QString dateText(int i) const;

    kv::Rows& query() { return q_; }

private:
    kv::Rows q_;
    int count_ = 0;
};

// "yyyy-MM-dd" of a day, empty for an invalid one.
QString isoDateText(const QDate& d);

}  // namespace kv
