/*
 * Runs the report table of clsReport through the shared checks of reporttest and compares the
 * results with lists written out here. Two tests match the criteria a query reads with those its
 * panel offers, and the cells of a row with the report's columns. The other three build the
 * criteria windows and look at their tab, what stands beside it, and their frames. TradeFixture
 * supplies the database and the report environment, and its data decides which reports have rows
 * to check.
 */
#include "reports/testsupport/criteriaagreement.h"

#include <QCheckBox>
#include <QDateEdit>

#include "common/msgbox.h"
#include "reports/testsupport/criteriashapes.h"
#include "reports/testsupport/criteriatabs.h"
#include "reports/trade/profilestock.h"
#include "reports/trade/salesreports.h"
#include "reports/trade/tests/tradefixture.h"
#include "reports/trade/tradeentry.h"
#include "ui/twips.h"

using reportframe::Criterion;

namespace {

using TradeCriteriaTest = reporttest::TradeFixture;

// Every report of the library reads only the criteria its panels offer: a query reading any other
// would silently leave that filter at its default.
TEST_F(TradeCriteriaTest, QueriesReadOnlyTheCriteriaTheirPanelsOffer) {
    // Besides returning what each report read, the helper does the checking itself, so this test
    // only adds one look at a single entry of its result.
    const QList<reporttest::CriteriaUse> uses =
        reporttest::checkedCriteriaUses(tradereport::clsReport::table(), reportEnv(), db);
    // the die register reads its state boxes
    const reporttest::CriteriaUse* dies = reporttest::useOf(uses, "mjReport2");
    // Asserted, not expected, because the next line dereferences the entry and a missing
    // "mjReport2" would crash the run instead of failing it.
    ASSERT_NE(dies, nullptr);
    EXPECT_TRUE(dies->read.count(Criterion::DieStored));
}

// Every report's rows have one cell per column of its record: a column added on one side only fails here.
TEST_F(TradeCriteriaTest, EveryReportsRowsHaveACellPerColumn) {
    // The result names the reports that returned rows. A report without rows has no cells to
    // count, so the loop below pins the names that must be present; otherwise an emptier fixture
    // would let the shape check pass without checking them.
    const QStringList withRows =
        reporttest::checkedRowShapes(tradereport::clsReport::table(), reportEnv(), db);
    // the fixture gives these reports rows, so their shapes are checked
    for (const char* name :
         {"dailySaleReport", "saleBetweenReport", "saleBetweenReport2", "find5", "lbFind1", "custWL",
          "suppWL", "lbFind2", "lbFind3", "order3", "order5", "order6", "suppFind1", "custFind1"})
        EXPECT_TRUE(withRows.contains(QLatin1String(name))) << name;
}

// Every criteria window of the library shows its fields on one tab "条件".
TEST_F(TradeCriteriaTest, EachCriteriaWindowShowsItsTab) {
    // A key is the method name, a space and the window's object name. The window name alone would
    // not do: frmTimeStockFind, frmLBFInd1 and frmLBFInd3 each serve two methods here, and a map
    // keyed by them would lose entries.
    const QStringList windows{"timeStock frmTimeStockFind",
                              "timeStock1 frmTimeStockFind",
                              "dailySaleReport frmDailySale",
                              "saleBetweenReport frmDailyBetweenSale",
                              "saleBetweenReport2 frmEmperSaleFind",
                              "itemInOutReport frmItemInOutSum",
                              "scItemInOutReport frmSCItemInOutSum",
                              "orderOut frmOrderOut",
                              "report4 frmReportFind4",
                              "modleReport1 frmMFind1",
                              "find5 frmFind5",
                              "mjReport2 frmMFind2",
                              "lbFind1 frmLBFInd1",
                              "custWL frmLBFInd1",
                              "suppWL frmLBFInd3",
                              "lbFind2 frmLBFInd2",
                              "scFind2 frmscFInd2",
                              "lbFind3 frmLBFInd3",
                              "lbFind4 frmLBFInd4",
                              "scFind4 frmscFInd4",
                              "xcfind1 frmXCFind1",
                              "scFind3 frmSCFInd3",
                              "order1 frmOrderFind1",
                              "order2 frmOrderFind2",
                              "order3 frmOrderFind3",
                              "order4 frmOrderFind4",
                              "order5 frmOrderFind5",
                              "order6 frmOrderFind6",
                              "suppFind1 frmSuppFind1",
                              "custFind1 frmCustFind1"};
    // The whole map is compared, so a criteria window added to the table or dropped from it fails
    // here until the list above follows.
    QMap<QString, QString> expected;
    for (const QString& w : windows) expected.insert(w, QStringLiteral("条件"));
    EXPECT_EQ(reporttest::tabLines(reporttest::criteriaTabs(tradereport::clsReport::table(), reportEnv())),
              reporttest::tabLines(expected));
}

// The current-stock windows hold their condition grid on the tab and the saved schemes beside it;
// 发货情况表 keeps 启动时显示 below the tab, beside the buttons.
TEST_F(TradeCriteriaTest, WhatStandsBesideTheTab) {
    for (const tradereport::ProfileStock k :
         {tradereport::ProfileStock::Profile, tradereport::ProfileStock::RawProfile,
          tradereport::ProfileStock::Billet}) {
        // Made without a parent, so the unique_ptr is the owner and the window goes at the end of
        // each round.
        std::unique_ptr<reportframe::ReportFindWindow> f(
            tradereport::makeProfileStockWindow(reportEnv(), k, nullptr));
        SCOPED_TRACE(f->objectName().toStdString());
        auto* tabs = f->findChild<QTabWidget*>(QStringLiteral("SSTab1"));
        ASSERT_NE(tabs, nullptr);
        // Shown before the visibility check below: isVisible() stays false for a child as long as
        // its window has not been shown.
        f->show();
        ASSERT_NE(f->panel()->schemes(), nullptr);
        // The two ancestor checks tell the places apart: the grid must lie inside the tab's page,
        // the schemes outside the whole tab widget.
        EXPECT_TRUE(tabs->widget(0)->isAncestorOf(f->panel()->grid()));
        EXPECT_FALSE(tabs->isAncestorOf(f->panel()->schemes()));
        EXPECT_TRUE(f->panel()->schemes()->isVisible());
    }
    std::unique_ptr<reportframe::ReportFindWindow> out(
        tradereport::makeSalesWindow(reportEnv(), tradereport::SalesReport::Delivery, nullptr));
    auto* tabs = out->findChild<QTabWidget*>(QStringLiteral("SSTab1"));
    ASSERT_NE(tabs, nullptr);
    out->show();
    QCheckBox* tip = out->panel()->check(Criterion::ShowAtStart);
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->isVisible());
    EXPECT_FALSE(tabs->isAncestorOf(tip));
    // The date field is the counterpart to the check box: it does sit on the tab, so the line
    // above cannot pass merely because the tab is empty.
    EXPECT_TRUE(tabs->isAncestorOf(out->panel()->date(0)));
    // Ticks the box and reads it back through criteria(), which shows that a box standing outside
    // the tab is still collected with the other criteria.
    tip->setChecked(true);
    EXPECT_TRUE(out->panel()->criteria().check(Criterion::ShowAtStart));
}

// Every criteria window of the library is a fixed dialog, some of a size of their own, centred each
// time it opens.
TEST_F(TradeCriteriaTest, CriteriaWindowsAreFixedDialogs) {
    // Collects the message texts while the windows are built, so that the last line can require
    // that none appeared.
    kv::MsgBoxScript box;
    // The sizes are written in twips and divided down to pixels, the unit of a QSize for a widget.
    const QSize movement = QSize(6360, 3225) / kvui::kTwipsPerPixel;
    const QSize balance = QSize(5970, 2565) / kvui::kTwipsPerPixel;
    // Maps each window to the size expected of it. A default QSize, which is invalid, marks a
    // window without a size of its own; the three groups after the loop carry real sizes.
    QMap<QString, QSize> fixed;
    for (const char* w : {"timeStock frmTimeStockFind",
                          "timeStock1 frmTimeStockFind",
                          "dailySaleReport frmDailySale",
                          "saleBetweenReport frmDailyBetweenSale",
                          "saleBetweenReport2 frmEmperSaleFind",
                          "orderOut frmOrderOut",
                          "report4 frmReportFind4",
                          "modleReport1 frmMFind1",
                          "find5 frmFind5",
                          "mjReport2 frmMFind2",
                          "lbFind1 frmLBFInd1",
                          "custWL frmLBFInd1",
                          "suppWL frmLBFInd3",
                          "scFind2 frmscFInd2",
                          "lbFind3 frmLBFInd3",
                          "order1 frmOrderFind1",
                          "order2 frmOrderFind2",
                          "order3 frmOrderFind3",
                          "order4 frmOrderFind4",
                          "order5 frmOrderFind5",
                          "order6 frmOrderFind6",
                          "suppFind1 frmSuppFind1",
                          "custFind1 frmCustFind1"})
        fixed.insert(QString::fromLatin1(w), QSize());
    fixed.insert("lbFind2 frmLBFInd2", QSize(8685, 4920) / kvui::kTwipsPerPixel);
    for (const char* w :
         {"lbFind4 frmLBFInd4", "scFind4 frmscFInd4", "xcfind1 frmXCFind1", "scFind3 frmSCFInd3"})
        fixed.insert(QString::fromLatin1(w), movement);
    for (const char* w : {"itemInOutReport frmItemInOutSum", "scItemInOutReport frmSCItemInOutSum"})
        fixed.insert(QString::fromLatin1(w), balance);
    // The 23 windows without a size, lbFind2, the four of the movement size and the two of the
    // balance size make 30 entries, the same keys as in the tab test. A new window belongs in both
    // lists.
    reporttest::expectCriteriaWindowFrames(tradereport::clsReport::table(), reportEnv(), fixed, {});
    EXPECT_TRUE(box.texts().isEmpty()) << box.last().toStdString();
}

}  // namespace
