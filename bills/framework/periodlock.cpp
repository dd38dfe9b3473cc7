#include "periodlock.h"

#include <QSqlQuery>

#include "stockprocs.h"

namespace bills {

QString noCurrentPeriodText() { return QStringLiteral("找不到当前会计期间，请检查账套的期间设置！"); }

std::optional<CurrentPeriod> currentPeriod(kv::Database& db) {
    // Inside a posting's transaction the period is read under the lock that period closing respects.
    const kv::PeriodRef ref =
        db.inTransaction() ? kv::StockPeriods::lockCurrentShared(db) : kv::StockPeriods::readCurrent(db);
    if (ref.year <= 0 || ref.period <= 0) return std::nullopt;
    const auto range = kv::StockPeriods::range(db, ref);
    if (!range || !range->start.isValid()) return std::nullopt;
    return CurrentPeriod{ref.year, ref.period, range->start, range->end};
}

}  // namespace bills
