// Reads an .xls workbook for the spreadsheet module, in a process of its own:
//   kvxlsreader names <file>          the sheet names
//   kvxlsreader sheet <index> <file>  the cells of one sheet as texts
// The answer goes to standard output as a data stream: status 0 and the payload, or status 1
// and the reason the file is refused. A damaged file may make the library fail in any way; the
// caller then only refuses the file.
#include <freexl.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QList>
#include <QStringList>
#include <cstdio>

#include "common/spreadsheet/celltext.h"

namespace {

class Xls {
public:
    explicit Xls(const QByteArray& path) {
        if (freexl_open(path.constData(), &h_) != FREEXL_OK) close();
    }
    ~Xls() { close(); }
    Xls(const Xls&) = delete;
    Xls& operator=(const Xls&) = delete;
    const void* handle() const { return h_; }

private:
    void close() {
        if (h_) freexl_close(h_);
        h_ = nullptr;
    }
    const void* h_ = nullptr;
};

// Writes the status and what goes with it (the payload, or the reason of a refusal).
template <class T>
int send(qint32 status, const T& value) {
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly)) return 2;
    QDataStream s(&out);
    s.setVersion(QDataStream::Qt_6_0);
    s << status << value;
    return s.status() == QDataStream::Ok && out.flush() ? 0 : 2;
}

template <class T>
int answer(const T& value) {
    return send(0, value);
}

int refuse(const QString& why) { return send(1, why); }

int names(const QByteArray& path) {
    Xls xls(path);
    if (!xls.handle()) return refuse(QStringLiteral("文件已损坏或不是Excel文件"));
    unsigned int info = 0;
    if (freexl_get_info(xls.handle(), FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK &&
        info == FREEXL_BIFF_OBFUSCATED)
        return refuse(QStringLiteral("文件有密码保护"));
    unsigned int count = 0;
    if (freexl_get_info(xls.handle(), FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        return refuse(QStringLiteral("文件已损坏"));
    QStringList out;
    for (unsigned int i = 0; i < count; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(xls.handle(), (unsigned short)i, &name) != FREEXL_OK)
            return refuse(QStringLiteral("文件已损坏"));
        out << QString::fromUtf8(name ? name : "");
    }
    return answer(out);
}

int sheet(const QByteArray& path, int index) {
    Xls xls(path);
    if (!xls.handle() || index < 0 || index > 65535 ||
        freexl_select_active_worksheet(xls.handle(), (unsigned short)index) != FREEXL_OK)
        return refuse(QStringLiteral("文件已损坏"));
    unsigned int rowCount = 0;
    unsigned short colCount = 0;
    if (freexl_worksheet_dimensions(xls.handle(), &rowCount, &colCount) != FREEXL_OK)
        return refuse(QStringLiteral("文件已损坏"));
    if (rowCount > 65536 || colCount > 256) return refuse(QStringLiteral("不是有效的工作表：单元格超出范围"));
    QList<QStringList> rows;
    for (unsigned int r = 0; r < rowCount; ++r) {
        QStringList row;
        for (unsigned short c = 0; c < colCount; ++c) {
            FreeXL_CellValue v;
            QString text;
            if (freexl_get_cell_value(xls.handle(), r, c, &v) == FREEXL_OK) {
                switch (v.type) {
                    case FREEXL_CELL_INT:
                        text = QString::number(v.value.int_value);
                        break;
                    case FREEXL_CELL_DOUBLE:
                        text = kv::sheetcells::numberText(v.value.double_value);
                        break;
                    case FREEXL_CELL_TEXT:
                    case FREEXL_CELL_SST_TEXT:
                    case FREEXL_CELL_DATE:
                    case FREEXL_CELL_DATETIME:
                    case FREEXL_CELL_TIME:
                        text = QString::fromUtf8(v.value.text_value ? v.value.text_value : "");
                        break;
                    default:
                        break;
                }
            }
            row << text;
        }
        while (!row.isEmpty() && row.last().isEmpty()) row.removeLast();
        rows << row;
    }
    while (!rows.isEmpty() && rows.last().isEmpty()) rows.removeLast();
    return answer(rows);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("names")) return names(QFile::encodeName(args[2]));
    if (args.size() == 4 && args[1] == QLatin1String("sheet")) {
        bool ok = false;
        const int index = args[2].toInt(&ok);
        if (!ok) return 2;
        return sheet(QFile::encodeName(args[3]), index);
    }
    std::fputs("usage: kvxlsreader names <file> | sheet <index> <file>\n", stderr);
    return 2;
}
