#pragma once

#include <QString>

// The user-defined report of 40,000 bill lines (bill, date, item code and name, quantity, price, amount) as
// its criteria window runs it, beside the same statement with the same values read by hand, on SQLite and
// (with `pg`) on PostgreSQL: `pgUri` names an empty database of your own, else one is made on the cluster
// of scripts/pg-cluster.sh and dropped. Prints min and median of both and whether their figures agree.
void benchSelfReport(bool sqlite, bool pg, const QString& pgUri, int runs);
