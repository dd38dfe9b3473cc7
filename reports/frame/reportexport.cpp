#include "reportexport.h"

#include "spreadsheet.h"

namespace reportframe {

namespace {

// The sheet of the spreadsheet module: the header rows as texts (a merged cell's text in its first
// cell) and the merged cells as blocks.
kv::SheetTable tableOf(const ExportSheet& s) {
    kv::SheetTable t;
    t.headerRows = QList<QStringList>(qMax(1, s.headerRows), QStringList(s.columns));
    for (const HeaderCell& c : s.header) {
        if (c.row < 0 || c.row >= t.headerRows.size() || c.column < 0 || c.column >= s.columns) continue;
        t.headerRows[c.row][c.column] = c.text;
        const int rows = qMin(int(t.headerRows.size()) - c.row, qMax(1, c.rowSpan));
        const int columns = qMin(s.columns - c.column, qMax(1, c.columnSpan));
        if (rows > 1 || columns > 1) t.merges << kv::SheetMerge{c.row, c.column, rows, columns};
    }
    t.rows = s.rows;
    return t;
}

}  // namespace

QString exportSheetXlsx(const ExportSheet& s, const QString& path) {
    return kv::exportXlsx(tableOf(s), path);
}

QString exportSheetText(const ExportSheet& s, const QString& path) {
    return kv::exportText(tableOf(s), path);
}

}  // namespace reportframe
