#include "reports/testsupport/criteriaagreement.h"

#include "common/msgbox.h"
#include "reports/rawmaterial/clsyclreport.h"
#include "reports/testsupport/criteriashapes.h"
#include "reports/testsupport/criteriatabs.h"
#include "reports/testsupport/rawmaterialfixture.h"
#include "ui/twips.h"

using reportframe::Criterion;

namespace {

using RawCriteriaTest = reporttest::RawMaterialFixture;

// Every report of the library reads only the criteria its panels offer or a drill into it hands
// over: a query reading any other would silently leave that filter at its default.
TEST_F(RawCriteriaTest, QueriesReadOnlyTheCriteriaTheirPanelsOffer) {
    const QList<reporttest::CriteriaUse> uses =
        reporttest::checkedCriteriaUses(yclreport::clsReport::table(), reportEnv(), db);
    // the movement detail reads what the drills hand over, which its panel has no field for
    const reporttest::CriteriaUse* detail = reporttest::useOf(uses, "goodsInOutDetail");
    ASSERT_NE(detail, nullptr);
    EXPECT_TRUE(detail->read.count(Criterion::ItemExact));
    EXPECT_TRUE(detail->offered.count(Criterion::ItemExact));
}

// Every report's rows have one cell per column of its record: a column added on one side only fails here.
TEST_F(RawCriteriaTest, EveryReportsRowsHaveACellPerColumn) {
    const QStringList withRows = reporttest::checkedRowShapes(yclreport::clsReport::table(), reportEnv(), db);
    // the fixture gives these reports rows, so their shapes are checked
    for (const char* name : {"inOutDateReport", "inOutSum", "goodsInOutSum", "goodsBillInOutSum",
                             "goodsNotice", "goodsInOutDetail", "inOutSumDate", "goodsDetailByItem",
                             "report1", "report3", "report5", "report6", "timeStockYCL"})
        EXPECT_TRUE(withRows.contains(QLatin1String(name))) << name;
}

// Each criteria window shows the one tab its record gives, holding its fields, or none.
TEST_F(RawCriteriaTest, EachCriteriaWindowShowsItsTab) {
    const QMap<QString, QString> expected{
        {"timeStockYCL frmTimeStockFindYCL", "查询条件"},
        {"inOutDaily frmInOutDailyReportFind", "条件"},
        {"inOutDateReport frmInOUtDateReportFind", "条件"},
        {"inOutSum ItemInOutDateFind", "条件"},
        {"inOutSumDate ItemInOutDateFind", "条件"},
        {"goodsInOutSum frmGoodsSumFind", ""},
        {"goodsNotice frmNoticeFind", "条件"},
        {"goodsInOutDetail frmGoodsInOutDetailFind", "条件"},
        {"goodsDetailByItem frmGoodsDetailByItemFind", "条件"},
        {"report1 frmFind1", ""},
        {"report3 frmFind3", "条件"},
        {"report5 frmFind5", ""},
        {"report6 frmFind6", "条件"},
        {"report7 frmFind7", "条件"},
        {"report9 frmFind9", "条件"},
    };
    EXPECT_EQ(reporttest::tabLines(reporttest::criteriaTabs(yclreport::clsReport::table(), reportEnv())),
              reporttest::tabLines(expected));
}

// The criteria windows are fixed dialogs, some of a size of their own, centred each time they open;
// the windows of the supplier purchase, requisition and purchase-order summaries may be resized.
TEST_F(RawCriteriaTest, CriteriaWindowsAreFixedDialogsButThreeSummaries) {
    kv::MsgBoxScript box;
    const QSize balance = QSize(6120, 3420) / kvui::kTwipsPerPixel;
    const QSize sales = QSize(6015, 4170) / kvui::kTwipsPerPixel;
    const QMap<QString, QSize> fixed{
        {"timeStockYCL frmTimeStockFindYCL", {}},
        {"inOutDaily frmInOutDailyReportFind", {}},
        {"inOutDateReport frmInOUtDateReportFind", {}},
        {"inOutSum ItemInOutDateFind", balance},
        {"inOutSumDate ItemInOutDateFind", balance},
        {"goodsInOutSum frmGoodsSumFind", {}},
        {"goodsNotice frmNoticeFind", {}},
        {"goodsInOutDetail frmGoodsInOutDetailFind", {}},
        {"goodsDetailByItem frmGoodsDetailByItemFind", QSize(5955, 3300) / kvui::kTwipsPerPixel},
        {"report3 frmFind3", {}},
        {"report7 frmFind7", sales},
        {"report9 frmFind9", sales},
    };
    reporttest::expectCriteriaWindowFrames(yclreport::clsReport::table(), reportEnv(), fixed,
                                           {"report1 frmFind1", "report5 frmFind5", "report6 frmFind6"});
    EXPECT_TRUE(box.texts().isEmpty()) << box.last().toStdString();
}

}  // namespace
