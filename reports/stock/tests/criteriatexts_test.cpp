#include <QAction>
#include <QApplication>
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
#include "reports/stock/ledgerreport.h"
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

// Only the current-stock windows, whose criteria are a grid, carry 清空查询条件, and it empties the
// grid and leaves the cursor in its first row; the windows of boxes show 确定 and 取消 alone.
TEST_F(CriteriaTextsTest, OnlyTheGridWindowsClearTheirCriteria) {
    for (StockKind kind : {StockKind::Finished, StockKind::RawMaterial}) {
        reportframe::ReportFindWindow* f = makeCurrentStockWindow(reportEnv(), kind, 0, nullptr);
        SCOPED_TRACE(f->objectName().toStdString());
        EXPECT_EQ(reporttest::buttonTexts(f),
                  (QStringList{QStringLiteral("清空查询条件"), QStringLiteral("确定(&Q)"),
                               QStringLiteral("取消(&E)")}));
        f->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
        reporttest::typeCriterion(f, 1, 1, QStringLiteral("等于"), QStringLiteral("A1"));
        reporttest::typeCriterion(f, 2, 5, QStringLiteral("等于"), QStringLiteral("02"));
        QTest::mouseClick(f->findChild<QPushButton*>(QStringLiteral("cmdClearSeek")), Qt::LeftButton);
        for (const bills::CriteriaRow& r : f->panel()->grid()->rows()) EXPECT_TRUE(r.isEmpty());
        EXPECT_TRUE(f->panel()->criteria().rows.isEmpty());
        EXPECT_EQ(QApplication::focusWidget(), f->panel()->grid());
        EXPECT_EQ(f->panel()->grid()->currentRow(), 0);
        EXPECT_EQ(f->panel()->grid()->currentColumn(), int(bills::CriteriaGrid::cCaption));
        f->unload();
        reporttest::flushDeletes();
    }
    using Make = reportframe::ReportFindWindow* (*)(const reportframe::ReportEnv&, QWidget*);
    for (Make make :
         {Make(makeTeamOutputWindow), Make(makeSalesSummaryWindow), Make(makeStockLedgerWindow)}) {
        reportframe::ReportFindWindow* f = make(reportEnv(), nullptr);
        SCOPED_TRACE(f->objectName().toStdString());
        EXPECT_EQ(f->findChild<QPushButton*>(QStringLiteral("cmdClearSeek")), nullptr);
        EXPECT_EQ(reporttest::buttonTexts(f),
                  (QStringList{QStringLiteral("确定(&Q)"), QStringLiteral("取消(&E)")}));
        f->unload();
        reporttest::flushDeletes();
    }
}

// The month pickers of the summaries and of the stock ledger are read by "起始日期:" and
// "截止日期:"; the code ranges keep their word between the bounds.
TEST_F(CriteriaTextsTest, MonthPickersReadFromAndTo) {
    using Make = reportframe::ReportFindWindow* (*)(const reportframe::ReportEnv&, QWidget*);
    const struct {
        Make make;
        const char* rangeWord;
    } cases[] = {{makeTeamOutputWindow, "至:"},
                 {makeReceiptSummaryWindow, "至:"},
                 {makeSalesSummaryWindow, "至:"},
                 {makeProductSalesWindow, "至:"},
                 {makeStockLedgerWindow, "至"}};
    for (const auto& c : cases) {
        reportframe::ReportFindWindow* f = c.make(reportEnv(), nullptr);
        SCOPED_TRACE(f->objectName().toStdString());
        EXPECT_EQ(reporttest::labelBefore(f->panel()->date(0)), QStringLiteral("起始日期:"));
        EXPECT_EQ(reporttest::labelBefore(f->panel()->date(1)), QStringLiteral("截止日期:"));
        EXPECT_EQ(reporttest::labelBefore(f->panel()->codeRange(reportframe::Criterion::Item)->box(1)),
                  QString::fromUtf8(c.rangeWord));
        f->unload();
        reporttest::flushDeletes();
    }
}

// 过滤 shows the criteria again with the first field focused, as the first opening does, so that
// Enter goes on from there: in a window shown beside its result and in one shown modally.
TEST_F(CriteriaTextsTest, FilterStartsInTheFirstField) {
    reportframe::ReportFindWindow* f = makeTeamOutputWindow(reportEnv(), nullptr);
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    QWidget* first = f->panel()->firstField();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(f->panel()->date(0)->isAncestorOf(first) || first == f->panel()->date(0));
    EXPECT_EQ(QApplication::focusWidget(), first);
    QTest::mouseClick(f->findChild<QPushButton*>(QStringLiteral("cmdXPOK")), Qt::LeftButton);
    reportframe::ReportResultWindow* w = f->resultWindow();
    ASSERT_TRUE(w->isVisible());
    EXPECT_FALSE(f->isVisible());
    w->findChild<QAction*>(QStringLiteral("Filter"))->trigger();
    ASSERT_TRUE(f->isVisible());
    QApplication::setActiveWindow(f);
    EXPECT_EQ(QApplication::focusWidget(), first);
    QTest::keyClick(first, Qt::Key_Return);
    QWidget* second = QApplication::focusWidget();
    EXPECT_TRUE(second && (f->panel()->date(1)->isAncestorOf(second) || second == f->panel()->date(1)));
    reporttest::closeShown(f);

    reportframe::ReportFindWindow* stock =
        makeCurrentStockWindow(reportEnv(), StockKind::Finished, 0, nullptr);
    stock->panel()->clearCriteria();
    stock->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(stock));
    EXPECT_EQ(QApplication::focusWidget(), stock->panel()->grid());
    QTest::mouseClick(stock->findChild<QPushButton*>(QStringLiteral("cmdXPOK")), Qt::LeftButton);
    ASSERT_TRUE(stock->resultWindow()->isVisible());
    QWidget* focused = nullptr;
    reporttest::whenModal(QStringLiteral("frmTimeStockFind"), [&](QWidget* m) {
        focused = QApplication::focusWidget();
        m->close();
    });
    stock->resultWindow()->findChild<QAction*>(QStringLiteral("Filter"))->trigger();
    EXPECT_EQ(focused, stock->panel()->grid());
    reporttest::closeShown(stock);
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
}

}  // namespace
