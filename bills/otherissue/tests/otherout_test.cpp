/*
 * Checks how other issues post to stock, through the window, the result list and the services
 * underneath. The fixture receives F and R first, so expected figures start from 320 pieces of F
 * and 100 of R. Row 42 of tblSystemInfo decides about negative stock: with '0' the user may
 * confirm it, with '1' it is refused. A NegativeStockAnswer has to exist before the action that
 * may open the negative stock window, and it records what was shown. Other tests cover columns,
 * periods, concurrent voids, the required warehouse, refusals and the entry class.
 */
#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>
#include <QTimer>
#include <thread>

#include "bills/framework/window/batchpicker.h"
#include "bills/framework/window/billfindwindow.h"
#include "bills/framework/window/billresultwindow.h"
#include "bills/otherissue/clsotherout.h"
#include "bills/otherissue/tests/otherout_fixture.h"
#include "common/accesscodes.h"
#include "common/appsettings.h"
#include "common/msgbox.h"

using bills::BillOp;
using bills::BillWindow;
using kv::Decimal;

namespace {

class OtherIssueTest : public OtherIssueFixture {
protected:
    // The table holds bills of other kinds too, such as the fixture's receipt, so the search is
    // limited to kind 8.
    qint64 lastBill() {
        return db.scalar("SELECT max(finterid) FROM icstockbill WHERE ftrantype = 8").toLongLong();
    }
};

// Follows one issue through save, change, void and re-enable. Item R carries the negative case; F
// keeps enough stock throughout and shows that the other line is handled together with it.
TEST_F(OtherIssueTest, ExampleIssueLowersStockAndTheSwitchDecidesChangeVoidAndReenable) {
    kv::MsgBoxScript box;
    auto w = window();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("新增其它出库单"));
    enterExample(*w);
    // The entry helper's own ASSERT would only end the helper, so this also shows that no code was
    // refused on the way.
    EXPECT_TRUE(box.texts().isEmpty()) << box.last().toStdString();
    auto shown = [&](int row, int role) { return w->lines().displayText(row, col(*w, role)); };
    // F: 2 boxes of 10 and 5 loose make 25 pieces, 25 × 0.36 = 9.00 m², and 9 × 50 = 450.00. R: 40
    // × 5 = 200.00.
    EXPECT_EQ(shown(1, bills::RolePieces), "25");
    EXPECT_EQ(shown(1, bills::RoleArea), "9.00");
    EXPECT_EQ(shown(1, bills::RoleAmount), "450.00");
    EXPECT_EQ(shown(2, bills::RoleAmount), "200.00");
    const int amount = col(*w, bills::RoleAmount);
    // Grid columns count from 1 and model columns from 0, hence the - 1. The sum is 450 + 200.
    EXPECT_EQ(w->totalsGrid()->model()->index(0, amount - 1).data().toString(), "650.00");
    EXPECT_EQ(w->billNoField()->text(), "QTCK2026010001");

    // Waits for a negative stock window that must not come, since the stock covers both lines.
    NegativeStockAnswer none(db, true);
    w->toolbarAction("Save")->trigger();
    EXPECT_EQ(box.last(), QStringLiteral("数据保存成功！"));
    EXPECT_EQ(none.shown, 0);
    const qint64 id = lastBill();
    EXPECT_EQ(db.scalar("SELECT fbillno FROM icstockbill WHERE finterid = ?", {qlonglong(id)}).toString(),
              "QTCK2026010001");
    EXPECT_EQ(w->billNoField()->text(), "QTCK2026010001");
    // The view gives one row for each line of the bill.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM vGOtherOut WHERE finterid = ?", {qlonglong(id)}).toInt(), 2);
    expectFinishedAfterExample();
    // R: 100 - 40 = 60 and 500 - 200 = 300.
    EXPECT_EQ(stock(kR, "fqty2"), Decimal(60));
    EXPECT_EQ(stock(kR, "famount"), Decimal(300));
    EXPECT_FALSE(w->isChanged());
    w.reset();

    // R raised to 120: 60 + 40 - 120 = -20
    auto m = window(id);
    EXPECT_EQ(m->lines().displayText(2, col(*m, bills::RoleQuantity)), "40.00");
    // Worked out from the 25 pieces of the line and its 2 boxes: 25 - 2 × 10 = 5.
    EXPECT_EQ(m->lines().displayText(1, col(*m, bills::RoleLoosePieces)), "5");
    type(*m, 2, col(*m, bills::RoleQuantity), "120");
    EXPECT_EQ(m->lines().displayText(2, col(*m, bills::RoleAmount)), "600.00");
    // From here on negative stock is refused, not merely asked about.
    db.exec("UPDATE tblSystemInfo SET fValue = '1' WHERE fTypeId = 42");
    {
        // The block ends this answerer before the next one starts. It is ready to continue, but
        // the window offers no way to, so the save still fails.
        NegativeStockAnswer neg(db, true);
        box.clear();
        EXPECT_FALSE(m->save());
        EXPECT_EQ(neg.shown, 1);
        EXPECT_FALSE(neg.continueOffered);
        // The window is shown with no transaction open, so waiting for the user does not hold
        // locks on the stock tables.
        EXPECT_FALSE(neg.transactionOpen);
        ASSERT_EQ(neg.rows.size(), 1);
        // Column 0 is the warehouse, column 2 the item code and column 9 the quantity that would
        // remain. Only R is listed, as F stays above zero.
        EXPECT_EQ(neg.rows[0][0], QStringLiteral("成品仓"));
        EXPECT_EQ(neg.rows[0][2], "02.001");
        EXPECT_EQ(neg.rows[0][9], "-20.00");
        EXPECT_TRUE(box.texts().isEmpty()) << box.last().toStdString();
    }
    // The refused change is undone as a whole: the stock is that of the first save, for F as well
    // as for R.
    expectFinishedAfterExample();
    EXPECT_EQ(stock(kR, "fqty2"), Decimal(60));
    EXPECT_EQ(stock(kR, "famount"), Decimal(300));

    db.exec("UPDATE tblSystemInfo SET fValue = '0' WHERE fTypeId = 42");
    {
        NegativeStockAnswer neg(db, true);
        // The same change with the switch back at '0': the window now offers to continue, the
        // answer is yes, and the change is stored.
        EXPECT_TRUE(m->save());
        EXPECT_EQ(neg.shown, 1);
        EXPECT_TRUE(neg.continueOffered);
        ASSERT_EQ(neg.rows.size(), 1);
        EXPECT_EQ(neg.rows[0][2], "02.001");
        EXPECT_EQ(neg.rows[0][9], "-20.00");
    }
    EXPECT_EQ(box.last(), QStringLiteral("数据修改成功！"));
    expectFinishedAfterExample();
    // R: 60 + 40 - 120 = -20, and its amount 300 + 200 - 600 = -100.
    EXPECT_EQ(stock(kR, "fqty2"), Decimal(-20));
    EXPECT_EQ(stock(kR, "famount"), Decimal(-100));
    m.reset();

    // voiding gives every measure back
    bills::BillFindWindow find(settings);
    bills::BillResultWindow* list = listBill(find, id);
    box.clear();
    list->actCancel->trigger();
    EXPECT_EQ(box.last(), QStringLiteral("作废成功!"));
    EXPECT_EQ(cancelled(id), 1);
    // R: -20 + 120 = 100 and -100 + 600 = 500. Voiding has to give back the changed line of 120,
    // not the 40 first saved.
    expectStockAsReceived();

    // switched off, a re-enable that leaves R at -20 is refused and changes nothing
    db.exec("UPDATE tblSystemInfo SET fValue = '1' WHERE fTypeId = 42");
    list = listBill(find, id);
    box.clear();
    {
        NegativeStockAnswer neg(db, true);
        // Re-enabling would take the 120 out of the 100 again.
        list->actUnCancel->trigger();
        EXPECT_EQ(neg.shown, 1);
        EXPECT_FALSE(neg.continueOffered);
        ASSERT_EQ(neg.rows.size(), 1);
        EXPECT_EQ(neg.rows[0][2], "02.001");
        EXPECT_EQ(neg.rows[0][9], "-20.00");
    }
    // The refusal is told by the negative stock window alone; no message box follows it.
    EXPECT_TRUE(box.texts().isEmpty()) << box.last().toStdString();
    EXPECT_EQ(cancelled(id), 1);
    expectStockAsReceived();
    list->close();
}

// A user's item type decides which measure columns are shown, even where the layout hides them.
// The hidden-column settings still apply to the rest, such as the batch.
TEST_F(OtherIssueTest, ColumnsFollowTheUsersItemTypeOverTheLayoutAndTheHiddenColumns) {
    // the layout hides the quantity and the remark; every user hides the pieces and the batch
    const QList<billtest::ItemTypeColumnCase> cases =
        billtest::seedItemTypeColumnCases(db, 8, QStringLiteral("N"));
    // The two columns that stay hidden in the windows opened below.
    const QString batch = QStringLiteral("批次号"), memo = QStringLiteral("备注");
    kv::MsgBoxScript box;
    billtest::expectItemTypeColumns(
        cases, [this] { return window(); }, box);

    // a saved raw material's line shows the quantity and unit to a user of finished goods
    loginAs(1, true);
    // Saved by the administrator, with one line of finished goods and one of raw material, before
    // the restricted user logs in.
    const bills::SaveResult saved = service().insert(exampleHeader(), exampleLines(), true);
    ASSERT_TRUE(saved.ok) << saved.message.toStdString();
    loginAs(4, false);
    auto shown = window(saved.id);
    // The layout hides the quantity, yet it is missing from this list, because the raw material
    // line needs it.
    EXPECT_EQ(hiddenColumns(*shown), (QStringList{batch, memo}));
    // the restriction is read at each opening
    db.exec("UPDATE tblUser SET fitemtype = 0 WHERE fuserid = 4");
    // There is no new login between the update and this window, so the value has to be read from
    // the database when it opens.
    EXPECT_EQ(hiddenColumns(*window()), (QStringList{batch, memo}));
}

TEST_F(OtherIssueTest, TwoLinesOnOneStockKeyPostOnce) {
    // Stock rows of R in the finished-goods warehouse. One row for each key is the rule; a second
    // would split the quantity.
    auto rows = [&] {
        return db
            .scalar("SELECT count(*) FROM tblTimeStock WHERE fitemid = ? AND fstockid = ?",
                    {kR, kFinishedStore})
            .toInt();
    };
    // Saved without a confirmation, which works because 30 + 50 = 80 fits into the 100.
    const bills::SaveResult a = service().insert(exampleHeader(), {raw("30", "150"), raw("50", "250")});
    ASSERT_TRUE(a.ok) << a.message.toStdString();
    EXPECT_EQ(rows(), 1);
    // 100 - 80 = 20 and 500 - 400 = 100.
    EXPECT_EQ(stock(kR, "fqty2"), Decimal(20));
    EXPECT_EQ(stock(kR, "famount"), Decimal(100));

    // together they go below zero: the stock line is listed once, with what both leave
    const bills::SaveResult asked = service().insert(exampleHeader(), {raw("60", "300"), raw("50", "250")});
    EXPECT_FALSE(asked.ok);
    // Not a final refusal: the caller may repeat the insert with its third argument set to true.
    EXPECT_TRUE(asked.needsConfirmation);
    ASSERT_EQ(asked.negativeLines.size(), 1);
    // 20 - 60 - 50 = -90. Checked line by line, the same stock row would be listed twice, with -40
    // and -90.
    EXPECT_EQ(asked.negativeLines[0].qty2, Decimal(-90));
    // Asking stores nothing: only the first issue exists and R still stands at 20.
    EXPECT_EQ(issues(), 1);
    EXPECT_EQ(stock(kR, "fqty2"), Decimal(20));
    // The same input again, now confirmed, so the stock may go below zero.
    const bills::SaveResult b = service().insert(exampleHeader(), {raw("60", "300"), raw("50", "250")}, true);
    ASSERT_TRUE(b.ok) << b.message.toStdString();
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(stock(kR, "fqty2"), Decimal(-90));
    EXPECT_EQ(stock(kR, "famount"), Decimal(-450));

    // deleting both gives the sums back to the one row
    ASSERT_TRUE(states().run(BillOp::Delete, {a.id, b.id}).ok);
    // -90 + 110 + 80 = 100 for the quantity and -450 + 550 + 400 = 500 for the amount, in the row
    // that was there from the start.
    EXPECT_EQ(rows(), 1);
    expectStockAsReceived();
}

TEST_F(OtherIssueTest, ThePeriodsFirstDayPassesAndTheDayBeforeDoesNot) {
    bills::BillHeaderInput h = exampleHeader();
    h.date = QDate(2025, 12, 31);
    EXPECT_EQ(service().insert(h, exampleLines(), true).message, QStringLiteral("不能保存以前期间的单据!"));
    EXPECT_EQ(issues(), 0);
    // The refused bill drew no number, which is why the next one below still gets 0001.
    EXPECT_EQ(db.scalar("SELECT fBillNo FROM tblMaxBillNo WHERE fTypeId = 8").toInt(), 0);
    expectStockAsReceived();
    // The lower bound is inclusive: the first day of the period is accepted.
    h.date = QDate(2026, 1, 1);
    const bills::SaveResult first = service().insert(h, exampleLines(), true);
    ASSERT_TRUE(first.ok) << first.message.toStdString();
    EXPECT_EQ(first.billNo, "QTCK2026010001");
    expectFinishedAfterExample();

    // the same in the window
    kv::MsgBoxScript box;
    auto w = window();
    enterExample(*w);
    // Set after the example was entered, because entering it puts the date on 5 January.
    w->dateField()->setDate(QDate(2025, 12, 31));
    EXPECT_FALSE(w->save());
    EXPECT_EQ(box.last(), QStringLiteral("不能保存以前期间的单据!"));
    EXPECT_EQ(issues(), 1);
    w->dateField()->setDate(QDate(2026, 1, 1));
    // No negative stock answer is needed for this second issue: R goes from 60 to 20.
    EXPECT_TRUE(w->save());
    EXPECT_EQ(box.last(), QStringLiteral("数据保存成功！"));
    // Number 0002 follows directly on 0001, so the refused save in the window drew none either.
    EXPECT_EQ(w->billNoField()->text(), "QTCK2026010002");
}

// Two users void the same bill at the same moment. Whoever comes second has to find it void
// already; if both passed, F would stand at 295 + 25 + 25 = 345 pieces instead of 320.
TEST_F(OtherIssueTest, TwoConcurrentVoidsReturnTheStockOnce) {
    const bills::SaveResult saved = service().insert(exampleHeader(), exampleLines(), true);
    ASSERT_TRUE(saved.ok) << saved.message.toStdString();
    // Atomic because both threads may raise it.
    std::atomic<int> succeeded{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&] {
            // A connection for each thread, so that the two voids meet in the database as those of
            // two workstations would.
            kv::Database own = set->open();
            if (bills::BillStateService(own, *bills::billKind(bills::kOtherIssue), 1)
                    .run(BillOp::Void, {saved.id})
                    .ok)
                ++succeeded;
        });
    // Both threads use saved and succeeded by reference, so they have to end before the results
    // are read and the locals go.
    for (auto& th : threads) th.join();
    EXPECT_EQ(succeeded.load(), 1);
    EXPECT_EQ(cancelled(saved.id), 1);
    expectStockAsReceived();
}

// Stock is kept by warehouse, so a posting at 0 would belong to no warehouse. The window and the
// service each refuse it, and the service also for callers that use no window.
TEST_F(OtherIssueTest, TheWarehouseIsRequiredAndNoStockIsPostedAtWarehouseZero) {
    // the layout would let it stay empty
    db.exec("UPDATE tblBillInfo SET FCanNull = 1 WHERE fTypeId = 8 AND fFieldName = 'fstockid1'");
    kv::MsgBoxScript box;
    auto w = window();
    // The window keeps the field required against the layout's FCanNull = 1.
    EXPECT_FALSE(w->headerField(1)->fCanNull);
    enterExample(*w);
    // Emptying the field is accepted; it is the save that refuses it.
    ASSERT_TRUE(header(*w, 1, ""));
    EXPECT_FALSE(w->save());
    EXPECT_EQ(box.last(), QStringLiteral("仓库不能为空"));
    billtest::closeDiscarding(*w, box);

    // the service refuses it for every stock kind, before anything is drawn or posted
    const qint64 ids =
        db.scalar("SELECT fmaxnum FROM tblMaxNum WHERE ftablename = 'ICStockBill'").toLongLong();
    // Counted before the attempts, to compare afterwards. The local name does not disturb bills::
    // below, since a name before :: is looked up only among namespaces, types and templates.
    const int bills = db.scalar("SELECT count(*) FROM icstockbill").toInt();
    struct Case {
        int kind;
        const char* partnerField;
        int partner;
    };
    // Stock kinds that take goods in and give them out. The other issue has no partner, so its
    // field is null and is skipped.
    const Case cases[] = {{bills::kOtherIssue, nullptr, 0},
                          {bills::kPurchaseReceipt, "fsupplyid", 30},
                          {bills::kSalesIssue, "fcustomerid", 21}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // A header without the field and one with the value 0 mean the same and must get the same
        // answer.
        for (bool withField : {true, false}) {
            bills::BillHeaderInput h;
            h.date = QDate(2026, 1, 5);
            // The partner is filled in so that the warehouse is the only thing missing.
            if (c.partnerField)
                h.fields << bills::ColumnValue{QString::fromLatin1(c.partnerField), c.partner};
            if (withField) h.fields << bills::ColumnValue{"fstockid1", 0};
            const bills::SaveResult r =
                bills::BillSaveService(db, *bills::billKind(c.kind), ctx).insert(h, exampleLines(), true);
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.message, QStringLiteral("请选择仓库!"));
        }
    }
    // The id counter has not moved, so the refusal came before an id was drawn.
    EXPECT_EQ(db.scalar("SELECT fmaxnum FROM tblMaxNum WHERE ftablename = 'ICStockBill'").toLongLong(), ids);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM icstockbill").toInt(), bills);
    // coalesce counts a row with a null warehouse like one with 0.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblTimeStock WHERE coalesce(fstockid, 0) = 0").toInt(), 0);
    expectStockAsReceived();

    // a change cannot move a bill to warehouse 0 either
    const bills::SaveResult saved = service().insert(exampleHeader(), exampleLines(), true);
    ASSERT_TRUE(saved.ok) << saved.message.toStdString();
    EXPECT_EQ(service().update(saved.id, exampleHeader(0), exampleLines(), true).message,
              QStringLiteral("请选择仓库!"));
    expectFinishedAfterExample();
    // The refused change left the bill in its old warehouse, matching the stock checked above.
    EXPECT_EQ(
        db.scalar("SELECT fstockid1 FROM icstockbill WHERE finterid = ?", {qlonglong(saved.id)}).toInt(),
        kFinishedStore);
}

TEST_F(OtherIssueTest, BatchPickerListsTheBillsWarehouseAndTheItemPickerIsToldIt) {
    // Batch A1 lies in the bill's warehouse and B2 in the other one, so a list that ignored the
    // warehouse would show both.
    receive(kFinishedStore, {finished("1", "10", "3.6", "180", QStringLiteral("A1"))});
    receive(kMaterialStore, {finished("3", "30", "10.8", "540", QStringLiteral("B2"))});
    kv::MsgBoxScript box;
    auto w = window();
    ASSERT_TRUE(header(*w, 1, "01"));
    ASSERT_TRUE(type(*w, 1, col(*w, bills::RoleItem), "01.001"));
    const billtest::BatchLookUp batches = billtest::lookUpBatch(*w, db, QStringLiteral("A1"));
    EXPECT_EQ(batches.warehouse, kFinishedStore);
    // The empty entry is the stock the fixture received without a batch. B2 is absent.
    EXPECT_EQ(batches.listed, (QStringList{QString(), QStringLiteral("A1")}));
    EXPECT_EQ(w->lines().text(1, col(*w, bills::RoleBatchNo)), "A1");

    // the item picker finds the bill's warehouse in intBillStock
    w->pick = [](int, int, const QString&, bool, QString*, QString*) { return false; };
    // An unset value comes back as an empty text, so it cannot pass for a warehouse id.
    auto published = [] {
        return kv::getAppSetting(QStringLiteral("Kvostrel"), QStringLiteral("SystemSetup"),
                                 QStringLiteral("intBillStock"), QString());
    };
    w->grid()->setCurrentIndex(w->gridModel()->index(1, 0));
    // The picker is replaced by one that picks nothing; what counts is the warehouse id published
    // when it is called.
    w->lookUpLineCell(col(*w, bills::RoleItem));
    EXPECT_EQ(published(), "1");
    ASSERT_TRUE(header(*w, 1, "02"));
    w->grid()->setCurrentIndex(w->gridModel()->index(1, 0));
    w->lookUpLineCell(col(*w, bills::RoleItem));
    // After the change to warehouse 02 the next lookup publishes the new id, not the one left from
    // before.
    EXPECT_EQ(published(), "2");
    billtest::closeDiscarding(*w, box);
}

// Refusals in the window come first, then those of the save service and of the state service. The
// later steps build on bills a (N-1, audited) and b (N-2, void or active in turn), so their order
// matters.
TEST_F(OtherIssueTest, EveryRefusalShowsItsTextAndLeavesNothing) {
    kv::MsgBoxScript box;
    // The functions capture nothing; they are handed the test, because enterExample is a member of
    // the fixture.
    const QList<billtest::RefusalCase<OtherIssueTest>> cases = {
        {"measures",
         [](OtherIssueTest&, BillWindow& w) {
             header(w, 1, "01");
             type(w, 1, col(w, bills::RoleItem), "02.002");
             // An item and a price, but no quantity, boxes, pieces or area.
             type(w, 1, col(w, bills::RoleUnitPrice), "3");
         },
         "第1行数量、箱、片、平方不能同时为空！"},
        {"period",
         [](OtherIssueTest& t, BillWindow& w) {
             t.enterExample(w);
             w.dateField()->setDate(QDate(2025, 12, 31));
         },
         "不能保存以前期间的单据!"},
        {"warehouse",
         [](OtherIssueTest& t, BillWindow& w) {
             t.enterExample(w);
             header(w, 1, "");
         },
         "仓库不能为空"},
        {"no lines", [](OtherIssueTest&, BillWindow& w) { header(w, 1, "01"); }, "请录入明细!"},
        {"typed number blank",
         [](OtherIssueTest& t, BillWindow& w) {
             kv::session().isUpdateBillNo = 1;
             t.enterExample(w);
             w.billNoField()->setText(" ");
         },
         "请输入单据编号!"},
        {"right",
         [](OtherIssueTest& t, BillWindow& w) {
             t.enterExample(w);
             // The user changes after the issue was entered, so the right is checked at the save.
             loginAs(77, false);
         },
         "您无此权限！请与系统管理员联系"},
    };
    billtest::expectRefusedSaves(cases, *this, box);
    // The cases changed the global session; the rest of the test needs the administrator and drawn
    // numbers again.
    loginAs(1, true);
    kv::session().isUpdateBillNo = 0;
    EXPECT_EQ(issues(), 0);
    expectStockAsReceived();

    // codes that name nothing; a bill never saved
    auto w = window();
    box.clear();
    EXPECT_FALSE(type(*w, 1, col(*w, bills::RoleItem), "NOPE"));
    EXPECT_EQ(box.last(), QStringLiteral("物料代码录入错误!"));
    EXPECT_FALSE(header(*w, 1, "99"));
    EXPECT_EQ(box.last(), QStringLiteral("仓库输入不正确"));
    billtest::expectUnsavedRefusesCheckAndPreview(*w, box);
    billtest::closeDiscarding(*w, box);

    // typed numbers: taken by any stock bill, then by another bill on a change
    ctx.typedNumbers = true;
    bills::BillHeaderInput h = exampleHeader();
    // The number of the fixture's receipt, a bill of another kind: numbers are unique across all
    // stock bills, not just within kind 8.
    h.typedBillNo = db.scalar("SELECT fbillno FROM icstockbill WHERE ftrantype = 2").toString();
    EXPECT_EQ(service().insert(h, exampleLines(), true).message, QStringLiteral("单据编号不能重复!"));
    h.typedBillNo = "N-1";
    // Both issues fit the stock of R: 100 - 40 - 40 = 20.
    const bills::SaveResult a = service().insert(h, exampleLines(), true);
    ASSERT_TRUE(a.ok) << a.message.toStdString();
    h.typedBillNo = "N-2";
    const bills::SaveResult b = service().insert(h, exampleLines(), true);
    ASSERT_TRUE(b.ok) << b.message.toStdString();
    // The number of a, tried on b. A change has its own wording, which differs from that of a new
    // bill.
    h.typedBillNo = "N-1";
    EXPECT_EQ(service().update(b.id, h, exampleLines(), true).message, QStringLiteral("编号不能重复!"));
    // service() is built from ctx at each call, so this takes effect for the updates below.
    ctx.typedNumbers = false;

    // stored states and dates
    auto update = [&](qint64 id) {
        return service().update(id, exampleHeader(), exampleLines(), true).message;
    };
    // An id that no bill has.
    EXPECT_EQ(update(999999), QStringLiteral("数据读取错误!"));
    ASSERT_TRUE(states().run(BillOp::Audit, {a.id}).ok);
    EXPECT_EQ(update(a.id), QStringLiteral("该单据已经审核,不能修改,操作不成功"));
    ASSERT_TRUE(states().run(BillOp::Void, {b.id}, true).ok);
    EXPECT_EQ(update(b.id), QStringLiteral("该单据已经作废,不能修改,操作不成功！"));

    // the list's refusals
    const QString aNo = QStringLiteral("编号为:N-1"), bNo = QStringLiteral("编号为:N-2");
    // Each entry names the operation, the bill and the exact text. Voiding and deleting a void
    // bill have different wordings.
    billtest::expectStateRefusals(
        states(), {{BillOp::Void, 999999, QStringLiteral("数据读取错误！")},
                   {BillOp::Void, a.id, aNo + QStringLiteral("的单据已经审核!操作不成功")},
                   {BillOp::Reenable, a.id, aNo + QStringLiteral("的单据已经审核!操作不成功")},
                   {BillOp::Delete, a.id, aNo + QStringLiteral("的单据已经审核!操作不成功")},
                   {BillOp::Void, b.id, bNo + QStringLiteral("的单据已经作废!操作不成功")},
                   {BillOp::Delete, b.id, bNo + QStringLiteral("的单据作废!操作不成功")}});
    // Makes b active, so that the second re-enable below is refused because the bill is not void.
    ASSERT_TRUE(states().run(BillOp::Reenable, {b.id}, true).ok);
    EXPECT_EQ(states().run(BillOp::Reenable, {b.id}, true).message,
              bNo + QStringLiteral("的单据未作废!操作不成功"));

    // the period moves on: January's bills can no longer change
    db.exec("UPDATE tblSystemInfo SET fValue = '2' WHERE fTypeId = 5");
    // The period is held in the table and in the session, and both are moved to February.
    kv::session().currentPeriod = 2;
    billtest::expectStateRefusals(
        states(), {{BillOp::Void, b.id, QStringLiteral("不能作废以前期间的单据，操作不成功！")},
                   {BillOp::Delete, b.id, QStringLiteral("不能删除以前期间的单据，操作不成功！")}});
    bills::BillHeaderInput later = exampleHeader();
    // The new date lies in the open period, so the refusal comes from the January date stored with
    // the bill.
    later.date = QDate(2026, 2, 3);
    EXPECT_EQ(service().update(b.id, later, exampleLines(), true).message,
              QStringLiteral("不能修改以前期间的单据，操作不成功！"));
    // Back to January for one step, as b has to be void before its re-enable can be refused. The
    // session still says 2, so the void that succeeds shows that the state service goes by the
    // table.
    db.exec("UPDATE tblSystemInfo SET fValue = '1' WHERE fTypeId = 5");
    ASSERT_TRUE(states().run(BillOp::Void, {b.id}, true).ok);
    db.exec("UPDATE tblSystemInfo SET fValue = '2' WHERE fTypeId = 5");
    EXPECT_EQ(states().run(BillOp::Reenable, {b.id}, true).message,
              QStringLiteral("不能反作废以前期间的单据，操作不成功！"));
    EXPECT_EQ(cancelled(b.id), 1);
    expectFinishedAfterExample();  // the audited bill holds its stock, the void one none
}

TEST_F(OtherIssueTest, EntryClassOpensItsWindowsForItsCodesOnly) {
    kv::MsgBoxScript box;
    // Renamed to show that the window titles are built from the stored bill name and not from a
    // fixed text.
    db.exec("UPDATE tblMaxBillNo SET fNewBillName = '杂项出库单' WHERE fTypeId = 8");
    otherissue::clsOtherOut lib(&db);
    // The code of the sales bills must not open this library; the general bill code must. The
    // function then checks the window: title, column count and the warehouse as first header
    // field.
    billtest::expectEntryOpens(lib, {QLatin1String(vusk::access::kSalesBillOpen)},
                               QLatin1String(vusk::access::kBillOpen), [](BillWindow& w) {
                                   EXPECT_EQ(w.windowTitle(), QStringLiteral("新增杂项出库单"));
                                   EXPECT_EQ(w.layout().layoutColumns(), 17);
                                   ASSERT_NE(w.headerField(1), nullptr);
                                   EXPECT_EQ(w.headerField(1)->fFieldName, "fstockid1");
                               });

    // An empty title means that no modal window came up for the foreign code.
    EXPECT_TRUE(
        billtest::modalTitle([&] { lib.findInfo(QLatin1String(vusk::access::kSalesBillQuery)); }).isEmpty());
    EXPECT_EQ(billtest::modalTitle([&] { lib.findInfo(QLatin1String(vusk::access::kBillQuery)); }),
              QStringLiteral("杂项出库单查询"));

    // the right comes first
    loginAs(77, false);
    // The code is the right one here, so the refusal can only be due to the missing right.
    billtest::expectEntryRefusedWithoutRight(lib, box, QLatin1String(vusk::access::kBillOpen));
}

}  // namespace
