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

}  // namespace
