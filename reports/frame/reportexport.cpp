#include "reportexport.h"

#include <xlsxwriter.h>

#include <QFile>
#include <QSaveFile>

namespace reportframe {

namespace {

// The header rows as a grid of texts: a merged cell's text in its first cell.
QList<QStringList> headerLines(const ExportSheet& s) {
    QList<QStringList> lines(s.headerRows, QStringList(s.columns));
    for (const HeaderCell& c : s.header)
        if (c.row >= 0 && c.row < s.headerRows && c.column >= 0 && c.column < s.columns)
            lines[c.row][c.column] = c.text;
    return lines;
}

QString line(QStringList cells) {
    // a tab or line break inside a cell would shift the columns
    for (QString& c : cells) {
        c.replace(u'\t', u' ');
        c.replace(u'\r', u' ');
        c.replace(u'\n', u' ');
    }
    return cells.join(u'\t');
}

}  // namespace

QString exportSheetXlsx(const ExportSheet& s, const QString& path) {
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook* wb = workbook_new(file.constData());
    if (!wb) return QStringLiteral("无法创建文件：") + path;
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* asText = workbook_add_format(wb);
    format_set_num_format(asText, "@");
    lxw_format* head = workbook_add_format(wb);
    format_set_num_format(head, "@");
    format_set_align(head, LXW_ALIGN_CENTER);
    format_set_align(head, LXW_ALIGN_VERTICAL_CENTER);
    lxw_error err = LXW_NO_ERROR;
    auto put = [&](int r, const QStringList& cells, lxw_format* f) {
        for (int c = 0; c < cells.size() && err == LXW_NO_ERROR; ++c) {
            const QByteArray v = cells[c].toUtf8();
            err = worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), v.constData(), f);
        }
    };
    const QList<QStringList> header = headerLines(s);
    for (int r = 0; r < header.size(); ++r) put(r, header[r], head);
    for (const HeaderCell& c : s.header) {
        if (err != LXW_NO_ERROR) break;
        const int lastCol = qMin(s.columns, c.column + qMax(1, c.columnSpan)) - 1;
        const int lastRow = qMin(s.headerRows, c.row + qMax(1, c.rowSpan)) - 1;
        if (c.column < 0 || c.column >= s.columns || (lastCol <= c.column && lastRow <= c.row)) continue;
        const QByteArray v = c.text.toUtf8();
        err = worksheet_merge_range(ws, lxw_row_t(c.row), lxw_col_t(c.column), lxw_row_t(lastRow),
                                    lxw_col_t(lastCol), v.constData(), head);
    }
    for (int r = 0; r < s.rows.size() && err == LXW_NO_ERROR; ++r) put(s.headerRows + r, s.rows[r], asText);
    const lxw_error closed = workbook_close(wb);
    if (err == LXW_NO_ERROR) err = closed;
    if (err != LXW_NO_ERROR) {
        QFile::remove(path);
        return QStringLiteral("导出失败：") + QString::fromUtf8(lxw_strerror(err));
    }
    return {};
}

QString exportSheetText(const ExportSheet& s, const QString& path) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return QStringLiteral("导出失败：") + f.errorString();
    QByteArray out;
    for (const QStringList& h : headerLines(s)) out += line(h).toUtf8() + "\n";
    for (const QStringList& r : s.rows) out += line(r).toUtf8() + "\n";
    if (f.write(out) != out.size() || !f.commit()) return QStringLiteral("导出失败：") + f.errorString();
    return {};
}

}  // namespace reportframe
