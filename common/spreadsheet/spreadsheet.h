#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace kv {

// A block of header cells shown as one (rows and columns from 0, within the header rows).
struct SheetMerge {
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
};

// A cell of a typed row: nothing, a text, a number or a day; numbers and days show in the
// spreadsheet's number format `numberFormat` ("#,##0.00", "yyyy-mm-dd").
struct SheetCell {
    enum class Kind { Empty, Text, Number, Date };
    Kind kind = Kind::Empty;
    QString text{};
    double number = 0;
    QDate date{};
    QString numberFormat{};
};

// A grid as its texts: the header captions and the rows as shown.
struct SheetTable {
    QStringList header;
    QList<QStringList> rows;
    // A grid with several header rows: they stand in place of `header`, centred, and each block of
    // `merges` becomes one cell showing the text of its first cell.
    QList<QStringList> headerRows{};
    QList<SheetMerge> merges{};
    // The rows as typed cells; when there are any, the .xlsx holds them in place of `rows`.
    QList<QList<SheetCell>> cells{};
};

// Writes the table to an .xlsx file whose one sheet is "Sheet1", every cell of `rows` as text (the
// typed `cells` as their kinds).
// Empty on success, else the failure ("导出失败：" + reason); no partial file is left, and a file of
// that name stays as it was. `step`, when given, is told the rows written of all rows now and then,
// and the full count again once the file is packed; false stops the export (the failure is then
// exportStoppedText()), up to the moment the file goes in place: before the packing at once, the rows written
// dropped without a file being made; during it (it is asked again, with the full count, now and then) also
// at once, the packing left to end on its own into its part file beside the target, which it then removes.
// The program waits for such a packing as it ends. Part files of that target left by a writer that is
// gone (killed while it packed; its process no longer alive on this computer) are removed first.
QString exportXlsx(const SheetTable& t, const QString& path,
                   const std::function<bool(int done, int total)>& step = {});
// The same with the table given whole: a stop during the packing leaves it to the packing, which frees it
// as it ends, so the stop returns without waiting for a large table to be freed.
QString exportXlsx(SheetTable&& t, const QString& path,
                   const std::function<bool(int done, int total)>& step = {});
// "导出已取消": what an export stopped by its user says.
QString exportStoppedText();
// "读取已取消": a read of a sheet that its caller stopped.
QString readStoppedText();
// Writes the table as tab-separated UTF-8 text lines, every header row first. Empty on success,
// else the failure.
QString exportText(const SheetTable& t, const QString& path);

// One loaded sheet: rows up to the last row that holds data, each row up to its last cell that
// holds data. Cells are texts: numbers in plain decimal notation ("95.5", "2440"), dates as
// yyyy-MM-dd (with " HH:mm:ss" when the cell carries a time), booleans as TRUE/FALSE.
struct Sheet {
    QString name;
    QList<QStringList> rows;

    int rowCount() const { return int(rows.size()); }
    int columnCount() const;
    // Empty outside the data (0-based).
    QString cell(int row, int column) const;
};

// A workbook opened for reading: .xlsx (Office Open XML), .xls (BIFF) or a tab-separated UTF-8
// .txt file, which holds one sheet named after the file. The kind is told by the content, so a
// renamed file still reads.
class Workbook {
public:
    // Lists the sheets; nullopt when the file cannot be read as a workbook (*error says why).
    static std::optional<Workbook> open(const QString& path, QString* error = nullptr);

    QStringList sheetNames() const;
    // The sheet at `index` (0-based, workbook order); nullopt when it cannot be read. `stop`, when
    // given, is asked now and then while the sheet is read: true ends the read there (nullopt, the
    // error readStoppedText()).
    std::optional<Sheet> sheet(int index, QString* error = nullptr,
                               const std::function<bool()>& stop = {}) const;

private:
    enum class Kind { Xlsx, Xls, Text };
    Kind kind_ = Kind::Text;
    QString path_;
    bool date1904_ = false;
    QStringList names_;
    QStringList parts_;  // .xlsx: the part that holds each sheet
};

// The helper program that reads .xls files (default: kvxlsreader beside the running program).
// Tests point it elsewhere; empty restores the default.
void setXlsReaderProgram(const QString& path);

}  // namespace kv
