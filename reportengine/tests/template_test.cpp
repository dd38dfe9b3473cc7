/*
 * Checks the report engine from template text to printed page: reading and refusing template JSON,
 * setting fields by type, exact totals, PDF output and the preview windows. Several cases start
 * from one sample template whose field order fixes the numbers that setField and value use. The
 * PDF cases export to the scratch folder and compare the text that pdftotext reads back, so they
 * need that program and the fonts installed. The window cases need a running QApplication with a
 * screen.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <ctime>

#include "common/testsupport/fixeddialog.h"
#include "reportengine/designer.h"
#include "reportengine/gridprint.h"
#include "reportengine/report.h"
#include "reportengine/reporttemplate.h"
#include "reportengine/tests/reporttest.h"
#include "reportengine/textfont.h"

using namespace kvreport;

namespace {

ReportTemplate sampleTemplate() {
    ReportTemplate t;
    t.title = QStringLiteral("样张");
    t.page.orientation = Orientation::Landscape;
    t.page.left = 10;
    // Fields are numbered from 1 in the order of this list, so fbillno is 1, famount 3 and fname
    // 7; moving one breaks the numbers used by the cases below.
    t.fields = {{QStringLiteral("fbillno"), FieldText},     {QStringLiteral("fqty"), FieldFloat},
                {QStringLiteral("famount"), FieldCurrency}, {QStringLiteral("fline"), FieldInteger},
                {QStringLiteral("fdate"), FieldDateTime},   {QStringLiteral("fok"), FieldBoolean},
                {QStringLiteral("fname"), FieldText}};
    ReportItem title;
    title.text = QStringLiteral("{#title}");
    title.rect = QRectF(0, 0, 100, 10);
    title.align = Align::Center;
    title.font.size = 16;
    title.font.bold = true;
    ReportItem no;
    no.kind = ItemKind::Field;
    // Written in capitals while the field is fbillno: the receipt number reaches the PDF text only
    // through this box, so the render case also proves that binding ignores case.
    no.field = QStringLiteral("FBILLNO");
    no.rect = QRectF(0, 12, 60, 6);
    ReportItem total;
    total.kind = ItemKind::Field;
    total.field = QStringLiteral("famount");
    total.sum = true;
    total.format = QStringLiteral("#,##0.00");
    total.rect = QRectF(0, 2, 60, 6);
    ReportItem rule;
    rule.kind = ItemKind::Line;
    rule.rect = QRectF(0, 19, 100, 0);
    t.reportHeader.height = 20;
    t.reportHeader.items = {title, no, rule};
    t.reportFooter.height = 10;
    t.reportFooter.items = {total};
    ReportItem page;
    page.text = QStringLiteral("第{#page}页 共{#pages}页");
    page.rect = QRectF(0, 0, 100, 6);
    t.pageFooter.height = 8;
    t.pageFooter.items = {page};
    t.detail.totalsCaption = QStringLiteral("合计");
    t.detail.columns = {
        {QStringLiteral("行"), QStringLiteral("fline"), 12, Align::Center, {}, false},
        {QStringLiteral("名称"), QStringLiteral("fname"), 50, Align::Left, {}, false},
        {QStringLiteral("数量"), QStringLiteral("fqty"), 25, Align::Right, QStringLiteral("0.00"), true},
        {QStringLiteral("金额"), QStringLiteral("famount"), 30, Align::Right, QStringLiteral("#,##0.00"),
         true}};
    return t;
}

// Appends one record, filling fields from number 1 in list order. A list shorter than the
// template's fields leaves the rest untouched, as in the date case, which passes five values for
// seven fields.
void addRecord(Report& r, const QVariantList& values) {
    r.append();
    for (int i = 0; i < values.size(); ++i) r.setField(i + 1, values[i]);
    r.post();
}

}  // namespace

TEST(ReportTemplate, JsonRoundTripKeepsEverything) {
    const ReportTemplate t = sampleTemplate();
    QString error;
    auto back = ReportTemplate::fromJson(t.toJson(), &error);
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_EQ(*back, t);
    // The sample turns the page to landscape, so the width is 297, the long side of an A4 sheet.
    EXPECT_DOUBLE_EQ(back->page.pageWidth(), 297);
}

TEST(ReportTemplate, BrokenTemplatesAreRefusedWithAReason) {
    struct Case {
        const char* json;
        const char* reason;
    };
    // Each entry breaks one rule. Margins of 150 and 100 ask for 250 of the sheet's width, the
    // names a and A count as one field, and the row height 7 in quotes is refused rather than
    // converted.
    const Case cases[] = {
        {"not json at all", "不是打印模板文件"},
        {R"({"format":"other","version":1})", "不是打印模板文件"},
        {R"({"format":"kvreport","version":9})", "模板版本 9 不受支持"},
        {R"({"format":"kvreport","version":1,"page":{"paper":"Z9"}})", "未知的纸张“Z9”"},
        {R"({"format":"kvreport","version":1,"page":{"margins":{"left":150,"right":100}}})",
         "页边距大于纸张"},
        {R"({"format":"kvreport","version":1,"reportHeader":{"height":5,"items":[{"type":"field","width":5,"height":5}]}})",
         "字段框没有绑定字段"},
        {R"({"format":"kvreport","version":1,"fields":[{"name":"a"},{"name":"A"}]})", "字段“A”重复"},
        {R"({"format":"kvreport","version":1,"detail":{"rowHeight":"7"}})", "“rowHeight”不是数字"},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(ReportTemplate::fromJson(QByteArray(c.json), &error)) << c.json;
        EXPECT_EQ(error, QString::fromUtf8(c.reason)) << c.json;
    }
}

TEST(Report, FieldsAreSetByTheirType) {
    Report r(sampleTemplate());
    // fbillno, fqty, famount, fline, fdate, fok, fname
    addRecord(r, {QStringLiteral("A1"), 2.5, QStringLiteral("1234.565"), 2.5, QStringLiteral("2026-01-15"), 1,
                  QVariant()});
    // Here the quantity is text that is no number, so that field must stay unset while the amount,
    // line, date and name beside it are stored.
    addRecord(r, {QVariant(), QStringLiteral("x"), 0.1, 3.5, QDate(2026, 2, 1), 0, QStringLiteral("乙")});
    addRecord(r, {QVariant(), 1, 0.2, -2.5, QVariant(), QVariant(), QVariant()});
    ASSERT_EQ(r.recordCount(), 3);
    // value takes the record from 0 but the field from 1: this is fline of the first record, where
    // 2.5 became 2.
    EXPECT_EQ(r.value(0, 4).toInt(), 2);  // halves to the even one
    EXPECT_EQ(r.value(1, 4).toInt(), 4);
    EXPECT_EQ(r.value(2, 4).toInt(), -2);
    EXPECT_EQ(r.value(0, 3).value<kv::Decimal>(), kv::Decimal::parse("1234.565"));
    EXPECT_EQ(r.value(0, 5).toDateTime().date(), QDate(2026, 1, 15));
    EXPECT_EQ(r.value(1, 5).toDateTime().date(), QDate(2026, 2, 1));
    EXPECT_TRUE(r.value(0, 6).toBool());
    EXPECT_FALSE(r.value(1, 6).toBool());
    // a null or non-number value leaves the field unset; the other fields are still set
    EXPECT_FALSE(r.value(0, 7).isValid());
    EXPECT_FALSE(r.value(1, 1).isValid());
    EXPECT_FALSE(r.value(1, 2).isValid());
    EXPECT_EQ(r.value(1, 7).toString(), QStringLiteral("乙"));
    // exact totals: 0.1 + 0.2 is 0.3, not its double
    EXPECT_EQ(r.total(QStringLiteral("famount")).value<kv::Decimal>(), kv::Decimal::parse("1234.865"));
    // 1234.565 + 0.1 + 0.2 is 1234.865, a half at two decimals. It shows as 1,234.87, so
    // formatting rounds this half up, unlike the integer field above, which takes halves to the
    // even neighbour.
    EXPECT_EQ(Report::formatValue(r.total(QStringLiteral("famount")), QStringLiteral("#,##0.00")),
              QStringLiteral("1,234.87"));
    EXPECT_EQ(Report::formatValue(QVariant::fromValue(kv::Decimal::parse("-1234567.5")),
                                  QStringLiteral("#,##0.00")),
              QStringLiteral("-1,234,567.50"));
}

// A stored day or time is shown as it stands, also where the computer's clock skips that hour.
TEST(Report, DatesAndTimesAreShownAsStored) {
    // TZ belongs to the whole process, so its value is kept here and put back before the first
    // expectation; a null value means it was not set and has to be unset again.
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");  // 2026-03-29 02:30 does not exist there
    tzset();
    Report r(sampleTemplate());
    for (const QVariant& v :
         {QVariant(QStringLiteral("2026-03-29 02:30:00")), QVariant(QStringLiteral("2026-03-29T02:30")),
          QVariant(QStringLiteral(" 2026-01-15 ")), QVariant(QDate(2026, 3, 29)),
          QVariant(QStringLiteral("2026-13-01")), QVariant(QStringLiteral("15.01.2026")),
          // a value repeated, before and after another
          QVariant(QStringLiteral("15.01.2026")), QVariant(QStringLiteral("2026-03-29T02:30")),
          QVariant(QStringLiteral("2026-03-29T02:30")), QVariant(QDate(2026, 3, 29)),
          QVariant(QDate(2026, 3, 29))})
        addRecord(r, {QVariant(), QVariant(), QVariant(), QVariant(), v});
    if (zone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    tzset();
    // Reads field 5, the date, with no format given. A value with a time then shows down to the
    // second, and a bare date shows without any time.
    auto shown = [&](int record) { return Report::formatValue(r.value(record, 5), QString()); };
    EXPECT_EQ(shown(0), QStringLiteral("2026-03-29 02:30:00"));
    EXPECT_EQ(shown(1), QStringLiteral("2026-03-29 02:30:00"));
    EXPECT_EQ(shown(2), QStringLiteral("2026-01-15"));
    EXPECT_EQ(shown(3), QStringLiteral("2026-03-29"));
    EXPECT_FALSE(r.value(4, 5).isValid());  // no date: the field stays unset
    EXPECT_FALSE(r.value(5, 5).isValid());
    EXPECT_FALSE(r.value(6, 5).isValid());
    // Records 7 to 10 come after a refused value and partly repeat each other, so a result wrongly
    // carried over from the record before would show up here.
    EXPECT_EQ(shown(7), QStringLiteral("2026-03-29 02:30:00"));
    EXPECT_EQ(shown(8), QStringLiteral("2026-03-29 02:30:00"));
    EXPECT_EQ(shown(9), QStringLiteral("2026-03-29"));
    EXPECT_EQ(shown(10), QStringLiteral("2026-03-29"));
    EXPECT_EQ(r.recordCount(), 11);
}

TEST(Report, RendersChineseTextToPdfAcrossPages) {
    Report r(sampleTemplate());
    r.setTitle(QStringLiteral("采购入库单"));
    // Exporting calls this to fill the report. The 40 rows are enough for a second page, which the
    // page and heading checks below depend on.
    r.setFetchRecord([](Report& rep) {
        for (int i = 1; i <= 40; ++i) {
            rep.append();
            rep.setField(1, QStringLiteral("CGRK0001"));
            rep.setField(3, QStringLiteral("10.25"));
            rep.setField(4, i);
            rep.setField(7, QStringLiteral("防滑地砖%1").arg(i));
            rep.post();
        }
    });
    const QString pdf = reporttest::scratchFile(QStringLiteral("render.pdf"));
    QString error;
    ASSERT_TRUE(r.exportPdf(pdf, &error)) << error.toStdString();
    EXPECT_EQ(r.recordCount(), 40);  // fetched once
    const int pages = r.pageCount();
    EXPECT_GE(pages, 2);
    const QString text = reporttest::pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("采购入库单"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("CGRK0001")));
    // A blank or a line end must follow, since 防滑地砖1 alone is also the start of 防滑地砖10 to 防滑地砖19.
    EXPECT_TRUE(text.contains(QStringLiteral("防滑地砖1 ")) || text.contains(QStringLiteral("防滑地砖1\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("防滑地砖40")));
    EXPECT_TRUE(text.contains(QStringLiteral("合计")));
    EXPECT_TRUE(text.contains(QStringLiteral("410.00")));  // 40 x 10.25
    // The first and the last page are checked with the same total, so {#pages} has to be the final
    // count already on page 1.
    EXPECT_TRUE(text.contains(QStringLiteral("第1页 共%1页").arg(pages)));
    EXPECT_TRUE(text.contains(QStringLiteral("第%1页 共%1页").arg(pages)));
    // the grid heading repeats on every page
    EXPECT_EQ(text.count(QStringLiteral("名称")), pages);
}

// Whatever family a template names, the PDF's text gives back the characters printed: CJK fonts
// that share glyphs between radicals and ideographs are not drawn with, and digits after letters stay.
TEST(Report, PdfTextReadsBackExactlyInEveryFamily) {
    // The answers come from the glyph tables of the fonts on the machine, so this case needs the
    // named fonts installed.
    EXPECT_FALSE(hasExactTextLayer(QStringLiteral("Noto Sans CJK SC")));
    EXPECT_TRUE(hasExactTextLayer(QString::fromLatin1(kTextFontFamily)));
    EXPECT_EQ(reportFamilies(QStringLiteral("Noto Serif CJK SC")), QStringList{kTextFontFamily});
    // 白, 入, 日, 金 and 木 each have a Kangxi radical twin at a lower code point, which a shared glyph
    // would give back instead. The mixed codes guard the digits that follow letters.
    const QString line = QStringLiteral("白入日金页 木材 CGRK2026010001 abc123 66.666667");
    for (const char* family : {"Noto Sans CJK SC", "Noto Serif CJK SC", kTextFontFamily, "DejaVu Sans"}) {
        ReportTemplate t;
        ReportItem text;
        text.text = line;
        text.rect = QRectF(0, 0, 180, 8);
        text.font.family = QString::fromLatin1(family);
        ReportItem bold = text;
        bold.rect.moveTop(10);
        bold.font.bold = true;
        t.reportHeader.height = 20;
        t.reportHeader.items = {text, bold};
        Report r(t);
        const QString pdf = reporttest::scratchFile(QStringLiteral("family.pdf"));
        QString error;
        ASSERT_TRUE(r.exportPdf(pdf, &error)) << error.toStdString();
        const QString back = reporttest::pdfText(pdf);
        EXPECT_EQ(back.count(line), 2) << family << "\n" << back.toStdString();
    }
}

TEST(Report, LoadingABrokenFileKeepsTheFormerLayout) {
    Report r(sampleTemplate());
    const QString path = reporttest::scratchFile(QStringLiteral("broken.grf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The format name is right but the closing brace is absent, so this is refused as JSON and the
    // layout in use has to stay.
    f.write("{\"format\":\"kvreport\"");
    f.close();
    QString error;
    EXPECT_FALSE(r.loadFromFile(path, &error));
    EXPECT_EQ(error, QStringLiteral("不是打印模板文件"));
    EXPECT_EQ(r.layout(), sampleTemplate());
    // and a saved file loads back whole
    const QString good = reporttest::scratchFile(QStringLiteral("good.grf"));
    ASSERT_TRUE(r.saveToFile(good, &error));
    Report back;
    ASSERT_TRUE(back.loadFromFile(good, &error));
    EXPECT_EQ(back.layout(), sampleTemplate());
}

// The preview opens maximised with its pages fitted to the width, both the engine's modal preview and
// the grid-printing window.
TEST(Report, PreviewOpensMaximisedFittingTheWidth) {
    Report r(sampleTemplate());
    r.setFetchRecord([](Report& rep) { addRecord(rep, {QStringLiteral("CGRK0001"), 1, 2, 1}); });
    Qt::WindowStates state;
    int zoom = -1;
    QString name;
    QTimer timer;
    timer.setInterval(10);
    // printPreview blocks in its own event loop, so the dialog can only be inspected from this
    // timer, started beforehand. It ticks every 10 ms until a preview dialog is the active modal
    // window, notes its state and rejects it; without the reject printPreview would not return.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* dlg = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!dlg) return;
        timer.stop();
        name = dlg->objectName();
        state = dlg->windowState();
        // zoom stays at -1 when no preview widget is found, which fails the check below.
        if (auto* view = dlg->findChild<QPrintPreviewWidget*>()) zoom = view->zoomMode();
        dlg->reject();
    });
    timer.start();
    r.printPreview();
    EXPECT_EQ(name, QStringLiteral("frmPrintPreview"));
    EXPECT_TRUE(state.testFlag(Qt::WindowMaximized));
    EXPECT_EQ(zoom, QPrintPreviewWidget::FitToWidth);

    GridPrintWindow grid;
    EXPECT_TRUE(grid.windowState().testFlag(Qt::WindowMaximized));
    EXPECT_EQ(grid.preview()->zoomMode(), QPrintPreviewWidget::FitToWidth);
}

// 字段描述 is a fixed dialog with a title bar alone (no minimise, maximise or close button: it closes
// by 关闭) that opens centred over the designer that shows it, each time.
TEST(Report, FieldDescriptionsOpenFixedOverTheirDesigner) {
    const QRect free = QApplication::primaryScreen()->availableGeometry();
    QWidget designer;
    designer.setGeometry(free.left() + 300, free.top() + 200, 480, 420);
    // The dialog is given this inner widget as parent rather than the window, so centring has to
    // find the window that holds it.
    auto* part = new QWidget(&designer);
    designer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&designer));
    FieldDescriptionDialog dlg({{QStringLiteral("fprice"), QStringLiteral("单价")}}, part);
    kvtest::expectFixedDialog(dlg, QSize(420, 360), {.onOwner = true, .closeButton = false});
}
