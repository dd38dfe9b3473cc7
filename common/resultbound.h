#pragma once

#include <QSqlQuery>
#include <QString>

namespace kv {

// How much the rows of one result read into memory may take (bytes): a report whose rows would take more
// is refused, and what it read is freed, rather than the program growing until the system ends it. A
// setting of the program; tests set a small one.
inline constexpr qint64 kDefaultResultBytes = 300LL * 1024 * 1024;
qint64 resultByteLimit();
void setResultByteLimit(qint64 bytes);  // at least 1
// "查询结果超过300MB,无法显示!请缩小查询范围后再试。"
QString resultTooLargeText(qint64 bytes);

// What the rows of one result have taken so far, against a limit. While it lives it is its thread's bound:
// every RowReader on the thread charges it each row it reads (the report frame runs each report's query so).
// A charge past the limit throws DbError (Statement) with resultTooLargeText(limit()).
class ResultBudget {
public:
    explicit ResultBudget(qint64 limit = resultByteLimit());
    ~ResultBudget();
    ResultBudget(const ResultBudget&) = delete;
    ResultBudget& operator=(const ResultBudget&) = delete;

    // Charges the current row of `q`, its first `columns` values, each by its length as the driver holds it
    // and a little for the value itself. On PostgreSQL, and on SQLite for a query whose rows are made on
    // demand (Database::setRowsOnDemand), the lengths are read before any value is made, so a huge value
    // or row is refused before it is copied.
    void chargeRow(const QSqlQuery& q, int columns);
    void charge(qint64 bytes);
    qint64 used() const { return used_; }
    qint64 limit() const { return limit_; }

    // The bound of this thread, nullptr when none lives.
    static ResultBudget* current();

private:
    qint64 limit_;
    qint64 used_ = 0;
    ResultBudget* previous_;
};

}  // namespace kv
