/*
 * Runs the sales issue through its window, its list, the save service and the state service, and
 * checks stock, customer balance, bill numbers and messages along the way. Several tests use the
 * same example issue, which takes the raw material R below zero, so a NegativeStockAnswer has to
 * stand ready before the window or list command that raises the shortage list. MsgBoxScript
 * records the messages and supplies answers, which are queued before the call that asks. Session
 * fields, ctx flags and tblSystemInfo values steer the outcome and have to be set before the call
 * that depends on them.
 */
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>
#include <QTimer>

#include "bills/framework/window/billfindwindow.h"
#include "bills/framework/window/billresultwindow.h"
#include "bills/salesissue/clsscout.h"
#include "bills/salesissue/tests/scout_fixture.h"
#include "common/accesscodes.h"
#include "common/msgbox.h"

using bills::BillOp;
using bills::BillWindow;
using kv::Decimal;

namespace {

class SalesIssueTest : public SalesIssueFixture {};

// Follows one bill from entry through the shortage list to the stored rows, then reopens it and
// changes its customer, which has to move the balance and leave the stock alone.
TEST_F(SalesIssueTest, IssueListsNegativeStockAndContinueStoresItWithItsEffects) {
    kv::MsgBoxScript box;
    auto w = window();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("新增销售出库单"));
    // quantity and unit wait for a raw material; the finished goods' columns are there from the start
    EXPECT_TRUE(w->grid()->isColumnHidden(col(*w, bills::RoleQuantity) - 1));
    // Line columns count from 1 and grid columns from 0, hence the - 1. The totals grid has to
    // hide and show the same columns as the line grid, or its sums would stand under the wrong
    // headings.
    EXPECT_TRUE(w->totalsGrid()->isColumnHidden(col(*w, bills::RoleUnit) - 1));
    EXPECT_FALSE(w->grid()->isColumnHidden(col(*w, bills::RoleBoxes) - 1));
    enterExample(*w);
    EXPECT_TRUE(box.texts().isEmpty()) << box.last().toStdString();
    EXPECT_FALSE(w->grid()->isColumnHidden(col(*w, bills::RoleQuantity) - 1));
    EXPECT_FALSE(w->totalsGrid()->isColumnHidden(col(*w, bills::RoleUnit) - 1));
    EXPECT_EQ(w->billNoField()->text(), "XSCK2026010042");
    // displayText() gives the cell as its column formats it: 11.52 reads 11.5200 and 576 reads
    // 576.00.
    auto shown = [&](int row, int role) { return w->lines().displayText(row, col(*w, role)); };
    EXPECT_EQ(shown(1, bills::RolePieces), "32");
    EXPECT_EQ(shown(1, bills::RoleArea), "11.5200");
    EXPECT_EQ(shown(1, bills::RoleAmount), "576.00");
    EXPECT_EQ(shown(1, bills::RoleTaxAmount), "691.20");
    EXPECT_EQ(shown(1, bills::RoleTax), "115.20");
    // The tax comes from the undiscounted amounts, 691.20 - 576.00; the discount enters only here,
    // as 691.20 * 0.95.
    EXPECT_EQ(shown(1, bills::RoleDiscountedTaxAmount), "656.64");
    EXPECT_EQ(shown(2, bills::RoleAmount), "100.00");
    EXPECT_EQ(shown(2, bills::RoleTaxAmount), "116.00");
    EXPECT_EQ(shown(2, bills::RoleDiscount), "1.0000");  // an item's line starts without discount
    EXPECT_EQ(shown(2, bills::RoleDiscountedTaxAmount), "116.00");
    const int zk = col(*w, bills::RoleDiscountedTaxAmount);
    // 656.64 + 116.00.
    EXPECT_EQ(w->totalsGrid()->model()->index(0, zk - 1).data().toString(), "772.64");

    // Lives to the end of the test, so its count also shows that the second save raises no list.
    NegativeStockAnswer neg(db, true);
    w->toolbarAction("Save")->trigger();
    EXPECT_EQ(neg.shown, 1);
    EXPECT_EQ(neg.caption, QStringLiteral("负库存提示"));
    EXPECT_TRUE(neg.continueOffered);
    EXPECT_FALSE(neg.transactionOpen);  // the save rolled back before it asked
    ASSERT_EQ(neg.rows.size(), 1);
    EXPECT_EQ(neg.rows[0].mid(0, 5), (QStringList{QStringLiteral("成品仓"), QString(), "02.001",
                                                  QStringLiteral("高密度基材板"), "2440*1220*12"}));
    // 3 in stock less the 4 issued.
    EXPECT_EQ(neg.rows[0][9], "-1.00");
    EXPECT_EQ(neg.shownColumns, (QList<int>{1, 2, 3, 4, 5, 6, 10}));  // a raw material: its quantity
    EXPECT_EQ(box.last(), QStringLiteral("数据保存成功！"));

    const qint64 id = lastBill();
    EXPECT_EQ(w->billNoField()->text(), "XSCK2026010042");
    // The counter holds the last number given out, 42 for XSCK2026010042.
    EXPECT_EQ(db.scalar("SELECT fBillNo FROM tblMaxBillNo WHERE fTypeId = 3").toInt(), 42);
    expectStockAfterExample();
    EXPECT_EQ(customer(kC), Decimal::parse("772.64"));
    // The bill's total is kept before tax and discount, 576 + 100, while the customer's balance
    // takes 656.64 + 116 = 772.64.
    EXPECT_EQ(db.scalarDecimal("SELECT fAllAmount FROM icstockbill WHERE finterid = ?", {qlonglong(id)}),
              Decimal(676));
    EXPECT_EQ(db.scalarDecimal("SELECT fdiscount FROM icstockbillentry WHERE finterid = ? AND fitemid = ?",
                               {qlonglong(id), kT}),
              Decimal::parse("0.95"));
    EXPECT_EQ(db.scalarDecimal("SELECT famountTaxZK FROM icstockbillentry WHERE finterid = ? AND fitemid = ?",
                               {qlonglong(id), kT}),
              Decimal::parse("656.64"));
    EXPECT_FALSE(w->isChanged());
    w.reset();

    // reopened, the stored discount and amounts come back; another customer takes the balance
    auto m = window(id);
    EXPECT_EQ(m->lines().displayText(1, col(*m, bills::RoleDiscount)), "0.9500");
    EXPECT_EQ(m->lines().displayText(1, col(*m, bills::RoleDiscountedTaxAmount)), "656.64");
    EXPECT_EQ(m->lines().displayText(1, col(*m, bills::RoleTax)), "115.20");
    EXPECT_TRUE(m->rawMaterialColumnsShown());
    // Loading fills the same cells as typing does, yet must not count as a change.
    EXPECT_FALSE(m->isChanged());
    // Header field 1 is the customer. The save has to take 772.64 off the old customer and put it
    // on the new one.
    ASSERT_TRUE(header(*m, 1, "01.002"));
    box.clear();
    EXPECT_TRUE(m->save());
    EXPECT_EQ(box.last(), QStringLiteral("数据修改成功！"));
    EXPECT_EQ(neg.shown, 1);  // the change moves no stock
    EXPECT_TRUE(customer(kC).isZero());
    EXPECT_EQ(customer(kD), Decimal::parse("772.64"));
    expectStockAfterExample();
}

// With the switch at "0" the list offers to continue and the answer decides. With "1" it offers
// nothing, and the bill is refused even where the script would have continued.
TEST_F(SalesIssueTest, NegativeStockSwitchAndTheAnswerDecideTheSave) {
    struct Case {
        const char* yxfkc;
        bool goOn;
        bool offered, stored;
    };
    const Case cases[] = {{"0", true, true, true},
                          {"0", false, true, false},
                          {"1", true, false, false},
                          {"1", false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.yxfkc) + (c.goOn ? " 继续" : " 关闭"));
        db.exec("UPDATE tblSystemInfo SET fValue = ? WHERE fTypeId = 42", {QString::fromLatin1(c.yxfkc)});
        // The cases share one database, so the expectations are relative: the first case stores
        // its bill and takes R from 3 to -1, and the later ones start from there.
        const int before = issues();
        const Decimal r = stock(kR, "fqty2");
        kv::MsgBoxScript box;
        auto w = window();
        w->dateField()->setDate(QDate(2026, 1, 9));
        ASSERT_TRUE(header(*w, 1, "01.001"));
        ASSERT_TRUE(header(*w, 4, "01"));
        ASSERT_TRUE(type(*w, 1, col(*w, bills::RoleItem), "02.001"));
        type(*w, 1, col(*w, bills::RoleQuantity), "4");
        NegativeStockAnswer neg(db, c.goOn);
        EXPECT_EQ(w->save(), c.stored);
        EXPECT_EQ(neg.shown, 1);
        EXPECT_EQ(neg.continueOffered, c.offered);
        EXPECT_FALSE(neg.transactionOpen);
        ASSERT_EQ(neg.rows.size(), 1);
        // The list shows the stock the issue would leave: 3 - 4 gives -1.00 in the first case, -1
        // - 4 gives -5.00 in the others.
        EXPECT_EQ(neg.rows[0][9], QStringLiteral("%1.00").arg((r - Decimal(4)).toString()));
        EXPECT_EQ(issues(), before + (c.stored ? 1 : 0));
        EXPECT_EQ(stock(kR, "fqty2"), c.stored ? r - Decimal(4) : r);
        if (c.stored) {
            EXPECT_EQ(box.last(), QStringLiteral("数据保存成功！"));
        } else {
            // nothing else is said; the bill stays in the window as entered
            EXPECT_TRUE(box.texts().isEmpty()) << box.last().toStdString();
            EXPECT_EQ(w->windowMode(), 0);
            EXPECT_EQ(w->lines().text(1, col(*w, bills::RoleQuantity)), "4");
            // Queued for the close() below, which here meets a bill that was entered but not
            // stored.
            box.answer(QMessageBox::No);
        }
        w->close();
    }
    // One case stored a bill and three were refused, so a refused save uses up no number.
    EXPECT_EQ(db.scalar("SELECT fBillNo FROM tblMaxBillNo WHERE fTypeId = 3").toInt(), 42);
}

// Takes one bill through void, a refused re-enable, a refused delete, a re-enable and a delete,
// and then reuses its number. The steps build on each other: the stock and balance left by one are
// the starting point of the next.
TEST_F(SalesIssueTest, VoidReenableAndDeleteFromTheListFollowTheSwitch) {
    const bills::SaveResult saved = service().insert(exampleHeader(), exampleLines(), true);
    ASSERT_TRUE(saved.ok) << saved.message.toStdString();
    ASSERT_EQ(saved.billNo, "XSCK2026010042");
    const qint64 id = saved.id;
    expectStockAfterExample();
    EXPECT_EQ(customer(kC), Decimal::parse("772.64"));

    bills::BillFindWindow find(settings);
    find.clearCriteria();
    find.periodBox()->setCurrentIndex(4);  // 全部
    find.voidBox()->setCurrentIndex(2);    // void bills listed too
    // The criteria are set before the query runs; with void bills included the issue stays in the
    // list after it is voided. The result window is fetched only once the query has succeeded.
    ASSERT_TRUE(find.runQuery());
    bills::BillResultWindow* list = find.resultWindow();
    list->show();
    // Selects the rows whose line carries the bill's id, testing line(r) for null before reading
    // it. However many rows the bill fills, selectedBillIds() has to name it once.
    auto selectBill = [&] {
        list->grid()->clearSelection();
        for (int r = 0; r < list->model()->rowCount(); ++r)
            if (const bills::ResultLine* l = list->model()->line(r); l && l->billId == id)
                list->grid()->selectionModel()->select(
                    list->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    };
    selectBill();
    ASSERT_EQ(list->selectedBillIds(), QList<qint64>{id});
    // Reads the flag from the table, so a refused command is seen to have stored nothing.
    auto cancelled = [&] {
        return db.scalar("SELECT fcancellation FROM icstockbill WHERE finterid = ?", {qlonglong(id)}).toInt();
    };

    kv::MsgBoxScript box;
    list->actCancel->trigger();
    EXPECT_EQ(box.last(), QStringLiteral("作废成功!"));
    EXPECT_EQ(cancelled(), 1);
    // Voiding takes back the bill's effects: R returns from -1 to 3, and the customer's 772.64
    // goes to zero.
    expectStockAsReceived();
    EXPECT_TRUE(customer(kC).isZero());

    // switched off, re-enabling would take R below zero: the list without 继续, nothing changes
    db.exec("UPDATE tblSystemInfo SET fValue = '1' WHERE fTypeId = 42");
    selectBill();
    box.clear();
    {
        // The block ends neg with this attempt; the second attempt gets an object with a count of
        // its own.
        NegativeStockAnswer neg(db, true);
        list->actUnCancel->trigger();
        EXPECT_EQ(neg.shown, 1);
        EXPECT_FALSE(neg.continueOffered);
        ASSERT_EQ(neg.rows.size(), 1);
        EXPECT_EQ(neg.rows[0][2], "02.001");
    }
    EXPECT_TRUE(box.texts().isEmpty()) << box.last().toStdString();
    EXPECT_EQ(cancelled(), 1);
    expectStockAsReceived();
    // a void bill is not deleted
    box.answer(QMessageBox::Yes);
    // The question is answered with the Yes queued above, so the refusal comes from the bill's
    // state and not from a declined question.
    list->actDelete->trigger();
    EXPECT_EQ(box.last(), QStringLiteral("编号为:XSCK2026010042的单据作废!操作不成功"));

    db.exec("UPDATE tblSystemInfo SET fValue = '0' WHERE fTypeId = 42");
    selectBill();
    box.clear();
    {
        NegativeStockAnswer neg(db, true);
        list->actUnCancel->trigger();
        // Re-enabling issues the goods again and therefore meets the same shortage of 1 as the
        // first save.
        EXPECT_EQ(neg.shown, 1);
        EXPECT_TRUE(neg.continueOffered);
    }
    EXPECT_EQ(box.last(), QStringLiteral("反作废成功!"));
    EXPECT_EQ(cancelled(), 0);
    expectStockAfterExample();
    EXPECT_EQ(customer(kC), Decimal::parse("772.64"));

    selectBill();
    box.clear();
    box.answer(QMessageBox::Yes);
    list->actDelete->trigger();
    // The box was cleared just before, so the list must hold exactly the question and the result,
    // in that order.
    EXPECT_EQ(box.texts(),
              (QStringList{QStringLiteral("确定要删除所选定的单据吗?"), QStringLiteral("删除成功!")}));
    EXPECT_EQ(issues(), 0);
    expectStockAsReceived();
    EXPECT_TRUE(customer(kC).isZero());
    list->close();

    // the next issue takes the freed number
    kv::session().isAddDelNumber = 1;
    auto w = window();
    w->dateField()->setDate(QDate(2026, 1, 9));
    // The number freed by the delete is offered again instead of 43.
    EXPECT_EQ(w->billNoField()->text(), "XSCK2026010042");
    // The window only showed the number and did not use it up, so the service, called directly
    // with the context flag set, still gets 42.
    ctx.reuseFreedNumbers = true;
    const bills::SaveResult again = service().insert(exampleHeader(), exampleLines(), true);
    ASSERT_TRUE(again.ok) << again.message.toStdString();
    EXPECT_EQ(again.billNo, "XSCK2026010042");
    // Taking the freed number also removes its row, or the number could be given out twice.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblBillNoAdd WHERE fTypeId = 3").toInt(), 0);
}

// A red issue is entered with positive figures, stored with negated ones and shown positive again.
// Saving it unchanged has to cancel its old effect against the new one, leaving stock and balance
// as they are.
TEST_F(SalesIssueTest, RedIssueAddsStockAndSavedUnchangedMovesNothing) {
    kv::MsgBoxScript box;
    auto w = window();
    w->toolbarAction("Red")->trigger();
    EXPECT_TRUE(w->isRed());
    w->dateField()->setDate(QDate(2026, 1, 9));
    ASSERT_TRUE(header(*w, 1, "01.001"));
    ASSERT_TRUE(header(*w, 4, "01"));
    ASSERT_TRUE(type(*w, 1, col(*w, bills::RoleItem), "01.001"));
    type(*w, 1, col(*w, bills::RoleLoosePieces), "5");
    type(*w, 1, col(*w, bills::RoleUnitPrice), "50");
    type(*w, 1, col(*w, bills::RoleTaxPrice), "60");
    NegativeStockAnswer neg(db, true);
    ASSERT_TRUE(w->save()) << box.last().toStdString();
    EXPECT_EQ(neg.shown, 0);  // it raises stock
    // 5 pieces are 1.8 square metres, so T rises from 100 to 105 pieces and from 36 to 37.8; at 60
    // with tax the customer is credited 1.8 * 60 = 108.
    EXPECT_EQ(stock(kT, "fzs"), Decimal(105));
    EXPECT_EQ(stock(kT, "fweight"), Decimal::parse("37.8"));
    EXPECT_EQ(stock(kT, "famount"), Decimal(1890));
    EXPECT_EQ(customer(kC), Decimal::parse("-108"));
    const qint64 id = lastBill();
    EXPECT_EQ(db.scalarDecimal("SELECT fzs FROM icstockbillentry WHERE finterid = ?", {qlonglong(id)}),
              Decimal(-5));
    EXPECT_EQ(db.scalarDecimal("SELECT fdiscount FROM icstockbillentry WHERE finterid = ?", {qlonglong(id)}),
              Decimal(1));  // a factor, not a measure: never negated
    w.reset();

    auto shown = window(id);
    EXPECT_TRUE(shown->isRed());
    EXPECT_EQ(shown->lines().number(1, col(*shown, bills::RolePieces)), Decimal(5));
    EXPECT_EQ(shown->lines().number(1, col(*shown, bills::RoleDiscountedTaxAmount)), Decimal(108));
    EXPECT_TRUE(shown->save());
    EXPECT_EQ(stock(kT, "fzs"), Decimal(105));
    EXPECT_EQ(stock(kT, "fweight"), Decimal::parse("37.8"));
    EXPECT_EQ(customer(kC), Decimal::parse("-108"));
}

TEST_F(SalesIssueTest, DeletedRowLeavesTheTotalsAndTheBatchPickerListsTheIssuesWarehouse) {
    kv::MsgBoxScript box;
    auto w = window();
    enterExample(*w);
    const int amount = col(*w, bills::RoleAmount);
    auto total = [&] { return w->totalsGrid()->model()->index(0, amount - 1).data().toString(); };
    EXPECT_EQ(total(), "676.00");
    w->grid()->setCurrentIndex(w->gridModel()->index(1, 0));
    box.answer(QMessageBox::Yes);
    w->deleteRow();
    EXPECT_EQ(box.last(), QStringLiteral("确定要删除吗?"));
    EXPECT_EQ(total(), "576.00");

    // the discount takes factors from 0 to 1 only
    const QModelIndex discount = w->gridModel()->index(0, col(*w, bills::RoleDiscount) - 1);
    // setData() refuses a value by returning false, and the cell keeps the 0.95 entered earlier.
    EXPECT_FALSE(w->gridModel()->setData(discount, "1.5", Qt::EditRole));
    EXPECT_FALSE(w->gridModel()->setData(discount, "-0.1", Qt::EditRole));
    EXPECT_EQ(w->lines().number(1, col(*w, bills::RoleDiscount)), Decimal::parse("0.95"));

    // the batch picker lists the item's stock in the bill's warehouse, header field 4
    qint64 item = 0, warehouse = -1;
    // Takes the place of the batch dialog and records what it is given. The starting values 0 and
    // -1 differ from the expected ids, so the checks below fail if the hook is never called.
    w->pickBatch = [&](qint64 i, qint64 s) {
        item = i;
        warehouse = s;
        return QStringLiteral("B7");
    };
    w->grid()->setCurrentIndex(w->gridModel()->index(0, 0));
    w->lookUpLineCell(col(*w, bills::RoleBatchNo));
    EXPECT_EQ(item, kT);
    EXPECT_EQ(warehouse, kWarehouse);
    EXPECT_EQ(w->lines().text(1, col(*w, bills::RoleBatchNo)), "B7");
    billtest::closeDiscarding(*w, box);
}

// Goes through the refusals in stages: saves from the window, unknown codes and unsaved bills,
// typed numbers, then stored states and periods. The last stages use the bills a and b in the
// state the steps before left them, so their order matters.
TEST_F(SalesIssueTest, EveryRefusalShowsItsText) {
    kv::MsgBoxScript box;
    // A case either starts from the complete example and spoils one thing, or enters just enough
    // for the check in question to be the one that fails.
    const QList<billtest::RefusalCase<SalesIssueTest>> cases = {
        {"period",
         [](SalesIssueTest& t, BillWindow& w) {
             t.enterExample(w);
             // One day before January 2026, the open period.
             w.dateField()->setDate(QDate(2025, 12, 31));
         },
         "不能保存以前期间的单据!"},
        {"customer",
         [](SalesIssueTest& t, BillWindow& w) {
             t.enterExample(w);
             header(w, 1, "");
         },
         "客户不能为空"},
        {"warehouse",
         [](SalesIssueTest& t, BillWindow& w) {
             t.enterExample(w);
             header(w, 4, "");
         },
         "发货仓库不能为空"},
        {"no lines",
         [](SalesIssueTest&, BillWindow& w) {
             header(w, 1, "01.001");
             header(w, 4, "01");
         },
         "请录入明细!"},
        {"quantity",
         [](SalesIssueTest&, BillWindow& w) {
             header(w, 1, "01.001");
             header(w, 4, "01");
             // An item and a price but no quantity of either sort; the message names the line,
             // counted from 1.
             type(w, 1, col(w, bills::RoleItem), "02.002");
             type(w, 1, col(w, bills::RoleUnitPrice), "3");
         },
         "第1行数量、箱、片、平方不能同时为空！"},
        {"typed number blank",
         [](SalesIssueTest& t, BillWindow& w) {
             // Lets the number be typed. The single space entered below has to count as empty.
             kv::session().isUpdateBillNo = 1;
             t.enterExample(w);
             w.billNoField()->setText(" ");
         },
         "请输入单据编号!"},
        {"right",
         [](SalesIssueTest& t, BillWindow& w) {
             t.enterExample(w);
             // The user changes only after the entry, so it is the save that meets the missing
             // right.
             kv::session().isAdmin = false;
             kv::session().userId = 77;
         },
         "您无此权限！请与系统管理员联系"},
    };
    billtest::expectRefusedSaves(cases, *this, box);
    // The last case leaves its user in the session, and the steps below need the administrator
    // again.
    kv::session().isAdmin = true;
    kv::session().userId = 1;
    EXPECT_EQ(issues(), 0);

    // codes that name nothing; a bill that was never saved
    auto w = window();
    box.clear();
    // type() and header() return false for a code that is not found, which is the result wanted
    // here.
    EXPECT_FALSE(type(*w, 1, col(*w, bills::RoleItem), "NOPE"));
    EXPECT_EQ(box.last(), QStringLiteral("物料代码录入错误!"));
    EXPECT_FALSE(header(*w, 1, "99"));
    EXPECT_EQ(box.last(), QStringLiteral("客户输入不正确"));
    billtest::expectUnsavedRefusesCheckAndPreview(*w, box);
    billtest::closeDiscarding(*w, box);

    // typed numbers: taken by any stock bill, then by another bill on a change
    kv::session().isUpdateBillNo = 1;
    // The service is called directly here, so the context flag is set along with the session
    // field.
    ctx.typedNumbers = true;
    auto h = exampleHeader();
    // No sales issue exists at this point, so this number belongs to another kind of stock bill:
    // numbers have to be unique across kinds.
    h.typedBillNo = db.scalar("SELECT fbillno FROM icstockbill WHERE ftrantype = 2").toString();
    EXPECT_EQ(service().insert(h, exampleLines(), true).message, QStringLiteral("单据编号不能重复!"));
    h.typedBillNo = "S-1";
    const bills::SaveResult a = service().insert(h, exampleLines(), true);
    ASSERT_TRUE(a.ok) << a.message.toStdString();
    h.typedBillNo = "S-2";
    const bills::SaveResult b = service().insert(h, exampleLines(), true);
    ASSERT_TRUE(b.ok);
    h.typedBillNo = "S-1";
    // A change is refused with a different text than an insert. b keeps its number S-2, which the
    // messages further down rely on.
    EXPECT_EQ(service().update(b.id, h, exampleLines(), true).message, QStringLiteral("编号不能重复!"));
    ctx.typedNumbers = false;
    kv::session().isUpdateBillNo = 0;

    // stored states and dates
    bills::BillStateService states(db, settings.kind, 1);
    // The header and lines passed are acceptable by themselves, so the message returned is about
    // the stored bill.
    auto update = [&](qint64 id) {
        return service().update(id, exampleHeader(), exampleLines(), true).message;
    };
    EXPECT_EQ(update(999999), QStringLiteral("数据读取错误!"));
    // From here a is audited and b, a little further down, is void; the table of refusals rests on
    // these two states.
    ASSERT_TRUE(states.run(BillOp::Audit, {a.id}).ok);
    EXPECT_EQ(update(a.id), QStringLiteral("该单据已经审核,不能修改,操作不成功"));
    ASSERT_TRUE(states.run(BillOp::Void, {b.id}, true).ok);
    EXPECT_EQ(update(b.id), QStringLiteral("该单据已经作废,不能修改,操作不成功！"));
    const QString aNo = QStringLiteral("编号为:S-1"), bNo = QStringLiteral("编号为:S-2");
    // The audit of a blocks the other commands. UndoAudit on the void b answers that it is not
    // audited, not that it is void.
    billtest::expectStateRefusals(
        states, {{BillOp::Audit, a.id, aNo + QStringLiteral("的单据已经审核!操作不成功")},
                 {BillOp::Void, a.id, aNo + QStringLiteral("的单据已经审核!操作不成功")},
                 {BillOp::Reenable, a.id, aNo + QStringLiteral("的单据已经审核!操作不成功")},
                 {BillOp::Delete, a.id, aNo + QStringLiteral("的单据已经审核!操作不成功")},
                 {BillOp::Audit, b.id, bNo + QStringLiteral("的单据已经作废!操作不成功")},
                 {BillOp::UndoAudit, b.id, bNo + QStringLiteral("的单据未审核!操作不成功")},
                 {BillOp::Void, b.id, bNo + QStringLiteral("的单据已经作废!操作不成功")},
                 {BillOp::Delete, b.id, bNo + QStringLiteral("的单据作废!操作不成功")}});
    // b has to be in force again for the period checks that follow, since the void state has
    // refusals of its own.
    ASSERT_TRUE(states.run(BillOp::Reenable, {b.id}, true).ok);
    EXPECT_EQ(states.run(BillOp::Reenable, {b.id}, true).message,
              bNo + QStringLiteral("的单据未作废!操作不成功"));

    // the period moves on: bills of January can no longer change
    db.exec("UPDATE tblSystemInfo SET fValue = '2' WHERE fTypeId = 5");
    kv::session().currentPeriod = 2;
    billtest::expectStateRefusals(
        states, {{BillOp::Audit, b.id, QStringLiteral("不能审核以前期间的单据，操作不成功！")},
                 {BillOp::Void, b.id, QStringLiteral("不能作废以前期间的单据，操作不成功！")},
                 {BillOp::Delete, b.id, QStringLiteral("不能删除以前期间的单据，操作不成功！")}});
    EXPECT_EQ(states.run(BillOp::UndoAudit, {a.id}).message,
              QStringLiteral("不能反审核以前期间的单据，操作不成功！"));
    // The new date lies in the open period, so the refusal comes from the stored January date.
    auto later = exampleHeader();
    later.date = QDate(2026, 2, 3);
    EXPECT_EQ(service().update(b.id, later, exampleLines(), true).message,
              QStringLiteral("不能修改以前期间的单据，操作不成功！"));
    db.exec("UPDATE tblSystemInfo SET fValue = '1' WHERE fTypeId = 5");
    // Voiding succeeds although the session still says period 2, so the value in the table
    // decides. b has to be void before the period moves on again, or the re-enable below would be
    // refused for its state instead.
    ASSERT_TRUE(states.run(BillOp::Void, {b.id}, true).ok);
    db.exec("UPDATE tblSystemInfo SET fValue = '2' WHERE fTypeId = 5");
    EXPECT_EQ(states.run(BillOp::Reenable, {b.id}, true).message,
              QStringLiteral("不能反作废以前期间的单据，操作不成功！"));
}

// Each entry point is tried with a general stock bill code, which must open nothing, and with the
// code that belongs to it.
TEST_F(SalesIssueTest, LaunchPadCodesOpenTheLibraryAndStockShapeCodesDoNot) {
    kv::MsgBoxScript box;
    salesissue::clsSCOut lib(&db);
    billtest::expectEntryOpens(
        lib, {QLatin1String(vusk::access::kBillOpen)}, QLatin1String(vusk::access::kSalesBillOpen),
        [](BillWindow& w) {
            EXPECT_EQ(w.windowTitle(), QStringLiteral("新增销售出库单"));
            EXPECT_EQ(w.layout().layoutColumns(), 23);
            // ASSERT guards the pointer before text() is called on it. The test adds no source
            // commands itself, so the library has to have added them.
            ASSERT_NE(w.menuAction("MenuSaleOrder"), nullptr);
            EXPECT_EQ(w.menuAction("MenuSaleOrder")->text(), QStringLiteral("销售订单"));
            ASSERT_NE(w.menuAction("MenuSaleNotice"), nullptr);
            EXPECT_EQ(w.menuAction("MenuSaleNotice")->text(), QStringLiteral("发货通知单"));
        });

    // the query window and the line picker: a modal window opens only for their codes
    EXPECT_TRUE(
        billtest::modalTitle([&] { lib.findInfo(QLatin1String(vusk::access::kBillQuery)); }).isEmpty());
    // modalTitle() gives the title of the modal window opened by the call, and an empty text when
    // none opened.
    EXPECT_EQ(billtest::modalTitle([&] { lib.findInfo(QLatin1String(vusk::access::kSalesBillQuery)); }),
              QStringLiteral("销售出库单查询"));
    // A marker: a code that opens nothing must leave ReturnString alone, while a picker opened and
    // closed without a choice empties it.
    lib.ReturnString = "kept";
    EXPECT_TRUE(billtest::modalTitle([&] {
                    lib.findInfo1(QLatin1String(vusk::access::kBillQuery), "  ");
                }).isEmpty());
    EXPECT_EQ(lib.ReturnString, "kept");
    EXPECT_EQ(billtest::modalTitle([&] { lib.findInfo1(QLatin1String(vusk::access::kPick), "  "); }),
              QStringLiteral("销售出库单查询"));
    EXPECT_TRUE(lib.ReturnString.isEmpty());  // closed without 下推

    // the right comes first
    kv::session().isAdmin = false;
    kv::session().userId = 77;
    // Even the right code is refused for user 77, who is no administrator and lacks the right.
    billtest::expectEntryRefusedWithoutRight(lib, box, QLatin1String(vusk::access::kSalesBillOpen));
}

}  // namespace
