#include "reports/testsupport/criteriaagreement.h"

#include "reports/trade/tests/tradefixture.h"
#include "reports/trade/tradeentry.h"

using reportframe::Criterion;

namespace {

using TradeCriteriaTest = reporttest::TradeFixture;

// Every report of the library reads only the criteria its panels offer: a query reading any other
// would silently leave that filter at its default.
TEST_F(TradeCriteriaTest, QueriesReadOnlyTheCriteriaTheirPanelsOffer) {
    const QList<reporttest::CriteriaUse> uses =
        reporttest::checkedCriteriaUses(tradereport::clsReport::table(), reportEnv(), db);
    // the die register reads its state boxes
    const reporttest::CriteriaUse* dies = reporttest::useOf(uses, "mjReport2");
    ASSERT_NE(dies, nullptr);
    EXPECT_TRUE(dies->read.count(Criterion::DieStored));
}

// Every report's rows have one cell per column of its record: a column added on one side only fails here.
TEST_F(TradeCriteriaTest, EveryReportsRowsHaveACellPerColumn) {
    const QStringList withRows =
        reporttest::checkedRowShapes(tradereport::clsReport::table(), reportEnv(), db);
    // the fixture gives these reports rows, so their shapes are checked
    for (const char* name :
         {"dailySaleReport", "saleBetweenReport", "saleBetweenReport2", "find5", "lbFind1", "custWL",
          "suppWL", "lbFind2", "lbFind3", "order3", "order5", "order6", "suppFind1", "custFind1"})
        EXPECT_TRUE(withRows.contains(QLatin1String(name))) << name;
}

}  // namespace
