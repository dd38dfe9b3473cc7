#include <gtest/gtest.h>

#include "bills/framework/billsave.h"
#include "bills/framework/billstate.h"
#include "common/testsupport/kvtest.h"

using bills::BillHeaderInput;
using bills::BillLineInput;
using kv::Decimal;

namespace {

constexpr int kSupplier = 9001;
constexpr int kStock = 9101;
constexpr int kItem = 9201;

// A session on PostgreSQL whose backend is ended from another connection between its operations.
class LostConnectionSession : public ::testing::Test {
protected:
    void SetUp() override {
        if (!kvtest::onPostgres()) GTEST_SKIP() << "an SQLite file has no connection to lose";
        set = std::make_unique<kvtest::AccountSet>(kv::AccountTemplate::Demo);
        db = set->open();
        other = set->open();
        db.exec(
            "INSERT INTO tblSupply (fitemid, fnumber, fname, famount, fInitAmount) VALUES (?, 'S1', 'S1', 0, "
            "0)",
            {kSupplier});
        ctx.userId = 1;
        ctx.currentYear = 2026;
        ctx.currentPeriod = 1;
    }
    void TearDown() override {
        db.close();
        other.close();
        set.reset();
    }
    void killBackend() { kvtest::endOtherConnection(other); }
    bills::SaveResult saveReceipt(const char* qty, const char* amount) {
        BillHeaderInput h;
        h.date = QDate(2026, 1, 10);
        h.fields << bills::ColumnValue{"fstockid1", kStock} << bills::ColumnValue{"fsupplyid", kSupplier};
        BillLineInput l;
        l.columns << bills::ColumnValue{"fitemid", kItem} << bills::ColumnValue{"fqty2", Decimal::parse(qty)}
                  << bills::ColumnValue{"fzs", Decimal::parse(qty)}
                  << bills::ColumnValue{"famount", Decimal::parse(amount)};
        return bills::BillSaveService(db, *bills::billKind(2), ctx).insert(h, {l});
    }
    bills::OpResult audit(qint64 id) {
        return bills::BillStateService(db, *bills::billKind(2), 1).run(bills::BillOp::Audit, {id}, true);
    }
    int billCount() { return other.scalar("SELECT count(*) FROM icstockbill WHERE ftrantype = 2").toInt(); }
    Decimal stock() {
        return other.scalarDecimal("SELECT sum(fqty2) FROM tblTimeStock WHERE fitemid = ?", {kItem});
    }
    Decimal balance() {
        return other.scalarDecimal("SELECT famount FROM tblSupply WHERE fitemid = ?", {kSupplier});
    }

    std::unique_ptr<kvtest::AccountSet> set;
    kv::Database db;
    kv::Database other;
    bills::SaveContext ctx;
};

// The operation that meets the lost connection says it was not done and leaves nothing; the saves,
// audits and reads after it run as before.
TEST_F(LostConnectionSession, SavesAuditsAndReadsGoOnAfterTheConnectionIsLost) {
    const auto first = saveReceipt("5", "50");
    ASSERT_TRUE(first.ok) << first.message.toStdString();

    killBackend();
    const auto lost = saveReceipt("7", "70");
    EXPECT_FALSE(lost.ok);
    EXPECT_EQ(lost.message, kv::connectionLostText());
    EXPECT_EQ(billCount(), 1);
    EXPECT_EQ(stock(), Decimal(5));
    EXPECT_EQ(balance(), Decimal(50));

    const auto again = saveReceipt("7", "70");
    ASSERT_TRUE(again.ok) << again.message.toStdString();
    EXPECT_EQ(again.billNo, "CGRK2026010002");
    EXPECT_EQ(stock(), Decimal(12));
    EXPECT_EQ(balance(), Decimal(120));

    killBackend();
    const auto lostAudit = audit(first.id);
    EXPECT_FALSE(lostAudit.ok);
    EXPECT_EQ(lostAudit.message, kv::connectionLostText());
    EXPECT_EQ(
        other.scalar("SELECT fstatus FROM icstockbill WHERE finterid = ?", {qlonglong(first.id)}).toInt(), 0);

    const auto audited = audit(first.id);
    EXPECT_TRUE(audited.ok) << audited.message.toStdString();
    EXPECT_EQ(
        other.scalar("SELECT fstatus FROM icstockbill WHERE finterid = ?", {qlonglong(first.id)}).toInt(), 1);

    killBackend();
    EXPECT_THROW(db.scalar("SELECT count(*) FROM icstockbill"), kv::DbError);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM icstockbill WHERE ftrantype = 2").toInt(), 2);
}

}  // namespace
