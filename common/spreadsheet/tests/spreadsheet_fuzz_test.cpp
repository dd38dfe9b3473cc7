// Mutated workbooks through both readers, with a fixed seed and a bounded number of runs: every
// file either reads within the format's limits or is refused with a reason. The hostile inputs
// that broke the readers before stand first, as regression inputs.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <random>

#include "common/spreadsheet/spreadsheet.h"
#include "common/spreadsheet/tests/writezip.h"
#include "common/testsupport/kvtest.h"

using kv::Sheet;
using kv::Workbook;

namespace {

// A file that does not open fails the test but does not stop it: the caller goes on with an empty
// array, and Mutator::bytes makes no edit to empty data.
QByteArray fixture(const char* name) {
    QFile f(QStringLiteral(KV_SHEET_FIXTURES "/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// Returns void because ASSERT_TRUE leaves the function with a bare return; it ends this helper,
// not the test that called it.
void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// Packs a one-sheet workbook whose fixed parts are well formed, so that whatever is odd in it
// comes from `sheet` or `shared`. The sheet is found through its r:id, rId1, and the targets are
// relative to xl/. No styles part is packed.
void writeXlsx(const QString& path, const QByteArray& sheet, const QByteArray& shared) {
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const QList<QPair<const char*, QByteArray>> parts = {
        {"xl/workbook.xml",
         "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"" + rel +
             "\"><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" +
             rel + "/worksheet\" Target=\"sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + rel +
             "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
        {"xl/sheet1.xml", sheet},
        {"xl/sharedStrings.xml", shared},
    };
    sheettest::writeZip(path, parts);
}

// Reads every sheet of the file; a sheet read stays within the format's limits, a refusal says why.
void readAll(const QString& path) {
    QString why;
    const auto wb = Workbook::open(path, &why);
    if (!wb) {
        EXPECT_FALSE(why.isEmpty());
        return;
    }
    // Four sheets at most, so that a damaged workbook naming very many keeps the run short.
    for (int i = 0; i < wb->sheetNames().size() && i < 4; ++i) {
        // Without this, a reason left by an earlier sheet would hide a refusal that gives none.
        why.clear();
        const auto s = wb->sheet(i, &why);
        if (!s) {
            EXPECT_FALSE(why.isEmpty());
            continue;
        }
        EXPECT_LE(s->rowCount(), 1048576);
        // 16384 is column XFD: 24 * 676 + 6 * 26 + 4.
        EXPECT_LE(s->columnCount(), 16384);
    }
}

// Makes damaged bytes and odd sheets from one random sequence. All methods draw from rng_, so one
// draw added or removed anywhere changes every file made after it.
class Mutator {
public:
    explicit Mutator(unsigned seed) : rng_(seed) {}
    // Gives 0 to n - 1; n must be at least 1, as the distribution needs a range that is not empty.
    int below(int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng_)); }

    // Works on its own copy, so a caller can damage the same original again and again. Edits add
    // up, and a later one may hit what an earlier one inserted.
    QByteArray bytes(QByteArray data) {
        const int edits = 1 + below(8);
        // A cut at position 0 leaves nothing, and below(0) would have no valid range, so the edits
        // end there.
        for (int i = 0; i < edits && !data.isEmpty(); ++i) {
            const int at = below(int(data.size()));
            switch (below(5)) {
                case 0:
                    data[at] = char(below(256));
                    break;
                case 1:
                    // Flips a single bit and leaves the other seven as they were.
                    data[at] = char(data[at] ^ (1 << below(8)));
                    break;
                case 2:
                    data.truncate(at);
                    break;
                case 3:
                    // One random byte repeated 1 to 16 times; everything behind it moves, so
                    // offsets stored in the file no longer point where they did.
                    data.insert(at, QByteArray(1 + below(16), char(below(256))));
                    break;
                default: {  // a 16- or 32-bit field set to an extreme
                    const char v = below(2) ? char(0xFF) : char(0x00);
                    for (int k = 0; k < (below(2) ? 2 : 4) && at + k < data.size(); ++k) data[at + k] = v;
                }
            }
        }
        return data;
    }

    // One in three comes from the list, which holds both sides of the limits: XFD1048576 is the
    // last cell allowed, XFE1 and A1048577 are one past it. The others have 1 to 8 random letters
    // and a row number.
    QByteArray reference() {
        static const char* const odd[] = {
            "A0",          "A1048577", "XFE1", "AAAAAAA1", "ZZZZZZZZZZ99",
            "A2000000000", "A-1",      "1A",   "",         "A99999999999999999999",
            "XFD1048576",  "ÄÖ1"};
        if (below(3) == 0) return odd[below(int(std::size(odd)))];
        QByteArray r;
        for (int i = 0, n = 1 + below(8); i < n; ++i) r += char('A' + below(26));
        // Half the rows are 0 to 99. The others reach (2^30 - 1) * 4 = 4294967292, more than an
        // int holds, hence the qint64 before the multiplication.
        return r + QByteArray::number(below(2) ? below(100) : qint64(below(1 << 30)) * (1 + below(4)));
    }

    // Cell references are drawn without regard to their row, so they may repeat, run backwards or
    // name another row.
    QByteArray sheet() {
        QByteArray rows;
        for (int r = 1, n = 1 + below(12); r <= n; ++r) {
            // A quarter of the rows have no number, half have their own, and a quarter have one
            // drawn from below 2^30.
            rows +=
                below(4) ? "<row r=\"" + QByteArray::number(below(3) ? r : below(1 << 30)) + "\">" : "<row>";
            for (int c = 0, m = below(10); c < m; ++c) {
                const QByteArray ref = below(5) ? " r=\"" + reference() + "\"" : QByteArray();
                switch (below(4)) {
                    case 0:
                        // Indexes run from -1 to 3 while kShared has strings 0 to 2, so both ends
                        // miss.
                        rows += "<c" + ref + " t=\"s\"><v>" + QByteArray::number(below(5) - 1) + "</v></c>";
                        break;
                    case 1:
                        rows += "<c" + ref + " t=\"inlineStr\"><is><t>文本" + QByteArray::number(c) +
                                "</t></is></c>";
                        break;
                    case 2:
                        // Names styles 0 to 39, though writeXlsx packs no styles.
                        rows += "<c" + ref + " s=\"" + QByteArray::number(below(40)) + "\"><v>" +
                                QByteArray::number(below(100000)) + ".5</v></c>";
                        break;
                    default:
                        rows += "<c" + ref + " t=\"b\"><v>1</v></c>";
                }
            }
            rows += "</row>";
        }
        QByteArray xml =
            "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
            rows + "</sheetData></worksheet>";
        // Up to here the XML is well formed; in one sheet of four the markup itself is damaged
        // too.
        if (below(4) == 0) xml = bytes(xml);
        return xml;
    }

private:
    std::mt19937 rng_;
};

const QByteArray kShared =
    "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>代码</t></si>"
    "<si><t>名称</t></si><si><t>是</t></si></sst>";

}  // namespace

// The kept hostile files: the sheets beyond the limits are refused as no valid sheet, the damaged
// .xls files read or are refused.
TEST(SpreadsheetFuzz, KeptHostileFilesAreRefused) {
    const QDir dir(QStringLiteral(KV_SHEET_FIXTURES "/hostile"));
    const QStringList sheets = dir.entryList({QStringLiteral("*.xlsx")}, QDir::Files, QDir::Name);
    // Pins the count, as a missing folder would give an empty list and the loop would check
    // nothing. A file added to the folder needs a new count.
    EXPECT_EQ(sheets.size(), 4);
    for (const QString& name : sheets) {
        SCOPED_TRACE(name.toStdString());
        // Opening must succeed: the refusal is expected only when the sheet is read.
        const auto wb = Workbook::open(dir.filePath(name));
        ASSERT_TRUE(wb);
        QString why;
        EXPECT_FALSE(wb->sheet(0, &why));
        EXPECT_TRUE(why.startsWith(QStringLiteral("不是有效的工作表"))) << why.toStdString();
    }
    const QStringList books = dir.entryList({QStringLiteral("*.xls")}, QDir::Files, QDir::Name);
    EXPECT_EQ(books.size(), 3);
    for (const QString& name : books) {
        SCOPED_TRACE(name.toStdString());
        readAll(dir.filePath(name));
    }
}

TEST(SpreadsheetFuzz, HostileSheetsAreRefusedWithoutGrowing) {
    const QString path = kvtest::scratchDir() + QStringLiteral("/hostile.xlsx");
    // 4294967297 is 2^32 + 1 and would become row 1 if cut to 32 bits. In the last entry the cell
    // without a reference follows XFD, which would put it in column 16385.
    const QList<QByteArray> corpus = {
        "<row r=\"2000000000\"><c r=\"A2000000000\"><v>1</v></c></row>",
        "<row><c r=\"AAAAAA1\"><v>1</v></c></row>",
        "<row><c r=\"ZZZZZZZ1\"><v>1</v></c></row>",
        "<row r=\"4294967297\"><c><v>1</v></c></row>",
        "<row><c r=\"XFD1\"><v>1</v></c><c><v>1</v></c></row>",
    };
    for (const QByteArray& rows : corpus) {
        SCOPED_TRACE(rows.toStdString());
        writeXlsx(
            path,
            "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
                rows + "</sheetData></worksheet>",
            kShared);
        const auto wb = Workbook::open(path);
        ASSERT_TRUE(wb);
        QString why;
        EXPECT_FALSE(wb->sheet(0, &why));
        EXPECT_FALSE(why.isEmpty());
    }
}

TEST(SpreadsheetFuzz, MutatedXlsxFilesReadOrAreRefused) {
    Mutator m(20261218);
    const QString path = kvtest::scratchDir() + QStringLiteral("/fuzz.xlsx");
    for (int i = 0; i < 300; ++i) {
        SCOPED_TRACE(i);
        // The damage is done before packing, so the container stays whole and the XML is what gets
        // tested; one time in six the shared strings are damaged as well.
        writeXlsx(path, m.sheet(), m.below(6) ? kShared : m.bytes(kShared));
        readAll(path);
    }
    const QByteArray items = fixture("items.xlsx");
    for (int i = 0; i < 150; ++i) {
        SCOPED_TRACE(i);
        // Here the packed file is damaged, container included.
        writeFile(path, m.bytes(items));
        readAll(path);
    }
}

TEST(SpreadsheetFuzz, MutatedXlsFilesReadOrAreRefused) {
    Mutator m(40);
    const QString path = kvtest::scratchDir() + QStringLiteral("/fuzz.xls");
    // The second and third corpus entries keep the full length, given at least 1024 bytes: one
    // pads with 0xFF after byte 1024, the other zeroes bytes 600 to 663 and goes on at 664.
    const QByteArray items = fixture("items.xls");
    // the damaged files that broke the reader: the header and the directory cut or overwritten
    const QList<QByteArray> corpus = {
        items.left(512),
        items.left(1024) + QByteArray(items.size() - 1024, '\xFF'),
        items.left(600) + QByteArray(64, '\0') + items.mid(664),
        items.left(items.size() / 2),
    };
    for (const QByteArray& data : corpus) {
        writeFile(path, data);
        readAll(path);
    }
    for (int i = 0; i < 120; ++i) {
        SCOPED_TRACE(i);
        writeFile(path, m.bytes(items));
        readAll(path);
    }
    // still reads when whole
    writeFile(path, items);
    const auto wb = Workbook::open(path);
    ASSERT_TRUE(wb);
    const auto s = wb->sheet(0);
    ASSERT_TRUE(s);
    // The header and five items. If the whole file were refused too, the loops above would pass
    // without showing anything.
    EXPECT_EQ(s->rowCount(), 6);
}
