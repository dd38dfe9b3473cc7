#pragma once

#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "common/database.h"
#include "reports/frame/reportdef.h"

namespace stockreport {

// An aggregate over a date range on SQLite summed in day slices, each on a read connection of its own,
// several at a time: SQLite runs one statement on one core, and a long range of lines takes seconds
// there. The columns are whole numbers (a count, figures as whole millionths), so the slices add up
// exactly to what one statement over the range gives.
class DateSlicedSum {
public:
    // The statement over the days `from` to `to` (both included), its values into `params`; its one
    // row holds `columns` whole numbers (NULL counts 0).
    using Statement = std::function<QString(const QDate& from, const QDate& to, kv::Params& params)>;

    static constexpr int kWorkers = 4;  // a few cores: the page is read meanwhile, other users work on
    static constexpr int kSlices = 16;  // more slices than workers, as the days hold unequal numbers of lines

    // Worth it and safe: a SQLite account-set file (other connections can open it), no transaction
    // open on `db` (its writes are its own until committed) and a range long enough to split. An
    // in-memory database, PostgreSQL (which plans its own parallel scan) and a short range keep one
    // statement.
    static bool applies(const kv::Database& db, const QDate& from, const QDate& to, int minDays = 60);

    // The slices run while the caller goes on (the first page is read meanwhile on the caller's own
    // connection); `workers` threads open a connection each to `spec` and take the slices in date
    // order. Each slice checks `cancel` before it starts.
    DateSlicedSum(const kv::ConnectionSpec& spec, const QDate& from, const QDate& to, int columns,
                  Statement statement, const reportframe::CancelFlag& cancel, int workers = kWorkers,
                  int slices = kSlices);
    // Waits for the workers: no thread outlives the sum.
    ~DateSlicedSum();
    DateSlicedSum(const DateSlicedSum&) = delete;
    DateSlicedSum& operator=(const DateSlicedSum&) = delete;

    // Waits for every slice and adds their columns; nothing when cancelled. Throws the first failure
    // (a kv::DbError) of a slice.
    std::optional<std::vector<qint64>> result();

    // The day ranges the range is cut into: `slices` of about equal length, fewer for a short range.
    static std::vector<std::pair<QDate, QDate>> slicesOf(const QDate& from, const QDate& to, int slices);

private:
    struct Run;
    std::shared_ptr<Run> run_;
};

}  // namespace stockreport
