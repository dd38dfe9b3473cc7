// What the trade reports show, print and export of a figure: the same text everywhere, a zero as
// the column's format shows it, figures exported as numbers.
#include <QDateEdit>
#include <QLabel>

#include "common/msgbox.h"
#include "reports/frame/resultwindow.h"
#include "reports/testsupport/reportwindowtest.h"
#include "reports/testsupport/xlsxcells.h"
#include "reports/trade/purchasereports.h"
#include "reports/trade/salesreports.h"
#include "reports/trade/tests/profilefixture.h"

using namespace tradereport;
using reportframe::ReportFindWindow;
using reportframe::ReportResultWindow;

class TradeShownTest : public reporttest::ProfileFixture {
protected:
    struct Report {
        const char* name;
        std::function<ReportFindWindow*()> make;
    };
    QList<Report> reports() {
        return {{"采购订单明细表",
                 [this] { return makePurchaseWindow(reportEnv(), PurchaseReport::OrderDetail); }},
                {"发货情况表", [this] { return makeSalesWindow(reportEnv(), SalesReport::Delivery); }}};
    }
    ReportFindWindow* run(const Report& r, const QDate& from, const QDate& to) {
        ReportFindWindow* f = r.make();
        EXPECT_TRUE(reporttest::runShown(f, from, to)) << box.last().toStdString();
        return f;
    }
    kv::MsgBoxScript box;
};

// A zero under "#,###" or "#,###.##" shows empty, as the grid shows every zero it is not asked to
// show: 入库数 of the order line nothing was received against, 入库支数 and 入库重量 of the orders
// nothing was received for.
TEST_F(TradeShownTest, ZeroFiguresShowEmpty) {
    struct Case {
        int report, row, column;
        const char* stored;
    };
    const Case cases[] = {{0, 1, 13, "0"}, {1, 0, 5, "0"}, {1, 0, 10, "0"}, {1, 2, 5, "0"}};
    for (const Case& c : cases) {
        ReportFindWindow* f = run(reports()[c.report], {2024, 2, 1}, {2024, 2, 29});
        ReportResultWindow* w = f->resultWindow();
        EXPECT_EQ(w->model()->stored(c.row, c.column), QString::fromLatin1(c.stored))
            << reports()[c.report].name;
        EXPECT_EQ(w->model()->shown(c.row, c.column), QString())
            << reports()[c.report].name << " " << c.column;
        // printed as shown
        EXPECT_EQ(reporttest::printedCell(db, *w, c.row, c.column), QString()) << reports()[c.report].name;
        reporttest::closeShown(f);
    }
}

// The seeded templates' text fields print a figure as its column shows it (grouped, its decimals),
// not the stored text.
TEST_F(TradeShownTest, PrintedFiguresAreThoseOfTheScreen) {
    struct Case {
        int report, row, column;
        const char* shown;
    };
    const Case cases[] = {{0, 0, 12, "14,400"}, {0, 3, 12, "16,200"}, {1, 1, 4, "50"}};
    for (const Case& c : cases) {
        ReportFindWindow* f = run(reports()[c.report], {2024, 2, 1}, {2024, 2, 29});
        ReportResultWindow* w = f->resultWindow();
        EXPECT_EQ(w->model()->shown(c.row, c.column), QString::fromUtf8(c.shown)) << reports()[c.report].name;
        EXPECT_EQ(reporttest::printedCell(db, *w, c.row, c.column), QString::fromUtf8(c.shown))
            << reports()[c.report].name << " " << c.column;
        reporttest::closeShown(f);
    }
}

// The spreadsheet holds figures as numbers in their column's format, texts as texts and days as
// dates; a zero the grid shows empty is an empty cell.
TEST_F(TradeShownTest, ExportWritesNumbersTextsAndDates) {
    ReportFindWindow* f = run(reports()[0], {2024, 2, 1}, {2024, 2, 29});
    ReportResultWindow* w = f->resultWindow();
    const QString path = scratch(QStringLiteral("shown.xlsx"));
    w->chooseSaveFile = [path](const QString&) { return path; };
    ASSERT_TRUE(w->exportToExcel());
    const QMap<QString, reporttest::XlsxCell> cells = reporttest::xlsxCells(path);
    // header row 1; grid row 0 is sheet row 2; grid column 0 is hidden, so column c is sheet column c - 1
    auto at = [&](int row, int column) { return cells.value(reporttest::cellRef(row + 1, column - 1)); };
    EXPECT_EQ(at(0, 12).type, QStringLiteral("n"));
    EXPECT_EQ(at(0, 12).value, QStringLiteral("14400"));
    EXPECT_EQ(at(0, 12).format, QStringLiteral("#,##0"));
    EXPECT_EQ(at(0, 3).type, QStringLiteral("s"));  // the supplier
    EXPECT_EQ(at(0, 2).type, QStringLiteral("n"));  // the order day
    EXPECT_EQ(at(0, 2).format, QStringLiteral("yyyy-mm-dd"));
    EXPECT_EQ(at(0, 2).value, QStringLiteral("45327"));  // 2024-02-05
    EXPECT_EQ(at(0, 1).type, QStringLiteral("s"));       // the order number stays a text
    EXPECT_EQ(at(1, 13).type, QString());                // 入库数 0 of the second line: no cell
    EXPECT_EQ(at(0, 13).type, QStringLiteral("n"));
    EXPECT_EQ(at(3, 1).type, QStringLiteral("s"));  // 合计
    reporttest::closeShown(f);
}

// A second run with other dates (过滤, then 确定) shows the heading of its own dates above its rows.
TEST_F(TradeShownTest, HeadingFollowsTheRowsAfterFilter) {
    for (const Report& r : reports()) {
        ReportFindWindow* f = run(r, {2024, 2, 1}, {2024, 2, 29});
        ReportResultWindow* w = f->resultWindow();
        reporttest::setDates(f, {2024, 2, 10}, {2024, 2, 28});
        ASSERT_TRUE(f->runQuery());
        EXPECT_TRUE(w->headingLine()->text().contains(QStringLiteral("2024-02-10"))) << r.name;
        EXPECT_FALSE(w->headingLine()->text().contains(QStringLiteral("2024-02-01"))) << r.name;
        EXPECT_EQ(w->context().headings[0], QStringLiteral("2024-02-10")) << r.name;
        reporttest::closeShown(f);
    }
}
