#pragma once

#include <QString>

#include "common/database.h"

namespace vusk {

// The launch pad's period and stock operations, after their rights check: ask, run the procedure on the
// operation's connection, show the outcome. Each returns true on success.
class PeriodCommands {
public:
    static bool closeStock();
    static bool unCloseStock();
    static bool adjustTimeStock();
    static bool calcCost();

    // Reads the current year and period from the account set into the session and publishes them.
    static void reloadCurrentPeriod(kv::Database& db);
    // "2008年第3期"; empty while the year is 0.
    static QString periodText(int year, int period);
};

}  // namespace vusk
