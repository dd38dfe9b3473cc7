#pragma once

#include <QDate>
#include <QString>
#include <optional>

#include "database.h"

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

// Shown when the current period cannot be found.
QString noCurrentPeriodText();

}  // namespace bills
