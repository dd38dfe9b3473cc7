#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "common/database.h"
#include "common/rowreader.h"
#include "reports/frame/reportdef.h"

// What the sales and purchase reports of the trade library share: code ranges, the order of codes,
// and data rows grouped with subtotals.
namespace tradereport {

// The condition on a code column: at least `from` or containing it, and at most `to` or containing
// it (an empty bound is open); values appended to `params`, never spliced.
QString codeRangeCondition(kv::Database& db, const QString& column, const reportframe::CodeRange& r,
                           kv::Params& params);

// A code column in the order of its characters on both engines.
QString codeOrder(kv::Database& db, const QString& column);

// The refusal of a date range whose start lies after its end; empty otherwise.
QString dateRangeRefusal(const reportframe::Criteria& c);

// The columns of the code `columns` in the order of their characters, as an ORDER BY clause.
QString orderByCodes(kv::Database& db, const QStringList& columns);

// The criteria line's and the heading's date range: first day, " 至 ", last day.
QString dateRangeText(const QStringList& headings);
// Texts appended after a blank to the template's report-header items from 2 on.
reportframe::HeaderTexts appendedFrom2(const QStringList& texts);

reportframe::ReportColumn reportColumn(const char* caption, int width, Qt::Alignment align,
                                       const QString& format = {}, bool hidden = false);

// The rows of a fixed grid read from `q`, each made by `cells` from the reader and whether the row
// is the first of a run of one code in column `key` of `q` (the row that names the run).
reportframe::ReportResult runRows(
    kv::RowReader& q, int key, const std::function<QStringList(const kv::RowReader&, bool startsRun)>& cells,
    const reportframe::CancelFlag& cancel);

// The statistics on configured columns (sales by salesman, purchase orders) lead with the item's
// id; their configured columns follow.
enum KeyedColumn { kKeyedItemId, kKeyedFirstConfigured };

// A data row and the group it belongs to.
struct KeyedRow {
    QString key;   // the group's code ("" is a group of its own)
    QString name;  // the group's name for its subtotal
    QStringList cells;
};

// The data rows in order: the cells of `merged` are emptied on a row whose key is the previous
// row's; with `subtotals`, each run of one key (an empty one too) ends in a subtotal row with
// name + "(小计)" in `captionColumn` and the sums of the `summed` columns of its rows.
QList<reportframe::ReportRow> groupedRows(const QList<KeyedRow>& rows, const QList<int>& merged,
                                          const QList<int>& summed, int captionColumn, bool subtotals);

}  // namespace tradereport
