#include "recordfetch.h"

#include <QSqlRecord>

namespace kvreport {

void fetchRecords(Report& report, QSqlQuery& query) {
    const QSqlRecord rec = query.record();
    QList<QPair<int, int>> pairs;  // report field (1-based), column
    for (int f = 1; f <= report.fieldCount(); ++f) {
        const QString name = report.field(f).name;
        for (int c = 0; c < rec.count(); ++c) {
            if (rec.fieldName(c).compare(name, Qt::CaseInsensitive) == 0) {
                pairs << qMakePair(f, c);
                break;
            }
        }
    }
    while (query.next()) {
        report.append();
        for (const auto& [f, c] : pairs) {
            const QVariant v = query.value(c);
            if (!v.isNull()) report.setField(f, v);
        }
        report.post();
    }
}

}  // namespace kvreport
