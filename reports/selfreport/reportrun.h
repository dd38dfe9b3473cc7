#pragma once

#include <QList>
#include <QString>

#include "database.h"
#include "reportkeys.h"

namespace kvreport {
class Report;
}

namespace selfreport {

// A key of a report with the value the user gave it (a date as yyyy-MM-dd).
struct KeyValue {
    QString key;
    QString name;
    int fieldType = ReportKey::Text;
    QString value;
};

// The keys that occur in `text`, in the order of `keys`. One pass over the text matches the longest
// key first at each position, so a key that stands only inside a longer one gets no row. In a query
// (`sqlText`) keys in comments and quoted names do not count.
QList<ReportKey> keysInText(const QString& text, const QList<ReportKey>& keys, bool sqlText);

// Refuses (Refused: name + "必须是数字!") a number key whose value is not empty and no number.
void checkNumbers(const QList<KeyValue>& values);

// A query with its keys turned into bound values: a key standing alone or filling a whole literal
// ('KEY') becomes one parameter; a key inside a longer literal splits it ('%' || :p || '%').
// Values are never rescanned. Each key's value is bound with its type (an empty number is 0).
struct BoundStatement {
    QString sql;
    QList<QPair<QString, kv::Value>> values;  // placeholder (with ':') and value
};
BoundStatement bindKeys(const QString& text, const QList<KeyValue>& values);

// The parameters of a procedure report's list: items split at "," and each at "&&" (value, type
// code); keys replaced in the value part only. "1" text (at most 500 characters), "2" decimal,
// "3" date and time, named ":strSql" + the item's position; other codes add nothing. Throws Refused
// for an item without "&&" or a value that does not fit its type.
BoundStatement procedureParams(const QString& list, const QList<KeyValue>& values);

// Reads report `reportId` and prepares it for the preview: the template from its stored bytes, the
// title, and the rows of its checked statement, run in the read-only scope with the keys bound.
// Throws Refused ("报表已不存在!", a bad template, a refused value) or kv::DbError; on a throw
// nothing ran or everything ran read-only. A later fetch of the report gives the same rows.
void prepareReport(kv::Database& db, int reportId, const QString& reportName, const QList<KeyValue>& values,
                   kvreport::Report& report);

// Every key of the account set in noid order.
QList<ReportKey> allKeys(kv::Database& db);

}  // namespace selfreport
