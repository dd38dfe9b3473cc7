/*
 * Fills a report from a query: columns are matched to fields by name once, and each row then
 * becomes one posted record.
 */
#include "reportengine/recordfetch.h"

namespace kvreport {

QList<QPair<int, int>> fieldColumns(const Report& report, const QSqlRecord& columns) {
    QList<QPair<int, int>> pairs;
    for (int f = 1; f <= report.fieldCount(); ++f) {
        const QString name = report.field(f).name;
        for (int c = 0; c < columns.count(); ++c) {
            if (columns.fieldName(c).compare(name, Qt::CaseInsensitive) == 0) {
                pairs << qMakePair(f, c);
                break;
            }
        }
    }
    return pairs;
}

void fetchRecords(Report& report, kv::Rows& query) {
    // Resolved once before the loop, so that no names are compared per row.
    const QList<QPair<int, int>> pairs = fieldColumns(report, query.record());
    while (query.next()) report.addRecord(pairs, [&](int c) { return query.value(c); });
}

}  // namespace kvreport
