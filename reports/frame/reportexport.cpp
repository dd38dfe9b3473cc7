/*
 * Turns a result grid into the spreadsheet module's table and writes it as a workbook or as text.
 * Both exports share the header, its merged blocks and the shown texts; the workbook adds typed
 * cells, decided from the stored text, the shown text and the column's format.
 */
#include "reports/frame/reportexport.h"

#include <QRegularExpression>

#include "common/spreadsheet/spreadsheet.h"
#include "reports/frame/reportformat.h"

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
        // Spans are cut at the edge of the grid: a span of 4 from column 3 of 5 covers 2 columns.
        // A span of 0 counts as 1.
        const int rows = qMin(int(t.headerRows.size()) - c.row, qMax(1, c.rowSpan));
        const int columns = qMin(s.columns - c.column, qMax(1, c.columnSpan));
        if (rows > 1 || columns > 1) t.merges << kv::SheetMerge{c.row, c.column, rows, columns};
    }
    t.rows = s.rows;
    return t;
}

// A day as the grid stores it (yyyy-MM-dd), else an invalid date.
QDate dayOf(const QString& stored) {
    // The pattern checks only the shape; QDate still turns 2024-02-30 into an invalid date.
    static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const QString t = stored.trimmed();
    return iso.match(t).hasMatch() ? QDate::fromString(t, Qt::ISODate) : QDate();
}

kv::SheetCell cellOf(const QString& stored, const QString& shown, const QString& format) {
    kv::SheetCell cell;
    // A cell shown blank is exported blank, whatever is stored.
    if (shown.isEmpty()) return cell;
    if (const std::optional<kv::Decimal> figure = shownFigure(stored, format)) {
        cell.kind = kv::SheetCell::Kind::Number;
        cell.number = figure->toDouble();
        cell.numberFormat = xlsxNumberFormat(format, shown);
        return cell;
    }
    // A day shown in any form other than the stored one falls through to text.
    if (const QDate day = dayOf(stored); day.isValid() && shown == stored) {
        cell.kind = kv::SheetCell::Kind::Date;
        cell.date = day;
        cell.numberFormat = QStringLiteral("yyyy-mm-dd");
        return cell;
    }
    cell.kind = kv::SheetCell::Kind::Text;
    cell.text = shown;
    return cell;
}

}  // namespace

QString xlsxNumberFormat(const QString& format, const QString& shown) {
    const qsizetype point = shown.indexOf(u'.');
    // For "12.5" the point is at 2 of 4 characters, so 4 - 2 - 1 = 1 decimal, and a format without
    // a comma gives "0.0".
    const int decimals = point < 0 ? 0 : int(shown.size() - point - 1);
    QString code = format.contains(u',') ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (decimals > 0) code += u'.' + QString(decimals, u'0');
    return code;
}

namespace {

kv::SheetTable typedTableOf(const ExportSheet& s) {
    kv::SheetTable t = tableOf(s);
    // Stored rows pair with shown rows by index, so the counts must agree; otherwise no typed
    // cells are added. Within a row, a missing stored value reads as empty and its cell becomes
    // text.
    if (s.stored.size() != s.rows.size()) return t;
    for (int r = 0; r < s.rows.size(); ++r) {
        QList<kv::SheetCell> row;
        for (int c = 0; c < s.rows[r].size(); ++c)
            row << cellOf(s.stored[r].value(c), s.rows[r][c], s.formats.value(c));
        t.cells << row;
    }
    return t;
}

}  // namespace

QString exportSheetXlsx(const ExportSheet& s, const QString& path) {
    return kv::exportXlsx(typedTableOf(s), path);
}

QString exportSheetText(const ExportSheet& s, const QString& path) {
    return kv::exportText(tableOf(s), path);
}

}  // namespace reportframe
