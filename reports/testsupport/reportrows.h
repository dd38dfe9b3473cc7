#pragma once

#include <QString>
#include <memory>

#include "bills/framework/querycondition.h"
#include "common/database.h"
#include "reports/frame/reportdef.h"
#include "reports/frame/reportprint.h"

// Reading a report without a window: its rows and its templates.
namespace reporttest {

// A criteria grid row: the field `field` compared by `word` with `value`, joined to the rows above
// by `join`.
inline bills::CriteriaRow criteriaRow(const char* join, const char* field, const char* word,
                                      const QString& value) {
    bills::CriteriaRow r;
    r.at(1) = QString::fromUtf8(join);
    r.at(2) = QStringLiteral("字段");
    r.at(3) = QString::fromLatin1(field);
    r.at(5) = QString::fromUtf8(word);
    r.at(7) = value;
    return r;
}

// A run of the report on the criteria, its rows as the grid gets them (zeros blank, subtotals, the
// total).
inline reportframe::ReportResult finishedRun(kv::Database& db, const reportframe::ReportDef& def,
                                             const reportframe::Criteria& c) {
    reportframe::CancelFlag cancel{false};
    reportframe::ReportResult r = def.query(db, c, cancel);
    reportframe::finishRows(def, r.rows);
    return r;
}

// The texts of a row's cells `from` to `to`, joined by `separator`.
inline QString rowCells(const reportframe::ReportRow& r, int from, int to, QChar separator) {
    return r.texts().mid(from, to - from + 1).join(separator);
}

// A row's cells `from` to `to`, joined by "|".
inline QString cellsOf(const reportframe::ReportRow& r, int from, int to) {
    return rowCells(r, from, to, u'|');
}

// The template of report `id` in `table`, prepared as a print prepares it; null, with `error` said,
// when there is none.
inline std::unique_ptr<kvreport::Report> preparedTemplate(kv::Database& db, kvreport::TemplateTable table,
                                                          int id, QString* error) {
    reportframe::PrintRequest req;
    req.reportId = id;
    req.templateTable = table;
    return reportframe::prepareReport(db, req, error);
}

}  // namespace reporttest
