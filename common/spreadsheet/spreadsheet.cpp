#include "spreadsheet.h"

#include <freexl.h>
#include <unzip.h>
#include <xlsxwriter.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <cmath>

namespace kv {

// ---- writing ------------------------------------------------------------------------------

QString exportXlsx(const SheetTable& t, const QString& path) {
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook* wb = workbook_new(file.constData());
    if (!wb) return QStringLiteral("导出失败：无法创建文件") + path;
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Sheet1");
    lxw_format* asText = workbook_add_format(wb);
    format_set_num_format(asText, "@");
    lxw_format* centred = workbook_add_format(wb);
    format_set_num_format(centred, "@");
    format_set_align(centred, LXW_ALIGN_CENTER);
    format_set_align(centred, LXW_ALIGN_VERTICAL_CENTER);
    lxw_error err = LXW_NO_ERROR;
    auto put = [&](int r, const QStringList& cells, lxw_format* f) {
        for (int c = 0; c < cells.size() && err == LXW_NO_ERROR; ++c) {
            const QByteArray v = cells[c].toUtf8();
            err = worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), v.constData(), f);
        }
    };
    int first = 1;
    if (t.headerRows.isEmpty()) {
        put(0, t.header, asText);
    } else {
        const int heads = int(t.headerRows.size());
        for (int r = 0; r < heads; ++r) put(r, t.headerRows[r], centred);
        for (const SheetMerge& m : t.merges) {
            if (err != LXW_NO_ERROR) break;
            const int lastRow = qMin(heads, m.row + qMax(1, m.rowSpan)) - 1;
            const int lastCol = m.column + qMax(1, m.columnSpan) - 1;
            if (m.row < 0 || m.row >= heads || m.column < 0 || (lastRow <= m.row && lastCol <= m.column))
                continue;
            const QByteArray v = t.headerRows[m.row].value(m.column).toUtf8();
            err = worksheet_merge_range(ws, lxw_row_t(m.row), lxw_col_t(m.column), lxw_row_t(lastRow),
                                        lxw_col_t(lastCol), v.constData(), centred);
        }
        first = heads;
    }
    for (int r = 0; r < t.rows.size() && err == LXW_NO_ERROR; ++r) put(r + first, t.rows[r], asText);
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

QString exportText(const SheetTable& t, const QString& path) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return QStringLiteral("导出失败：") + f.errorString();
    QByteArray out;
    if (t.headerRows.isEmpty())
        out = line(t.header).toUtf8() + "\n";
    else
        for (const QStringList& h : t.headerRows) out += line(h).toUtf8() + "\n";
    for (const QStringList& r : t.rows) out += line(r).toUtf8() + "\n";
    if (f.write(out) != out.size() || !f.commit()) return QStringLiteral("导出失败：") + f.errorString();
    return {};
}

// ---- sheets -------------------------------------------------------------------------------

int Sheet::columnCount() const {
    qsizetype n = 0;
    for (const QStringList& r : rows) n = std::max(n, r.size());
    return int(n);
}

QString Sheet::cell(int row, int column) const {
    if (row < 0 || row >= rows.size() || column < 0) return {};
    const QStringList& r = rows[row];
    return column < r.size() ? r[column] : QString();
}

namespace {

constexpr qint64 kMaxPartSize = 256LL * 1024 * 1024;

// Each row up to its last cell with data, and no empty rows at the end.
void trimRows(QList<QStringList>& rows) {
    for (QStringList& r : rows)
        while (!r.isEmpty() && r.last().isEmpty()) r.removeLast();
    while (!rows.isEmpty() && rows.last().isEmpty()) rows.removeLast();
}

void setCell(QList<QStringList>& rows, int r, int c, const QString& text) {
    if (text.isEmpty() || r < 0 || c < 0) return;
    while (rows.size() <= r) rows.append(QStringList());
    QStringList& row = rows[r];
    while (row.size() <= c) row.append(QString());
    row[c] = text;
}

// A number as a plain decimal: no exponent, no trailing zeros, at most 15 significant digits.
QString numberText(double v) {
    if (!std::isfinite(v)) return QString::number(v);
    if (std::floor(v) == v && std::fabs(v) < 1e15) return QString::number(qint64(v));
    QString s = QString::number(v, 'g', 15);
    if (s.contains(u'e')) {
        s = QString::number(v, 'f', 15);
        while (s.endsWith(u'0')) s.chop(1);
        if (s.endsWith(u'.')) s.chop(1);
    }
    return s;
}

enum class DateKind { None, Date, DateTime, Time };

DateKind builtinFormatKind(int id) {
    if (id >= 14 && id <= 17) return DateKind::Date;
    if (id == 22) return DateKind::DateTime;
    if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47)) return DateKind::Time;
    if ((id >= 27 && id <= 36) || (id >= 50 && id <= 58)) return DateKind::Date;  // East Asian dates
    return DateKind::None;
}

DateKind formatKind(const QString& code) {
    QString plain;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u';') break;  // the first section decides
        if (c == u'"') {
            const int end = code.indexOf(u'"', i + 1);
            if (end < 0) break;
            i = end;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'[') {
            const int end = code.indexOf(u']', i + 1);
            if (end < 0) break;
            const QString inner = code.mid(i + 1, end - i - 1).toLower();
            // elapsed time [h], [mm], [ss]; colours and locales are dropped
            if (!inner.isEmpty() && inner.count(inner[0]) == inner.size() &&
                (inner[0] == u'h' || inner[0] == u'm' || inner[0] == u's'))
                plain += u'h';
            i = end;
        } else {
            plain += c.toLower();
        }
    }
    const bool date = plain.contains(u'y') || plain.contains(u'd');
    const bool time = plain.contains(u'h') || plain.contains(u's');
    if (date) return time ? DateKind::DateTime : DateKind::Date;
    if (time) return DateKind::Time;
    if (plain.contains(u'm')) return DateKind::Date;  // months alone
    return DateKind::None;
}

// A spreadsheet serial day number as text.
QString serialText(double v, bool date1904, DateKind kind) {
    qint64 days = qint64(std::floor(v));
    qint64 secs = std::llround((v - double(days)) * 86400.0);
    if (secs >= 86400) {
        ++days;
        secs -= 86400;
    }
    QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    if (!date1904 && v < 61) base = base.addDays(1);  // the 1900 leap-day of the format
    const QDate d = base.addDays(days);
    const QTime t = QTime(0, 0).addSecs(int(secs));
    switch (kind) {
        case DateKind::Date:
            return d.toString(Qt::ISODate);
        case DateKind::DateTime:
            return d.toString(Qt::ISODate) + u' ' + t.toString(QStringLiteral("HH:mm:ss"));
        case DateKind::Time:
            return t.toString(QStringLiteral("HH:mm:ss"));
        case DateKind::None:
            break;
    }
    return numberText(v);
}

// ---- .xlsx --------------------------------------------------------------------------------

class Zip {
public:
    explicit Zip(const QString& path) : h_(unzOpen64(QFile::encodeName(path).constData())) {}
    ~Zip() {
        if (h_) unzClose(h_);
    }
    Zip(const Zip&) = delete;
    Zip& operator=(const Zip&) = delete;
    bool isOpen() const { return h_ != nullptr; }

    // A part of the package (names compare without letter case); nullopt when missing or damaged.
    std::optional<QByteArray> read(const QString& name) {
        if (!h_) return std::nullopt;
        const QByteArray n = name.toUtf8();
        if (unzLocateFile(h_, n.constData(), 2) != UNZ_OK) return std::nullopt;
        if (unzOpenCurrentFile(h_) != UNZ_OK) return std::nullopt;
        QByteArray out;
        char buf[65536];
        int got = 0;
        while ((got = unzReadCurrentFile(h_, buf, sizeof buf)) > 0) {
            out.append(buf, got);
            if (out.size() > kMaxPartSize) {
                got = -1;
                break;
            }
        }
        const int closed = unzCloseCurrentFile(h_);  // checks the CRC
        if (got < 0 || closed != UNZ_OK) return std::nullopt;
        return out;
    }

private:
    unzFile h_;
};

QString attr(const QXmlStreamReader& x, const char* name) {
    return x.attributes().value(QLatin1String(name)).toString();
}

// The relationship id attribute (r:id), whatever prefix the file gives its namespace.
QString relationshipId(const QXmlStreamReader& x) {
    for (const QXmlStreamAttribute& a : x.attributes())
        if (a.name() == QLatin1String("id") && (a.namespaceUri().contains(QLatin1String("relationships")) ||
                                                a.qualifiedName().endsWith(QLatin1String(":id"))))
            return a.value().toString();
    return {};
}

struct Relationship {
    QString type;
    QString target;
};

// Relationships of a part, targets resolved to package paths.
QHash<QString, Relationship> readRelationships(Zip& zip, const QString& part) {
    QHash<QString, Relationship> out;
    const QFileInfo fi(part);
    const QString dir = fi.path() == QLatin1String(".") ? QString() : fi.path();
    const QString relsName = (dir.isEmpty() ? QString() : dir + u'/') + QStringLiteral("_rels/") +
                             fi.fileName() + QStringLiteral(".rels");
    const auto data = zip.read(relsName);
    if (!data) return out;
    QXmlStreamReader x(*data);
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement() || x.name() != QLatin1String("Relationship")) continue;
        QString target = attr(x, "Target");
        if (target.startsWith(u'/'))
            target = target.mid(1);
        else if (!dir.isEmpty())
            target = dir + u'/' + target;
        out.insert(attr(x, "Id"), {attr(x, "Type"), QDir::cleanPath(target)});
    }
    return out;
}

QString targetOfType(const QHash<QString, Relationship>& rels, const QString& typeEnd) {
    for (const Relationship& r : rels)
        if (r.type.endsWith(typeEnd)) return r.target;
    return {};
}

// The text of a string item (<si>, <is>): its <t> runs, without phonetic guides.
QString stringItem(QXmlStreamReader& x) {
    const QString end = x.name().toString();
    QString out;
    int phonetic = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == QLatin1String("rPh")) ++phonetic;
            if (x.name() == QLatin1String("t") && phonetic == 0) out += x.readElementText();
        } else if (x.isEndElement()) {
            if (x.name() == QLatin1String("rPh")) --phonetic;
            if (x.name() == end) break;
        }
    }
    return out;
}

QStringList readSharedStrings(const QByteArray& data) {
    QStringList out;
    QXmlStreamReader x(data);
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("si")) out << stringItem(x);
    }
    return out;
}

// The date kind of every cell style (index = the cell's s attribute).
QList<DateKind> readStyles(const QByteArray& data) {
    QHash<int, DateKind> custom;
    QList<DateKind> out;
    QXmlStreamReader x(data);
    bool inCellXfs = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == QLatin1String("numFmt"))
                custom.insert(attr(x, "numFmtId").toInt(), formatKind(attr(x, "formatCode")));
            else if (x.name() == QLatin1String("cellXfs"))
                inCellXfs = true;
            else if (inCellXfs && x.name() == QLatin1String("xf")) {
                const int id = attr(x, "numFmtId").toInt();
                out << (custom.contains(id) ? custom.value(id) : builtinFormatKind(id));
            }
        } else if (x.isEndElement() && x.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    return out;
}

// "BC12" -> column 54, row 11 (0-based); -1 where the reference does not say.
void parseReference(const QString& ref, int* column, int* row) {
    int c = 0, i = 0;
    while (i < ref.size() && ref[i].isLetter()) {
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        ++i;
    }
    *column = i > 0 ? c - 1 : -1;
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    *row = ok && r > 0 ? r - 1 : -1;
}

QString isoDateText(const QString& text) {
    const QDateTime dt = QDateTime::fromString(text, Qt::ISODate);
    if (!dt.isValid()) return text;
    if (dt.time() == QTime(0, 0)) return dt.date().toString(Qt::ISODate);
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

std::optional<QList<QStringList>> readXlsxSheet(const QByteArray& data, const QStringList& shared,
                                                const QList<DateKind>& styles, bool date1904) {
    QList<QStringList> rows;
    QXmlStreamReader x(data);
    int row = -1, col = -1;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement()) continue;
        if (x.name() == QLatin1String("row")) {
            bool ok = false;
            const int r = attr(x, "r").toInt(&ok);
            row = ok && r > 0 ? r - 1 : row + 1;
            col = -1;
        } else if (x.name() == QLatin1String("c")) {
            int refCol = -1, refRow = -1;
            parseReference(attr(x, "r"), &refCol, &refRow);
            col = refCol >= 0 ? refCol : col + 1;
            if (refRow >= 0) row = refRow;
            if (row < 0) row = 0;
            const QString type = attr(x, "t");
            const int style = attr(x, "s").toInt();
            QString value, inlineText;
            while (!x.atEnd()) {
                x.readNext();
                if (x.isStartElement()) {
                    if (x.name() == QLatin1String("v"))
                        value = x.readElementText();
                    else if (x.name() == QLatin1String("is"))
                        inlineText = stringItem(x);
                    else if (x.name() == QLatin1String("f"))
                        x.skipCurrentElement();
                } else if (x.isEndElement() && x.name() == QLatin1String("c")) {
                    break;
                }
            }
            QString text;
            if (type == QLatin1String("s")) {
                bool ok = false;
                const int i = value.trimmed().toInt(&ok);
                if (ok && i >= 0 && i < shared.size()) text = shared[i];
            } else if (type == QLatin1String("inlineStr")) {
                text = inlineText;
            } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
                text = value;
            } else if (type == QLatin1String("b")) {
                text = value.isEmpty() ? QString()
                                       : (value.trimmed() == QLatin1String("1") ? QStringLiteral("TRUE")
                                                                                : QStringLiteral("FALSE"));
            } else if (type == QLatin1String("d")) {
                text = isoDateText(value.trimmed());
            } else if (!value.trimmed().isEmpty()) {
                bool ok = false;
                const double v = value.trimmed().toDouble(&ok);
                const DateKind k = style >= 0 && style < styles.size() ? styles[style] : DateKind::None;
                text = !ok ? value : k != DateKind::None ? serialText(v, date1904, k) : numberText(v);
            }
            setCell(rows, row, col, text);
        }
    }
    if (x.hasError()) return std::nullopt;
    trimRows(rows);
    return rows;
}

// ---- .xls ---------------------------------------------------------------------------------

class Xls {
public:
    explicit Xls(const QString& path) {
        if (freexl_open(QFile::encodeName(path).constData(), &h_) != FREEXL_OK) close();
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

// ---- .txt ---------------------------------------------------------------------------------

std::optional<QList<QStringList>> readText(const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = f.errorString();
        return std::nullopt;
    }
    QByteArray data = f.readAll();
    if (data.startsWith("\xEF\xBB\xBF")) data.remove(0, 3);
    QStringDecoder decode(QStringDecoder::Utf8);
    const QString text = decode(data);
    if (decode.hasError()) {
        if (error) *error = QStringLiteral("不是UTF-8编码的文本文件");
        return std::nullopt;
    }
    QList<QStringList> rows;
    const QStringList lines = text.split(u'\n');
    for (QString l : lines) {
        if (l.endsWith(u'\r')) l.chop(1);
        rows << l.split(u'\t');
    }
    trimRows(rows);
    return rows;
}

}  // namespace

// ---- workbook -----------------------------------------------------------------------------

std::optional<Workbook> Workbook::open(const QString& path, QString* error) {
    auto fail = [&](const QString& why) -> std::optional<Workbook> {
        if (error) *error = why;
        return std::nullopt;
    };
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return fail(f.errorString());
    const QByteArray magic = f.read(8);
    f.close();

    Workbook wb;
    wb.path_ = path;
    if (magic.startsWith("PK\x03\x04")) {
        wb.kind_ = Kind::Xlsx;
        Zip zip(path);
        if (!zip.isOpen()) return fail(QStringLiteral("文件已损坏"));
        QString main = targetOfType(readRelationships(zip, QString()), QStringLiteral("/officeDocument"));
        if (main.isEmpty()) main = QStringLiteral("xl/workbook.xml");
        const auto book = zip.read(main);
        if (!book) return fail(QStringLiteral("不是Excel文件"));
        const auto rels = readRelationships(zip, main);
        QXmlStreamReader x(*book);
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement()) continue;
            if (x.name() == QLatin1String("workbookPr")) {
                const QString v = attr(x, "date1904");
                wb.date1904_ = v == QLatin1String("1") || v == QLatin1String("true");
            } else if (x.name() == QLatin1String("sheet")) {
                wb.names_ << attr(x, "name");
                wb.parts_ << rels.value(relationshipId(x)).target;
            }
        }
        if (x.hasError()) return fail(QStringLiteral("文件已损坏"));
        // the shared strings and styles are found again from the workbook part
        wb.parts_.prepend(main);
        return wb;
    }
    if (magic == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) {
        wb.kind_ = Kind::Xls;
        Xls xls(path);
        if (!xls.handle()) return fail(QStringLiteral("文件已损坏或不是Excel文件"));
        unsigned int info = 0;
        if (freexl_get_info(xls.handle(), FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK &&
            info == FREEXL_BIFF_OBFUSCATED)
            return fail(QStringLiteral("文件有密码保护"));
        unsigned int count = 0;
        if (freexl_get_info(xls.handle(), FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
            return fail(QStringLiteral("文件已损坏"));
        for (unsigned int i = 0; i < count; ++i) {
            const char* name = nullptr;
            if (freexl_get_worksheet_name(xls.handle(), (unsigned short)i, &name) != FREEXL_OK)
                return fail(QStringLiteral("文件已损坏"));
            wb.names_ << QString::fromUtf8(name ? name : "");
        }
        return wb;
    }
    if (QFileInfo(path).suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0) {
        wb.kind_ = Kind::Text;
        QString why;
        if (!readText(path, &why)) return fail(why);
        wb.names_ << QFileInfo(path).completeBaseName();
        return wb;
    }
    return fail(QStringLiteral("不是Excel文件或文本文件"));
}

QStringList Workbook::sheetNames() const { return names_; }

std::optional<Sheet> Workbook::sheet(int index, QString* error) const {
    auto fail = [&](const QString& why) -> std::optional<Sheet> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (index < 0 || index >= names_.size()) return fail(QStringLiteral("工作表不存在"));
    Sheet s;
    s.name = names_[index];
    switch (kind_) {
        case Kind::Text: {
            QString why;
            auto rows = readText(path_, &why);
            if (!rows) return fail(why);
            s.rows = *rows;
            return s;
        }
        case Kind::Xlsx: {
            Zip zip(path_);
            if (!zip.isOpen()) return fail(QStringLiteral("文件已损坏"));
            const QString main = parts_.value(0);
            const auto rels = readRelationships(zip, main);
            QStringList shared;
            QList<DateKind> styles;
            const QString sharedPart = targetOfType(rels, QStringLiteral("/sharedStrings"));
            if (!sharedPart.isEmpty()) {
                const auto data = zip.read(sharedPart);
                if (!data) return fail(QStringLiteral("文件已损坏"));
                shared = readSharedStrings(*data);
            }
            const QString stylesPart = targetOfType(rels, QStringLiteral("/styles"));
            if (!stylesPart.isEmpty()) {
                if (const auto data = zip.read(stylesPart)) styles = readStyles(*data);
            }
            const auto data = zip.read(parts_.value(index + 1));
            if (!data) return fail(QStringLiteral("文件已损坏"));
            auto rows = readXlsxSheet(*data, shared, styles, date1904_);
            if (!rows) return fail(QStringLiteral("文件已损坏"));
            s.rows = *rows;
            return s;
        }
        case Kind::Xls: {
            Xls xls(path_);
            if (!xls.handle() ||
                freexl_select_active_worksheet(xls.handle(), (unsigned short)index) != FREEXL_OK)
                return fail(QStringLiteral("文件已损坏"));
            unsigned int rowCount = 0;
            unsigned short colCount = 0;
            if (freexl_worksheet_dimensions(xls.handle(), &rowCount, &colCount) != FREEXL_OK)
                return fail(QStringLiteral("文件已损坏"));
            for (unsigned int r = 0; r < rowCount; ++r)
                for (unsigned short c = 0; c < colCount; ++c) {
                    FreeXL_CellValue v;
                    if (freexl_get_cell_value(xls.handle(), r, c, &v) != FREEXL_OK) continue;
                    QString text;
                    switch (v.type) {
                        case FREEXL_CELL_INT:
                            text = QString::number(v.value.int_value);
                            break;
                        case FREEXL_CELL_DOUBLE:
                            text = numberText(v.value.double_value);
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
                    setCell(s.rows, int(r), int(c), text);
                }
            trimRows(s.rows);
            return s;
        }
    }
    return fail(QStringLiteral("不是Excel文件"));
}

}  // namespace kv
