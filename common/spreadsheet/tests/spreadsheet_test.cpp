#include "common/spreadsheet/spreadsheet.h"

#include <gtest/gtest.h>
#include <unzip.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileSystemWatcher>
#include <QProcess>
#include <QThread>
#include <atomic>
#include <chrono>
#include <thread>

#include "common/spreadsheet/tests/writezip.h"
#include "common/testsupport/kvtest.h"

using kv::Sheet;
using kv::Workbook;

namespace {

QString fixture(const char* name) { return QStringLiteral(KV_SHEET_FIXTURES "/") + QLatin1String(name); }

Sheet load(const QString& path, int index = 0) {
    QString why;
    const auto wb = Workbook::open(path, &why);
    EXPECT_TRUE(wb) << path.toStdString() << ": " << why.toStdString();
    if (!wb) return {};
    const auto s = wb->sheet(index, &why);
    EXPECT_TRUE(s) << why.toStdString();
    return s ? *s : Sheet{};
}

using sheettest::writeZip;

// Whether the folder comes to hold only `name` within half a minute: a packing left to end removes its part
// file as it ends, later than the stopped export returns on a busy machine.
bool comesToHoldOnly(const QString& dir, const QString& name) {
    QElapsedTimer waited;
    waited.start();
    while (QDir(dir).entryList(QDir::Files) != QStringList{name} && waited.elapsed() < 30000)
        QThread::msleep(20);
    return QDir(dir).entryList(QDir::Files) == QStringList{name};
}

// A stopped export into `dir`/out.xlsx: the file holds "old" when it returns and still does once the
// folder holds nothing else.
void expectOldFileKept(const QString& dir, const QString& path) {
    auto kept = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    EXPECT_EQ(kept(), "old");
    EXPECT_TRUE(comesToHoldOnly(dir, QStringLiteral("out.xlsx")))
        << QDir(dir).entryList().join(u' ').toStdString();
    EXPECT_EQ(kept(), "old");
}

// A workbook of one sheet "Sheet1" whose part is `sheetXml`.
void writeOneSheet(const QString& path, const QByteArray& sheetXml) {
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    writeZip(
        path,
        {{"xl/workbook.xml",
          "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
          "xmlns:r=\"" +
              rel + "\"><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
         {"xl/_rels/workbook.xml.rels",
          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" Type=\"" +
              rel + "/worksheet\" Target=\"sheet1.xml\"/></Relationships>"},
         {"xl/sheet1.xml", sheetXml}});
}

QByteArray sheetXml(const QByteArray& rows) {
    return "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
           rows + "</sheetData></worksheet>";
}

const QList<QStringList> kItemRows = {
    {"代码", "名称", "是否为分类", "规格型号", "单位", "每箱片数", "采购单价", "自定义F"},
    {"02", "原材料", "是"},
    {"02.001", "高密度基材板", "", "2440*1220*12", "张", "0", "95.5", "2024-03-01"},
    {"02.002", "耐磨纸", "", "46克", "张", "0", "3.25"},
    {"02.003", "环保胶水", "否", "E0级", "千克", "12", "12", "2024-12-31"},
    {"02.004", "封边条", "", "2440", "米", "100", "0.8"},
};

}  // namespace

// The same sheet kept as .xlsx, .xls and .txt reads as the same rows: numbers and dates of the
// spreadsheet files as the text file writes them.
TEST(Spreadsheet, TheThreeFormatsGiveTheSameRows) {
    for (const char* name : {"items.xlsx", "items.xls", "items.txt"}) {
        SCOPED_TRACE(name);
        const Sheet s = load(fixture(name));
        EXPECT_EQ(s.rows, kItemRows);
        EXPECT_EQ(s.columnCount(), 8);
        EXPECT_EQ(s.cell(2, 7), "2024-03-01");
        EXPECT_EQ(s.cell(3, 7), "");
        EXPECT_EQ(s.cell(99, 0), "");
    }
    const auto xlsx = Workbook::open(fixture("items.xlsx"));
    const auto xls = Workbook::open(fixture("items.xls"));
    const auto txt = Workbook::open(fixture("items.txt"));
    ASSERT_TRUE(xlsx && xls && txt);
    EXPECT_EQ(xlsx->sheetNames(), (QStringList{"基础资料", "Sheet2"}));
    EXPECT_EQ(xls->sheetNames(), (QStringList{"基础资料", "Sheet2"}));
    EXPECT_EQ(txt->sheetNames(), (QStringList{"items"}));
    EXPECT_TRUE(load(fixture("items.xls"), 1).rows.isEmpty());
    EXPECT_FALSE(xls->sheet(2));
}

TEST(Spreadsheet, WrittenWorkbookReadsBackAsText) {
    const QString path = kvtest::scratchDir() + QStringLiteral("/written.xlsx");
    kv::SheetTable t;
    t.header = {"代码", "名称", "是否为分类", "单价"};
    t.rows = {
        {"01", "华东", "是"}, {"01.001", "甲公司 \"总部\"", "", "007"}, {"01.002", "乙<&>", "", "1.50"}};
    ASSERT_EQ(kv::exportXlsx(t, path), "");
    const auto wb = Workbook::open(path);
    ASSERT_TRUE(wb);
    EXPECT_EQ(wb->sheetNames(), QStringList{"Sheet1"});
    const Sheet s = load(path);
    ASSERT_EQ(s.rowCount(), 4);
    EXPECT_EQ(s.rows[0], t.header);
    for (int r = 0; r < 3; ++r) EXPECT_EQ(s.rows[r + 1], t.rows[r]);  // text cells keep "007" and "1.50"

    const QString text = kvtest::scratchDir() + QStringLiteral("/written.txt");
    ASSERT_EQ(kv::exportText(t, text), "");
    EXPECT_EQ(load(text).rows, s.rows);
}

// Two header rows with merged blocks: the texts read back in the blocks' first cells, the blocks are
// merged in the sheet, and the rows follow the last header row; the text file has both header rows.
TEST(Spreadsheet, HeaderRowsWithMergedCells) {
    kv::SheetTable t;
    t.headerRows = {{"日期", "入库", "", "出库", ""}, {"", "箱数", "金额", "箱数", "金额"}};
    t.merges = {{0, 0, 2, 1}, {0, 1, 1, 2}, {0, 3, 1, 2}};
    t.rows = {{"2024-01-05", "1200", "1800.5", "", ""}};
    const QString path = kvtest::scratchDir() + QStringLiteral("/headers.xlsx");
    ASSERT_EQ(kv::exportXlsx(t, path), "");
    const Sheet s = load(path);
    ASSERT_EQ(s.rowCount(), 3);
    EXPECT_EQ(s.rows[0], (QStringList{"日期", "入库", "", "出库"}));
    EXPECT_EQ(s.rows[1], (QStringList{"", "箱数", "金额", "箱数", "金额"}));
    EXPECT_EQ(s.rows[2], (QStringList{"2024-01-05", "1200", "1800.5"}));

    unzFile z = unzOpen64(QFile::encodeName(path).constData());
    ASSERT_NE(z, nullptr);
    ASSERT_EQ(unzLocateFile(z, "xl/worksheets/sheet1.xml", 0), UNZ_OK);
    ASSERT_EQ(unzOpenCurrentFile(z), UNZ_OK);
    QByteArray xml;
    char buf[8192];
    int got = 0;
    while ((got = unzReadCurrentFile(z, buf, sizeof buf)) > 0) xml.append(buf, got);
    unzCloseCurrentFile(z);
    unzClose(z);
    for (const char* ref : {"A1:A2", "B1:C1", "D1:E1"})
        EXPECT_TRUE(xml.contains(QByteArray("<mergeCell ref=\"") + ref + "\"")) << ref;

    const QString text = kvtest::scratchDir() + QStringLiteral("/headers.txt");
    ASSERT_EQ(kv::exportText(t, text), "");
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(
        QString::fromUtf8(f.readAll()),
        QStringLiteral("日期\t入库\t\t出库\t\n\t箱数\t金额\t箱数\t金额\n2024-01-05\t1200\t1800.5\t\t\n"));
}

// Cells as other programs write them: inline and rich strings, phonetic guides, gaps, cells
// without a reference, styles that make numbers dates, booleans and formulas.
TEST(Spreadsheet, ReadsCellsAsOtherProgramsWriteThem) {
    const QString path = kvtest::scratchDir() + QStringLiteral("/other.xlsx");
    const QByteArray ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    writeZip(
        path,
        {{"_rels/.rels",
          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" Type=\"" +
              rel +
              "/officeDocument\" Target=\"book/main.xml\"/>"
              "</Relationships>"},
         {"book/main.xml", "<workbook xmlns=\"" + ns + "\" xmlns:q=\"" + rel +
                               "\"><sheets>"
                               "<sheet name=\"资料\" sheetId=\"1\" q:id=\"r9\"/></sheets></workbook>"},
         {"book/_rels/main.xml.rels",
          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"r9\" Type=\"" +
              rel +
              "/worksheet\" Target=\"/book/s/one.xml\"/>"
              "<Relationship Id=\"r2\" Type=\"" +
              rel +
              "/sharedStrings\" Target=\"strings.xml\"/>"
              "<Relationship Id=\"r3\" Type=\"" +
              rel +
              "/styles\" Target=\"styles.xml\"/>"
              "</Relationships>"},
         {"book/strings.xml",
          "<sst xmlns=\"" + ns +
              "\"><si><t>代码</t></si>"
              "<si><r><t>名</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\">称 </t></r>"
              "<rPh sb=\"0\" eb=\"1\"><t>めい</t></rPh></si></sst>"},
         {"book/styles.xml",
          "<styleSheet xmlns=\"" + ns +
              "\"><numFmts>"
              "<numFmt numFmtId=\"164\" formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;\"/>"
              "<numFmt numFmtId=\"165\" formatCode=\"[Red]0.00\"/>"
              "<numFmt numFmtId=\"166\" formatCode=\"yyyy-mm-dd hh:mm\"/></numFmts>"
              "<cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs>"
              "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/>"
              "<xf numFmtId=\"165\"/><xf numFmtId=\"166\"/></cellXfs></styleSheet>"},
         {"book/s/one.xml",
          "<worksheet xmlns=\"" + ns +
              "\"><sheetData>"
              "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
              "<c r=\"D1\" t=\"inlineStr\"><is><t>单价</t></is></c></row>"
              "<row r=\"3\"><c t=\"inlineStr\"><is><t>01</t></is></c><c><v>1.5E-3</v></c>"
              "<c s=\"1\"><v>45352</v></c><c s=\"3\"><v>12</v></c><c s=\"2\"><v>45657</v></c>"
              "<c s=\"4\"><v>45352.75</v></c><c t=\"b\"><v>1</v></c>"
              "<c t=\"str\"><f>A3&amp;\"x\"</f><v>01x</v></c><c><v></v></c></row>"
              "<row r=\"4\"><c r=\"C4\" t=\"inlineStr\"><is><t></t></is></c></row>"
              "</sheetData></worksheet>"}});
    const auto wb = Workbook::open(path);
    ASSERT_TRUE(wb);
    EXPECT_EQ(wb->sheetNames(), QStringList{"资料"});
    const Sheet s = load(path);
    ASSERT_EQ(s.rowCount(), 3);  // the empty fourth row holds no data
    EXPECT_EQ(s.rows[0], (QStringList{"代码", "名称 ", "", "单价"}));
    EXPECT_TRUE(s.rows[1].isEmpty());
    EXPECT_EQ(s.rows[2], (QStringList{"01", "0.0015", "2024-03-01", "12", "2024-12-31", "2024-03-01 18:00:00",
                                      "TRUE", "01x"}));
}

TEST(Spreadsheet, UnreadableFilesAreRefusedWithAReason) {
    const QString dir = kvtest::scratchDir();
    auto write = [&](const char* name, const QByteArray& data) {
        QFile f(dir + u'/' + QLatin1String(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return f.fileName();
    };
    const QString cases[] = {
        dir + QStringLiteral("/missing.xlsx"),
        write("garbage.xls", "not a workbook at all"),
        write("cut.xlsx", QByteArray("PK\x03\x04", 4) + QByteArray(40, 'x')),
        write("cut.xls", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\0')),
        write("gbk.txt", "\xB4\xFA\xC2\xEB\t\xC3\xFB\xB3\xC6\n"),
    };
    for (const QString& path : cases) {
        QString why;
        EXPECT_FALSE(Workbook::open(path, &why)) << path.toStdString();
        EXPECT_FALSE(why.isEmpty()) << path.toStdString();
    }
}

TEST(Spreadsheet, FailedExportSaysSoAndLeavesNoFile) {
    const QString path = kvtest::scratchDir() + QStringLiteral("/no/such/folder/out.xlsx");
    const QString err = kv::exportXlsx({{"代码"}, {{"01"}}}, path);
    EXPECT_TRUE(err.startsWith(QStringLiteral("导出失败："))) << err.toStdString();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(kv::exportText({{"代码"}, {{"01"}}}, path).startsWith(QStringLiteral("导出失败：")));
}

// A stop asked for once every row was counted, while the file is still being packed, is a stop: the
// file of that name stays as it was, and once the packing has ended nothing is left beside it.
TEST(Spreadsheet, AStopAfterTheLastRowKeepsTheOldFile) {
    const QString dir = kvtest::scratchDir() + QStringLiteral("/late-stop");
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/out.xlsx");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    kv::SheetTable t{{"代码", "名称"}, {}};
    for (int i = 0; i < 1200; ++i) t.rows << QStringList{QString::number(i), QStringLiteral("名称")};
    bool full = false;  // the count reached every row: what the wait window shows as done
    const QString err = kv::exportXlsx(t, path, [&full](int done, int total) {
        if (full) return false;
        full = done == total;
        return true;
    });
    EXPECT_TRUE(full);
    EXPECT_EQ(err, QStringLiteral("导出已取消"));
    expectOldFileKept(dir, path);
}

// A stop before the rows are packed ends the export there: what was written is dropped without a file
// being made (packing it first would keep the wait on for longer than the rows took), so nothing at
// all is written in the target's folder, and the file of that name stays as it was.
TEST(Spreadsheet, AStopBeforeThePackingMakesNoFile) {
    const QString dir = kvtest::scratchDir() + QStringLiteral("/early-stop");
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/out.xlsx");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    kv::SheetTable t{{"代码", "名称"}, {}};
    for (int i = 0; i < 3000; ++i) t.rows << QStringList{QString::number(i), QStringLiteral("名称")};
    QFileSystemWatcher watch({dir});
    int changes = 0;
    QObject::connect(&watch, &QFileSystemWatcher::directoryChanged, [&changes] { ++changes; });
    auto settle = [] {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    };
    const struct {
        const char* what;
        int stopAt;  // the rows counted when the stop comes
    } cases[] = {{"between the rows", 1000}, {"after the last row", 3000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int last = -1;
        const QString err = kv::exportXlsx(t, path, [&](int done, int) {
            last = done;
            return done < c.stopAt;
        });
        EXPECT_EQ(err, QStringLiteral("导出已取消"));
        EXPECT_EQ(last, c.stopAt);
        settle();
        EXPECT_EQ(changes, 0) << "a file was made beside the target";
        QFile kept(path);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), "old");
        EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{"out.xlsx"});
    }
    // the folder is watched: the file an export makes there is seen
    EXPECT_EQ(kv::exportXlsx(t, path), QString());
    settle();
    EXPECT_GT(changes, 0);
}

// A part file that an export killed while it packed (kill -9) left beside its file, its writer's process
// gone, is removed by the next export to that file; the part file of a writer that still runs stays, and so
// do those of another file.
TEST(Spreadsheet, AnExportRemovesThePartFilesOfWritersThatAreGone) {
    const QString dir = kvtest::scratchDir() + QStringLiteral("/left-parts");
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/out.xlsx");
    QProcess killed, running;
    for (QProcess* p : {&killed, &running}) {
        p->start(QStringLiteral("sleep"), {QStringLiteral("30")});
        ASSERT_TRUE(p->waitForStarted());
    }
    const qint64 gone = killed.processId();
    killed.kill();
    ASSERT_TRUE(killed.waitForFinished());
    const QString left = QStringLiteral("out.xlsx.part%1.1").arg(gone);
    const QString writing = QStringLiteral("out.xlsx.part%1.2").arg(running.processId());
    const QString another = QStringLiteral("other.xlsx.part%1.1").arg(gone);
    for (const QString& name : {left, writing, another}) {
        QFile f(dir + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("PK\x03\x04 a workbook packed in part");
    }
    EXPECT_EQ(kv::exportXlsx({{"代码"}, {{"01"}}}, path), QString());
    QStringList expected{another, QStringLiteral("out.xlsx"), writing};
    expected.sort();
    EXPECT_EQ(QDir(dir).entryList(QDir::Files, QDir::Name), expected);
    EXPECT_EQ(load(path).cell(1, 0), "01");
    running.kill();
    running.waitForFinished();
}

// Rows whose packing takes far longer than a stop may wait (about a second).
constexpr int kPackedRows = 200000;

// A stop while a large sheet is packed lets the export go within a moment, not once the packing has
// ended: the file of that name stays as it was, and once the packing left behind has ended nothing is
// left beside it.
TEST(Spreadsheet, AStopWhileALargeSheetIsPackedReturnsAtOnceAndKeepsTheOldFile) {
    const QString dir = kvtest::scratchDir() + QStringLiteral("/packing-stop");
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/out.xlsx");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    kv::SheetTable t{{"代码", "名称", "规格", "备注"}, {}};
    for (int i = 0; i < kPackedRows; ++i)
        t.rows << QStringList{QString::number(i), QStringLiteral("名称%1").arg(i),
                              QStringLiteral("规格%1").arg(i * 7), QStringLiteral("备注%1").arg(i * 13)};
    // 取消 comes a moment after the count reached every row, while the workbook is packed
    std::atomic<bool> stopped{false};
    std::chrono::steady_clock::time_point stoppedAt;
    std::thread user;
    const QString err = kv::exportXlsx(t, path, [&](int done, int total) {
        if (done == total && !user.joinable())
            user = std::thread([&] {
                QThread::msleep(100);
                stoppedAt = std::chrono::steady_clock::now();
                stopped = true;
            });
        return !stopped;
    });
    const auto returnedAt = std::chrono::steady_clock::now();
    user.join();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(returnedAt - stoppedAt).count();
    EXPECT_EQ(err, QStringLiteral("导出已取消"));
    EXPECT_LT(took, 200);
    expectOldFileKept(dir, path);
}

// A table given whole to an export stopped while it packs goes with the packing left to end: the export's
// caller frees none of it (freeing a large table takes longer than a stop may), and the packing frees it as
// it ends, leaving nothing beside the file.
TEST(Spreadsheet, AStoppedPackingFreesTheTableItWasGiven) {
    const QString dir = kvtest::scratchDir() + QStringLiteral("/packing-frees");
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/out.xlsx");
    QString cell;  // shares the text of a cell of the table while the table lives
    QString err;
    {
        kv::SheetTable t{{"代码", "名称"}, {}};
        for (int i = 0; i < kPackedRows; ++i)
            t.rows << QStringList{QString::number(i), QStringLiteral("名称%1").arg(i)};
        cell = t.rows.last().last();
        std::atomic<bool> stopped{false};
        std::thread user;
        err = kv::exportXlsx(std::move(t), path, [&](int done, int total) {
            if (done == total && !user.joinable())
                user = std::thread([&] {
                    QThread::msleep(100);
                    stopped = true;
                });
            return !stopped;
        });
        user.join();
    }
    EXPECT_EQ(err, QStringLiteral("导出已取消"));
    EXPECT_FALSE(cell.isDetached()) << "the table was freed before the packing ended";
    QElapsedTimer waited;
    waited.start();
    while ((!cell.isDetached() || !QDir(dir).entryList(QDir::Files).isEmpty()) && waited.elapsed() < 30000)
        QThread::msleep(20);
    EXPECT_TRUE(cell.isDetached()) << "the packing kept the table";
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList());
}

// Cell references outside the format's limits, or so far apart that a small file would make a
// huge grid, refuse the sheet instead of growing the grid to them.
TEST(Spreadsheet, SheetsBeyondTheFormatsLimitsAreRefused) {
    QByteArray sparse;  // 400 cells in the last column, rows far apart: a few KB naming 6.5M cells
    for (int r = 1; r <= 400; ++r)
        sparse += "<row r=\"" + QByteArray::number(r * 2500) + "\"><c r=\"XFD" +
                  QByteArray::number(r * 2500) + "\"><v>1</v></c></row>";
    const QList<QPair<const char*, QByteArray>> cases = {
        {"row 2,000,000,000", "<row r=\"2000000000\"><c r=\"A2000000000\"><v>1</v></c></row>"},
        {"row attribute only", "<row r=\"2000000000\"><c><v>1</v></c></row>"},
        {"row 1,048,577", "<row><c r=\"A1048577\"><v>1</v></c></row>"},
        {"column XFE", "<row><c r=\"XFE1\"><v>1</v></c></row>"},
        {"six letters", "<row><c r=\"AAAAAA1\"><v>1</v></c></row>"},
        {"seven letters", "<row><c r=\"ZZZZZZZ1\"><v>1</v></c></row>"},
        {"row 0", "<row><c r=\"B0\"><v>1</v></c></row>"},
        {"not a reference", "<row><c r=\"A1:B2\"><v>1</v></c></row>"},
        {"past the last column", "<row><c r=\"XFD1\"><v>1</v></c><c><v>2</v></c></row>"},
        {"sparse", sparse},
    };
    for (const auto& [what, rows] : cases) {
        SCOPED_TRACE(what);
        const QString path = kvtest::scratchDir() + QStringLiteral("/hostile.xlsx");
        writeOneSheet(path, sheetXml(rows));
        const auto wb = Workbook::open(path);
        ASSERT_TRUE(wb);
        QString why;
        EXPECT_FALSE(wb->sheet(0, &why));
        EXPECT_TRUE(why.startsWith(QStringLiteral("不是有效的工作表"))) << why.toStdString();
    }
    // the corner cells of the format still read
    const QString path = kvtest::scratchDir() + QStringLiteral("/corners.xlsx");
    writeOneSheet(path, sheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"xfd1\"><v>2</v></c></row>"
                                 "<row r=\"1048576\"><c r=\"B1048576\"><v>3</v></c></row>"));
    const Sheet s = load(path);
    ASSERT_EQ(s.rowCount(), 1048576);
    EXPECT_EQ(s.cell(0, 16383), "2");
    EXPECT_EQ(s.cell(1048575, 1), "3");
    EXPECT_EQ(s.columnCount(), 16384);
}

// A read asked to stop ends there, whatever the format: nothing is given back, and the reason says it was
// stopped. Asked and never told to stop, the same read gives every row.
TEST(Spreadsheet, AStoppedReadEndsWithoutTheSheet) {
    const QString dir = kvtest::scratchDir();
    kv::SheetTable big{{"代码", "名称"}, {}};
    for (int i = 0; i < 20000; ++i)
        big.rows << QStringList{QString::number(i), QStringLiteral("名称%1").arg(i)};
    const QString xlsx = dir + QStringLiteral("/big.xlsx"), txt = dir + QStringLiteral("/big.txt");
    ASSERT_EQ(kv::exportXlsx(big, xlsx), "");
    ASSERT_EQ(kv::exportText(big, txt), "");
    for (const QString& path : {xlsx, txt}) {
        SCOPED_TRACE(path.toStdString());
        const auto wb = Workbook::open(path);
        ASSERT_TRUE(wb);
        int asked = 0;
        const auto whole = wb->sheet(0, nullptr, [&] { return ++asked < 0; });
        ASSERT_TRUE(whole);
        EXPECT_EQ(whole->rowCount(), 20001);
        EXPECT_GT(asked, 0);
        QString why;
        EXPECT_FALSE(wb->sheet(0, &why, [] { return true; }));
        EXPECT_EQ(why, kv::readStoppedText());
    }
    // the .xls reader, held up, is ended
    const auto xls = Workbook::open(fixture("items.xls"));
    ASSERT_TRUE(xls);
    QFile slow(dir + QStringLiteral("/slow.sh"));
    ASSERT_TRUE(slow.open(QIODevice::WriteOnly));
    slow.write("#!/bin/sh\nexec sleep 60\n");
    slow.close();
    slow.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    kv::setXlsReaderProgram(slow.fileName());
    QElapsedTimer t;
    t.start();
    QString why;
    EXPECT_FALSE(xls->sheet(0, &why, [] { return true; }));
    EXPECT_EQ(why, kv::readStoppedText());
    EXPECT_LT(t.elapsed(), 30000);
    kv::setXlsReaderProgram({});
}

// The .xls reader runs apart: when it dies, hangs up or cannot start, the file is refused with a
// reason and the program goes on.
TEST(Spreadsheet, AFailingXlsReaderRefusesTheFile) {
    const QString dir = kvtest::scratchDir();
    auto script = [&](const char* name, const QByteArray& body) {
        QFile f(dir + u'/' + QLatin1String(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + body + "\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return f.fileName();
    };
    const QString readers[] = {
        script("crash.sh", "kill -SEGV $$"),           script("abort.sh", "kill -ABRT $$"),
        script("garbage.sh", "printf 'not a stream'"), script("failed.sh", "exit 1"),
        dir + QStringLiteral("/no-such-reader"),
    };
    for (const QString& reader : readers) {
        SCOPED_TRACE(reader.toStdString());
        kv::setXlsReaderProgram(reader);
        QString why;
        EXPECT_FALSE(Workbook::open(fixture("items.xls"), &why));
        EXPECT_FALSE(why.isEmpty());
    }
    kv::setXlsReaderProgram({});
    EXPECT_EQ(load(fixture("items.xls")).rows, kItemRows);
}
