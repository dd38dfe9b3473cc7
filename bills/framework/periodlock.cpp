#include "periodlock.h"

#include <QSqlQuery>

#include "stockprocs.h"

namespace bills {

QString noCurrentPeriodText() { return QStringLiteral("找不到当前会计期间，请检查账套的期间设置！"); }

QString invalidDateText() { return QStringLiteral("单据日期无效,请输入正确的日期!"); }

QString dateOutsidePeriodsText() { return QStringLiteral("单据日期不在任何会计期间内,不能保存!"); }

std::optional<CurrentPeriod> currentPeriod(kv::Database& db) {
    // Inside a posting's transaction the period is read under the lock that period closing respects.
    const kv::PeriodRef ref =
        db.inTransaction() ? kv::StockPeriods::lockCurrentShared(db) : kv::StockPeriods::readCurrent(db);
    if (ref.year <= 0 || ref.period <= 0) return std::nullopt;
    const auto range = kv::StockPeriods::range(db, ref);
    if (!range || !range->start.isValid()) return std::nullopt;
    return CurrentPeriod{ref.year, ref.period, range->start, range->end};
}

DatedPeriods readDatedPeriods(kv::Database& db, const QDate& date) {
    DatedPeriods out;
    const kv::PeriodRef ref =
        db.inTransaction() ? kv::StockPeriods::lockCurrentShared(db) : kv::StockPeriods::readCurrent(db);
    out.currentYear = ref.year;
    out.currentPeriodNo = ref.period;
    // an invalid date matches no range; the current period is still wanted for its refusal
    const QDate day = date.isValid() ? date : QDate(1, 1, 1);
    QSqlQuery q = db.exec(QStringLiteral("SELECT fYear, fPeriod, fStartDate, fEndDate FROM tblPeriod "
                                         "WHERE fTypeId = 1 AND ((fYear = ? AND fPeriod = ?) OR "
                                         "(fStartDate <= ? AND fEndDate >= ?)) ORDER BY fStartDate"),
                          {ref.year, ref.period, day, day});
    while (q.next()) {
        const CurrentPeriod p{q.value(0).toInt(), q.value(1).toInt(), kv::dateFromDb(q.value(2)),
                              kv::dateFromDb(q.value(3))};
        if (!p.start.isValid() || !p.end.isValid()) continue;
        if (ref.year > 0 && ref.period > 0 && p.year == ref.year && p.period == ref.period) out.current = p;
        if (date.isValid() && p.start <= date && date <= p.end && !out.ofDate) out.ofDate = p;
    }
    return out;
}

QString dateRefusal(const DatedPeriods& p, const QDate& date, bool periodBound) {
    if (!date.isValid()) return invalidDateText();
    if (!periodBound) return {};
    if (!p.current) return noCurrentPeriodText();
    if (isBeforePeriod(date, *p.current)) return QStringLiteral("不能保存以前期间的单据!");
    if (!p.ofDate) return dateOutsidePeriodsText();
    return {};
}

std::pair<int, int> stampOf(const DatedPeriods& p) {
    if (p.ofDate) return {p.ofDate->year, p.ofDate->period};
    return {p.currentYear, p.currentPeriodNo};
}

}  // namespace bills
