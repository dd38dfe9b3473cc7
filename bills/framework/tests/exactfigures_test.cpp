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

// Figures at the edge of what each engine stores: PostgreSQL's numeric(18,6) holds 12 whole digits,
// SQLite's doubles hold six decimals exactly up to 9 whole digits. Either stored exactly or refused.
class ExactFigures : public ::testing::Test {
protected:
    void SetUp() override {
        set = std::make_unique<kvtest::AccountSet>(kv::AccountTemplate::Demo);
        db = set->open();
        db.exec(
            "INSERT INTO tblSupply (fitemid, fnumber, fname, famount, fInitAmount) VALUES (?, 'S1', 'S1', 0, "
            "0)",
            {kSupplier});
        ctx.userId = 1;
    }
    void TearDown() override {
        db.close();
        set.reset();
    }
    static bool pg() { return kvtest::onPostgres(); }
    // The engine's figure: `server` on PostgreSQL, `embedded` on SQLite.
    static Decimal figure(const char* server, const char* embedded) {
        return Decimal::parse(QString::fromLatin1(pg() ? server : embedded));
    }
    static QString overflowText() { return pg() ? Decimal::overflowText() : kv::embeddedOverflowText(); }

    bills::SaveResult receipt(Decimal qty, Decimal amount, bool red = false) {
        BillHeaderInput h;
        h.date = QDate(2026, 1, 10);
        h.red = red;
        h.fields << bills::ColumnValue{"fstockid1", kStock} << bills::ColumnValue{"fsupplyid", kSupplier};
        BillLineInput l;
        l.columns << bills::ColumnValue{"fitemid", kItem} << bills::ColumnValue{"fqty2", qty}
                  << bills::ColumnValue{"fzs", qty} << bills::ColumnValue{"famount", amount};
        return bills::BillSaveService(db, *bills::billKind(2), ctx).insert(h, {l});
    }
    bills::OpResult op(bills::BillOp o, qint64 id) {
        return bills::BillStateService(db, *bills::billKind(2), 1).run(o, {id}, true);
    }
    void setBalance(Decimal d) {
        db.exec("UPDATE tblSupply SET famount = ? WHERE fitemid = ?", {d, kSupplier});
    }
    Decimal balance() {
        return db.scalarDecimal("SELECT famount FROM tblSupply WHERE fitemid = ?", {kSupplier});
    }
    Decimal stock() {
        return db.scalarDecimal("SELECT coalesce(sum(fqty2), 0) FROM tblTimeStock WHERE fitemid = ?",
                                {kItem});
    }
    int bills() { return db.scalar("SELECT count(*) FROM icstockbill WHERE ftrantype = 2").toInt(); }

    std::unique_ptr<kvtest::AccountSet> set;
    kv::Database db;
    bills::SaveContext ctx;
};

// A receipt that takes the supplier's balance to the last place the engine holds is stored and
// reported done, read back to its last digit; one more millionth is refused and leaves nothing.
TEST_F(ExactFigures, ABalanceAtTheEdgeIsStoredExactlyAndOnePastItIsRefused) {
    setBalance(figure("999999999999.999", "999999999.999"));
    const bills::SaveResult fits = receipt(Decimal(1), Decimal::parse("0.000999"));
    ASSERT_TRUE(fits.ok) << fits.message.toStdString();
    EXPECT_EQ(balance(), figure("999999999999.999999", "999999999.999999"));
    EXPECT_EQ(bills(), 1);

    const bills::SaveResult past = receipt(Decimal(1), Decimal::parse("0.000001"));
    EXPECT_FALSE(past.ok);
    EXPECT_FALSE(past.outcomeUnknown);
    EXPECT_EQ(past.message, overflowText());
    EXPECT_EQ(bills(), 1);
    EXPECT_EQ(balance(), figure("999999999999.999999", "999999999.999999"));
    EXPECT_EQ(stock(), Decimal(1));
}

// Voiding and re-enabling a bill of 18 significant digits moves the balance by exactly its amount,
// and deleting the supplier's bills leaves exactly 0.
TEST_F(ExactFigures, VoidReenableAndDeleteMoveTheBalanceByExactlyTheBill) {
    const Decimal start = figure("876543210987.654321", "876543210.654321");
    const Decimal amount = figure("123456789012.345678", "123456789.345678");
    const Decimal full = figure("999999999999.999999", "999999999.999999");
    setBalance(start);
    const bills::SaveResult r = receipt(Decimal(2), amount);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(balance(), full);
    EXPECT_EQ(db.scalarDecimal("SELECT famount FROM icstockbillentry WHERE finterid = ?", {r.id}), amount);

    const bills::OpResult voided = op(bills::BillOp::Void, r.id);
    ASSERT_TRUE(voided.ok) << voided.message.toStdString();
    EXPECT_EQ(balance(), start);
    const bills::OpResult back = op(bills::BillOp::Reenable, r.id);
    ASSERT_TRUE(back.ok) << back.message.toStdString();
    EXPECT_EQ(balance(), full);

    const bills::OpResult deleted = op(bills::BillOp::Delete, r.id);
    ASSERT_TRUE(deleted.ok) << deleted.message.toStdString();
    EXPECT_EQ(balance(), start);

    setBalance(Decimal());
    const bills::SaveResult a = receipt(Decimal(2), amount);
    const bills::SaveResult b = receipt(Decimal(3), Decimal::parse("0.000122"));
    ASSERT_TRUE(a.ok && b.ok) << a.message.toStdString() << b.message.toStdString();
    for (qint64 id : {a.id, b.id}) {
        const bills::OpResult gone = op(bills::BillOp::Delete, id);
        ASSERT_TRUE(gone.ok) << gone.message.toStdString();
    }
    EXPECT_EQ(balance(), Decimal());
    EXPECT_EQ(stock(), Decimal());
}

// A stock at the edge is kept to its last place, so a red receipt one millionth larger than it is
// caught by the negative-stock check; a line past what the engine holds is refused, not rounded.
TEST_F(ExactFigures, StockAtTheEdgeIsKeptExactlyAndALinePastTheEngineIsRefused) {
    db.exec("UPDATE tblSystemInfo SET fValue = '1' WHERE fTypeId = 42");
    const Decimal edge = figure("99999999999.999999", "999999999.999999");
    ASSERT_TRUE(receipt(edge, Decimal(1)).ok);
    EXPECT_EQ(stock(), edge);
    const bills::SaveResult red = receipt(-(edge + Decimal::parse("0.000001")), Decimal(-1), true);
    EXPECT_FALSE(red.ok);
    EXPECT_EQ(stock(), edge);
    EXPECT_EQ(bills(), 1);

    const bills::SaveResult past = receipt(Decimal(1), figure("1000000000000", "1000000000"));
    EXPECT_FALSE(past.ok);
    EXPECT_EQ(past.message, pg() ? Decimal::overflowText() : kv::embeddedOverflowText());
    EXPECT_EQ(bills(), 1);
    EXPECT_EQ(balance(), Decimal(1));
}

// Figures read by every path come to their last place: a read of one value, of rows, and of
// statements sent together.
TEST_F(ExactFigures, EveryReadGivesTheStoredFigure) {
    const Decimal v = figure("123456789012.345678", "123456789.345678");
    setBalance(v);
    const QString sql = QStringLiteral("SELECT famount FROM tblSupply WHERE fitemid = ?");
    EXPECT_EQ(db.scalarDecimal(sql, {kSupplier}), v);
    EXPECT_EQ(kv::decimalOf(db.select(sql, {kSupplier}).at(0).at(0)), v);
    kv::Transaction tx(db);
    const auto each = db.selectEach({{sql, {kSupplier}}, {sql, {kSupplier}}});
    EXPECT_EQ(kv::decimalOf(each.at(1).at(0).at(0)), v);
    // read as before by callers that take a double or a text
    EXPECT_DOUBLE_EQ(each.at(0).at(0).at(0).toDouble(), v.toDouble());
    EXPECT_EQ(each.at(0).at(0).at(0).toString(), v.toString());
}

}  // namespace
