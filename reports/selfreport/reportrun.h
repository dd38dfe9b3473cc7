#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>

#include "common/database.h"
#include "common/readonlyrun.h"
#include "common/resultbound.h"
#include "reports/selfreport/reportkeys.h"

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

// The checks of the typed values, before anything runs; throws Refused: a number key whose value is not
// empty and no number (name + "必须是数字!") or lies beyond a 64-bit integer (name + "的数值超出范围!"), a
// value holding a control character (kv::controlCharsText(name)).
void checkValues(const QList<KeyValue>& values);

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

// What a run of report `reportId` executes, read and checked before anything runs: the statement (a
// query report's query with its keys bound; a procedure report's query with the list's parameters), its
// values and the template bytes. Throws Refused ("报表已不存在!", a refused value).
struct ReportRun {
    QString statement;
    QList<QPair<QString, kv::Value>> values;
    QByteArray module;
};
ReportRun planReport(kv::Database& db, int reportId, const QList<KeyValue>& values);

// How long a report's statement may run (seconds), how many values (rows times the template's fields)
// its rows may hold, and how many bytes its rows may take (kv::resultByteLimit(), the bound every report
// that reads a result into memory shares); settable for tests.
struct RunLimits {
    int timeLimitSeconds = kv::ReadOnlyRun::kTimeLimitSeconds;
    qint64 maxValues = 5'000'000;
    qint64 maxBytes = kv::kDefaultResultBytes;
};
void setRunLimits(const RunLimits& limits);
RunLimits runLimits();
QString timeLimitText(int seconds);  // "查询超过N秒,已停止!请缩小查询范围后再试。"
QString tooManyRowsText(qint64 rows);  // "查询结果超过N行,无法显示!请缩小查询范围后再试。"
QString valueOutOfRangeText();         // a figure beyond what the database's type holds

// Runs the planned statement read-only as the account set's reading role, within the run limits, and fills
// the records of `report` (whose template is loaded); a later fetch of the report gives the same rows.
// `cancel` stops it (SQLite inside the statement, both engines at the next row). Throws kv::DbError with
// the texts the user is shown: readOnlyText() for a statement that tried to write or to reach past the
// account set, timeLimitText(), tooManyRowsText(), kv::resultTooLargeText() (the rows would take more than
// maxBytes; the report then holds none), valueOutOfRangeText(), the database module's texts of a
// lost connection, ReadOnlyRun::readerUnavailableText(); otherwise the engine's own text. Nothing is
// written either way.
void fetchReport(kv::Database& db, const ReportRun& run, kvreport::Report& report,
                 const std::atomic_bool* cancel = nullptr);

// planReport, the template and its title, and fetchReport, on one connection. Throws Refused
// ("报表已不存在!", a bad template, a refused value) or kv::DbError as fetchReport does.
void prepareReport(kv::Database& db, int reportId, const QString& reportName, const QList<KeyValue>& values,
                   kvreport::Report& report);
// Loads a run's template into `report` with the report's name as its title; Refused for a bad template.
void loadTemplate(kvreport::Report& report, const QByteArray& module, const QString& reportName);

// The statement of a report (`query`: the query with its keys, else a procedure report's query with the
// :strSqlN parameters of `parameterList`) with every key and parameter replaced by a neutral constant (a
// number 0, a date today, a text ''; a parameter the list lacks NULL), for the engine's check when the
// report is saved.
QString neutralStatement(const QString& text, bool query, const QList<ReportKey>& keys,
                         const QString& parameterList = {});

// Every key of the account set in noid order.
QList<ReportKey> allKeys(kv::Database& db);

}  // namespace selfreport
