#pragma once

#include <QDate>
#include <QString>
#include <optional>

#include "common/database.h"

namespace bills {

struct CurrentPeriod {
    int year = 0;
    int period = 0;
    QDate start;
    QDate end;
};

// The current period as the account set says now (tblSystemInfo rows 4 and 5, and its tblPeriod
// range). Empty when the account set has no such period row: dated operations then fail closed.
std::optional<CurrentPeriod> currentPeriod(kv::Database& db);

// The period lock: a bill dated before the current period's first day is locked.
inline bool isBeforePeriod(const QDate& billDate, const CurrentPeriod& p) { return billDate < p.start; }

// What a save needs to know about a bill's date, read once inside its transaction under the period
// guard: the current period and the tblPeriod range that holds the date.
struct DatedPeriods {
    std::optional<CurrentPeriod> current;
    std::optional<CurrentPeriod> ofDate;  // the period the bill belongs to
    int currentYear = 0;                  // tblSystemInfo rows 4 and 5, also without a tblPeriod row
    int currentPeriodNo = 0;
};
DatedPeriods readDatedPeriods(kv::Database& db, const QDate& date);
// The same in two halves, for a caller that sends the statement with others: the statement, and what
// its rows say (a period written other than as a plain number is looked up by a statement of its own).
std::pair<QString, kv::Params> datedPeriodsRead(kv::Database& db, const QDate& date);
DatedPeriods datedPeriodsOf(kv::Database& db, const QDate& date, const std::vector<QVariantList>& rows);

// The refusal of a bill date for saving (empty when it may be saved): an invalid date, no current
// period, a date before the current period, or a date that no period holds. Kinds without the period
// lock refuse only an invalid date.
QString dateRefusal(const DatedPeriods& p, const QDate& date, bool periodBound);

// The year and period stored with a bill: those of the range holding its date; a kind without the
// period lock whose date no range holds keeps the current period.
std::pair<int, int> stampOf(const DatedPeriods& p);

// Shown when the current period cannot be found.
QString noCurrentPeriodText();
QString invalidDateText();
QString dateOutsidePeriodsText();

}  // namespace bills
