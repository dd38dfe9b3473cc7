#pragma once

#include <unzip.h>

#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

// What an exported .xlsx holds in its first sheet, read back from the file's parts: per cell its
// type ("s" shared text, "n" number, ...), its raw value and the number format of its style.
namespace reporttest {

struct XlsxCell {
    QString type;    // the cell's t attribute, "n" when it has none
    QString value;   // the <v> text (a shared string's index for "s")
    QString format;  // the style's number format code ("General" without one)
};

inline QByteArray zipPart(const QString& path, const char* part) {
    unzFile z = unzOpen64(QFile::encodeName(path).constData());
    if (!z) return {};
    QByteArray out;
    if (unzLocateFile(z, part, 2) == UNZ_OK && unzOpenCurrentFile(z) == UNZ_OK) {
        char buf[8192];
        int got = 0;
        while ((got = unzReadCurrentFile(z, buf, sizeof buf)) > 0) out.append(buf, got);
        unzCloseCurrentFile(z);
    }
    unzClose(z);
    return out;
}

// The cells of xl/worksheets/sheet1.xml by reference ("B3").
inline QMap<QString, XlsxCell> xlsxCells(const QString& path) {
    // styles: the number format of each cell format (cellXfs), custom codes by id
    QMap<int, QString> codes{{0, QStringLiteral("General")}, {14, QStringLiteral("mm-dd-yy")}};
    QList<int> xfFormats;
    {
        QXmlStreamReader x(zipPart(path, "xl/styles.xml"));
        bool inXfs = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("numFmt"))
                codes.insert(x.attributes().value(QLatin1String("numFmtId")).toInt(),
                             x.attributes().value(QLatin1String("formatCode")).toString());
            if (x.name() == QLatin1String("cellXfs")) inXfs = x.isStartElement();
            if (inXfs && x.isStartElement() && x.name() == QLatin1String("xf"))
                xfFormats << x.attributes().value(QLatin1String("numFmtId")).toInt();
        }
    }
    QMap<QString, XlsxCell> cells;
    QXmlStreamReader x(zipPart(path, "xl/worksheets/sheet1.xml"));
    QString ref;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("c")) {
            ref = x.attributes().value(QLatin1String("r")).toString();
            XlsxCell c;
            c.type = x.attributes().value(QLatin1String("t")).toString();
            if (c.type.isEmpty()) c.type = QStringLiteral("n");
            const int style = x.attributes().value(QLatin1String("s")).toInt();
            c.format = codes.value(xfFormats.value(style), QStringLiteral("General"));
            cells.insert(ref, c);
        } else if (x.isStartElement() && x.name() == QLatin1String("v") && !ref.isEmpty()) {
            cells[ref].value = x.readElementText();
        }
    }
    return cells;
}

// The spreadsheet reference of a cell (row and column from 0).
inline QString cellRef(int row, int column) {
    QString letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26) letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

}  // namespace reporttest
