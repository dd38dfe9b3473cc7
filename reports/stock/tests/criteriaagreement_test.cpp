#include "reports/testsupport/criteriaagreement.h"

#include <algorithm>

#include "reports/stock/clsreport.h"
#include "reports/testsupport/stockreportfixture.h"

using reportframe::Criterion;

namespace {

class StockCriteriaTest : public reporttest::StockReportFixture {
protected:
    void SetUp() override {
        StockReportFixture::SetUp();
        // the panels start on today, which a period must hold
        reporttest::addPeriodsThrough(db, QDate::currentDate().year());
    }
};

// Every report of the library reads only the criteria its panels offer or a drill into it hands
// over: a query reading any other would silently leave that filter at its default.
TEST_F(StockCriteriaTest, QueriesReadOnlyTheCriteriaTheirPanelsOffer) {
    const QList<reporttest::CriteriaUse> uses =
        reporttest::criteriaUses(stockreport::clsReport::table(), reportEnv(), db);
    for (const reporttest::CriteriaUse& u : uses) EXPECT_EQ(u.failure, QString()) << u.method.toStdString();
    EXPECT_EQ(reporttest::readsNotOffered(uses), QString());
    // the movement detail reads what the drills hand over, which its panel has no field for
    const auto detail = std::find_if(uses.begin(), uses.end(), [](const reporttest::CriteriaUse& u) {
        return u.method == QLatin1String("goodsInOutDetail");
    });
    ASSERT_NE(detail, uses.end());
    EXPECT_TRUE(detail->read.count(Criterion::ItemExact));
    EXPECT_TRUE(detail->offered.count(Criterion::ItemExact));
}

}  // namespace
