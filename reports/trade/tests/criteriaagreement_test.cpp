#include "reports/testsupport/criteriaagreement.h"

#include <algorithm>

#include "reports/trade/tests/tradefixture.h"
#include "reports/trade/tradeentry.h"

using reportframe::Criterion;

namespace {

class TradeCriteriaTest : public reporttest::TradeFixture {
protected:
    void SetUp() override {
        TradeFixture::SetUp();
        // the panels start on today, which a period must hold
        reporttest::addPeriodsThrough(db, QDate::currentDate().year());
    }
};

// Every report of the library reads only the criteria its panels offer: a query reading any other
// would silently leave that filter at its default.
TEST_F(TradeCriteriaTest, QueriesReadOnlyTheCriteriaTheirPanelsOffer) {
    const QList<reporttest::CriteriaUse> uses =
        reporttest::criteriaUses(tradereport::clsReport::table(), reportEnv(), db);
    for (const reporttest::CriteriaUse& u : uses) EXPECT_EQ(u.failure, QString()) << u.method.toStdString();
    EXPECT_EQ(reporttest::readsNotOffered(uses), QString());
    // the die register reads its state boxes
    const auto dies = std::find_if(uses.begin(), uses.end(), [](const reporttest::CriteriaUse& u) {
        return u.method == QLatin1String("mjReport2");
    });
    ASSERT_NE(dies, uses.end());
    EXPECT_TRUE(dies->read.count(Criterion::DieStored));
}

}  // namespace
