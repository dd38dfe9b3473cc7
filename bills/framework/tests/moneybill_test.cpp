// Money receipts (kind 15) and payments (kind 14): bills without lines whose amount moves the
// partner's balance, saved, changed and changed in state through the framework's services.

#include <gtest/gtest.h>

#include <thread>

#include "bills/framework/billkind.h"
#include "bills/framework/billsave.h"
#include "bills/framework/billstate.h"
#include "common/testsupport/kvtest.h"

using bills::BillOp;
using kv::Decimal;

namespace {

// The fixture inserts none of these partners, so the tests rely on the Demo account set holding a
// row for each: an UPDATE or a balance read needs the row to exist.
constexpr int kCustomerA = 21, kCustomerB = 22;
constexpr int kSupplierS = 30, kSupplierT = 31;

// Each test gets an account set of its own, so balances, bill numbers and row counts start afresh
// and the exact totals below hold whatever order the tests run in.
class MoneyBillTest : public ::testing::Test {
protected:
    void SetUp() override {
        set = std::make_unique<kvtest::AccountSet>(kv::AccountTemplate::Demo);
        db = set->open();
        ctx.userId = 1;
    }
    void TearDown() override {
        // The connection closes before the account set is destroyed, so the fixture holds nothing
        // open on it at that point.
        db.close();
        set.reset();
    }

    // The pointer from billKind is dereferenced unchecked, so k must be a registered kind; the
    // tests pass only 14 and 15.
    static const bills::BillKindDef& kind(int k) { return *bills::billKind(k); }
    // Anything other than a payment is treated as a receipt here, as in balance and setBalance; a
    // third kind would need all three changed.
    static QString partnerField(int k) { return k == bills::kPayment ? "fsupplyid" : "fcustomerid"; }

    bills::BillHeaderInput header(int k, int partner, const char* amount, bool red = false,
                                  QDate date = QDate(2026, 1, 5)) {
        bills::BillHeaderInput h;
        h.date = date;
        h.red = red;
        // The order matters: famount must stay at index 1, because tests replace it through
        // fields[1] and drop it with removeAt(1).
        h.fields << bills::ColumnValue{partnerField(k), partner}
                 << bills::ColumnValue{"famount", Decimal::parse(amount)}
                 << bills::ColumnValue{"fMemory", QStringLiteral("备注")};
        return h;
    }
    bills::SaveResult save(int k, int partner, const char* amount, bool red = false,
                           QDate date = QDate(2026, 1, 5)) {
        return bills::BillSaveService(db, kind(k), ctx).insert(header(k, partner, amount, red, date), {});
    }
    // Stores a bill that a test needs as its starting point. It uses EXPECT since gtest's ASSERT
    // macros cannot return from a function with a result; after a failed save the test goes on
    // with whatever id came back.
    qint64 saved(int k, int partner, const char* amount, bool red = false) {
        const bills::SaveResult r = save(k, partner, amount, red);
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        return r.id;
    }
    // All ids go to the service in one call, which lets a test check that a selection succeeds or
    // fails as a whole.
    bills::OpResult run(int k, BillOp op, const QList<qint64>& ids) {
        return bills::BillStateService(db, kind(k), 1).run(op, ids);
    }
    Decimal balance(int k, int partner) {
        // A table name cannot be bound as a parameter, so it is put into the text from two fixed
        // literals; the partner is bound.
        return db.scalarDecimal(QStringLiteral("SELECT famount FROM %1 WHERE fitemid = ?")
                                    .arg(k == bills::kPayment ? "tblSupply" : "tblOrganization"),
                                {partner});
    }
    // Writes the balance directly, with no bill behind it, and gives famount and fInitAmount the
    // same value.
    void setBalance(int k, int partner, const char* amount) {
        db.exec(QStringLiteral("UPDATE %1 SET famount = ?, fInitAmount = ? WHERE fitemid = ?")
                    .arg(k == bills::kPayment ? "tblSupply" : "tblOrganization"),
                {Decimal::parse(amount), Decimal::parse(amount), partner});
    }
    QString billNo(qint64 id) {
        return db.scalar("SELECT fbillno FROM tblMoney WHERE finterid = ?", {qlonglong(id)}).toString();
    }
    int count(const char* sql) { return db.scalar(QString::fromUtf8(sql)).toInt(); }

    std::unique_ptr<kvtest::AccountSet> set;
    kv::Database db;
    bills::SaveContext ctx;
};

// What one operation does to the partner's balance, by kind, colour and the sign of the amount:
// a blue bill lowers the balance by its amount as typed, a red one raises it; taking a bill back
// (void, delete) reverses that and re-enabling applies it again; audits leave it alone.
TEST_F(MoneyBillTest, EachOperationMovesTheBalanceByKindColourAndSign) {
    // Separate from BillOp because Save and Change go through BillSaveService, while the other
    // five go through BillStateService.
    enum class Op { Save, Change, Void, Reenable, Delete, Audit, UndoAudit };
    struct Case {
        int kind;
        bool red;
        const char* amount;
        Op op;
        // The expected difference made by op alone, not by the steps that prepare the bill. A blue
        // 100 changed to 150 moves the effect from -100 to -150, hence -50.
        const char* change;  // of the partner's balance
    } cases[] = {
        {15, false, "1000", Op::Save, "-1000"},  {15, false, "-200", Op::Save, "200"},
        {15, true, "200", Op::Save, "200"},      {15, true, "-30", Op::Save, "-30"},
        {15, false, "0", Op::Save, "0"},         {15, false, "100", Op::Change, "-50"},
        {15, true, "100", Op::Change, "50"},     {15, false, "-30", Op::Void, "-30"},
        {15, true, "30", Op::Void, "-30"},       {15, false, "30", Op::Reenable, "-30"},
        {15, true, "30", Op::Reenable, "30"},    {15, false, "75.5", Op::Delete, "75.5"},
        {15, true, "75.5", Op::Delete, "-75.5"}, {15, false, "500", Op::Audit, "0"},
        {15, true, "500", Op::UndoAudit, "0"},   {14, false, "100", Op::Save, "-100"},
        {14, false, "-100", Op::Save, "100"},    {14, true, "100", Op::Save, "100"},
        {14, true, "-0.01", Op::Save, "-0.01"},  {14, false, "100", Op::Change, "-50"},
        {14, true, "100", Op::Change, "50"},     {14, false, "100", Op::Void, "100"},
        {14, true, "100", Op::Void, "-100"},     {14, false, "-30", Op::Reenable, "30"},
        {14, true, "-30", Op::Reenable, "-30"},  {14, false, "150", Op::Delete, "150"},
        {14, true, "150", Op::Delete, "-150"},   {14, false, "80", Op::Audit, "0"},
        {14, false, "80", Op::UndoAudit, "0"},
    };
    // The cases run on one account set and share one partner per kind, so the balance carries over
    // from case to case and only differences are compared.
    for (const Case& c : cases) {
        const int partner = c.kind == bills::kPayment ? kSupplierS : kCustomerA;
        const std::string what = std::to_string(c.kind) + (c.red ? " red " : " blue ") + c.amount + " op " +
                                 std::to_string(int(c.op));
        qint64 id = 0;
        // Every operation but Save needs a stored bill, and two need it in a certain state first:
        // Reenable a void one, UndoAudit an audited one.
        if (c.op != Op::Save) {
            id = saved(c.kind, partner, c.amount, c.red);
            if (c.op == Op::Reenable) {
                ASSERT_TRUE(run(c.kind, BillOp::Void, {id}).ok) << what;
            }
            if (c.op == Op::UndoAudit) {
                ASSERT_TRUE(run(c.kind, BillOp::Audit, {id}).ok) << what;
            }
        }
        // Read after the preparation so that its effects drop out. For a blue 30 to be re-enabled,
        // the save (-30) and the void (+30) are already in, and only the final -30 is measured.
        const Decimal before = balance(c.kind, partner);
        bool ok = false;
        switch (c.op) {
            case Op::Save:
                ok = save(c.kind, partner, c.amount, c.red).ok;
                break;
            case Op::Change: {
                // the amount changed to 150% of it; the colour stays what was stored
                const Decimal more = Decimal::parse(c.amount) * Decimal::parse("1.5");
                // The header carries the opposite colour on purpose. If the update took it over, a
                // blue 100 would go from -100 to +150, a difference of 250 instead of the expected
                // -50.
                bills::BillHeaderInput h = header(c.kind, partner, c.amount, !c.red);
                h.fields[1].second = more;
                ok = bills::BillSaveService(db, kind(c.kind), ctx).update(id, h, {}).ok;
                break;
            }
            case Op::Void:
                ok = run(c.kind, BillOp::Void, {id}).ok;
                break;
            case Op::Reenable:
                ok = run(c.kind, BillOp::Reenable, {id}).ok;
                break;
            case Op::Delete:
                ok = run(c.kind, BillOp::Delete, {id}).ok;
                break;
            case Op::Audit:
                ok = run(c.kind, BillOp::Audit, {id}).ok;
                break;
            case Op::UndoAudit:
                ok = run(c.kind, BillOp::UndoAudit, {id}).ok;
                break;
        }
        ASSERT_TRUE(ok) << what;
        EXPECT_EQ(balance(c.kind, partner) - before, Decimal::parse(c.change)) << what;
    }
    // the amount is stored as typed, the colour apart
    EXPECT_EQ(count("SELECT count(*) FROM tblMoney WHERE frob = 1 AND famount < 0"), 3);
}

// A change must take the old amount back from the old partner and apply the new amount to the new
// one: A goes 5000, 4000, 5000, and B goes from 0 to -1500.
TEST_F(MoneyBillTest, AChangeMovesTheEffectToTheNewPartnerAndKeepsTheAmountTyped) {
    setBalance(15, kCustomerA, "5000");
    const qint64 id = saved(15, kCustomerA, "1000");
    EXPECT_EQ(balance(15, kCustomerA), Decimal(4000));
    const auto r = bills::BillSaveService(db, kind(15), ctx).update(id, header(15, kCustomerB, "1500"), {});
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(balance(15, kCustomerA), Decimal(5000));
    EXPECT_EQ(balance(15, kCustomerB), Decimal(-1500));
    EXPECT_EQ(db.scalar("SELECT fcustomerid FROM tblMoney WHERE finterid = ?", {qlonglong(id)}).toInt(),
              kCustomerB);
    EXPECT_EQ(db.scalarDecimal("SELECT famount FROM tblMoney WHERE finterid = ?", {qlonglong(id)}),
              Decimal(1500));
    // a receipt without a customer stores 0 and moves no balance
    const qint64 none = saved(15, 0, "300");
    EXPECT_EQ(db.scalar("SELECT fcustomerid FROM tblMoney WHERE finterid = ?", {qlonglong(none)}).toInt(), 0);
    // 5000 of A less 1500 of B. Had the receipt without a customer moved any balance in the table,
    // the sum would be 3200.
    EXPECT_EQ(db.scalarDecimal("SELECT sum(famount) FROM tblOrganization"), Decimal(3500));
}

// The audited bill stands in the middle so that a service working through the ids one by one would
// already have changed the first before meeting the refusal.
TEST_F(MoneyBillTest, ThreeSelectedWithTheSecondAuditedChangeNothing) {
    for (int k : {bills::kPayment, bills::kMoneyReceipt}) {
        const int partner = k == bills::kPayment ? kSupplierS : kCustomerA;
        const qint64 a = saved(k, partner, "100");
        // This one is red, so the three saves move the balance by -100, +50 and -25.
        const qint64 b = saved(k, partner, "50", true);
        const qint64 c = saved(k, partner, "25");
        ASSERT_TRUE(run(k, BillOp::Audit, {b}).ok);
        const Decimal before = balance(k, partner);
        const QString audited =
            QStringLiteral("编号为:") + billNo(b) + QStringLiteral("的单据已经审核!操作不成功");
        for (BillOp op : {BillOp::Delete, BillOp::Void, BillOp::Audit}) {
            // The refusal names the audited bill, not the first of the selection, and the same
            // text comes back for all three operations.
            const bills::OpResult r = run(k, op, {a, b, c});
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.message, audited);
        }
        ASSERT_TRUE(run(k, BillOp::Void, {a, c}).ok);
        // Here a and c are void and could be re-enabled, but b still blocks the whole call, and
        // the text says it is audited rather than that it is not void.
        const bills::OpResult r = run(k, BillOp::Reenable, {a, b, c});
        EXPECT_EQ(r.message, audited);
        EXPECT_EQ(balance(k, partner) - before, Decimal(125));  // only the void of a and c
        EXPECT_EQ(
            db.scalar("SELECT count(*) FROM tblMoney WHERE ftrantype = ? AND fcancellation = 1", {k}).toInt(),
            2);
        // None of the operations so far, the refused Delete included, may leave a row for this
        // kind.
        EXPECT_EQ(db.scalar("SELECT count(*) FROM tblBillNoAdd WHERE fTypeId = ?", {k}).toInt(), 0);
        // the two voided together come back together
        ASSERT_TRUE(run(k, BillOp::Reenable, {a, c}).ok);
        EXPECT_EQ(balance(k, partner), before);
    }
}

// The saved payment takes the balance from 500 to 400. One void brings it back to 500; if both
// went through it would be 600.
TEST_F(MoneyBillTest, TwoConcurrentVoidsMoveTheBalanceOnce) {
    setBalance(14, kSupplierS, "500");
    const qint64 id = saved(14, kSupplierS, "100");
    // Atomic because both threads may increment it.
    std::atomic<int> succeeded{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&] {
            // Each thread opens its own connection, so the two voids are separate sessions
            // competing for the same bill.
            kv::Database own = set->open();
            if (bills::BillStateService(own, kind(14), 1).run(BillOp::Void, {id}).ok) ++succeeded;
        });
    for (auto& th : threads) th.join();
    // Which thread wins is left open; exactly one must, and the other must report failure.
    EXPECT_EQ(succeeded.load(), 1);
    EXPECT_EQ(balance(14, kSupplierS), Decimal(500));
}

// The steps form one chain on a single bill, each relying on the state left by those before it, so
// they cannot be reordered or removed singly.
TEST_F(MoneyBillTest, StateRefusalsNameTheBill) {
    const qint64 a = saved(15, kCustomerA, "10");
    const QString no = QStringLiteral("编号为:") + billNo(a);
    // one bill through the states; an empty text: the operation succeeds
    const struct Step {
        BillOp op;
        // Compared with the message as well as with ok, so a successful operation must also return
        // an empty message.
        QString refusal;
    } steps[] = {
        {BillOp::Audit, ""},
        {BillOp::Audit, no + "的单据已经审核!操作不成功"},
        {BillOp::Void, no + "的单据已经审核!操作不成功"},
        {BillOp::Delete, no + "的单据已经审核!操作不成功"},
        {BillOp::UndoAudit, ""},
        {BillOp::UndoAudit, no + "的单据未审核!操作不成功"},
        {BillOp::Reenable, no + "的单据未作废!操作不成功"},
        {BillOp::Void, ""},
        {BillOp::Audit, no + "的单据已经作废!操作不成功"},
        {BillOp::UndoAudit, no + "的单据未审核!操作不成功"},
        {BillOp::Void, no + "的单据已经作废!操作不成功"},
        {BillOp::Delete, no + "的单据作废!操作不成功"},
    };
    for (const Step& s : steps) {
        const bills::OpResult r = run(15, s.op, {a});
        EXPECT_EQ(r.ok, s.refusal.isEmpty()) << int(s.op) << " " << s.refusal.toStdString();
        EXPECT_EQ(r.message, s.refusal);
    }
    // The save took 10 and the one successful void gave it back; the refused steps moved nothing.
    EXPECT_EQ(balance(15, kCustomerA), Decimal(0));  // voided
    // An id with no bill behind it gives the read error instead of a refusal that names a bill.
    EXPECT_EQ(run(15, BillOp::Delete, {a + 1000}).message, QStringLiteral("数据读取错误！"));
    // a bill of the other money kind is not found through this kind
    EXPECT_EQ(run(14, BillOp::Reenable, {a}).message, QStringLiteral("数据读取错误！"));
}

// The two saves mark the boundary: 31 December 2025 is refused and 1 January 2026 accepted, so the
// first day of the current period belongs to it.
TEST_F(MoneyBillTest, PeriodLockRefusesBillsDatedBeforeTheCurrentPeriod) {
    const auto refused = save(15, kCustomerA, "10", false, QDate(2025, 12, 31));
    EXPECT_EQ(refused.message, QStringLiteral("不能保存以前期间的单据!"));
    EXPECT_TRUE(save(15, kCustomerA, "10", false, QDate(2026, 1, 1)).ok);
    // a bill stored before the period began (entered then) is locked now
    const qint64 old = saved(15, kCustomerA, "10");
    // The date is set by SQL because a save with this date would be refused, as shown above.
    db.exec("UPDATE tblMoney SET fdate = ? WHERE finterid = ?", {QDate(2025, 12, 31), qlonglong(old)});
    // The new header is dated 5 January 2026, inside the period, so the refusal must come from the
    // stored date.
    EXPECT_EQ(bills::BillSaveService(db, kind(15), ctx).update(old, header(15, kCustomerA, "20"), {}).message,
              QStringLiteral("不能修改以前期间的单据，操作不成功！"));
    // an audited one and a void one of the same date
    const qint64 audited = saved(15, kCustomerA, "1");
    const qint64 voided = saved(15, kCustomerA, "2");
    // Audit and void come before the dates are moved back, since afterwards the lock would refuse
    // them too.
    ASSERT_TRUE(run(15, BillOp::Audit, {audited}).ok);
    ASSERT_TRUE(run(15, BillOp::Void, {voided}).ok);
    db.exec("UPDATE tblMoney SET fdate = ? WHERE finterid IN (?, ?)",
            {QDate(2025, 12, 31), qlonglong(audited), qlonglong(voided)});
    // Each operation is paired with a bill whose state would otherwise allow it, which leaves the
    // period as the only reason to refuse.
    struct Case {
        BillOp op;
        qint64 id;
        const char* text;
    } cases[] = {{BillOp::Audit, old, "不能审核以前期间的单据，操作不成功！"},
                 {BillOp::UndoAudit, audited, "不能反审核以前期间的单据，操作不成功！"},
                 {BillOp::Void, old, "不能作废以前期间的单据，操作不成功！"},
                 {BillOp::Reenable, voided, "不能反作废以前期间的单据，操作不成功！"},
                 {BillOp::Delete, old, "不能删除以前期间的单据，操作不成功！"}};
    for (const Case& c : cases) EXPECT_EQ(run(15, c.op, {c.id}).message, QString::fromUtf8(c.text));
    // Both receipts of 10 and the audited 1 count; the 2 was given back by its void, and no
    // refused operation moved anything.
    EXPECT_EQ(balance(15, kCustomerA), Decimal(-21));
}

TEST_F(MoneyBillTest, ChangesOfAuditedOrVoidBillsAreRefused) {
    const qint64 a = saved(14, kSupplierS, "10");
    const qint64 b = saved(14, kSupplierS, "20");
    ASSERT_TRUE(run(14, BillOp::Audit, {a}).ok);
    ASSERT_TRUE(run(14, BillOp::Void, {b}).ok);
    bills::BillSaveService svc(db, kind(14), ctx);
    // Both the supplier and the amount differ from what is stored, so an update that slipped
    // through would show in the balances of S and T below.
    EXPECT_EQ(svc.update(a, header(14, kSupplierT, "99"), {}).message,
              QStringLiteral("该单据已经审核,不能修改,操作不成功"));
    EXPECT_EQ(svc.update(b, header(14, kSupplierT, "99"), {}).message,
              QStringLiteral("该单据已经作废,不能修改,操作不成功！"));
    EXPECT_EQ(svc.update(b + 1000, header(14, kSupplierT, "99"), {}).message,
              QStringLiteral("数据读取错误!"));
    // Only the audited payment of 10 still counts; the 20 was given back when b was voided.
    EXPECT_EQ(balance(14, kSupplierS), Decimal(-10));
    EXPECT_TRUE(balance(14, kSupplierT).isZero());
    // no amount, no bill
    bills::BillHeaderInput h = header(14, kSupplierS, "1");
    // Index 1 is famount, by the order in header(); the field is missing altogether here, whereas
    // an amount of 0 is accepted in the table of cases above.
    h.fields.removeAt(1);
    EXPECT_EQ(svc.insert(h, {}).message, QStringLiteral("请录入金额!"));
}

// Receipts and payments share one table, one identifier counter and one unique bill number.
TEST_F(MoneyBillTest, TypedNumbersAreUniqueOverReceiptsAndPayments) {
    // Set before any service is built from ctx; from then on the header has to bring its own bill
    // number.
    ctx.typedNumbers = true;
    bills::BillHeaderInput h = header(15, kCustomerA, "10");
    h.typedBillNo = QStringLiteral("M-001");
    const auto receipt = bills::BillSaveService(db, kind(15), ctx).insert(h, {});
    ASSERT_TRUE(receipt.ok) << receipt.message.toStdString();
    EXPECT_EQ(receipt.billNo, QStringLiteral("M-001"));

    bills::BillHeaderInput p = header(14, kSupplierS, "10");
    p.typedBillNo = QStringLiteral("M-001");
    // The number is taken by a receipt, yet a payment may not use it either.
    EXPECT_EQ(bills::BillSaveService(db, kind(14), ctx).insert(p, {}).message,
              QStringLiteral("单据编号不能重复!"));
    p.typedBillNo = QStringLiteral("M-002");
    const auto payment = bills::BillSaveService(db, kind(14), ctx).insert(p, {});
    ASSERT_TRUE(payment.ok);
    // The ids are consecutive across the two kinds, and the refused insert in between used none
    // up.
    EXPECT_EQ(payment.id, receipt.id + 1);
    p.typedBillNo = QStringLiteral("M-001");
    // A change to a number held by another bill is refused as well, with a text different from the
    // one for an insert.
    EXPECT_EQ(bills::BillSaveService(db, kind(14), ctx).update(payment.id, p, {}).message,
              QStringLiteral("编号不能重复!"));
    p.typedBillNo = QString();
    EXPECT_EQ(bills::BillSaveService(db, kind(14), ctx).insert(p, {}).message,
              QStringLiteral("请输入单据编号!"));
    // Of the payments tried, only M-002 was stored, so the balance moved by 10 once.
    EXPECT_EQ(balance(14, kSupplierS), Decimal(-10));
    EXPECT_EQ(count("SELECT count(*) FROM tblMoney"), 2);
    // two rows of one number cannot be stored, whatever the race
    EXPECT_THROW(db.exec("UPDATE tblMoney SET fbillno = 'M-001' WHERE ftrantype = 14"), kv::DbError);
}

}  // namespace
