/*
 * Exercises the finished-goods receipt from typing to stock. Bills are either typed into the
 * window or handed straight to the save service, then read back from the bill tables, the stock
 * measures and the scripted message texts. The tests cover the line arithmetic, red receipts, the
 * period limit, bill numbers and their reuse, rights, and the refusals that must leave nothing
 * stored. Session settings and the logged-in user steer several cases, so they are set before the
 * step that depends on them.
 */
#include <QApplication>
#include <QTimer>

#include "bills/finishedreceipt/clsin.h"
#include "bills/finishedreceipt/tests/receipt_fixture.h"
#include "bills/framework/billlayout.h"
#include "bills/framework/billlines.h"
#include "common/accesscodes.h"
#include "common/msgbox.h"

using bills::BillOp;
using bills::BillWindow;
using kv::Decimal;

namespace {

class FinishedReceiptTest : public ReceiptFixture {
public:
    FinishedReceiptTest() : ReceiptFixture(bills::kFinishedReceipt) {}

    // F into 成品仓 in the window: 5 boxes and 4 loose pieces at 40 a square metre.
    void enterExample(BillWindow& w) {
        // The date decides the number as well as the period: January 2026 gives the WGRK202601
        // prefix expected below.
        w.dateField()->setDate(QDate(2026, 1, 5));
        // A failed ASSERT returns from this helper only; the calling test carries on with whatever
        // was typed so far.
        ASSERT_TRUE(header(w, 1, "01"));
        ASSERT_TRUE(type(w, 1, col(w, bills::RoleItem), "01.001"));
        type(w, 1, col(w, bills::RoleBoxes), "5");
        type(w, 1, col(w, bills::RoleLoosePieces), "4");
        type(w, 1, col(w, bills::RoleUnitPrice), "40");
    }
};

TEST_F(FinishedReceiptTest, ExampleReceiptMovesWithItsWarehouseAndItsDeletionFreesTheNumber) {
    // The user holds the letter G alone, so the whole example also proves that this one right is
    // enough to add and change a receipt.
    addUser(2, 0, QStringLiteral("G"));
    loginAs(2, false);
    kv::MsgBoxScript box;
    auto w = window();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("新增完工入库单"));
    const QString qty = QStringLiteral("数量"), unit = QStringLiteral("单位");
    EXPECT_TRUE(hiddenColumns(*w).contains(qty));
    EXPECT_TRUE(hiddenColumns(*w).contains(unit));
    enterExample(*w);
    // 5 x 8 + 4 = 44 pieces, 44 x 0.5 = 22 m², 22 x 40 = 880
    EXPECT_EQ(shown(*w, 1, bills::RolePieces), "44");
    EXPECT_EQ(shown(*w, 1, bills::RoleArea), "22.00");
    EXPECT_EQ(shown(*w, 1, bills::RoleAmount), "880.00");
    // a typed amount sets the price: 946 / 22 = 43
    type(*w, 1, col(*w, bills::RoleAmount), "946");
    // The price follows the typed amount and the amount keeps its typed value; 946 rather than 880
    // therefore reaches the stock below.
    EXPECT_EQ(w->lines().number(1, col(*w, bills::RoleUnitPrice)), Decimal(43));
    EXPECT_EQ(shown(*w, 1, bills::RoleAmount), "946.00");
    EXPECT_TRUE(hiddenColumns(*w).contains(qty));  // finished goods bring no quantity
    // Typing, including the recalculations, must not have raised a message; the boxes checked
    // later come from saving.
    EXPECT_TRUE(box.texts().isEmpty()) << box.last().toStdString();

    EXPECT_TRUE(w->save());
    EXPECT_EQ(box.last(), QStringLiteral("数据保存成功！"));
    const qint64 id = lastBill();
    EXPECT_EQ(billNo(id), "WGRK2026010001");
    EXPECT_EQ(w->billNoField()->text(), "WGRK2026010001");
    EXPECT_EQ(measures(kF), (QStringList{"5", "44", "22", "0", "946"}));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM vGIn WHERE finterid = ?", {qlonglong(id)}).toInt(), 1);
    w.reset();

    // to 次品仓: all four measures move
    auto m = window(id);
    EXPECT_EQ(shown(*m, 1, bills::RoleLoosePieces), "4");
    ASSERT_TRUE(header(*m, 1, "03"));
    EXPECT_TRUE(m->save());
    EXPECT_EQ(box.last(), QStringLiteral("数据修改成功！"));
    // Zeros are read here both for an empty stock row and for a missing one, so this shows only
    // that the first warehouse holds nothing.
    EXPECT_EQ(measures(kF), (QStringList{"0", "0", "0", "0", "0"}));
    EXPECT_EQ(measures(kF, kSecondsStore), (QStringList{"5", "44", "22", "0", "946"}));
    m.reset();

    // deleting gives both warehouses back and frees 0001, which the next receipt takes
    ASSERT_TRUE(states().run(BillOp::Delete, {id}).ok);
    // Counts rows rather than measures: after the deletion no stock row may remain, not even one
    // of zeros.
    EXPECT_EQ(stockRows(), 0);
    // The freed number waits as a single row of this kind until a later receipt is saved with it.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblBillNoAdd WHERE fTypeId = 1").toInt(), 1);
    // The flag has to be set before the window is made, because the number is checked while the
    // bill is still unsaved.
    kv::session().isAddDelNumber = 1;
    auto again = window();
    enterExample(*again);
    EXPECT_EQ(again->billNoField()->text(), "WGRK2026010001");
    // a raw material's line brings the quantity and unit columns
    ASSERT_TRUE(type(*again, 2, col(*again, bills::RoleItem), "02.001"));
    EXPECT_FALSE(hiddenColumns(*again).contains(qty));
    EXPECT_FALSE(hiddenColumns(*again).contains(unit));
    type(*again, 2, col(*again, bills::RoleQuantity), "3");
    EXPECT_TRUE(again->save());
    EXPECT_EQ(billNo(lastBill()), "WGRK2026010001");
    // Saving uses up the freed number; if its row stayed, a later receipt could be offered 0001
    // again.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblBillNoAdd WHERE fTypeId = 1").toInt(), 0);
    EXPECT_EQ(measures(kF), (QStringList{"5", "44", "22", "0", "880"}));
    EXPECT_EQ(stock(kR, "fqty2"), Decimal(3));
}

// Works on the line model without a window, so the calculation is checked apart from the grid and
// its editors.
TEST_F(FinishedReceiptTest, ATypedAmountPricesTheLineByItsItemKindsMeasure) {
    const bills::BillLayout l = bills::BillLayout::load(db, bills::kFinishedReceipt, 1, true);
    const int area = l.roleColumn(bills::RoleArea), qty = l.roleColumn(bills::RoleQuantity),
              price = l.roleColumn(bills::RoleUnitPrice), amount = l.roleColumn(bills::RoleAmount);
    struct Case {
        const char* what;
        int itemKind;  // 0: the line has no kind yet
        const char* area;
        const char* qty;
        const char* expectedPrice;  // after 100 is typed as the amount; the price was 3
    };
    // With 100 as the amount, 20 m² gives 100 / 20 = 5 and a quantity of 8 gives 100 / 8 = 12.5. A
    // zero or blank measure cannot divide, so the earlier price of 3 stays.
    const Case cases[] = {
        {"finished goods by m²", 1, "20", "8", "5"},
        {"raw material by quantity", 2, "20", "8", "12.5"},
        {"no kind counts as finished goods", 0, "20", "8", "5"},
        {"finished goods without m² keep the price", 1, "0", "8", "3"},
        {"raw material without quantity keeps the price", 2, "20", "", "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bills::BillLines lines(l, 2, bills::billKind(bills::kFinishedReceipt));
        // The line gets an item first and its kind separately, which lets the zero case stand for
        // a line that has an item but no kind.
        lines.cell(1, l.roleColumn(bills::RoleItem)) = bills::LineCell{"x", "x", "1"};
        if (c.itemKind) lines.setItemKind(1, c.itemKind);
        lines.setText(1, area, QString::fromLatin1(c.area));
        lines.setText(1, qty, QString::fromLatin1(c.qty));
        lines.setText(1, price, "3");
        lines.setText(1, amount, "100");
        // Names the column that was just typed, which decides whether the price or the amount is
        // recalculated. Price and amount are both filled beforehand so the test can tell which one
        // gave way.
        lines.cellChanged(1, amount);
        EXPECT_EQ(lines.number(1, price), Decimal::parse(c.expectedPrice));
        EXPECT_EQ(lines.number(1, amount), Decimal(100));  // the amount stays as typed
        // a typed price gives the amount back by the same measure
        if (!c.itemKind) continue;
        // The reverse direction: 20 m² x 2 = 40 for finished goods, 8 x 2 = 16 for raw material,
        // and 0 for finished goods without area.
        lines.setText(1, price, "2");
        lines.cellChanged(1, price);
        const Decimal measure = Decimal::parse(c.itemKind == 2 ? c.qty : c.area);
        EXPECT_EQ(lines.number(1, amount), measure * Decimal(2));
    }
}

TEST_F(FinishedReceiptTest, ARedReceiptShowsMagnitudesAndSavedUnchangedChangesNothing) {
    // Stock to take from: the red receipt below must leave 10 - 5 = 5 boxes, 80 - 44 = 36 pieces,
    // 40 - 22 = 18 m² and 1600 - 880 = 720.
    ASSERT_TRUE(service().insert(headerAt(kFinishedStore), {finished("10", "80", "40", "40", "1600")}).ok);
    kv::MsgBoxScript box;
    auto w = window();
    w->setRed(true);
    enterExample(*w);
    EXPECT_TRUE(w->save());
    EXPECT_EQ(box.last(), QStringLiteral("数据保存成功！"));
    const qint64 id = lastBill();
    // The user types positive figures and the stored measures and amount turn negative. The price
    // keeps its sign, so -22 x 40 still gives -880.
    EXPECT_EQ(stored(id, "fqty"), Decimal(-5));
    EXPECT_EQ(stored(id, "fzs"), Decimal(-44));
    EXPECT_EQ(stored(id, "fweight"), Decimal(-22));
    EXPECT_EQ(stored(id, "famount"), Decimal(-880));
    EXPECT_EQ(stored(id, "fprice"), Decimal(40));
    EXPECT_EQ(measures(kF), (QStringList{"5", "36", "18", "0", "720"}));
    w.reset();

    // Loading strips the sign and saving puts it back. Were the sign lost on the second save, the
    // stock would show 10 + 5 = 15 boxes instead of 5.
    auto m = window(id);
    EXPECT_TRUE(m->isRed());
    EXPECT_EQ(shown(*m, 1, bills::RoleBoxes), "5.00");
    EXPECT_EQ(shown(*m, 1, bills::RoleLoosePieces), "4");
    EXPECT_EQ(shown(*m, 1, bills::RolePieces), "44");
    EXPECT_EQ(shown(*m, 1, bills::RoleAmount), "880.00");
    EXPECT_TRUE(m->save());
    EXPECT_EQ(box.last(), QStringLiteral("数据修改成功！"));
    EXPECT_EQ(stored(id, "fqty"), Decimal(-5));
    EXPECT_EQ(stored(id, "fzs"), Decimal(-44));
    EXPECT_EQ(stored(id, "famount"), Decimal(-880));
    EXPECT_EQ(measures(kF), (QStringList{"5", "36", "18", "0", "720"}));
}

TEST_F(FinishedReceiptTest, ThePeriodsFirstDayPassesAndTheDayBeforeDoesNot) {
    const QList<bills::BillLineInput> lines = {finished("5", "44", "22", "43", "946")};
    EXPECT_EQ(service().insert(headerAt(kFinishedStore, QDate(2025, 12, 31)), lines).message,
              QStringLiteral("不能保存以前期间的单据!"));
    EXPECT_EQ(bills(), 0);
    EXPECT_EQ(stockRows(), 0);
    // The refused bill must not have advanced the number counter; the first accepted one therefore
    // gets 0001.
    EXPECT_EQ(db.scalar("SELECT fBillNo FROM tblMaxBillNo WHERE fTypeId = 1").toInt(), 0);
    const bills::SaveResult first = service().insert(headerAt(kFinishedStore, QDate(2026, 1, 1)), lines);
    ASSERT_TRUE(first.ok) << first.message.toStdString();
    EXPECT_EQ(first.billNo, "WGRK2026010001");

    kv::MsgBoxScript box;
    auto w = window();
    enterExample(*w);
    // Set after enterExample, which writes a date of its own and would overwrite this one.
    w->dateField()->setDate(QDate(2025, 12, 31));
    EXPECT_FALSE(w->save());
    EXPECT_EQ(box.last(), QStringLiteral("不能保存以前期间的单据!"));
    EXPECT_EQ(bills(), 1);
    w->dateField()->setDate(QDate(2026, 1, 1));
    EXPECT_TRUE(w->save());
    // The refused attempt in the same window used up no number either, so the second stored bill
    // is 0002.
    EXPECT_EQ(w->billNoField()->text(), "WGRK2026010002");
    // Both accepted bills add up: 5 + 5 boxes, 44 + 44 pieces, 22 + 22 m² and 946 + 880 = 1826.
    EXPECT_EQ(measures(kF), (QStringList{"10", "88", "44", "0", "1826"}));
}

TEST_F(FinishedReceiptTest, ABrokenLayoutOpensNoWindow) {
    kv::MsgBoxScript box;
    finishedreceipt::clsCGIn lib(&db);
    int opened = 0;
    // The hook is shared by the class and captures this test's locals by reference, so it is
    // cleared at the end before they go out of scope.
    finishedreceipt::clsCGIn::windowHook() = [&](BillWindow& w) {
        ++opened;
        EXPECT_EQ(w.layout().header.size(), 2);
    };
    lib.newInfo(QLatin1String(vusk::access::kBillOpen));
    EXPECT_EQ(opened, 1);
    // a repeated header index stops the layout
    db.exec("UPDATE tblBillInfo SET fIndex = 1 WHERE fTypeId = 1 AND fFieldName = 'fdeptid'");
    box.clear();
    lib.newInfo(QLatin1String(vusk::access::kBillOpen));
    // The count is unchanged, so the hook was not reached: the layout error was reported in one
    // message before any window was shown.
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(box.texts().size(), 1);
    EXPECT_EQ(box.last(), QStringLiteral("表头字段序号无效：1"));
    finishedreceipt::clsCGIn::windowHook() = nullptr;
}

TEST_F(FinishedReceiptTest, TheEntryClassOpensForItsCodesAndItsOwnRightOnly) {
    kv::MsgBoxScript box;
    // A changed bill name shows that both titles, the new bill's and the query's, are built from
    // this stored name and not from fixed text.
    db.exec("UPDATE tblMaxBillNo SET fNewBillName = '产成品入库单' WHERE fTypeId = 1");
    addUser(2, 0, QStringLiteral("G"));
    addUser(3, 0, QStringLiteral("MN"));
    finishedreceipt::clsCGIn lib(&db);
    int opened = 0;
    finishedreceipt::clsCGIn::windowHook() = [&](BillWindow& w) {
        ++opened;
        EXPECT_EQ(w.windowTitle(), QStringLiteral("新增产成品入库单"));
        ASSERT_NE(w.headerField(1), nullptr);
        EXPECT_EQ(w.headerField(1)->fFieldName, "fstockid1");
        EXPECT_FALSE(w.headerField(1)->fCanNull);
    };
    // The administrator is still logged in here, so it is the code of another library, not a
    // missing right, that keeps the window closed.
    lib.newInfo(QLatin1String(vusk::access::kSalesBillOpen));
    EXPECT_EQ(opened, 0);
    loginAs(2, false);
    lib.newInfo(QLatin1String(vusk::access::kBillOpen));
    EXPECT_EQ(opened, 1);
    // the other receipt's and the other issue's rights do not open this kind
    loginAs(3, false);
    box.clear();
    lib.newInfo(QLatin1String(vusk::access::kBillOpen));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(box.last(), QStringLiteral("您无此权限！请与系统管理员联系"));
    finishedreceipt::clsCGIn::windowHook() = nullptr;

    loginAs(2, false);
    EXPECT_EQ(billtest::modalTitle([&] { lib.findInfo(QLatin1String(vusk::access::kBillQuery)); }),
              QStringLiteral("产成品入库单查询"));
}

// Each case starts from a bill that would save and spoils one thing, so the expected text can only
// come from that check. The stock and bill counts are taken once after all cases.
TEST_F(FinishedReceiptTest, EveryRefusalShowsItsTextAndLeavesNothing) {
    addUser(2, 0, QStringLiteral("G"));
    kv::MsgBoxScript box;
    struct Case {
        const char* what;
        // The lambdas capture nothing, so the fixture is passed in for them to reach enterExample.
        std::function<void(FinishedReceiptTest&, BillWindow&)> prepare;
        const char* text;
    };
    const QList<Case> cases = {
        {"measures",
         [](FinishedReceiptTest& t, BillWindow& w) {
             t.enterExample(w);
             type(w, 2, col(w, bills::RoleItem), "01.002");
             type(w, 2, col(w, bills::RoleUnitPrice), "3");
         },
         "第2行数量、箱、片、平方不能同时为空！"},
        {"period",
         [](FinishedReceiptTest& t, BillWindow& w) {
             t.enterExample(w);
             w.dateField()->setDate(QDate(2025, 12, 31));
         },
         "不能保存以前期间的单据!"},
        {"warehouse",
         [](FinishedReceiptTest& t, BillWindow& w) {
             t.enterExample(w);
             header(w, 1, "");
         },
         "收货仓库不能为空"},
        {"no lines", [](FinishedReceiptTest&, BillWindow& w) { header(w, 1, "01"); }, "请录入明细!"},
        {"typed number blank",
         [](FinishedReceiptTest& t, BillWindow& w) {
             kv::session().isUpdateBillNo = 1;
             t.enterExample(w);
             w.billNoField()->setText(" ");
         },
         "请输入单据编号!"},
        {"right",
         [](FinishedReceiptTest& t, BillWindow& w) {
             t.enterExample(w);
             // The user changes after the window was opened and filled, so the refusal comes from
             // the check made on saving.
             loginAs(77, false);
         },
         "您无此权限！请与系统管理员联系"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cases alter the session and the login; both are put back here so that one case cannot
        // decide the outcome of the next.
        kv::session().isUpdateBillNo = 0;
        loginAs(2, false);
        auto w = window();
        c.prepare(*this, *w);
        billtest::expectSaveRefused(*w, box, QString::fromUtf8(c.text));
        billtest::closeDiscarding(*w, box);
    }
    loginAs(1, true);
    kv::session().isUpdateBillNo = 0;
    EXPECT_EQ(bills(), 0);
    EXPECT_EQ(stockRows(), 0);

    // a code that names nothing
    auto w = window();
    box.clear();
    EXPECT_FALSE(type(*w, 1, col(*w, bills::RoleItem), "NOPE"));
    EXPECT_EQ(box.last(), QStringLiteral("物料代码录入错误!"));
    billtest::closeDiscarding(*w, box);

    // typed numbers: taken by any stock bill, then by another bill on a change; stored states and dates
    const QList<bills::BillLineInput> lines = {finished("5", "44", "22", "43", "946")};
    // A bill of another kind takes a number first, since typed numbers must be unique across the
    // stock bills and not just within this kind.
    ASSERT_TRUE(service(bills::kOtherReceipt).insert(headerAt(kFinishedStore), lines).ok);
    billtest::expectStoredBillRefusals(
        db, ctx, bills::kFinishedReceipt, headerAt(kFinishedStore), lines,
        db.scalar("SELECT fbillno FROM icstockbill WHERE ftrantype = 7").toString(), QStringLiteral("G"));
    // the other receipt and the audited receipt hold their stock, the void one none
    EXPECT_EQ(measures(kF), (QStringList{"10", "88", "44", "0", "1892"}));
}

}  // namespace
