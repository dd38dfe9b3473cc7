#pragma once

#include <gtest/gtest.h>

#include <QList>
#include <QString>
#include <memory>

#include "bills/framework/billsave.h"
#include "bills/framework/billstate.h"
#include "common/session.h"
#include "common/testsupport/kvtest.h"

// What the bill tests share without a window: the demo account set with the administrator logged in,
// bills saved and refused through the services. The window tests build on these
// (bills/framework/window/testsupport/billtest.h).
namespace billtest {

// A fresh session with the administrator (user 1) logged in, period January 2026.
void logInAdministrator();
// The administrator saving in January 2026.
bills::SaveContext saveContext();

// A finished-goods line as the save stores it: boxes, pieces, m² and amount, and its batch.
bills::BillLineInput finishedLine(int itemId, const char* boxes, const char* pieces, const char* area,
                                  const char* amount, const QString& batch = {});

// A measure of an item's current stock in a warehouse; NULL (no row) reads as 0.
kv::Decimal stockOf(kv::Database& db, int stockId, int itemId, const char* measure);
// Goods into a warehouse through a purchase receipt of supplier 30 on 2 January 2026.
void receive(kv::Database& db, const bills::SaveContext& ctx, int warehouse,
             const QList<bills::BillLineInput>& lines);
int cancelled(kv::Database& db, qint64 billId);
// A user of the account set with an item-type restriction (-1: NULL) and every right of `letter`.
void addUser(kv::Database& db, int id, int itemType, const QString& letter);
void loginAs(int userId, bool admin);

// A state change of one bill, confirmed, and the refusal it meets.
struct StateRefusal {
    bills::BillOp op;
    qint64 id;
    QString text;
};
void expectStateRefusals(bills::BillStateService states, const QList<StateRefusal>& cases);

// Stock bills of a kind with typed numbers, saved from header and lines (confirmed or not): `taken`,
// another bill's number, is refused; prefix-1 and prefix-2 are saved, the first audited, the second
// voided, and every change and state change they refuse is checked, then again once the period has
// moved on to February, the second left void. The two bills.
struct StoredBills {
    qint64 audited = 0;
    qint64 voided = 0;
};
StoredBills expectStoredBillRefusals(kv::Database& db, bills::SaveContext& ctx, int kind,
                                     const bills::BillHeaderInput& header,
                                     const QList<bills::BillLineInput>& lines, const QString& taken,
                                     const QString& prefix, bool confirmed = false);

// The demo account set opened, the administrator logged in for January 2026; the session as it was
// afterwards.
class DemoSetFixture : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    static void loginAs(int userId, bool admin) { billtest::loginAs(userId, admin); }
    int cancelled(qint64 id) { return billtest::cancelled(db, id); }
    void addUser(int id, int itemType, const QString& letter) { billtest::addUser(db, id, itemType, letter); }

    std::unique_ptr<kvtest::AccountSet> set;
    kv::Database db;
    kv::Session savedSession;
};

// ... with the save context of one bill kind.
class BillKindFixture : public DemoSetFixture {
public:
    explicit BillKindFixture(int kind) : kind_(kind) {}
    void SetUp() override;

    // The kind the test was made for.
    int kind() const { return kind_; }
    void receive(int warehouse, const QList<bills::BillLineInput>& lines) {
        billtest::receive(db, ctx, warehouse, lines);
    }

    bills::SaveContext ctx;

private:
    int kind_;
};

}  // namespace billtest
