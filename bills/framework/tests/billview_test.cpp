/*
 * Stores bills through the save service and reads them back from the views of their kinds,
 * checking that ids come out with the numbers and names they refer to. The purchase view is built
 * in SetUp; the money views are read as the account set brings them, except where a test changes
 * the receipt layout. Column lists follow the layout tables, so after adding a field there a test
 * has to call `createBillView` again before it selects the new column.
 */
#include "bills/framework/billview.h"

#include <gtest/gtest.h>

#include <QSqlRecord>

#include "bills/framework/billkind.h"
#include "bills/framework/billsave.h"
#include "common/rows.h"
#include "common/testsupport/kvtest.h"

using kv::Decimal;

namespace {

// Gives each test a new account set with the view of kind 2 built and a save context for user 1,
// whose name the views are expected to show as the operator.
class ViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        set = std::make_unique<kvtest::AccountSet>(kv::AccountTemplate::Demo);
        db = set->open();
        bills::createBillView(db, 2);
        ctx.userId = 1;
    }
    void TearDown() override {
        db.close();
        set.reset();
    }
    // Saves a bill of one line on records the demo account set already holds; the view test
    // expects their names, so the ids and those names belong together. For a red bill the caller's
    // side supplies the negative figures: -3, -32 and -576 go in along with the red flag.
    qint64 saveBill(int kind, bool red) {
        bills::BillHeaderInput h;
        h.date = QDate(2026, 1, 15);
        h.red = red;
        h.fields << bills::ColumnValue{"fsupplyid", 30} << bills::ColumnValue{"fstockid1", 1};
        bills::BillLineInput l;
        l.columns << bills::ColumnValue{"fitemid", 12} << bills::ColumnValue{"fstockplaceid", 60}
                  << bills::ColumnValue{"fqty", Decimal(red ? -3 : 3)}
                  << bills::ColumnValue{"fzs", Decimal(red ? -32 : 32)}
                  << bills::ColumnValue{"famount", Decimal(red ? -576 : 576)};
        auto r = bills::BillSaveService(db, *bills::billKind(kind), ctx).insert(h, {l}, true);
        // A non-fatal check, because a function that returns the id cannot use the ASSERT macros.
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        return r.id;
    }
    std::unique_ptr<kvtest::AccountSet> set;
    kv::Database db;
    bills::SaveContext ctx;
};

TEST_F(ViewTest, ViewJoinsNamesCodesUsersAndPeriodOfTheKindOnly) {
    const qint64 id = saveBill(2, true);
    saveBill(7, false);  // another stock kind is not in the view
    kv::Rows q = db.exec("SELECT * FROM vCGIn");
    ASSERT_TRUE(q.next());
    // Finds a column by name, as `SELECT *` gives no fixed positions. QSqlRecord::indexOf ignores
    // case, so the spelling here need not match the one the engine returns.
    auto v = [&](const char* name) { return q.value(q.record().indexOf(QLatin1String(name))); };
    EXPECT_EQ(v("finterid").toLongLong(), id);
    EXPECT_EQ(v("fsupplyidName").toString(), QStringLiteral("江苏木业有限公司"));
    EXPECT_EQ(v("fsupplyidNumber").toString(), "01");
    EXPECT_EQ(v("fstockid1Name").toString(), QStringLiteral("成品仓"));
    EXPECT_EQ(v("fitemidNumber").toString(), "01.001");
    EXPECT_EQ(v("fitemidName").toString(), QStringLiteral("强化复合地板 橡木纹"));
    EXPECT_EQ(v("fstockplaceidName").toString(), QStringLiteral("A区"));
    EXPECT_EQ(v("fOperatorName").toString(), QStringLiteral("管理员"));
    // An unaudited bill has no checker to find a name for. The row must appear all the same, with
    // the name empty.
    EXPECT_EQ(v("fcheckerName").toString(), "");
    EXPECT_EQ(v("fStatusname").toString(), QStringLiteral("未审核"));
    EXPECT_EQ(v("frobname").toString(), QStringLiteral("红字"));
    EXPECT_EQ(v("fYear").toInt(), 2026);
    EXPECT_EQ(v("ftype").toInt(), 1);
    EXPECT_EQ(Decimal::fromVariant(v("famount")), Decimal(-576));
    EXPECT_EQ(v("fAInterIdBillNo").toString(), "");
    EXPECT_EQ(v("fbatchno").toString(), "");
    EXPECT_FALSE(q.next());
}

TEST_F(ViewTest, RecreatingTakesInAColumnTheLayoutAdds) {
    // Saved before the column exists, so its line has no value in it and the rebuilt view has to
    // show it as empty text.
    saveBill(2, false);
    db.exec("ALTER TABLE icstockbillentry ADD COLUMN fEntrySelfA1 VARCHAR(200)");
    // The layout entry and the table column must both be in place before the view is built again,
    // since the view selects the column by the name given here.
    db.exec(
        "INSERT INTO tblBillInfoEntry (fTypeId, fCol, FCaption, FFieldName, fType, fIsInsert, fIsVisible) "
        "VALUES (2, 16, '自定义', 'fEntrySelfA1', 3, 1, 1)");
    bills::createBillView(db, 2);
    kv::Rows q = db.exec("SELECT fEntrySelfA1, fitemidNumber FROM vCGIn");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "");
    EXPECT_EQ(q.value(1).toString(), "01.001");
}

TEST_F(ViewTest, AFieldNameThatIsNoIdentifierIsRefused) {
    // An identifier cannot be bound like a value, so a field name from the layout has to be
    // checked before it becomes part of a statement. The semicolon makes this one no identifier.
    db.exec("INSERT INTO tblBillInfo (fTypeId, fIndex, FCaption, fFieldName) VALUES (2, 3, 'x', 'a;drop')");
    EXPECT_THROW(bills::createBillView(db, 2), kv::DbError);
    EXPECT_TRUE(db.hasTable("vCGIn"));  // the view as it was
}

// A money bill: one row per bill of its kind, with the fixed money columns and the header fields.
qint64 saveMoney(kv::Database& db, const bills::SaveContext& ctx, int kind, int partner, const char* amount,
                 bool red, const QList<bills::ColumnValue>& more = {}) {
    bills::BillHeaderInput h;
    h.date = QDate(2026, 1, 15);
    h.red = red;
    // The partner goes into the supplier column for a payment and into the customer column for any
    // other kind. The fields in `more` follow the two fixed ones.
    h.fields << bills::ColumnValue{kind == bills::kPayment ? "fsupplyid" : "fcustomerid", partner}
             << bills::ColumnValue{"famount", Decimal::parse(amount)} << more;
    // The empty line list is deliberate: a money bill consists of its header alone.
    auto r = bills::BillSaveService(db, *bills::billKind(kind), ctx).insert(h, {});
    EXPECT_TRUE(r.ok) << r.message.toStdString();
    return r.id;
}

TEST_F(ViewTest, MoneyViewsHoldOneRowPerBillOfTheirKindWithTheMoneyColumns) {
    // The receipt is red with a positive amount and the payment is not red with a negative one.
    // Both come back with the sign they were given, so the red flag does not change the amount.
    const qint64 receipt =
        saveMoney(db, ctx, bills::kMoneyReceipt, 21, "1000.5", true,
                  {{"fMemory", QStringLiteral("预收")}, {"fcd", 1}, {"fcddate", QDate(2026, 4, 30)}});
    const qint64 payment = saveMoney(db, ctx, bills::kPayment, 30, "-20", false);
    kv::Rows q = db.exec("SELECT * FROM vMoneyIn");
    ASSERT_TRUE(q.next());
    auto v = [&](const char* name) {
        // An unknown name gives index -1. Checking it here reports the missing column by its name,
        // before the value is compared.
        const int i = q.record().indexOf(QLatin1String(name));
        EXPECT_GE(i, 0) << name;
        return q.value(i);
    };
    EXPECT_EQ(v("finterid").toLongLong(), receipt);
    EXPECT_EQ(Decimal::fromVariant(v("fAmount")), Decimal::parse("1000.5"));
    EXPECT_EQ(v("fMemory").toString(), QStringLiteral("预收"));
    EXPECT_EQ(v("fcd").toInt(), 1);
    EXPECT_EQ(kv::dateFromDb(v("fcddate")), QDate(2026, 4, 30));
    EXPECT_EQ(v("fcustomeridNumber").toString(), "01.001");
    EXPECT_EQ(v("fcustomeridName").toString(), QStringLiteral("上海美家建材有限公司"));
    EXPECT_EQ(v("frobname").toString(), QStringLiteral("红字"));
    EXPECT_EQ(v("fStatusname").toString(), QStringLiteral("未审核"));
    EXPECT_EQ(v("fcancellationName").toString(), QStringLiteral("正常"));
    EXPECT_EQ(v("fOperatorName").toString(), QStringLiteral("管理员"));
    EXPECT_EQ(v("fcheckerName").toString(), "");
    EXPECT_EQ(v("fchecker").toInt(), 0);
    EXPECT_EQ(v("fYear").toInt(), 2026);
    EXPECT_EQ(v("fPeriod").toInt(), 1);
    EXPECT_EQ(v("fBillNumber").toString(), "0001");
    EXPECT_FALSE(q.next());

    // The payment was saved without fcd, fcddate and fMemory, yet its view has these columns and
    // shows 0, a fixed date and empty text for them.
    kv::Rows out = db.exec("SELECT finterid, fAmount, fcd, fcddate, fMemory, fsupplyidName FROM vMoneyOut");
    ASSERT_TRUE(out.next());
    EXPECT_EQ(out.value(0).toLongLong(), payment);
    EXPECT_EQ(Decimal::fromVariant(out.value(1)), Decimal(-20));
    EXPECT_EQ(out.value(2).toInt(), 0);
    EXPECT_EQ(kv::dateFromDb(out.value(3)), QDate(1900, 1, 1));  // payments keep no acceptance date
    EXPECT_EQ(out.value(4).toString(), "");
    EXPECT_EQ(out.value(5).toString(), QStringLiteral("江苏木业有限公司"));
    EXPECT_FALSE(out.next());
}

TEST_F(ViewTest, AHeaderFieldAddedToAMoneyLayoutShowsInItsView) {
    db.exec("ALTER TABLE tblMoney ADD COLUMN fMainSelfI1 VARCHAR(200)");
    db.exec("ALTER TABLE tblMoney ADD COLUMN fMainSelfI2 DECIMAL(18,6)");
    // The second field carries an item class and the first does not. Only for the second does the
    // view offer a Number and a Name column, which turn the stored 40 into "01" and 销售部.
    db.exec(
        "INSERT INTO tblBillInfo (fTypeId, fIndex, FCaption, fFieldName, FCanNull, FFieldType, fItemClassId) "
        "VALUES (15, 2, '票据号：', 'fMainSelfI1', 1, 0, 0), (15, 3, '经办部门：', 'fMainSelfI2', 1, 1, 5)");
    bills::createBillView(db, bills::kMoneyReceipt);
    saveMoney(db, ctx, bills::kMoneyReceipt, 21, "10", false,
              {{"fMainSelfI1", QStringLiteral("P-77")}, {"fMainSelfI2", 40}});
    saveMoney(db, ctx, bills::kMoneyReceipt, 22, "20", false);
    // Ordered by id so that the bill with the new fields, saved first, is the first row read.
    kv::Rows q = db.exec(
        "SELECT fMainSelfI1, fMainSelfI2, fMainSelfI2Number, fMainSelfI2Name, fcustomeridName FROM vMoneyIn "
        "ORDER BY finterid");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "P-77");
    EXPECT_EQ(q.value(1).toInt(), 40);
    EXPECT_EQ(q.value(2).toString(), "01");
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("销售部"));
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("上海美家建材有限公司"));
    ASSERT_TRUE(q.next());  // a bill without the new fields shows them empty
    EXPECT_EQ(q.value(0).toString(), "");
    EXPECT_EQ(q.value(1).toInt(), 0);
    EXPECT_EQ(q.value(3).toString(), "");
    // the payment's view is its own
    EXPECT_EQ(db.scalar("SELECT count(*) FROM vMoneyOut").toInt(), 0);
}

}  // namespace
