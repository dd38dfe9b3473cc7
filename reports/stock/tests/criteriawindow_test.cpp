#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>

#include "common/msgbox.h"
#include "reports/stock/balancereport.h"
#include "reports/stock/clsreport.h"
#include "reports/stock/currentstock.h"
#include "reports/stock/detailreport.h"
#include "reports/stock/salessummary.h"
#include "reports/testsupport/criteriashapes.h"
#include "reports/testsupport/criteriatabs.h"
#include "reports/testsupport/reportwindowtest.h"
#include "reports/testsupport/stockreportfixture.h"
#include "ui/twips.h"

using reportframe::ReportFindWindow;
using reportframe::ReportResultWindow;

namespace {

using StockCriteriaWindowTest = reporttest::StockReportFixture;

// Each criteria window shows the one tab its record gives, holding its fields, or none.
TEST_F(StockCriteriaWindowTest, EachCriteriaWindowShowsItsTab) {
    const QMap<QString, QString> expected{
        {"timeStock frmTimeStockFind", "查询条件"},
        {"inOutDaily frmInOutDailyReportFind", "条件"},
        {"inOutDateReport frmInOUtDateReportFind", "条件"},
        {"inOutSum ItemInOutDateFind", "条件"},
        {"inOutSumDate ItemInOutDateFind", "条件"},
        {"inOutSumByPeriod frmInOutSumReportFind", ""},
        {"goodsInOutSum frmGoodsSumFind", ""},
        {"goodsNotice frmNoticeFind", "条件"},
        {"goodsInOutDetail frmGoodsInOutDetailFind", "条件"},
        {"goodsDetailByItem frmGoodsDetailByItemFind", "条件"},
        {"report1 frmFind1", "条件"},
        {"report3 frmFind3", "条件"},
        {"report5 frmFind5", "条件"},
        {"report7 frmFind7", "条件"},
        {"report9 frmFind9", "条件"},
        {"timeStockYCL frmTimeStockFindYCL", "查询条件"},
    };
    EXPECT_EQ(reporttest::tabLines(reporttest::criteriaTabs(stockreport::clsReport::table(), reportEnv())),
              reporttest::tabLines(expected));
}

// The criteria windows are fixed dialogs, some of a size of their own, centred each time they open;
// the team output and receipt summaries' window may be resized.
TEST_F(StockCriteriaWindowTest, CriteriaWindowsAreFixedDialogsButTheTeamSummaries) {
    kv::MsgBoxScript box;
    const QSize sales = QSize(6015, 4170) / kvui::kTwipsPerPixel;
    const QMap<QString, QSize> fixed{
        {"timeStock frmTimeStockFind", {}},
        {"inOutDaily frmInOutDailyReportFind", {}},
        {"inOutDateReport frmInOUtDateReportFind", {}},
        {"inOutSum ItemInOutDateFind", {}},
        {"inOutSumDate ItemInOutDateFind", {}},
        {"inOutSumByPeriod frmInOutSumReportFind", {}},
        {"goodsInOutSum frmGoodsSumFind", {}},
        {"goodsNotice frmNoticeFind", {}},
        {"goodsInOutDetail frmGoodsInOutDetailFind", QSize(5820, 5385) / kvui::kTwipsPerPixel},
        {"goodsDetailByItem frmGoodsDetailByItemFind", {}},
        {"report5 frmFind5", sales},
        {"report7 frmFind7", sales},
        {"report9 frmFind9", sales},
        {"timeStockYCL frmTimeStockFindYCL", {}},
    };
    reporttest::expectCriteriaWindowFrames(stockreport::clsReport::table(), reportEnv(), fixed,
                                           {"report1 frmFind1", "report3 frmFind3"});
    EXPECT_TRUE(box.texts().isEmpty()) << box.last().toStdString();
}

// The tab takes no stop of its own: Tab walks the fields and buttons of 销售汇总表 as it does
// without the tab.
TEST_F(StockCriteriaWindowTest, TabWalksTheFieldsPastTheTab) {
    const auto walk = [this](reportframe::FindDef find) {
        ReportFindWindow w(reportEnv(), std::move(find), stockreport::salesSummaryReport({}));
        w.show();
        QApplication::setActiveWindow(&w);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        return reporttest::tabWalk(&w);
    };
    reportframe::FindDef plain = stockreport::salesSummaryFind();
    ASSERT_EQ(plain.tab, QStringLiteral("条件"));
    plain.tab.clear();
    const QStringList onTab = walk(stockreport::salesSummaryFind());
    EXPECT_EQ(onTab, walk(plain));
    EXPECT_FALSE(onTab.contains(QStringLiteral("QTabBar")));
    EXPECT_TRUE(onTab.contains(QStringLiteral("cmdXPOK")));
    EXPECT_TRUE(onTab.contains(QStringLiteral("cmdXPClose")));
}

// However its criteria window goes after 过滤 (取消, Esc, 确定), the report window is the active one
// again, not the window the report was opened from: for a criteria window 过滤 shows modally (即时库存)
// and for one it shows beside the result (收发明细表).
TEST_F(StockCriteriaWindowTest, TheReportStaysInFrontWhenItsCriteriaWindowGoes) {
    kv::MsgBoxScript box;
    QWidget pad;
    pad.setObjectName(QStringLiteral("launchPad"));
    pad.resize(400, 300);
    pad.show();
    const std::function<ReportFindWindow*()> makes[] = {
        [&] {
            return stockreport::makeCurrentStockWindow(reportEnv(), stockreport::StockKind::Finished, 0,
                                                       &pad);
        },
        [&] { return stockreport::makeMovementDetailWindow(reportEnv(), &pad); },
    };
    for (const auto& make : makes) {
        pad.activateWindow();
        ReportFindWindow* f = make();
        SCOPED_TRACE(f->objectName().toStdString());
        f->panel()->clearCriteria();
        reporttest::whenModal(f->objectName(), [](QWidget* w) {
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmdXPOK")), Qt::LeftButton);
        });
        ReportFindWindow::showModal(f);
        ReportResultWindow* result = f->resultWindow();
        ASSERT_TRUE(result->isVisible());
        ASSERT_TRUE(QTest::qWaitForWindowActive(result));
        const std::pair<const char*, std::function<void(QWidget*)>> ways[] = {
            {"取消",
             [](QWidget* w) {
                 QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmdXPClose")), Qt::LeftButton);
             }},
            {"Esc",
             [](QWidget* w) { QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_Escape); }},
            {"确定",
             [](QWidget* w) {
                 QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmdXPOK")), Qt::LeftButton);
             }},
        };
        for (const auto& [way, act] : ways) {
            SCOPED_TRACE(way);
            // 过滤 shows the criteria window, modally or not: it is answered once it is shown
            bool answered = false;
            QTimer answer;
            answer.setInterval(10);
            QObject::connect(&answer, &QTimer::timeout, [&, act = act] {
                if (answered || !f->isVisible()) return;
                answered = true;
                act(f);
            });
            answer.start();
            result->action(QStringLiteral("Filter"))->trigger();
            ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 5000));
            // the window system's answer to the hide comes later on a busy machine
            (void)QTest::qWaitFor([&] { return !f->isVisible() && QApplication::activeWindow() == result; },
                                  5000);
            EXPECT_FALSE(f->isVisible());
            EXPECT_TRUE(result->isVisible());
            EXPECT_EQ(QApplication::activeWindow(), result);
        }
        result->close();
        reporttest::flushDeletes();
    }
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
}

// 过滤 shows the criteria window over its report, whether modally (即时库存, 原材料即时库存) or beside it
// (收发存汇总表, 收发明细表): the window system is told that it belongs to the report, so it raises the
// report with it and never the launch pad above the report; the report belongs to the launch pad, not
// to its criteria window in turn, and is the active window again after 取消.
TEST_F(StockCriteriaWindowTest, FilterShowsTheCriteriaOverTheirReport) {
    kv::MsgBoxScript box;
    QWidget pad;
    pad.setObjectName(QStringLiteral("launchPad"));
    pad.resize(400, 300);
    pad.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pad));
    using stockreport::StockKind;
    const std::function<ReportFindWindow*()> makes[] = {
        [&] { return stockreport::makeCurrentStockWindow(reportEnv(), StockKind::Finished, 0, &pad); },
        [&] { return stockreport::makeCurrentStockWindow(reportEnv(), StockKind::RawMaterial, 0, &pad); },
        [&] { return stockreport::makeBalanceSummaryWindow(reportEnv(), &pad); },
        [&] { return stockreport::makeMovementDetailWindow(reportEnv(), &pad); },
    };
    for (const auto& make : makes) {
        ReportFindWindow* f = make();
        SCOPED_TRACE(f->objectName().toStdString());
        f->panel()->clearCriteria();
        reporttest::whenModal(f->objectName(), [](QWidget* w) {
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmdXPOK")), Qt::LeftButton);
        });
        ReportFindWindow::showModal(f);
        ReportResultWindow* result = f->resultWindow();
        ASSERT_TRUE(result->isVisible());
        bool answered = false;
        QWindow* criteriaOwner = nullptr;
        QWindow* reportOwner = nullptr;
        QTimer answer;
        answer.setInterval(10);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (answered || !f->isVisible()) return;
            answered = true;
            criteriaOwner = f->windowHandle()->transientParent();
            reportOwner = result->windowHandle()->transientParent();
            EXPECT_TRUE(result->isVisible());
            QTest::mouseClick(f->findChild<QPushButton*>(QStringLiteral("cmdXPClose")), Qt::LeftButton);
        });
        answer.start();
        result->action(QStringLiteral("Filter"))->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 5000));
        EXPECT_EQ(criteriaOwner, result->windowHandle());
        EXPECT_EQ(reportOwner, pad.windowHandle());
        (void)QTest::qWaitFor([&] { return !f->isVisible() && QApplication::activeWindow() == result; },
                              5000);
        EXPECT_FALSE(f->isVisible());
        EXPECT_TRUE(result->isVisible());
        EXPECT_EQ(QApplication::activeWindow(), result);
        result->close();
        reporttest::flushDeletes();
    }
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
}

}  // namespace
