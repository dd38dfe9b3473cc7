#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

#include "common/msgbox.h"
#include "common/testsupport/kvtest.h"
#include "reportengine/filedialogs.h"
#include "reportengine/gridprint.h"
#include "reports/frame/criteriapanel.h"
#include "reports/frame/reportexport.h"
#include "reports/frame/reportformat.h"
#include "reports/frame/reportprint.h"
#include "reports/frame/resultwindow.h"

using namespace reportframe;

namespace {

kvreport::DetailColumn column(double width) {
    kvreport::DetailColumn c;
    c.width = width;
    return c;
}

QString pdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return QStringLiteral("<pdftotext failed>");
    QString text = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    return text.replace(QString::fromUtf8("⻚"), QStringLiteral("页"));
}

ReportDef twoHeaderDef() {
    ReportDef d;
    d.windowName = QStringLiteral("frmTest");
    d.caption = QStringLiteral("收发明细表");
    d.widthKey = QStringLiteral("frmTest");
    d.columns = {{QString(), 900, Qt::AlignLeft, {}, true},
                 {QStringLiteral("日期"), 1200, Qt::AlignLeft, {}, false},
                 {QStringLiteral("箱数"), 900, Qt::AlignRight, QStringLiteral("#,###"), false},
                 {QStringLiteral("金额"), 900, Qt::AlignRight, QStringLiteral("#,###.##"), false},
                 {QStringLiteral("箱数"), 900, Qt::AlignRight, QStringLiteral("#,###"), false},
                 {QStringLiteral("金额"), 900, Qt::AlignRight, QStringLiteral("#,###.##"), false}};
    d.headerRows = 2;
    d.header = {{0, 0, 2, 1, QString()},
                {0, 1, 2, 1, QStringLiteral("日期")},
                {0, 2, 1, 2, QStringLiteral("入库")},
                {0, 4, 1, 2, QStringLiteral("出库")},
                {1, 2, 1, 1, QStringLiteral("箱数")},
                {1, 3, 1, 1, QStringLiteral("金额")},
                {1, 4, 1, 1, QStringLiteral("箱数")},
                {1, 5, 1, 1, QStringLiteral("金额")}};
    d.blankZerosFrom = 2;
    d.totalColumns = {2, 3, 4, 5};
    return d;
}

}  // namespace

// Number formats and prices as the report grids show them.
TEST(ReportFigures, FormatsAndPricesRoundHalvesToEven) {
    EXPECT_EQ(quantityFormat(0), QStringLiteral("#,###"));
    EXPECT_EQ(quantityFormat(2), QStringLiteral("#,###0.##"));
    EXPECT_EQ(priceFormat(0), QStringLiteral("#,###.##"));
    EXPECT_EQ(priceFormat(3), QStringLiteral("#,###0.###"));
    struct Case {
        const char* amount;
        const char* measure;
        int decimals;
        const char* price;
    };
    const Case prices[] = {{"1", "8", 2, "0.12"},
                           {"3", "8", 2, "0.38"},
                           {"900", "18", 2, "50"},
                           {"990", "18", 2, "55"},
                           {"1", "3", 4, "0.3333"},
                           {"5", "0", 2, ""},
                           {"-1", "8", 2, "-0.12"},
                           {"2.5", "1", 0, "2"},
                           {"3.5", "1", 0, "4"},
                           {"1", "0.000001", 2, "1000000"},
                           // too large a price is an overflow, never a wrapped figure
                           {"18446744.07371", "0.000001", 2, "溢出"},
                           {"-18446744.07371", "0.000001", 6, "溢出"},
                           {"1000000000000", "2", 2, "溢出"},
                           // a price that rounds past the largest figure is kept to six places
                           {"999999999999.999999", "1", 2, "999999999999.999999"},
                           {"999999999999.999999", "0.5", 2, "溢出"}};
    for (const Case& c : prices)
        EXPECT_EQ(unitPriceText(kv::Decimal::parse(c.amount), kv::Decimal::parse(c.measure), c.decimals),
                  QString::fromUtf8(c.price))
            << c.amount << "/" << c.measure;
    struct Shown {
        const char* stored;
        const char* format;
        const char* text;
    };
    const Shown shown[] = {{"1800", "#,###.##", "1,800"},
                           {"2070.5", "#,###.##", "2,070.5"},
                           {"39.6", "#,###", "40"},
                           {"0.125", "#,###0.##", "0.12"},
                           {"1234567.891", "#,###0.#", "1,234,567.9"},
                           {"合计", "#,###", "合计"},
                           {"", "#,###", ""},
                           {"12.5", "", "12.5"},
                           {"14250", "#,###0.00", "14,250.00"},
                           {"25.2", "#,###0.00", "25.20"},
                           {"-0.005", "#,###0.00", "0.00"},
                           {"1234.5678", "#,###0.0#", "1,234.57"},
                           {"1234.5", "#,###0.0#", "1,234.5"},
                           {"7", "0.0#", "7.0"},
                           {"1234", "0.00", "1234.00"},
                           // a zero shows no digit the format does not ask for
                           {"0", "#,###", ""},
                           {"0.00", "#,###.##", ""},
                           {"-0.001", "#,###.##", ""},
                           {"0.4", "#,###", ""},
                           {"0", "#,###0.##", "0"},
                           {"0.001", "#,###0.##", "0"},
                           {"0", "#,###0.00", "0.00"},
                           // the largest figure held rounds to 10^12, shown as a figure
                           {"999999999999.999999", "#,###0.00", "1,000,000,000,000.00"},
                           {"-999999999999.995", "#,###.##", "-1,000,000,000,000"},
                           {"999999999999.985", "#,###0.00", "999,999,999,999.98"},
                           {"999999999999.5", "0", "1000000000000"}};
    for (const Shown& s : shown)
        EXPECT_EQ(formatCell(QString::fromUtf8(s.stored), QString::fromLatin1(s.format)),
                  QString::fromUtf8(s.text))
            << s.stored;
    // a sheet or a print takes the largest figure itself, and prints it rounded as the grid shows it
    const kv::Decimal largest = kv::Decimal::parse("999999999999.999999");
    EXPECT_EQ(shownFigure(largest.toString(), "#,###0.00"), largest);
    EXPECT_EQ(kv::figureText(largest, "#,###0.00", kv::Halves::AwayFromZero), "1,000,000,000,000.00");
}

// The range texts of the code boxes in headings and printed reports.
TEST(ReportFigures, RangeTexts) {
    const std::pair<CodeRange, const char*> cases[] = {{{"", ""}, " 全部"},
                                                       {{"", "B2"}, " 小于等于B2"},
                                                       {{"A1", ""}, " 大于等于A1"},
                                                       {{"A1", "B2"}, "A1--B2"},
                                                       {{" A1 ", "   "}, " 大于等于A1"}};
    for (const auto& [r, text] : cases) EXPECT_EQ(rangeText(r), QString::fromUtf8(text));
}

// Zeros are emptied from the record's column on; the total row sums the data rows only and is left
// out when there is none.
TEST(ReportFigures, FinishingBlanksZerosAndAddsTheTotalRow) {
    ReportDef d = twoHeaderDef();
    QList<ReportRow> rows = {{{"1", "2024-01-05", "10", "0", "0", "0.00"}, RowKind::Data},
                             {{"", "一班(小计)", "10", "", "", ""}, RowKind::Subtotal},
                             {{"2", "2024-01-20", "", "", "3", "540"}, RowKind::Data}};
    finishRows(d, rows);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].cells, (QStringList{"1", "2024-01-05", "10", "", "", ""}));
    EXPECT_EQ(rows[3].kind, RowKind::Total);
    EXPECT_EQ(rows[3].cells, (QStringList{"", "合计", "10", "0", "3", "540"}));

    QList<ReportRow> none = {{{"", "一班(小计)", "0", "", "", ""}, RowKind::Subtotal}};
    finishRows(d, none);
    EXPECT_EQ(none.size(), 1);
}

// Rows that keep their figures finish as the same rows with texts only: zeros blanked, negatives and
// six decimals summed, an overflow and the cells left to their texts read as text, and a row
// finished twice (a paged result's rows) keeps what the first finishing left.
TEST(ReportFigures, KeptFiguresFinishAsTheirTexts) {
    const ReportDef d = twoHeaderDef();
    const kv::Decimal text = ReportRow::figureOfText();
    auto figure = [](const char* t) { return kv::Decimal::parse(QString::fromLatin1(t)); };
    struct Case {
        QStringList cells;
        RowKind kind;
        QList<kv::Decimal> figures;  // of cells 2 on
    };
    const QString overflow = kv::Decimal::overflow().toString();
    const Case cases[] = {
        {{"1", "0", "0", "12.5", "0.000001", "12345.678901"},
         RowKind::Data,
         {figure("0"), figure("12.5"), figure("0.000001"), figure("12345.678901")}},
        {{"2", "甲", "-0.000001", "", overflow, "0"}, RowKind::Data, {figure("-0.000001"), text, text}},
        {{"", "小计", "0", "5", "7", "0"}, RowKind::Subtotal, {figure("0"), figure("5")}},
        {{"3", "乙", "3", "-999999999999.999999", "0.00", " 4 "},
         RowKind::Data,
         {figure("3"), figure("-999999999999.999999"), text, text}},
    };
    // and the same rows again with no text in the cells of their kept figures
    QList<ReportRow> kept, texts, bare;
    for (const Case& c : cases) {
        texts << ReportRow{c.cells, c.kind};
        ReportRow k{c.cells, c.kind, 2};
        k.figures.append(c.figures.constData(), c.figures.size());
        kept << k;
        for (qsizetype i = 0; i < k.cells.size(); ++i)
            if (k.keptFigure(i)) k.cells[i] = QString();
        bare << k;
    }
    finishRows(d, kept);
    finishRows(d, texts);
    finishRows(d, bare);
    ASSERT_EQ(kept.size(), texts.size());
    ASSERT_EQ(bare.size(), texts.size());
    for (qsizetype i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(kept[i].cells, texts[i].cells) << i;
        EXPECT_EQ(bare[i].texts(), texts[i].cells) << i;
        for (qsizetype c = 0; c < texts[i].cells.size(); ++c)
            EXPECT_EQ(bare[i].text(c), texts[i].cells[c]) << i << '/' << c;
    }
    EXPECT_EQ(bare[0].text(-1), QString());
    EXPECT_EQ(bare[0].text(6), QString());
    EXPECT_EQ(kept.constLast().cells,
              (QStringList{"", "合计", "2.999999", "-999999999987.499999", "0.000001", "12349.678901"}));
    EXPECT_EQ(kept[0].cells, (QStringList{"1", "0", "", "12.5", "0.000001", "12345.678901"}));

    kept.removeLast();
    texts.removeLast();
    bare.removeLast();
    blankZeros(d, kept);
    blankZeros(d, texts);
    blankZeros(d, bare);
    EXPECT_EQ(sumRow(kept, 6, d.totalColumns, 1).cells, sumRow(texts, 6, d.totalColumns, 1).cells);
    EXPECT_EQ(sumRow(bare, 6, d.totalColumns, 1).cells, sumRow(texts, 6, d.totalColumns, 1).cells);
    for (qsizetype i = 0; i < bare.size(); ++i) EXPECT_EQ(bare[i].texts(), texts[i].cells) << i;
}

// Record mapping: visible column n fills field "fn" by the field's type, and the template's detail

// Totals and blanked zeros read the cells as the full parse of the trimmed text does: every form of a
// number, the rounding at the seventh decimal, signs, blanks, texts that are no number and overflow.
TEST(ReportFigures, CellsReadAsTheFullParseReadsThem) {
    const char* cells[] = {"",
                           "0",
                           "-0",
                           "0.00",
                           "12.5",
                           "-12.5",
                           "0.000001",
                           "-0.000001",
                           "0.0000004",
                           "0.0000005",
                           "-0.0000005",
                           "1.",
                           ".5",
                           "-.5",
                           "+3",
                           " 7 ",
                           "\t0 ",
                           "1e5",
                           "abc",
                           "12abc",
                           "0abc",
                           "-",
                           ".",
                           "1.2.3",
                           "甲",
                           "001.50",
                           "0000000000000001",
                           "999999999999.999999",
                           "-999999999999.999999",
                           "1000000000000",
                           "12.3456789",
                           "--1"};
    for (const char* c : cells) {
        const QString text = QString::fromUtf8(c);
        EXPECT_EQ(cellFigure(text), kv::Decimal::parse(text.trimmed())) << c;
        kv::Decimal d;
        EXPECT_EQ(isZeroNumber(text), kv::Decimal::tryParse(text.trimmed(), &d) && d.isZero()) << c;
    }
    // the sums of a total row: negatives, blanks and texts count as they read, an overflow stays one
    const QList<ReportRow> rows = {{{"", "-1.5", "999999999999", "x"}, RowKind::Data},
                                   {{"", "", "1", " 2.25"}, RowKind::Data},
                                   {{"", "100", "5", "7"}, RowKind::Subtotal},
                                   {{"", "0.000001", "0", "-0.25"}, RowKind::Data}};
    EXPECT_EQ(sumRow(rows, 4, {1, 2, 3}, 0).cells,
              (QStringList{"合计", "-1.499999", kv::Decimal::overflow().toString(), "2"}));
}
// columns take the grid's proportions of their total width.
TEST(ReportPrinting, GridCellsFillTheFieldsByType) {
    kvreport::ReportTemplate t;
    t.fields = {{"f1", kvreport::FieldText},
                {"f2", kvreport::FieldDateTime},
                {"f3", kvreport::FieldFloat},
                {"f4", kvreport::FieldCurrency},
                {"f5", kvreport::FieldInteger}};
    for (double w : {300.0, 300.0, 400.0}) t.detail.columns << column(w);
    kvreport::Report r(t);
    PrintTable table;
    table.widths = {1000, 1000, 2000, 500, 500};
    table.rows = {{"W1", "2024-02-10", "1800", "", "7"},
                  {"合计", "不是日期", "合计", "2070.5", "8"},
                  {"", "", "", "", ""}};
    r.setFetchRecord([&](kvreport::Report& rep) { fillReport(rep, table); });
    r.prepare();
    ASSERT_EQ(r.recordCount(), 3);
    EXPECT_EQ(r.value(0, 1).toString(), QStringLiteral("W1"));
    EXPECT_EQ(r.value(0, 2).toDateTime().date(), QDate(2024, 2, 10));
    EXPECT_EQ(r.value(0, 3).value<kv::Decimal>(), kv::Decimal(1800));
    EXPECT_FALSE(r.value(0, 4).isValid());  // empty prints empty
    EXPECT_FALSE(r.value(0, 5).isValid());  // other types stay empty
    EXPECT_FALSE(r.value(1, 2).isValid());  // no date
    EXPECT_FALSE(r.value(1, 3).isValid());  // no number
    EXPECT_EQ(r.value(1, 4).value<kv::Decimal>(), kv::Decimal::parse("2070.5"));
    EXPECT_EQ(r.value(2, 1).toString(), QString());
    // 5000 twips of grid share the 1000 of the template: 0.2 each
    const QList<kvreport::DetailColumn>& cols = r.layout().detail.columns;
    EXPECT_DOUBLE_EQ(cols[0].width, 200);
    EXPECT_DOUBLE_EQ(cols[1].width, 200);
    EXPECT_DOUBLE_EQ(cols[2].width, 400);
}

// A template prints each figure in its column's screen format, whatever format the template gives
// it: in its cells, in the totals row and in a box bound to the field; an empty cell prints empty.
TEST(ReportPrinting, FiguresPrintInTheirColumnsScreenFormat) {
    kvreport::ReportTemplate t;
    t.fields = {{"f1", kvreport::FieldText},
                {"f2", kvreport::FieldFloat},
                {"f3", kvreport::FieldCurrency},
                {"f4", kvreport::FieldFloat}};
    for (const char* f : {"f1", "f2", "f3", "f4"}) {
        kvreport::DetailColumn c = column(40);
        c.field = QString::fromLatin1(f);
        c.format = QStringLiteral("#,##0.00");
        c.sum = true;
        t.detail.columns << c;
    }
    kvreport::ReportItem box;
    box.kind = kvreport::ItemKind::Field;
    box.field = QStringLiteral("f3");
    box.sum = true;
    t.reportFooter.items << box;
    kvreport::Report r(t);
    PrintTable table;
    table.widths = {1000, 1000, 1000, 1000};
    table.formats = {QStringLiteral("#,###0.00"), QStringLiteral("#,###.##"), QStringLiteral("#,###"),
                     QString()};
    table.rows = {{"10500", "3784.2", "250", "1.5"}, {"", "", "", ""}, {"0", "0", "0.25", "2"}};
    r.setFetchRecord([&](kvreport::Report& rep) { fillReport(rep, table); });
    r.prepare();
    auto shown = [&](int record, int n) {
        const kvreport::DetailColumn& c = r.layout().detail.columns[n];
        return kvreport::Report::formatValue(r.value(record, c.field), c.format);
    };
    auto total = [&](int n) {
        const kvreport::DetailColumn& c = r.layout().detail.columns[n];
        return kvreport::Report::formatValue(r.total(c.field), c.format);
    };
    EXPECT_EQ((QStringList{shown(0, 0), shown(0, 1), shown(0, 2), shown(0, 3)}),
              (QStringList{"10,500.00", "3,784.2", "250", "1.50"}));
    EXPECT_EQ((QStringList{shown(1, 0), shown(1, 1), shown(1, 2), shown(1, 3)}),
              (QStringList{"", "", "", ""}));
    // zeros the screen leaves out stay out; a column without a format keeps the template's
    EXPECT_EQ((QStringList{shown(2, 0), shown(2, 1), shown(2, 2), shown(2, 3)}),
              (QStringList{"0.00", "", "", "2.00"}));
    EXPECT_EQ((QStringList{total(0), total(1), total(2), total(3)}),
              (QStringList{"10,500.00", "3,784.2", "250", "3.50"}));
    EXPECT_EQ(
        kvreport::Report::formatValue(r.total(QStringLiteral("f3")), r.layout().reportFooter.items[0].format),
        QStringLiteral("250"));

    const QString pdf = kvtest::scratchDir() + QStringLiteral("/screenformats.pdf");
    QString error;
    ASSERT_TRUE(r.exportPdf(pdf, &error)) << error.toStdString();
    const QString text = pdfText(pdf);
    for (const char* s : {"10,500.00", "3,784.2", "250"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
    for (const char* s : {"3,784.20", "250.00"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
}

TEST(ReportPrinting, WidthsScaleToTheTemplatesTotal) {
    kvreport::ReportTemplate t;
    t.fields = {{"f1", kvreport::FieldText}};
    for (double w : {300.0, 300.0, 400.0}) t.detail.columns << column(w);
    kvreport::Report r(t);
    fillReport(r, PrintTable{{1000, 1000, 2000}, {}});
    EXPECT_DOUBLE_EQ(r.layout().detail.columns[0].width, 250);
    EXPECT_DOUBLE_EQ(r.layout().detail.columns[2].width, 500);
    kvreport::Report two(t);
    two.layout().detail.columns = {column(8000)};
    two.layout().detail.columns << column(0);
    fillReport(two, PrintTable{{1000, 3000}, {}});
    EXPECT_DOUBLE_EQ(two.layout().detail.columns[0].width, 2000);
    EXPECT_DOUBLE_EQ(two.layout().detail.columns[1].width, 6000);
}

// The window hands the visible columns only, the hidden first column left out, with the stored
// texts (not the formatted ones), from the first row under the headers to the total row.
TEST(ReportPrinting, TheWindowPrintsTheVisibleColumnsAsStored) {
    ReportEnv env;
    ReportResultWindow w(env, twoHeaderDef());
    w.context().headings[0] = QStringLiteral("2024-01-01");
    ReportResult r;
    r.rows = {{{"7", "2024-01-05", "1200", "1800.5", "", ""}, RowKind::Data}};
    w.setResult(r);
    const PrintRequest req = w.printRequest();
    EXPECT_EQ(req.title, QStringLiteral("收发明细表"));
    EXPECT_EQ(req.headings.value(0), QStringLiteral("2024-01-01"));
    ASSERT_EQ(req.table.rows.size(), 2);
    EXPECT_EQ(req.table.rows[0], (QStringList{"2024-01-05", "1200", "1800.5", "", ""}));
    EXPECT_EQ(req.table.rows[1], (QStringList{"合计", "1200", "1800.5", "0", "0"}));
    EXPECT_EQ(req.table.widths.size(), 5);
    EXPECT_EQ(w.model()->shown(0, 2), QStringLiteral("1,200"));
}

// Figures wider than their preset columns widen them, so no amount or total is cut short; narrow
// figures keep the preset width.
TEST(ReportFigures, WideFiguresWidenTheirColumns) {
    ReportEnv env;
    ReportResultWindow w(env, twoHeaderDef());
    w.show();
    ReportResult r;
    r.rows = {{{"7", "2024-01-05", "1", "36643.59", "", ""}, RowKind::Data},
              {{"8", "2024-01-06", "2", "98765.43", "", ""}, RowKind::Data}};
    w.setResult(r);
    QTableView* g = w.grid();
    EXPECT_EQ(w.model()->shown(2, 3), QStringLiteral("135,409.02"));
    EXPECT_GE(g->columnWidth(3), static_cast<const QAbstractItemView*>(g)->sizeHintForColumn(3));
    EXPECT_GT(g->columnWidth(3), 900 / 15);
    EXPECT_EQ(g->columnWidth(2), 900 / 15);
}

// Both header rows and the visible columns go to the export; the merged cells are merged once.
TEST(ReportExport, TextHasBothHeaderRowsAndTheVisibleColumns) {
    ReportEnv env;
    ReportResultWindow w(env, twoHeaderDef());
    ReportResult r;
    r.rows = {{{"7", "2024-01-05", "1200", "1800.5", "0", ""}, RowKind::Data}};
    w.setResult(r);
    const QString txt = kvtest::scratchDir() + QStringLiteral("/export.txt");
    ASSERT_EQ(exportSheetText(w.exportSheet(), txt), QString());
    QFile f(txt);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("日期\t入库\t\t出库\t"));
    EXPECT_EQ(lines[1], QStringLiteral("\t箱数\t金额\t箱数\t金额"));
    // figures as the grid shows them
    EXPECT_EQ(lines[2], QStringLiteral("2024-01-05\t1,200\t1,800.5\t\t"));
    // the total's zeros show as the data row's do
    EXPECT_EQ(lines[3], QStringLiteral("合计\t1,200\t1,800.5\t\t"));

    const QString xlsx = kvtest::scratchDir() + QStringLiteral("/export.xlsx");
    ASSERT_EQ(exportSheetXlsx(w.exportSheet(), xlsx), QString());
    QFile x(xlsx);
    ASSERT_TRUE(x.open(QIODevice::ReadOnly));
    EXPECT_EQ(x.read(2), QByteArray("PK"));
    // a folder that does not exist is reported, and nothing is left
    EXPECT_FALSE(
        exportSheetXlsx(w.exportSheet(), kvtest::scratchDir() + QStringLiteral("/none/x.xlsx")).isEmpty());
    EXPECT_FALSE(
        exportSheetText(w.exportSheet(), kvtest::scratchDir() + QStringLiteral("/none/x.txt")).isEmpty());
}

// 编辑 → 导出到Excel (and 导出到文本文件) writes a name typed bare in the dialog with the filter's
// extension, as the base-data export does with a typed name; a name with an extension keeps it.
TEST(ReportExport, ABareNameTypedInTheDialogGetsTheFiltersExtension) {
    kv::MsgBoxScript box;
    ReportEnv env;
    ReportResultWindow w(env, twoHeaderDef());
    ReportResult r;
    r.rows = {{{"7", "2024-01-05", "1200", "1800.5", "0", ""}, RowKind::Data}};
    w.setResult(r);
    const QString folder = kvtest::scratchDir() + QStringLiteral("/bare.names");
    QDir().mkpath(folder);
    kvreport::FileDialogScript dialog;
    dialog.answer(folder + QStringLiteral("/detail"));
    dialog.answer(folder + QStringLiteral("/detail"));
    dialog.answer(folder + QStringLiteral("/kept.xls"));
    QAction* excel = w.findChild<QAction*>(QStringLiteral("MenuEditExcel"));
    QAction* text = w.findChild<QAction*>(QStringLiteral("MenuEditText"));
    ASSERT_TRUE(excel && text);
    excel->trigger();
    text->trigger();
    excel->trigger();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
              (QStringList{"detail.txt", "detail.xlsx", "kept.xls"}));
    QFile x(folder + QStringLiteral("/detail.xlsx"));
    ASSERT_TRUE(x.open(QIODevice::ReadOnly));
    EXPECT_EQ(x.read(2), QByteArray("PK"));
    EXPECT_EQ(box.texts(), (QStringList(3, QStringLiteral("导出成功!"))));
}

// The export writes the figures as the grid shows them: a format's required zeros and grouping.
TEST(ReportExport, FiguresFollowTheirFormats) {
    ReportEnv env;
    ReportDef d;
    d.windowName = QStringLiteral("frmTest");
    d.caption = QStringLiteral("测试");
    d.columns = {{QStringLiteral("日期"), 1200, Qt::AlignLeft, {}, false},
                 {QStringLiteral("金额"), 900, Qt::AlignRight, QStringLiteral("#,###0.00"), false},
                 {QStringLiteral("单价"), 900, Qt::AlignRight, QStringLiteral("#,###0.00"), false}};
    ReportResultWindow w(env, d);
    ReportResult r;
    r.rows = {{{"2024-01-05", "14250", "25.2"}, RowKind::Data}};
    w.setResult(r);
    const QString txt = kvtest::scratchDir() + QStringLiteral("/formats.txt");
    ASSERT_EQ(exportSheetText(w.exportSheet(), txt), QString());
    QFile f(txt);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[1], QStringLiteral("2024-01-05\t14,250.00\t25.20"));
}

// Grid printing: every page carries "第 k 页  共 N 页" and the title.
TEST(GridPrinting, EveryPageCarriesItsNumberAndTheCount) {
    kvreport::GridSheet sheet;
    sheet.widths = {1500, 1500};
    sheet.alignments = {Qt::AlignLeft, Qt::AlignRight};
    sheet.header = {{0, 0, 1, 1, QStringLiteral("物料代码")}, {0, 1, 1, 1, QStringLiteral("金额")}};
    for (int i = 0; i < 100; ++i) sheet.rows << QStringList{QStringLiteral("A%1").arg(i), QString::number(i)};
    const kvreport::GridDocument doc(sheet, QStringLiteral("存货收发汇总表"), kvreport::GridMargins{});
    EXPECT_EQ(kvreport::GridDocument::pageText(2, 3), QStringLiteral("第 2 页  共 3 页"));
    const int pages = doc.pageCount();
    ASSERT_GE(pages, 2);
    const QString pdf = kvtest::scratchDir() + QStringLiteral("/grid.pdf");
    ASSERT_TRUE(doc.exportPdf(pdf));
    const QString text = pdfText(pdf);
    for (int k = 1; k <= pages; ++k)
        EXPECT_TRUE(text.contains(
            QRegularExpression(QStringLiteral("第\\s*%1\\s*页\\s+共\\s*%2\\s*页").arg(k).arg(pages))))
            << k;
    EXPECT_EQ(text.count(QStringLiteral("存货收发汇总表")), pages);
    EXPECT_TRUE(text.contains(QStringLiteral("A99")));
    // a landscape page holds fewer rows
    kvreport::GridMargins land;
    land.orientation = 1;
    EXPECT_GT(kvreport::GridDocument(sheet, QString(), land).pageCount(), pages);
}

// Code boxes: F7 and the button pick a code; a cancelled pick keeps the text; Enter moves on.
TEST(CriteriaFields, CodeBoxesLookUpAndKeepTheirTextOnCancel) {
    ReportEnv env;
    std::optional<QString> next = QStringLiteral("A10");
    int asked = 0, askedClass = 0;
    env.pick = [&](int classId, bool wantName) {
        ++asked;
        askedClass = classId;
        EXPECT_FALSE(wantName);
        return next;
    };
    CriteriaPanel panel(env);
    CodeRangeBox* box = panel.addCodeRange(Criterion::Item, QStringLiteral("物料代码："), 3);
    QLineEdit* other = panel.addNamePart(QStringLiteral("名称："));
    panel.show();
    box->box(0)->setFocus();
    QTest::keyClick(box->box(0), Qt::Key_F7, Qt::ShiftModifier);
    EXPECT_EQ(box->box(0)->text(), QStringLiteral("A10"));
    EXPECT_EQ(askedClass, 3);
    next.reset();
    box->box(1)->setText(QStringLiteral("B2"));
    box->button(1)->click();
    EXPECT_EQ(box->box(1)->text(), QStringLiteral("B2"));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(panel.headings().value(2), QStringLiteral("A10--B2"));
    EXPECT_EQ(panel.criteria().range(Criterion::Item).from, QStringLiteral("A10"));
    // Enter in the last box moves the focus on
    box->box(1)->setFocus();
    QTest::keyClick(box->box(1), Qt::Key_Return);
    EXPECT_FALSE(box->box(1)->hasFocus());
    Q_UNUSED(other);
}

// The criteria grid of the report windows: the cursor goes down only past complete rows.
TEST(CriteriaFields, GridRefusesToMoveDownPastAnIncompleteRow) {
    bills::CriteriaGrid g;
    g.setFields({{QStringLiteral("物料代码"), QStringLiteral("fItemIdNumber"), 2, 3, 0, 0}});
    g.setCheckRowsOnLeave(true);
    EXPECT_FALSE(g.mayMoveTo(0, 1));
    g.chooseField(1, 1);
    EXPECT_FALSE(g.mayMoveTo(0, 1));  // no comparison yet
    g.chooseWord(1, QStringLiteral("等于"));
    EXPECT_TRUE(g.mayMoveTo(0, 1));
    EXPECT_FALSE(g.mayMoveTo(1, 2));  // row 2 lacks its join word
    EXPECT_TRUE(g.mayMoveTo(2, 0));   // up is free
    // a cancelled look-up keeps the value
    g.setKeepValueOnCancel(true);
    g.lookupValue = [](const bills::QueryField&) -> std::optional<QString> { return std::nullopt; };
    g.setValue(1, QStringLiteral("A1"));
    EXPECT_TRUE(g.pickValue(1));
    EXPECT_EQ(g.rows()[0].at(7), QStringLiteral("A1"));
}
