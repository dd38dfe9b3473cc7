#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace bills {

// A grid as its texts: the header captions and the rows as shown.
struct ExportTable {
    QStringList header;
    QList<QStringList> rows;
};

// Writes the table to an .xlsx file, every cell as text. Empty on success, else the failure.
QString exportXlsx(const ExportTable& t, const QString& path);
// Writes the table as tab-separated UTF-8 text lines. Empty on success, else the failure.
QString exportText(const ExportTable& t, const QString& path);

}  // namespace bills
