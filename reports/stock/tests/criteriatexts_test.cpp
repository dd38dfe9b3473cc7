#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "common/msgbox.h"
#include "reports/frame/findwindow.h"
#include "reports/stock/billsummary.h"
#include "reports/stock/currentstock.h"
#include "reports/stock/outputsummary.h"
#include "reports/stock/salessummary.h"
#include "reports/stock/stocknotice.h"
#include "reports/testsupport/reportwindowtest.h"
#include "reports/testsupport/stockreportfixture.h"

using namespace stockreport;

namespace {

class CriteriaTextsTest : public reporttest::StockReportFixture {
protected:
    static QStringList labels(QWidget* w) {
        QStringList out;
        for (QLabel* l : w->findChildren<QLabel*>()) out << l->text();
        return out;
    }
    kv::MsgBoxScript box;
};

// The current-stock criteria windows (finished goods and raw materials) lay the grid and the two
// sort options on their one tab "查询条件", where a click chooses the sort.
TEST_F(CriteriaTextsTest, CurrentStockCriteriaSitOnTheirTab) {
    for (StockKind kind : {StockKind::Finished, StockKind::RawMaterial}) {
        reportframe::ReportFindWindow* f = makeCurrentStockWindow(reportEnv(), kind, 0, nullptr);
        SCOPED_TRACE(f->objectName().toStdString());
        auto* tabs = f->findChild<QTabWidget*>(QStringLiteral("SSTab1"));
        ASSERT_NE(tabs, nullptr);
        ASSERT_EQ(tabs->count(), 1);
        EXPECT_EQ(tabs->tabText(0), QStringLiteral("查询条件"));
        EXPECT_TRUE(tabs->widget(0)->isAncestorOf(f->findChild<QTableView*>()));
        QList<QRadioButton*> sorts = tabs->widget(0)->findChildren<QRadioButton*>();
        ASSERT_EQ(sorts.size(), 2);
        f->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
        QTest::mouseClick(sorts[1], Qt::LeftButton);
        EXPECT_TRUE(sorts[1]->isChecked());
        EXPECT_EQ(f->panel()->criteria().sort, 1);
        f->unload();
        reporttest::flushDeletes();
    }
}

// The monthly summaries (the team output and receipt summaries on their shared criteria, and the
// sales summary) write "至:" between the bounds and "单据状态:" before the status, as their
// windows have them.
TEST_F(CriteriaTextsTest, SummaryCriteriaKeepTheirColons) {
    using Make = reportframe::ReportFindWindow* (*)(const reportframe::ReportEnv&, QWidget*);
    for (Make make :
         {Make(makeTeamOutputWindow), Make(makeReceiptSummaryWindow), Make(makeSalesSummaryWindow)}) {
        reportframe::ReportFindWindow* f = make(reportEnv(), nullptr);
        SCOPED_TRACE(f->objectName().toStdString());
        const QStringList l = labels(f->panel());
        EXPECT_TRUE(l.contains(QStringLiteral("至:"))) << l.join(u' ').toStdString();
        EXPECT_FALSE(l.contains(QStringLiteral("至")));
        EXPECT_TRUE(l.contains(QStringLiteral("单据状态:")));
        EXPECT_FALSE(l.contains(QStringLiteral("单据状态：")));
        f->unload();
        reporttest::flushDeletes();
    }
}

// The stock-level comparison's criteria window writes "至：" before the second box (its result
// window's own panel keeps "至").
TEST_F(CriteriaTextsTest, NoticeCriteriaWriteTheirRangeWord) {
    reportframe::ReportFindWindow* f = makeNoticeWindow(reportEnv(), nullptr);
    const QStringList l = labels(f->panel());
    EXPECT_TRUE(l.contains(QStringLiteral("至："))) << l.join(u' ').toStdString();
    EXPECT_FALSE(l.contains(QStringLiteral("至")));
    f->unload();
    reporttest::flushDeletes();
}

// The bill summary's criteria line joins its texts as they stand: "截止日期： " with its blank.
TEST_F(CriteriaTextsTest, BillSummaryCriteriaLine) {
    reportframe::ReportResultWindow* w = makeBillSummaryWindow(reportEnv(), nullptr);
    auto* bar = w->findChild<BillSummaryBar*>();
    ASSERT_NE(bar, nullptr);
    bar->panel()->date(0)->setDate(QDate(2024, 2, 1));
    bar->panel()->date(1)->setDate(QDate(2024, 2, 29));
    QTest::mouseClick(bar->findChild<QPushButton*>(QStringLiteral("cmdXPOK")), Qt::LeftButton);
    EXPECT_EQ(w->headingLine()->text(),
              QStringLiteral("起始日期：2024-02-01截止日期： 2024-02-29\r\n物料代码： 全部"));
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
    w->close();
    reporttest::flushDeletes();
}

}  // namespace
