/*
 * Checks the SQL view that createBillView builds for bill kind 2, using a demo account set. The
 * fixture builds the view before each test, and the tests save bills through BillSaveService, then
 * read vCGIn with plain SQL. Two tests change the layout tables and call createBillView again,
 * once to pick up a new column and once to be refused.
 */
#include "billview.h"

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QSqlRecord>

#include "billkind.h"
#include "billsave.h"
#include "kvtest.h"

using kv::Decimal;

namespace {

// Each test gets its own account set, so layout rows and columns added by one test do not reach
// the next.
class ViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        set = std::make_unique<kvtest::AccountSet>(kv::AccountTemplate::Demo);
        db = set->open();
        bills::createBillView(db, 2);
        ctx.userId = 1;
        ctx.currentYear = 2026;
        ctx.currentPeriod = 1;
    }
    void TearDown() override {
        // The connection goes before the set that opened it.
        db.close();
        set.reset();
    }
    // Saves a bill with one line and returns its id. A red bill carries the same figures negated:
    // quantity -3 and amount -576 instead of 3 and 576.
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
        // EXPECT, because gtest's ASSERT macros return without a value and cannot be used in a
        // function that returns an id.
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
    QSqlQuery q = db.exec("SELECT * FROM vCGIn");
    ASSERT_TRUE(q.next());
    // Finds values by column name, so the checks do not depend on the view's column order.
    auto v = [&](const char* name) { return q.value(q.record().indexOf(QLatin1String(name))); };
    EXPECT_EQ(v("finterid").toLongLong(), id);
    EXPECT_EQ(v("fsupplyidName").toString(), QStringLiteral("江苏木业有限公司"));
    EXPECT_EQ(v("fsupplyidNumber").toString(), "01");
    EXPECT_EQ(v("fstockid1Name").toString(), QStringLiteral("成品仓"));
    EXPECT_EQ(v("fitemidNumber").toString(), "01.001");
    EXPECT_EQ(v("fitemidName").toString(), QStringLiteral("强化复合地板 橡木纹"));
    EXPECT_EQ(v("fstockplaceidName").toString(), QStringLiteral("A区"));
    EXPECT_EQ(v("fOperatorName").toString(), QStringLiteral("管理员"));
    // Nobody has audited this bill, so the checker's name is empty.
    EXPECT_EQ(v("fcheckerName").toString(), "");
    EXPECT_EQ(v("fStatusname").toString(), QStringLiteral("未审核"));
    EXPECT_EQ(v("frobname").toString(), QStringLiteral("红字"));
    EXPECT_EQ(v("fYear").toInt(), 2026);
    EXPECT_EQ(v("ftype").toInt(), 1);
    EXPECT_EQ(Decimal::fromVariant(v("famount")), Decimal(-576));
    EXPECT_EQ(v("fAInterIdBillNo").toString(), "");
    EXPECT_EQ(v("fbatchno").toString(), "");
    // One line was saved under kind 2, so a second row would mean the kind 7 bill had got in.
    EXPECT_FALSE(q.next());
}

TEST_F(ViewTest, RecreatingTakesInAColumnTheLayoutAdds) {
    saveBill(2, false);
    db.exec("ALTER TABLE icstockbillentry ADD COLUMN fEntrySelfA1 VARCHAR(200)");
    db.exec(
        "INSERT INTO tblBillInfoEntry (fTypeId, fCol, FCaption, FFieldName, fType, fIsInsert, fIsVisible) "
        "VALUES (2, 16, '自定义', 'fEntrySelfA1', 3, 1, 1)");
    // The view from SetUp still exists here, so this call has to replace it.
    bills::createBillView(db, 2);
    QSqlQuery q = db.exec("SELECT fEntrySelfA1, fitemidNumber FROM vCGIn");
    ASSERT_TRUE(q.next());
    // The bill was saved before the column existed, so its value is NULL, which reads as empty
    // text.
    EXPECT_EQ(q.value(0).toString(), "");
    EXPECT_EQ(q.value(1).toString(), "01.001");
}

TEST_F(ViewTest, AFieldNameThatIsNoIdentifierIsRefused) {
    db.exec("INSERT INTO tblBillInfo (fTypeId, fIndex, FCaption, fFieldName) VALUES (2, 3, 'x', 'a;drop')");
    EXPECT_THROW(bills::createBillView(db, 2), kv::DbError);
    EXPECT_TRUE(db.hasTable("vCGIn"));  // the view as it was
}

}  // namespace
