// What the raw-material reports print of a figure and the heading above their rows.
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>

#include "common/msgbox.h"
#include "reports/rawmaterial/purchasesummary.h"
#include "reports/rawmaterial/rawbalance.h"
#include "reports/testsupport/rawmaterialfixture.h"
#include "reports/testsupport/reportwindowtest.h"

using reportframe::Criterion;

using namespace yclreport;
using reportframe::ReportFindWindow;
using reportframe::ReportResultWindow;

class RawShownTest : public reporttest::RawMaterialFixture {
protected:
    ReportFindWindow* run(ReportFindWindow* f, const QDate& from, const QDate& to) {
        EXPECT_TRUE(reporttest::runShown(f, from, to)) << box.last().toStdString();
        return f;
    }
    kv::MsgBoxScript box;
};

// The seeded templates' text fields print a figure as its column shows it: 采购订单汇总表's amount
// 1200 prints "1,200.00", on its data row and its total row, per supplier and per item.
TEST_F(RawShownTest, PrintedFiguresAreThoseOfTheScreen) {
    struct Case {
        bool itemOnly;
        int row, column;
        const char* shown;
    };
    const Case cases[] = {
        {false, 0, 8, "1,200.00"}, {false, 1, 8, "1,200.00"}, {true, 1, 8, "1,200.00"}, {true, 0, 6, "200"}};
    for (const Case& c : cases) {
        ReportFindWindow* f = makePurchaseOrderWindow(reportEnv(), nullptr);
        f->panel()->check(Criterion::ItemOnly)->setChecked(c.itemOnly);
        run(f, {2024, 1, 1}, {2024, 2, 1});
        ReportResultWindow* w = f->resultWindow();
        EXPECT_EQ(w->model()->shown(c.row, c.column), QString::fromUtf8(c.shown));
        EXPECT_EQ(reporttest::printedCell(db, *w, c.row, c.column), QString::fromUtf8(c.shown))
            << c.itemOnly << " " << c.row << " " << c.column;
        reporttest::closeShown(f);
    }
}

// After 过滤 with a new start the heading above the grid and the printed heading name the new
// range, in each report.
TEST_F(RawShownTest, HeadingFollowsTheRowsAfterFilter) {
    const QList<std::function<ReportFindWindow*()>> makes{
        [this] { return makeRawBalanceWindow(reportEnv(), nullptr); },
        [this] { return makePurchaseOrderWindow(reportEnv(), nullptr); },
        [this] { return makePurchaseReceiptWindow(reportEnv(), nullptr); }};
    for (const auto& make : makes) {
        ReportFindWindow* f = run(make(), {2024, 1, 1}, {2024, 2, 29});
        ReportResultWindow* w = f->resultWindow();
        const QString first = w->headingLine()->text();
        w->action(QStringLiteral("Filter"))->trigger();
        f->panel()->date(0)->setDate({2024, 2, 1});
        ASSERT_TRUE(f->runQuery());
        const QString shown = f->panel()->date(0)->text();
        EXPECT_TRUE(w->headingLine()->text().contains(shown)) << w->headingLine()->text().toStdString();
        EXPECT_NE(w->headingLine()->text(), first);
        EXPECT_EQ(w->context().headings[0], shown);
        reporttest::closeShown(f);
    }
}
