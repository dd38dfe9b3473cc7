#pragma once

#include "common/readonlyrun.h"
#include "common/session.h"
#include "common/testsupport/kvtest.h"
#include "reports/selfreport/libstate.h"

// The self-defined report tests start from an empty account set with the administrator signed in,
// the read-only role the reports run under, and the library's state on the test's connection.
namespace selfreporttest {

class SelfReportFixture : public kvtest::DbTest {
protected:
    void SetUp() override {
        kvtest::DbTest::SetUp();
        kv::session().isAdmin = true;
        state.db = &db;
        kv::ensureReaderRole(db);
    }
    void TearDown() override {
        kv::session().isAdmin = false;
        kvtest::DbTest::TearDown();
    }
    selfreport::LibraryState state;
};

}  // namespace selfreporttest
