#include "billexport.h"

#include <xlsxwriter.h>

#include <QFile>
#include <QSaveFile>

namespace bills {

QString exportXlsx(const ExportTable& t, const QString& path) {
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook* wb = workbook_new(file.constData());
    if (!wb) return QStringLiteral("无法创建文件：") + path;
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* asText = workbook_add_format(wb);
    format_set_num_format(asText, "@");
    lxw_error err = LXW_NO_ERROR;
    auto put = [&](int r, const QStringList& cells) {
        for (int c = 0; c < cells.size() && err == LXW_NO_ERROR; ++c) {
            const QByteArray v = cells[c].toUtf8();
            err = worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), v.constData(), asText);
        }
    };
    put(0, t.header);
    for (int r = 0; r < t.rows.size() && err == LXW_NO_ERROR; ++r) put(r + 1, t.rows[r]);
    const lxw_error closed = workbook_close(wb);
    if (err == LXW_NO_ERROR) err = closed;
    if (err != LXW_NO_ERROR) {
        QFile::remove(path);
        return QStringLiteral("导出失败：") + QString::fromUtf8(lxw_strerror(err));
    }
    return {};
}

namespace {
// a tab or line break inside a cell would shift the columns
QString line(QStringList cells) {
    for (QString& c : cells) {
        c.replace(u'\t', u' ');
        c.replace(u'\r', u' ');
        c.replace(u'\n', u' ');
    }
    return cells.join(u'\t');
}
}  // namespace

QString exportText(const ExportTable& t, const QString& path) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return QStringLiteral("导出失败：") + f.errorString();
    QByteArray out = line(t.header).toUtf8() + "\n";
    for (const QStringList& r : t.rows) out += line(r).toUtf8() + "\n";
    if (f.write(out) != out.size() || !f.commit()) return QStringLiteral("导出失败：") + f.errorString();
    return {};
}

}  // namespace bills
