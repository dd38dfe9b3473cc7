#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "reports/frame/reportdef.h"

// Export of a result grid: the visible columns, every header row (merged cells merged in the
// spreadsheet), then the rows. The text file holds the texts the grid shows; the spreadsheet holds
// a figure as a number in its column's format (the decimals the cell shows), a day as a date and
// any other cell as its text, so that the sheet sums what the screen shows.
namespace reportframe {

struct ExportSheet {
    int columns = 0;
    int headerRows = 1;
    QList<HeaderCell> header;  // over the exported columns
    QList<QStringList> rows;   // the texts as shown
    // The stored texts of the rows and the display formats of the exported columns; without them
    // the spreadsheet takes the shown texts as texts.
    QList<QStringList> stored{};
    QStringList formats{};
};

// The spreadsheet number format of a figure shown as `shown` under the display format `format`:
// grouped when the format groups, with the decimals the text shows ("#,##0.00" for "2,259.20").
QString xlsxNumberFormat(const QString& format, const QString& shown);

// Empty on success, else the failure; nothing is left behind after a failure.
QString exportSheetXlsx(const ExportSheet& s, const QString& path);
QString exportSheetText(const ExportSheet& s, const QString& path);

}  // namespace reportframe
