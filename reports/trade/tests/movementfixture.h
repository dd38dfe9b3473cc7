#pragma once

#include "reports/trade/tests/profilefixture.h"

// The profile account set with January closed after its bills: February opens with January's
// stored closing (P1 70/175, P2 20/60, B1 600 千克); the current period is February.
namespace reporttest {

class MovementFixture : public ProfileFixture {
protected:
    void SetUp() override {
        ProfileFixture::SetUp();
        if (HasFatalFailure()) return;
        closePeriod();
    }
};

}  // namespace reporttest
