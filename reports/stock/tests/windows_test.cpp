#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <functional>

#include "bills/framework/billutil.h"
#include "common/appsettings.h"
#include "common/inifile.h"
#include "common/msgbox.h"
#include "reportengine/designer.h"
#include "reportengine/filedialogs.h"
#include "reportengine/gridprint.h"
#include "reportengine/templatestore.h"
#include "reports/frame/reportprint.h"
#include "reports/stock/clsreport.h"
#include "reports/stock/currentstock.h"
#include "reports/testsupport/reportwindowtest.h"
#include "reports/testsupport/stockreportfixture.h"
#include "ui/columnwidths.h"

using namespace stockreport;
using reportframe::ReportFindWindow;
using reportframe::ReportResultWindow;

using namespace reporttest;

class StockWindowTest : public reporttest::StockReportFixture {
protected:
    // A criteria window whose query ran, with its result window shown.
    ReportFindWindow* run(StockKind kind, int variant = 0) {
        ReportFindWindow* f = makeCurrentStockWindow(reportEnv(), kind, variant, nullptr);
        f->panel()->clearCriteria();
        EXPECT_TRUE(showRun(f));
        return f;
    }
    kv::MsgBoxScript box;
};

// timeStock (R07) shows the criteria window modally; OK runs the report, hides the criteria window
// and leaves the result window open after the method has returned. Closing the result closes the
// criteria window, which keeps the user's criteria.
TEST_F(StockWindowTest, EntryMethodLeavesTheResultOpen) {
    clsReport lib(&db);
    whenModal(QStringLiteral("frmTimeStockFind"), [](QWidget* w) {
        auto* f = qobject_cast<ReportFindWindow*>(w);
        typeCriterion(f, 1, 1, QStringLiteral("等于"), QStringLiteral("A1"));  // 物料代码
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmdXPOK")), Qt::LeftButton);
    });
    EXPECT_FALSE(lib.timeStock());
    ReportResultWindow* result = visibleWindow<ReportResultWindow>(QStringLiteral("frmTimeStockResult"));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->context().reportId, 60);
    EXPECT_EQ(result->model()->rowCount(), 3);
    EXPECT_EQ(result->model()->shown(2, 1), QStringLiteral("合计"));
    EXPECT_EQ(result->model()->shown(2, 15), QStringLiteral("1,080"));
    result->close();
    flushDeletes();
    EXPECT_EQ(
        db.scalar(
              "SELECT f7col FROM tblprojectEntry WHERE finterid = 5001 AND ftype = '3000' AND fline = '1'")
            .toString(),
        QStringLiteral("A1"));
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
}

// The method checks its right; a user without R07 sees the refusal and no window.
TEST_F(StockWindowTest, TheMethodChecksItsRight) {
    userWith({});
    clsReport lib(&db);
    EXPECT_FALSE(lib.timeStock());
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("您无此权限！请与系统管理员联系")});
    EXPECT_EQ(visibleWindow<ReportResultWindow>(QStringLiteral("frmTimeStockResult")), nullptr);
    box.clear();
    EXPECT_FALSE(lib.timeStockYCL());
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("您无此权限！请与系统管理员联系")});
    // a wrong or wrongly cased access code shows nothing at all
    box.clear();
    EXPECT_FALSE(lib.report1(QString::fromLatin1(kSummaryCode).toUpper()));
    EXPECT_FALSE(lib.goodsInOutDetail(QString()));
    EXPECT_TRUE(box.texts().isEmpty());
}

// The last criteria belong to the user and the list: the raw-material window and another user
// start without them; restored rows are resolved again against the query fields.
TEST_F(StockWindowTest, LastCriteriaPerUserAndList) {
    ReportFindWindow* f = makeCurrentStockWindow(reportEnv(), StockKind::Finished, 0, nullptr);
    bills::CriteriaGrid* g = f->panel()->grid();
    g->clearCriteria();
    typeCriterion(f, 1, 5, QStringLiteral("等于"), QStringLiteral("02"));  // 仓库代码
    g->chooseField(3, 13);                                                 // 箱数, row 2 left blank
    f->unload();
    flushDeletes();
    EXPECT_EQ(
        db.scalar("SELECT count(*) FROM tblprojectEntry WHERE finterid = 5001 AND ftype = '3000'").toInt(),
        3);

    ReportFindWindow* again = makeCurrentStockWindow(reportEnv(), StockKind::Finished, 0, nullptr);
    const QList<bills::CriteriaRow> rows = again->panel()->grid()->rows();
    EXPECT_EQ(rows[0].at(3), QStringLiteral("fStockIdNumber"));
    EXPECT_EQ(rows[0].at(7), QStringLiteral("02"));
    EXPECT_EQ(rows[0].at(8), QStringLiteral("4"));  // its class again
    EXPECT_TRUE(rows[1].isEmpty());
    EXPECT_EQ(rows[2].at(3), QStringLiteral("fqty"));
    ASSERT_TRUE(again->runQuery());
    EXPECT_EQ(again->resultWindow()->model()->rowCount(), 2);  // A1 W2 and the total
    again->unload();

    ReportFindWindow* raw = makeCurrentStockWindow(reportEnv(), StockKind::RawMaterial, 0, nullptr);
    EXPECT_TRUE(raw->panel()->grid()->rows()[0].isEmpty());
    raw->unload();
    kv::session().userId = 2;
    ReportFindWindow* other = makeCurrentStockWindow(reportEnv(), StockKind::Finished, 0, nullptr);
    EXPECT_TRUE(other->panel()->grid()->rows()[0].isEmpty());
    other->unload();
    flushDeletes();
    EXPECT_EQ(
        db.scalar("SELECT count(*) FROM tblprojectEntry WHERE finterid = 5001 AND ftype = '3000'").toInt(),
        3);
}

// Template 60 prints the rows, the total and the user's name, once, however often it prints.
TEST_F(StockWindowTest, Template60PrintsRowsTotalAndUser) {
    ReportFindWindow* f = run(StockKind::Finished);
    ReportResultWindow* w = f->resultWindow();
    const QString pdf = scratch(QStringLiteral("stock.pdf"));
    ASSERT_TRUE(w->printToPdf(pdf));
    ASSERT_TRUE(w->printToPdf(pdf));
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("即时库存")));
    EXPECT_TRUE(text.contains(QStringLiteral("胡桃木地板")));
    EXPECT_TRUE(text.contains(QStringLiteral("合计")));
    // the total as its column shows it, whatever format the template gives the field
    EXPECT_TRUE(text.contains(QStringLiteral("2,070")));
    EXPECT_FALSE(text.contains(QStringLiteral("2,070.00")));
    EXPECT_EQ(text.count(QStringLiteral("管理员")), 1);
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("制表人:\\s+管理员"))));
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
    closeShown(f);
}

// Two open result windows print with their own ids and headings.
TEST_F(StockWindowTest, TwoWindowsKeepTheirOwnContext) {
    ReportFindWindow* finished = run(StockKind::Finished);
    ReportFindWindow* raw = run(StockKind::RawMaterial);
    finished->resultWindow()->context().headings[0] = QStringLiteral("甲条件");
    raw->resultWindow()->context().headings[0] = QStringLiteral("乙条件");
    EXPECT_EQ(raw->resultWindow()->context().reportId, 61);
    EXPECT_EQ(finished->resultWindow()->context().reportId, 60);
    const QString a = scratch(QStringLiteral("a.pdf")), b = scratch(QStringLiteral("b.pdf"));
    ASSERT_TRUE(finished->resultWindow()->printToPdf(a));
    ASSERT_TRUE(raw->resultWindow()->printToPdf(b));
    const QString ta = pdfText(a), tb = pdfText(b);
    EXPECT_TRUE(ta.contains(QStringLiteral("甲条件")));
    EXPECT_FALSE(ta.contains(QStringLiteral("乙条件")));
    EXPECT_TRUE(ta.contains(QStringLiteral("色别")));
    EXPECT_TRUE(tb.contains(QStringLiteral("乙条件")));
    EXPECT_FALSE(tb.contains(QStringLiteral("甲条件")));
    EXPECT_TRUE(tb.contains(QStringLiteral("计量单位")));
    closeShown(raw);
    closeShown(finished);
}

// The printed 即时库存 shows the demo's longest name and model whole in the seeded template 60 at the
// grid's own widths: the empty columns give up the room the name and model need.
TEST_F(StockWindowTest, ThePrintedCurrentStockCutsNoNameOrModel) {
    const QString name = QStringLiteral("强化复合地板 橡木纹"), model = QStringLiteral("2440*1220*12");
    db.exec("UPDATE tblItem SET fName = ? WHERE fNumber = 'A10' AND fitemclassid = 3", {name});
    db.exec("UPDATE ICItem SET fname = ?, fModel = ? WHERE fnumber = 'A10'", {name, model});
    ReportFindWindow* f = run(StockKind::Finished);
    ReportResultWindow* w = f->resultWindow();
    QString error;
    const auto report = reportframe::prepareReport(db, w->printRequest(), &error);
    ASSERT_TRUE(report) << error.toStdString();
    report->prepare();
    const kvreport::DetailGrid& g = report->layout().detail;
    double total = 0;
    QStringList shown;
    for (const kvreport::DetailColumn& c : g.columns) {
        total += c.width;
        for (int r = 0; r < report->recordCount(); ++r) {
            const QString text = kvreport::Report::formatValue(report->value(r, c.field), c.format);
            shown << text;
            EXPECT_LE(kvreport::printedWidthMm(g.font, text) + 2 * kvreport::kCellPadMm, c.width + 1e-9)
                << c.title.toStdString() << " cuts " << text.toStdString();
        }
        EXPECT_LE(kvreport::printedWidthMm(g.headerFont, c.title) + 2 * kvreport::kCellPadMm, c.width + 1e-9)
            << "heading " << c.title.toStdString();
    }
    EXPECT_TRUE(shown.contains(name));
    EXPECT_TRUE(shown.contains(model));
    EXPECT_NEAR(total, 277, 1e-3);  // the width of the template, as the grid scaled to it
    closeShown(f);
}

// Each printed figure of 即时库存 is the text its column shows: its decimals, no zeros the column
// leaves out, an empty cell empty, the total row's too; and so on the printed page.
TEST_F(StockWindowTest, ThePrintShowsWhatTheGridShows) {
    ReportFindWindow* f = run(StockKind::Finished);
    ReportResultWindow* w = f->resultWindow();
    EXPECT_GE(expectPrintedAsShown(db, *w), 20);
    const QString pdf = scratch(QStringLiteral("shown.pdf"));
    ASSERT_TRUE(w->printToPdf(pdf));
    const QString text = pdfText(pdf);
    for (const char* s : {"39.6", "990", "2,070"}) EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s;
    for (const char* s : {"39.60", "2,070.00", "18.00"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(s))) << s;
    closeShown(f);
}

// The two current-stock windows share their caption, but each prints under its own title, which the
// printer takes as the document's name: the file a print to PDF offers is named after it.
TEST_F(StockWindowTest, EachCurrentStockPrintsUnderItsOwnTitle) {
    ReportFindWindow* finished = run(StockKind::Finished);
    ReportFindWindow* raw = run(StockKind::RawMaterial);
    const struct {
        ReportFindWindow* f;
        const char* title;
    } cases[] = {{finished, "即时库存"}, {raw, "原材料即时库存"}};
    QStringList names;
    for (const auto& c : cases) {
        ReportResultWindow* w = c.f->resultWindow();
        EXPECT_EQ(w->windowTitle(), QStringLiteral("即时库存"));
        QString error;
        const auto report = reportframe::prepareReport(db, w->printRequest(), &error);
        ASSERT_TRUE(report) << error.toStdString();
        QPrinter printer;
        report->setupPrinter(&printer);
        EXPECT_EQ(printer.docName(), QString::fromUtf8(c.title));
        names << printer.docName();
        const QString pdf = scratch(QString::fromUtf8(c.title) + QStringLiteral(".pdf"));
        ASSERT_TRUE(w->printToPdf(pdf));
        const QString text = pdfText(pdf);
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.title))) << text.toStdString();
    }
    EXPECT_NE(names[0], names[1]);
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
    closeShown(raw);
    closeShown(finished);
}

// A design saved in the designer prints next time; 另存为文件 writes the file.
TEST_F(StockWindowTest, ASavedDesignPrintsNextTime) {
    ReportFindWindow* f = run(StockKind::Finished);
    ReportResultWindow* w = f->resultWindow();
    const QString file = scratch(QStringLiteral("design.grf"));
    whenModal(QStringLiteral("frmUserDesignA"), [file](QWidget* d) {
        auto* designer = storeMarkedTemplate(d, QStringLiteral("新模板标记"));
        designer->saveAsFile(file);
        designer->close();
    });
    EXPECT_TRUE(w->designTemplate());
    EXPECT_EQ(box.texts(), (QStringList{QStringLiteral("保存成功!"), QStringLiteral("文件导出成功!")}));
    EXPECT_TRUE(QFile::exists(file));
    const QString pdf = scratch(QStringLiteral("designed.pdf"));
    ASSERT_TRUE(w->printToPdf(pdf));
    EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("新模板标记")));
    closeShown(f);
}

// A report id without a template says so and the designer starts empty; saving a design needs W05.
TEST_F(StockWindowTest, NoTemplateAndNoRight) {
    db.exec("DELETE FROM tblReportPrint WHERE finterid = 60");
    ReportFindWindow* f = run(StockKind::Finished);
    ReportResultWindow* w = f->resultWindow();
    EXPECT_FALSE(w->printToPdf(scratch(QStringLiteral("none.pdf"))));
    EXPECT_EQ(box.last(), reportframe::noTemplateText(60));
    bool empty = false;
    QString title;
    whenModal(QStringLiteral("frmUserDesignA"), [&empty, &title](QWidget* d) {
        auto* designer = qobject_cast<kvreport::DesignerWindow*>(d);
        empty = designer->report().layout() == kvreport::ReportTemplate();
        title = designer->windowTitle();
        designer->close();
    });
    EXPECT_TRUE(w->designTemplate());
    EXPECT_TRUE(empty);
    EXPECT_EQ(title, QStringLiteral("单据打印模板设计器"));

    userWith({});
    box.clear();
    EXPECT_FALSE(w->designTemplate());
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("您无此权限！请与系统管理员联系")});
    closeShown(f);
}

// Widths stored narrower than the values cut nothing short: every shown column opens to its widest
// value (a text up to the bound for texts), the dates, codes, names and item models too.
TEST_F(StockWindowTest, NarrowStoredWidthsCutNothingShort) {
    db.exec("UPDATE ICItem SET fModel = '1218*197*12 强化复合地板 锁扣 E0' WHERE fitemid = ?", {a1});
    bills::ColumnWidthStore(db).store(QStringLiteral("frmTimeStockResult"), QList<int>(17, 150), 1);
    ReportFindWindow* f = run(StockKind::Finished);
    ReportResultWindow* w = f->resultWindow();
    QTableView* g = w->grid();
    const auto* view = static_cast<const QAbstractItemView*>(g);
    int shown = 0;
    for (int c = 0; c < w->model()->columnCount(); ++c) {
        if (g->isColumnHidden(c)) continue;
        ++shown;
        EXPECT_GE(g->columnWidth(c), std::min(view->sizeHintForColumn(c), kvui::kTextColumnCap)) << c;
    }
    EXPECT_GT(shown, 10);
    // the model column (规格型号) is wider than the width stored for it
    EXPECT_GT(g->columnWidth(5), 150 / 15);
    closeShown(f);
}

// The 编辑 menu offers the Excel export; the text export stays out of sight.
TEST_F(StockWindowTest, EditMenuHidesTheTextExport) {
    ReportFindWindow* f = run(StockKind::Finished);
    auto* edit = f->resultWindow()->findChild<QMenu*>(QStringLiteral("MenuEdit"));
    ASSERT_NE(edit, nullptr);
    QStringList shown;
    for (QAction* a : edit->actions())
        if (a->isVisible()) shown << a->text();
    EXPECT_TRUE(shown.contains(QStringLiteral("导出到Excel")));
    EXPECT_FALSE(shown.contains(QStringLiteral("导出到文本文件")));
    closeShown(f);
}

// Without a database the print and the designer stop with "数据库连接失败!".
TEST_F(StockWindowTest, NoDatabase) {
    reportframe::ReportEnv e = reportEnv();
    e.db = nullptr;
    ReportResultWindow w(e, currentStockReport(StockKind::Finished, Figures{}));
    kv::setConnectionString(QStringLiteral("sqlite:") + scratch(QStringLiteral("missing/none.kv")));
    EXPECT_FALSE(w.printToPdf(scratch(QStringLiteral("x.pdf"))));
    EXPECT_EQ(box.last(), QStringLiteral("数据库连接失败!"));
    box.clear();
    EXPECT_FALSE(w.designTemplate());
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("数据库连接失败!")});
}

// Export: the visible columns, the header row and the stored texts; a cancelled dialog does nothing.
TEST_F(StockWindowTest, ExportWritesTheVisibleColumns) {
    ReportFindWindow* f = run(StockKind::Finished);
    ReportResultWindow* w = f->resultWindow();
    const QString xlsx = scratch(QStringLiteral("stock.xlsx")), txt = scratch(QStringLiteral("stock.txt"));
    w->chooseSaveFile = [&](const QString& filter) {
        return filter.contains(QLatin1String("xlsx")) ? xlsx : txt;
    };
    EXPECT_TRUE(w->exportToExcel());
    EXPECT_TRUE(w->exportToText());
    EXPECT_EQ(box.texts(), (QStringList{QStringLiteral("导出成功!"), QStringLiteral("导出成功!")}));
    QFile x(xlsx);
    ASSERT_TRUE(x.open(QIODevice::ReadOnly));
    EXPECT_EQ(x.read(2), QByteArray("PK"));
    QFile t(txt);
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(t.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0].split(u'\t').size(), 15);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("仓库\t库位\t物料代码")));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("单价\t金额")));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("W1\t\tA10\t胡桃木地板")));
    // figures as the grid shows them, a line's and the total's
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral("5\t50\t18\t55\t990"))) << lines[3].toStdString();
    EXPECT_TRUE(lines[4].endsWith(QStringLiteral("11\t110\t39.6\t\t2,070"))) << lines[4].toStdString();
    box.clear();
    w->chooseSaveFile = [](const QString&) { return QString(); };
    EXPECT_FALSE(w->exportToExcel());
    EXPECT_TRUE(box.texts().isEmpty());
    closeShown(f);
}

// Export suggests the report's title as the file's name, first in the user's documents folder, then
// in the folder the last export went to.
TEST_F(StockWindowTest, ExportSuggestsTheTitleInTheLastFolder) {
    kv::saveAppSetting(QStringLiteral("Vusk"), QStringLiteral("Paths"), QStringLiteral("ExportFolder"),
                       QString());
    ReportFindWindow* f = run(StockKind::Finished);
    ReportResultWindow* w = f->resultWindow();
    kvreport::FileDialogScript dialog;
    const QString first = scratch(QStringLiteral("exports/a.xlsx"));
    QDir().mkpath(QFileInfo(first).absolutePath());
    dialog.answer(first);
    EXPECT_TRUE(w->exportToExcel());
    // the documents folder, or the home folder where there is none
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString start = QFileInfo(documents).isDir() ? documents : QDir::homePath();
    EXPECT_EQ(dialog.lastSuggested(), QDir(start).filePath(QStringLiteral("即时库存.xlsx")));
    EXPECT_EQ(dialog.lastFilter(), QStringLiteral("Excel文件(*.xlsx)"));
    dialog.answer(QString());
    EXPECT_FALSE(w->exportToExcel());
    EXPECT_EQ(dialog.lastSuggested(),
              QFileInfo(first).absoluteDir().filePath(QStringLiteral("即时库存.xlsx")));
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("导出成功!")});
    closeShown(f);
}

// Widths and frozen columns survive a reopen; the count is a whole number below the column count.
TEST_F(StockWindowTest, WidthsAndFrozenColumnsSurviveAReopen) {
    ReportFindWindow* f = run(StockKind::Finished);
    ReportResultWindow* w = f->resultWindow();
    const int preset = w->grid()->columnWidth(3);
    w->grid()->setColumnWidth(3, preset + 40);
    const std::pair<const char*, int> answers[] = {{"2.5", 2}, {" 3 ", 3}, {"-1", 3}, {"17", 3},
                                                   {"abc", 3}, {"", 3},    {"3.5", 4}};
    for (const auto& [answer, frozen] : answers) {
        w->setLockedColumns(QString::fromLatin1(answer));
        EXPECT_EQ(w->lockedColumns(), frozen) << answer;
    }
    w->askText = [](const QString& prompt, const QString& proposed) -> std::optional<QString> {
        EXPECT_EQ(prompt, QStringLiteral("请输入锁定列数(整型)"));
        EXPECT_EQ(proposed, QStringLiteral("4"));
        return std::nullopt;
    };
    EXPECT_FALSE(w->lockColumns());
    closeShown(f);
    EXPECT_EQ(kv::IniFile(reportframe::LibraryValues::read().settingsFile())
                  .read(QStringLiteral("LockCols"), QStringLiteral("ReportA60")),
              QStringLiteral("4"));

    ReportFindWindow* again = run(StockKind::Finished);
    ReportResultWindow* w2 = again->resultWindow();
    EXPECT_EQ(w2->grid()->columnWidth(3), preset + 40);
    EXPECT_EQ(w2->lockedColumns(), 4);
    ASSERT_NE(w2->grid()->frozenView(), nullptr);
    EXPECT_TRUE(w2->grid()->frozenView()->isColumnHidden(4));
    EXPECT_FALSE(w2->grid()->frozenView()->isColumnHidden(3));
    w2->restoreDefaultWidths();
    EXPECT_EQ(w2->grid()->columnWidth(3), preset);
    closeShown(again);
}

// Grid printing: the margins of the preview are kept under the id it printed, with the defaults
// for an id that has none; every page carries its number.
TEST_F(StockWindowTest, GridPrintingKeepsMarginsPerId) {
    ReportFindWindow* f = run(StockKind::Finished, 2);
    ReportResultWindow* w = f->resultWindow();
    EXPECT_EQ(w->gridDocument().margins(), kvreport::GridMargins{});
    ASSERT_TRUE(w->preview());
    kvreport::GridPrintWindow* print = w->gridPrintWindow();
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->windowTitle(), QStringLiteral("报表打印"));
    const kvreport::GridMargins wanted{1000, 800, 1200, 600, 1};
    print->askMargins = [&](const kvreport::GridMargins& m) -> std::optional<kvreport::GridMargins> {
        EXPECT_EQ(m, kvreport::GridMargins{});
        return wanted;
    };
    print->pageSetup();
    print->close();
    EXPECT_EQ(kvreport::PrintMarginStore(db).read(60), wanted);
    EXPECT_EQ(kvreport::PrintMarginStore(db).read(61), kvreport::GridMargins{});
    const QString pdf = scratch(QStringLiteral("grid.pdf"));
    ASSERT_TRUE(w->printToPdf(pdf));
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("第\\s*1\\s*页\\s+共\\s*1\\s*页"))));
    EXPECT_TRUE(text.contains(QStringLiteral("即时库存(存量)")));
    closeShown(f);
}

// A failed run leaves the rows of the last good one; a cancelled run returns at once and gives nothing.
TEST_F(StockWindowTest, FailedAndCancelledRunsLeaveTheShownRows) {
    ReportFindWindow* f = run(StockKind::Finished);
    ReportResultWindow* w = f->resultWindow();
    ASSERT_EQ(w->model()->rowCount(), 4);
    db.exec("DROP VIEW vDBTimeStock");
    EXPECT_FALSE(f->refresh());
    EXPECT_EQ(box.texts().size(), 1);
    EXPECT_EQ(w->model()->rowCount(), 4);

    reportframe::QueryRunner::onWait() = [](reportframe::WaitWindow* wait) { wait->cancelButton()->click(); };
    const reportframe::QueryOutcome out = reportframe::QueryRunner::run(
        nullptr, reportframe::connectionFactory(reportEnv()),
        [](kv::Database&, const reportframe::CancelFlag& cancel) {
            while (!cancel) QThread::msleep(5);
            return reportframe::ReportResult{{{{QStringLiteral("x")}, reportframe::RowKind::Data}}, {}};
        });
    reportframe::QueryRunner::onWait() = nullptr;
    EXPECT_TRUE(out.cancelled);
    EXPECT_FALSE(out.ok);
    EXPECT_TRUE(out.result.rows.isEmpty());
    closeShown(f);
}

// The picking mode: 下推 hands the chosen items, with their units, to this session's buffer and
// closes the window; the total row is never handed over.
TEST_F(StockWindowTest, PushDownHandsTheChosenItemsOver) {
    db.exec("UPDATE ICItem SET fUnitId = 3 WHERE fitemid = ?", {a10});
    ReportFindWindow* f = makeCurrentStockWindow(reportEnv(), StockKind::Finished, 0, nullptr, true);
    f->panel()->clearCriteria();
    ASSERT_TRUE(showRun(f));
    ReportResultWindow* w = f->resultWindow();
    ASSERT_NE(w->action(QStringLiteral("MenuEditDown")), nullptr);
    EXPECT_FALSE(w->action(QStringLiteral("MenuEditDown"))->isVisible());
    w->setPickMode(true);
    EXPECT_TRUE(w->action(QStringLiteral("MenuEditDown"))->isVisible());
    EXPECT_FALSE(w->action(QStringLiteral("Preview"))->isVisible());
    for (int r : {0, 2, 3})
        w->grid()->selectionModel()->select(w->model()->index(r, 1),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_TRUE(w->pushDown());
    EXPECT_FALSE(w->isVisible());
    const QList<kv::basedata::ItemInputRow> picked = kv::basedata::ItemInputBuffer::read(db);
    ASSERT_EQ(picked.size(), 2);
    EXPECT_EQ(picked[0].itemId, a1);
    EXPECT_EQ(picked[0].unitId, 0);
    EXPECT_EQ(picked[1].itemId, a10);
    EXPECT_EQ(picked[1].unitId, 3);
    EXPECT_EQ(picked[1].stockId, 0);
    EXPECT_TRUE(picked[1].qty.isZero());
    flushDeletes();
}

// The base-data picker gets the rights of the user and the user's groups; an administrator none.
TEST_F(StockWindowTest, PickerTakesTheSessionsRights) {
    EXPECT_EQ(reportframe::sessionRightsText(db), QString());
    userWith({QStringLiteral("R07")});
    db.exec("INSERT INTO tblUserGroup (fGroupId, fGroupName) VALUES (10, '仓库组')");
    db.exec("INSERT INTO tblUserGroupRelation (fUserId, fGroupId) VALUES (2, 10)");
    db.exec(
        "INSERT INTO tblGroupPrivillenge (fuserid, fPrivillengeId) SELECT 10, fitemid FROM "
        "tblSystemPrivillenge WHERE fNumber = 'W05'");
    EXPECT_EQ(reportframe::sessionRightsText(db), QStringLiteral(",R07,W05,"));
}

// A run may choose its report id and hide columns (as per-warehouse reports do); the id counts even
// when the run fails.
TEST_F(StockWindowTest, ARunChoosesItsIdAndHiddenColumns) {
    reportframe::ReportDef def = currentStockReport(StockKind::Finished, Figures{2, 2});
    def.reportIdFor = [](const reportframe::Criteria& c) { return c.sort == 1 ? 160 : 60; };
    def.hiddenFor = [](const reportframe::Criteria& c) { return c.sort == 1 ? QList<int>{2} : QList<int>{}; };
    auto* f = new ReportFindWindow(reportEnv(), currentStockFind(StockKind::Finished), def);
    f->panel()->clearCriteria();
    f->panel()->sortButtons()[1]->setChecked(true);
    ASSERT_TRUE(f->runQuery());
    ReportResultWindow* w = f->resultWindow();
    EXPECT_EQ(w->context().reportId, 160);
    EXPECT_TRUE(w->grid()->isColumnHidden(2));
    EXPECT_EQ(w->printRequest().table.rows[0].size(), 14);
    f->panel()->sortButtons()[0]->setChecked(true);
    ASSERT_TRUE(f->runQuery());
    EXPECT_EQ(w->context().reportId, 60);
    EXPECT_FALSE(w->grid()->isColumnHidden(2));
    f->panel()->sortButtons()[1]->setChecked(true);
    db.exec("DROP VIEW vDBTimeStock");
    EXPECT_FALSE(f->runQuery());
    EXPECT_EQ(w->context().reportId, 160);
    f->unload();
    flushDeletes();
}
