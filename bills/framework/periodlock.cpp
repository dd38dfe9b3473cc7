#include "bills/framework/periodlock.h"

#include "common/rows.h"
#include "common/stock/stockprocs.h"

namespace bills {

QString noCurrentPeriodText() { return QStringLiteral("找不到当前会计期间，请检查账套的期间设置！"); }

QString invalidDateText() { return QStringLiteral("单据日期无效,请输入正确的日期!"); }

QString dateOutsidePeriodsText() { return QStringLiteral("单据日期不在任何会计期间内,不能保存!"); }

std::optional<CurrentPeriod> currentPeriod(kv::Database& db) {
    // inside a posting's transaction read under the period guard that closing respects
    return readDatedPeriods(db, QDate()).current;
}

std::pair<QString, kv::Params> datedPeriodsRead(kv::Database& db, const QDate& date) {
    // One statement: rows 4 and 5 (on PostgreSQL inside a transaction held FOR SHARE, the period guard
    // that closing respects; in a table expression of their own, so that a read that waited for a
    // closing goes on with both new values), the current period's range and the range holding the date.
    const QDate day = date.isValid() ? date : QDate(1, 1, 1);  // an invalid date matches no range
    // rows 4 and 5 hold the numbers as text: read as numbers (a text that is none matches no period)
    // with the rows, so that the period's index finds the range by both
    const QString number = db.pick(
        QStringLiteral("CAST(trim(fValue) AS INTEGER)"),
        QStringLiteral("CASE WHEN trim(fValue) ~ '^[0-9]{1,9}$' THEN CAST(trim(fValue) AS INTEGER) END"));
    // by fTypeId, the order stock maintenance takes them in
    const QString lock =
        db.inTransaction() ? db.pick(QString(), QStringLiteral(" ORDER BY fTypeId FOR SHARE")) : QString();
    return {
        QStringLiteral("WITH s AS (SELECT fTypeId, fValue, %1 AS n FROM tblSystemInfo WHERE fTypeId IN (4, "
                       "5)%2) SELECT y.fValue, m.fValue, c.fYear, c.fPeriod, c.fStartDate, c.fEndDate, "
                       "d.fYear, d.fPeriod, d.fStartDate, d.fEndDate FROM s y JOIN s m ON m.fTypeId = 5 "
                       "LEFT JOIN tblPeriod c ON c.fTypeId = 1 AND c.fYear = y.n AND c.fPeriod = m.n "
                       "LEFT JOIN tblPeriod d ON d.fTypeId = 1 AND d.fStartDate <= ? AND d.fEndDate >= ? "
                       "WHERE y.fTypeId = 4 ORDER BY d.fStartDate")
            .arg(number, lock),
        kv::Params{day, day}};
}

DatedPeriods datedPeriodsOf(kv::Database& db, const QDate& date, const std::vector<QVariantList>& rows) {
    DatedPeriods out;
    if (rows.empty()) return out;
    const QVariantList& r = rows[0];
    out.currentYear = r[0].toString().trimmed().toInt();
    out.currentPeriodNo = r[1].toString().trimmed().toInt();
    auto rangeAt = [&](int c) -> std::optional<CurrentPeriod> {
        if (r[c].isNull()) return std::nullopt;
        const CurrentPeriod p{r[c].toInt(), r[c + 1].toInt(), kv::dateFromDb(r[c + 2]),
                              kv::dateFromDb(r[c + 3])};
        if (!p.start.isValid() || !p.end.isValid()) return std::nullopt;
        return p;
    };
    if (out.currentYear > 0 && out.currentPeriodNo > 0) {
        out.current = rangeAt(2);
        if (!out.current) {
            // the values are not written as plain numbers ("01"): look the range up by number
            if (const auto range = kv::StockPeriods::range(db, {out.currentYear, out.currentPeriodNo}))
                out.current = CurrentPeriod{out.currentYear, out.currentPeriodNo, range->start, range->end};
        }
    }
    if (date.isValid()) out.ofDate = rangeAt(6);
    return out;
}

DatedPeriods readDatedPeriods(kv::Database& db, const QDate& date) {
    const auto [sql, params] = datedPeriodsRead(db, date);
    return datedPeriodsOf(db, date, db.select(sql, params));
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
