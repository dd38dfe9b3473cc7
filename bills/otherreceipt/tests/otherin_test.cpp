#include "bills/finishedreceipt/tests/receipt_fixture.h"
#include "bills/otherreceipt/clsotherin.h"
#include "common/accesscodes.h"
#include "common/msgbox.h"

using bills::BillOp;
using bills::BillWindow;
using kv::Decimal;

namespace {

class OtherReceiptTest : public ReceiptFixture {
public:
    OtherReceiptTest() : ReceiptFixture(bills::kOtherReceipt) {}

    // R 12 at 7.5 into 成品仓 in the window.
    void enterRaw(BillWindow& w) {
        // The date lies in January 2026, the open period; the refusal test moves it afterwards.
        w.dateField()->setDate(QDate(2026, 1, 5));
        // A failed ASSERT leaves only this helper, so the calling test runs on with a window that
        // is filled in part.
        ASSERT_TRUE(header(w, 1, "01"));
        ASSERT_TRUE(type(w, 1, col(w, bills::RoleItem), "02.001"));
        type(w, 1, col(w, bills::RoleQuantity), "12");
        type(w, 1, col(w, bills::RoleUnitPrice), "7.5");
    }
};

TEST_F(OtherReceiptTest, ARawMaterialsUserReceivesAndTheSwitchDecidesTheVoid) {
    addUser(2, 2, QStringLiteral("M"));
    loginAs(2, false);
    kv::MsgBoxScript box;
    auto w = window();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("新增其它入库单"));
    const QStringList hidden = hiddenColumns(*w);
    // A raw-materials user enters plain quantity and unit, so the four flooring measures must not
    // show.
    for (const char* c : {"箱数", "散片", "片数", "平方米"})
        EXPECT_TRUE(hidden.contains(QString::fromUtf8(c))) << c;
    EXPECT_FALSE(hidden.contains(QStringLiteral("数量")));
    EXPECT_FALSE(hidden.contains(QStringLiteral("单位")));
    enterRaw(*w);
    EXPECT_EQ(shown(*w, 1, bills::RoleAmount), "90.00");
    EXPECT_TRUE(w->save());
    EXPECT_EQ(box.last(), QStringLiteral("数据保存成功！"));
    const qint64 id = lastBill();
    EXPECT_EQ(billNo(id), "QTRK2026010001");
    // The last two figures are quantity and amount; the other measures stay 0 for raw material.
    EXPECT_EQ(measures(kR), (QStringList{"0", "0", "0", "12", "90"}));
    w.reset();

    // an other issue of 10 leaves 2
    loginAs(1, true);
    ASSERT_TRUE(service(bills::kOtherIssue).insert(headerAt(kFinishedStore), {raw("10", "7.5", "75")}).ok);
    EXPECT_EQ(stock(kR, "fqty2"), Decimal(2));

    // voiding the receipt would leave 2 - 12 = -10: refused while the switch says 1
    db.exec("UPDATE tblSystemInfo SET fValue = '1' WHERE fTypeId = 42");
    // With the switch at 1 the service refuses outright: it lists the line that would go negative,
    // asks nothing and leaves both stock and bill as they were.
    bills::OpResult r = states().run(BillOp::Void, {id});
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.needsConfirmation);
    ASSERT_EQ(r.negativeLines.size(), 1);
    EXPECT_EQ(r.negativeLines[0].qty2, Decimal(-10));
    EXPECT_EQ(stock(kR, "fqty2"), Decimal(2));
    EXPECT_EQ(db.scalar("SELECT fcancellation FROM icstockbill WHERE finterid = ?", {qlonglong(id)}).toInt(),
              0);

    // with 0 it asks; confirmed, R is -10; re-enabled, 2 again
    db.exec("UPDATE tblSystemInfo SET fValue = '0' WHERE fTypeId = 42");
    // A question also comes back with ok false, so needsConfirmation is what tells it from a
    // refusal.
    r = states().run(BillOp::Void, {id});
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.needsConfirmation);
    EXPECT_EQ(stock(kR, "fqty2"), Decimal(2));
    // The third argument is the user's yes; the same call without it changed nothing.
    ASSERT_TRUE(states().run(BillOp::Void, {id}, true).ok);
    EXPECT_EQ(stock(kR, "fqty2"), Decimal(-10));
    // The amount moves with the quantity: 90 - 75 = 15 was left, and 15 - 90 = -75.
    EXPECT_EQ(stock(kR, "famount"), Decimal(-75));
    ASSERT_TRUE(states().run(BillOp::Reenable, {id}).ok);
    EXPECT_EQ(measures(kR), (QStringList{"0", "0", "0", "2", "15"}));
}

TEST_F(OtherReceiptTest, ColumnsFollowTheUsersItemTypeOverTheLayoutAndTheHiddenColumns) {
    // the layout hides the quantity and the remark; every user hides the pieces and the batch
    const QList<billtest::ItemTypeColumnCase> cases =
        billtest::seedItemTypeColumnCases(db, 7, QStringLiteral("M"));
    kv::MsgBoxScript box;
    billtest::expectItemTypeColumns(
        cases, [this] { return window(); }, box);
}

TEST_F(OtherReceiptTest, AnItemBringsNoUnitOnEntryNorOnLoad) {
    kv::MsgBoxScript box;
    auto w = window();
    enterRaw(*w);
    // This column number is used again for the window reopened below, which has the same layout.
    const int unit = col(*w, bills::RoleUnit);
    EXPECT_EQ(w->lines().text(1, unit), "");
    // a unit left in the cell goes when another item replaces the first
    w->lines().setText(1, unit, QStringLiteral("张"));
    ASSERT_TRUE(type(*w, 1, col(*w, bills::RoleItem), "02.002"));
    EXPECT_EQ(w->lines().text(1, col(*w, bills::RoleItemName)), QStringLiteral("耐磨纸"));
    EXPECT_EQ(w->lines().text(1, unit), "");
    type(*w, 1, col(*w, bills::RoleQuantity), "12");
    EXPECT_TRUE(w->save());
    const qint64 id = lastBill();
    w.reset();
    // The view gives the unit although the cell was empty at the save, so the empty cell after
    // loading is the window's rule and not missing data.
    EXPECT_EQ(db.scalar("SELECT fUnit FROM vGOtherIn WHERE finterid = ?", {qlonglong(id)}).toString(),
              QStringLiteral("张"));
    auto m = window(id);
    EXPECT_EQ(m->lines().text(1, col(*m, bills::RoleItemName)), QStringLiteral("耐磨纸"));
    EXPECT_EQ(m->lines().text(1, unit), "");
}

TEST_F(OtherReceiptTest, ARedReceiptSavedUnchangedKeepsItsSignsAndStock) {
    // Stock of 20 worth 150 comes first, so the red receipt leaves 20 - 12 = 8 and 150 - 90 = 60
    // and never goes below zero.
    ASSERT_TRUE(service().insert(headerAt(kFinishedStore), {raw("20", "7.5", "150")}).ok);
    kv::MsgBoxScript box;
    auto w = window();
    w->setRed(true);
    // The user types a positive 12 on a red bill too; the save turns the sign.
    enterRaw(*w);
    EXPECT_TRUE(w->save());
    const qint64 id = lastBill();
    EXPECT_EQ(stored(id, "fqty2"), Decimal(-12));
    EXPECT_EQ(stored(id, "famount"), Decimal(-90));
    EXPECT_EQ(measures(kR), (QStringList{"0", "0", "0", "8", "60"}));
    w.reset();
    auto m = window(id);
    EXPECT_EQ(shown(*m, 1, bills::RoleQuantity), "12.00");
    EXPECT_EQ(shown(*m, 1, bills::RoleAmount), "90.00");
    // Loading turned the signs to positive, so this save has to turn them back exactly once and
    // replace the bill's old effect on stock rather than add a second one.
    EXPECT_TRUE(m->save());
    EXPECT_EQ(box.last(), QStringLiteral("数据修改成功！"));
    EXPECT_EQ(stored(id, "fqty2"), Decimal(-12));
    EXPECT_EQ(stored(id, "famount"), Decimal(-90));
    EXPECT_EQ(measures(kR), (QStringList{"0", "0", "0", "8", "60"}));
}

TEST_F(OtherReceiptTest, TheWindowsRefusalsNameThisKind) {
    addUser(2, 0, QStringLiteral("M"));
    // This user holds letters of other kinds but not M.
    addUser(3, 0, QStringLiteral("GN"));
    kv::MsgBoxScript box;
    struct Case {
        const char* what;
        // The lambdas capture nothing, so the fixture is handed in for its enterRaw.
        std::function<void(OtherReceiptTest&, BillWindow&)> prepare;
        const char* text;
    };
    const QList<Case> cases = {
        {"period",
         [](OtherReceiptTest& t, BillWindow& w) {
             t.enterRaw(w);
             w.dateField()->setDate(QDate(2025, 12, 31));
         },
         "不能保存以前期间的单据!"},
        {"measures",
         [](OtherReceiptTest& t, BillWindow& w) {
             t.enterRaw(w);
             type(w, 2, col(w, bills::RoleItem), "02.002");
         },
         "第2行数量、箱、片、平方不能同时为空！"},
        {"warehouse",
         [](OtherReceiptTest& t, BillWindow& w) {
             t.enterRaw(w);
             header(w, 1, "");
         },
         "收货仓库不能为空"},
        {"rights of other kinds",
         [](OtherReceiptTest& t, BillWindow& w) {
             t.enterRaw(w);
             // The user changes after the window has opened, which shows that the save checks the
             // right again.
             loginAs(3, false);
         },
         "您无此权限！请与系统管理员联系"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Needed in each round, because the last case leaves user 3 logged in.
        loginAs(2, false);
        auto w = window();
        c.prepare(*this, *w);
        // Cleared after the preparation, so the text read below can only come from the save.
        box.clear();
        EXPECT_FALSE(w->save());
        EXPECT_EQ(box.last(), QString::fromUtf8(c.text));
        billtest::closeDiscarding(*w, box);
    }
    EXPECT_EQ(bills(), 0);
    EXPECT_EQ(stockRows(), 0);
    // the period's first day passes
    loginAs(2, false);
    auto w = window();
    enterRaw(*w);
    w->dateField()->setDate(QDate(2026, 1, 1));
    EXPECT_TRUE(w->save());
    EXPECT_EQ(box.last(), QStringLiteral("数据保存成功！"));
    EXPECT_EQ(stock(kR, "fqty2"), Decimal(12));
}

TEST_F(OtherReceiptTest, TheEntryClassOpensForItsCodesOnly) {
    kv::MsgBoxScript box;
    otherreceipt::clsOtherIn lib(&db);
    const auto check = [&](BillWindow& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("新增其它入库单"));
        EXPECT_EQ(w.headerField(1)->fFieldName, "fstockid1");
    };
    // The codes in the list must be turned down; the code after it opens the window.
    billtest::expectEntryOpens(lib, {QLatin1String(vusk::access::kSalesBillOpen)},
                               QLatin1String(vusk::access::kBillOpen), check);
}

}  // namespace
