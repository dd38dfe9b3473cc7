#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "reportdef.h"

// Export of a result grid: the visible columns, every header row (merged cells merged in the
// spreadsheet), then the rows with their stored texts, every cell as text.
namespace reportframe {

struct ExportSheet {
    int columns = 0;
    int headerRows = 1;
    QList<HeaderCell> header;  // over the exported columns
    QList<QStringList> rows;
};

// Empty on success, else the failure; nothing is left behind after a failure.
QString exportSheetXlsx(const ExportSheet& s, const QString& path);
QString exportSheetText(const ExportSheet& s, const QString& path);

}  // namespace reportframe
