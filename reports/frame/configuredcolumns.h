#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "reports/frame/reportdef.h"

namespace kv {
class Database;
class RowReader;
}  // namespace kv

namespace reportframe {

// The columns of a report as its result list (tblFindInfoEntry, in entry order) configures them,
// kept to the fields its row source has.
struct ConfiguredColumns {
    QStringList fields;  // per column, the row source's column it shows (lower case)
    QList<ReportColumn> columns;
    QList<int> summed;    // positions of the columns added up in the total row
    QList<int> merged;    // the first M positions, M the number of entries flagged as merge columns
    QStringList skipped;  // configured fields the row source lacks, as configured
    int rowsRead = 0;     // the report's rows, skipped ones included
    // The first row whose caption, alignment or format is NULL, or whose alignment is no whole
    // number, in words; empty when none is. Reports that take such rows as they come ignore it.
    QString fault;

    // The tip naming the skipped fields; empty when none was skipped.
    QString tip() const;
    // The first column that is not summed (the total row's caption goes there); 0 when every one is.
    int firstUnsummed() const;
};

// Reads the report's configured columns. A field is matched to `sourceColumns` in any letter case;
// a field that is no plain name or that the source lacks is skipped. The alignment code reads as
// the grid's (0-2 left, 3-5 centre, 6-8 right; anything else left). Throws kv::DbError.
ConfiguredColumns configuredColumns(kv::Database& db, int reportId, const QStringList& sourceColumns);

// Where the configured columns stand in a result and how their cells read, found once per result.
struct SourceLayout {
    QList<int> positions;  // -1: the result lacks it (an empty cell)
    QList<int> types;      // 0 text, 1 number, 2 day
};
SourceLayout sourceLayout(kv::RowReader& q, const ConfiguredColumns& cols);
// The cells of the current row: numbers as plain decimals, days as yyyy-MM-dd, NULL as empty text.
QStringList configuredCells(const kv::RowReader& q, const SourceLayout& layout);

// Empties the cells of `columns` on each data row whose `keyColumn` cell equals the previous data
// row's; a subtotal or total row in between starts afresh.
void blankRepeatedMerges(QList<ReportRow>& rows, const QList<int>& columns, int keyColumn);

}  // namespace reportframe
