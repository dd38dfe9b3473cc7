#pragma once

#include <QList>
#include <QPair>
#include <QSqlRecord>

#include "common/rows.h"
#include "reportengine/report.h"

namespace kvreport {

// The report's fields (1-based) each paired with the first column of the same name (letter case
// ignored); unpaired fields and columns are left out.
QList<QPair<int, int>> fieldColumns(const Report& report, const QSqlRecord& columns);

// Copies every row of `query` into the report's detail records by fieldColumns; a NULL leaves the
// field unset.
void fetchRecords(Report& report, kv::Rows& query);

}  // namespace kvreport
