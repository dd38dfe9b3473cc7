#pragma once

#include <QSqlQuery>

#include "report.h"

namespace kvreport {

// Copies every row of `query` into the report's detail records: each report field takes the first
// column of the same name (letter case ignored); unpaired fields and columns are left out, and a
// NULL leaves the field unset.
void fetchRecords(Report& report, QSqlQuery& query);

}  // namespace kvreport
