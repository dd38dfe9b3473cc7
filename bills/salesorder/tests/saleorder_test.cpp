/*
 * Runs the sales order library end to end on a demo account set, from typing an order in its
 * window to saving, auditing, picking its lines for an issue and undoing it all again. Bills are
 * created through a window or straight through the save service, change state through the state
 * service, and are then checked by message text and by SQL on the stored rows. The line totals
 * fNoticeQty and fOutQty tie the tests together, because they decide whether an order may still be
 * undone, voided or deleted. Modal windows block their caller, so a zero timer that answers them
 * is queued before the call that opens them.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "bills/framework/billsave.h"
#include "bills/framework/billstate.h"
#include "bills/framework/window/batchpicker.h"
#include "bills/framework/window/billfindwindow.h"
#include "bills/framework/window/billresultwindow.h"
#include "bills/framework/window/billwindow.h"
#include "bills/framework/window/headedit.h"
#include "bills/framework/window/testsupport/billtest.h"
#include "bills/salesissue/clsscout.h"
#include "bills/salesorder/clssaleorder.h"
#include "common/accesscodes.h"
#include "common/appsettings.h"
#include "common/inifile.h"
#include "common/msgbox.h"
#include "common/session.h"

using bills::BillOp;
using bills::BillWindow;
using bills::ColumnValue;
using kv::Decimal;

namespace {

// The demo account set with T (01.001, 10 pieces a box, 0.36 m² a piece) and the raw material R
// (02.001, unit 张) in stock at 成品仓, customers C (01.001) and D (01.002), no bills.
class SalesOrderTest : public billtest::DemoSetTest {
public:
    // Database ids, as opposed to the codes typed in windows. The code 01.001 belongs both to item
    // kT and to customer kC, so the same text means one or the other depending on the cell it is
    // typed in.
    static constexpr int kT = 12, kR = 15, kC = 21, kD = 22, kWarehouse = 1;

    // Steps depend on each other: the base class fills the database first, then the libraries are
    // built on it, and the goods receipt comes last because it needs ctx.
    void SetUp() override {
        DemoSetTest::SetUp();
        // Item 12 is kT. These two factors carry the conversions the tests count on: 5 boxes give
        // 50 pieces, and 50 pieces give 18 m².
        db.exec("UPDATE ICItem SET fzsper = 10, fzlper = 0.36 WHERE fitemid = 12");
        orders = std::make_unique<salesorder::clsOrder>(&db);
        order().periodStartDate = QStringLiteral("2026-01-01");
        issue = billtest::librarySettings(db, bills::kSalesIssue);
        ctx = billtest::saveContext();
        // every query window opens on 全部
        for (int kind : {bills::kSalesOrder, bills::kSalesIssue})
            kv::IniFile(kv::sessionSettingsFile())
                .write(QStringLiteral("KvStock"), QStringLiteral("A1%1").arg(kind), QStringLiteral("3"));
        // Stock without a batch number, enough for the issue of the example order: 100 pieces of T
        // against 50 ordered, and 20 of R against 10.
        receive(kWarehouse, QString());
    }
    // The source line picker is reached through a reference that outlives the test, so the saved
    // one is put back. The library goes before the base class tears down, since it was built on a
    // pointer to db.
    void TearDown() override {
        salesissue::sourceLinePicker() = savedPicker;
        orders.reset();
        DemoSetTest::TearDown();
    }

    // A reference into the library that orders owns, so a change made through it is seen by
    // windows opened later, and it is valid only until orders is reset.
    bills::LibrarySettings& order() { return orders->library().settings(); }

    // Goods received into a warehouse: T 10 boxes (100 pieces, 36 m²) and R 20, with a batch.
    void receive(int warehouse, const QString& batch) {
        // Boxes, pieces and area are written out because the bill is stored without a window to
        // work them out: 10 boxes are 100 pieces and 36 m², and 1800 is 36 at 50. R counts in
        // fqty2 alone, 20 at 25 making 500.
        bills::BillLineInput t, r;
        t.columns << ColumnValue{"fitemid", kT} << ColumnValue{"fbatchno", batch}
                  << ColumnValue{"fqty", Decimal(10)} << ColumnValue{"fzs", Decimal(100)}
                  << ColumnValue{"fweight", Decimal(36)} << ColumnValue{"famount", Decimal(1800)};
        r.columns << ColumnValue{"fitemid", kR} << ColumnValue{"fbatchno", batch}
                  << ColumnValue{"fqty2", Decimal(20)} << ColumnValue{"famount", Decimal(500)};
        billtest::receive(db, ctx, warehouse, {t, r});
    }

    // Opens a new bill when billId is 0, otherwise the stored one. The callback adds the source
    // commands for the sales issue only, which is what gives its window the menu entry that calls
    // the order picker.
    std::unique_ptr<BillWindow> window(bills::LibrarySettings& s, qint64 billId = 0) {
        return billtest::openWindow(s, billId, [&s](BillWindow& w) {
            if (s.kind.kind == bills::kSalesIssue) salesissue::addSourceCommands(w, s);
        });
    }

    // The order of the example as the window stores it: T 5 boxes at 50 (17%), R 10 at 25.
    static QList<bills::BillLineInput> exampleLines() {
        // The figures follow from the boxes: 5 x 10 = 50 pieces, 50 x 0.36 = 18 m², 18 x 50 = 900.
        // With tax the price is 50 x 1.17 = 58.5 and the amount 18 x 58.5 = 1053, which leaves 153
        // of tax.
        bills::BillLineInput t, r;
        t.columns << ColumnValue{"fitemid", kT} << ColumnValue{"fqty", Decimal(5)}
                  << ColumnValue{"fzs", Decimal(50)} << ColumnValue{"fweight", Decimal(18)}
                  << ColumnValue{"fprice", Decimal(50)} << ColumnValue{"fTaxRate", Decimal::parse("0.17")}
                  << ColumnValue{"fTaxPrice", Decimal::parse("58.5")} << ColumnValue{"famount", Decimal(900)}
                  << ColumnValue{"famountTax", Decimal(1053)} << ColumnValue{"fTax", Decimal(153)};
        // R has no rate, so its price with tax equals its price and both amounts are 250.
        r.columns << ColumnValue{"fitemid", kR} << ColumnValue{"fqty2", Decimal(10)}
                  << ColumnValue{"fprice", Decimal(25)} << ColumnValue{"fTaxPrice", Decimal(25)}
                  << ColumnValue{"famount", Decimal(250)} << ColumnValue{"famountTax", Decimal(250)};
        return {t, r};
    }
    // A saved order of `customer` with `lines` lines of R, 1, 2, ... each; audited when asked.
    bills::SaveResult saveOrder(int customer, int lines, bool audit, QDate date = QDate(2026, 1, 9)) {
        bills::BillHeaderInput h;
        h.date = date;
        h.fields << ColumnValue{"fcustomerid", customer};
        QList<bills::BillLineInput> in;
        for (int i = 1; i <= lines; ++i) {
            bills::BillLineInput l;
            // Line i orders the quantity i, so the lines of one order can be told apart by
            // quantity; the filter on notified lines relies on this.
            l.columns << ColumnValue{"fitemid", kR} << ColumnValue{"fqty2", Decimal(i)};
            in << l;
        }
        const bills::SaveResult r = service().insert(h, in);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be
        // used in a function that returns one.
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        if (audit) {
            EXPECT_TRUE(states().run(BillOp::Audit, {r.id}).ok);
        }
        return r;
    }
    // Leaves the result unchecked, so the caller has to assert ok before using the id.
    bills::SaveResult saveExample() {
        // With the counter of bill kind 12 at 11, the order saved next takes 12 and is numbered
        // XSDD2026010012, the text the tests compare with.
        db.exec("UPDATE tblMaxBillNo SET fBillNo = 11 WHERE fTypeId = 12");
        bills::BillHeaderInput h;
        h.date = QDate(2026, 1, 9);
        h.fields << ColumnValue{"fcustomerid", kC};
        return service().insert(h, exampleLines());
    }
    // Built anew on each call from ctx as it stands then, so a test can switch ctx.typedNumbers
    // for a single insert and switch it back.
    bills::BillSaveService service(int kind = bills::kSalesOrder) {
        return bills::BillSaveService(db, *bills::billKind(kind), ctx);
    }
    // Defaults to the sales order. The kind matters, because both order kinds lie in icorderbill
    // and a service of one kind does not accept a bill of the other.
    bills::BillStateService states(int kind = bills::kSalesOrder) {
        return bills::BillStateService(db, *bills::billKind(kind), 1);
    }
    // Reads one column of one stored order line. The column name is pasted into the SQL, as a name
    // cannot be bound as a parameter, so pass only a literal column name; the ids are bound.
    Decimal lineTotal(const char* field, qint64 id, int entry) {
        return db.scalarDecimal(
            QStringLiteral("SELECT %1 FROM icorderbillentry WHERE finterid = ? AND fentryid = ?").arg(field),
            {qlonglong(id), entry});
    }
    // Runs `call` while the picker it opens is answered by `answer` (then closed).
    static void whilePicking(const std::function<void()>& call,
                             const std::function<void(bills::BillFindWindow&)>& answer) {
        bool opened = false;
        // The timer is queued before the call and fires inside the event loop of the modal window
        // that the call opens. The lambda uses this function's locals by reference, so the call
        // has to run that loop before it returns.
        QTimer::singleShot(0, [&] {
            auto* find = qobject_cast<bills::BillFindWindow*>(QApplication::activeModalWidget());
            // Without a query window on top nothing is answered, opened stays false and the check
            // after the call fails.
            if (!find) return;
            opened = true;
            answer(*find);
            // Ends the modal loop when the answer has not closed the window, so the call can
            // return.
            find->reject();
        });
        call();
        // Guards against a test that passes because its checks in the answer were never run.
        EXPECT_TRUE(opened);
    }
    // The query of a picker on all dates, and its lines as (bill, line).
    static QList<QPair<qint64, qint64>> listed(bills::BillFindWindow& find) {
        // Runs the query before reading the model. Rows for which line() gives null are passed
        // over, and the pairs keep the order in which the list shows them.
        EXPECT_TRUE(find.runQuery());
        QList<QPair<qint64, qint64>> lines;
        bills::BillResultModel* m = find.resultWindow()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (const bills::ResultLine* l = m->line(r)) lines << qMakePair(l->billId, l->entryId);
        return lines;
    }
    // Adds row after row to the selection. The Rows flag widens the index in column 0 to the whole
    // row, and Select without Clear keeps the rows chosen before.
    static void selectAll(bills::BillResultWindow& list) {
        for (int r = 0; r < list.model()->rowCount(); ++r)
            list.grid()->selectionModel()->select(list.model()->index(r, 0),
                                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Held by pointer so that SetUp can build it once the database is filled and TearDown can
    // destroy it before the database is torn down.
    std::unique_ptr<salesorder::clsOrder> orders;
    bills::LibrarySettings issue;
    bills::SaveContext ctx;
    // Read when the fixture is constructed, which is before SetUp, so it is the picker that was in
    // place before the test touched anything.
    std::function<void(bills::LibrarySettings&, int, QString*, QString*)> savedPicker =
        salesissue::sourceLinePicker();
};

using Lines = QList<QPair<qint64, qint64>>;

// Types the example order cell by cell, checks the derived cells and totals, saves it, compares
// the stored columns and audits it from the toolbar.
TEST_F(SalesOrderTest, ExampleOrderIsPricedNumberedAfterThePurchaseOrdersAndAudited) {
    kv::MsgBoxScript box;
    // a purchase order first: both order kinds draw their identifiers from one counter
    bills::BillHeaderInput ph;
    ph.date = QDate(2026, 1, 8);
    ph.fields << ColumnValue{"fsupplyid", 30};
    bills::BillLineInput pl;
    pl.columns << ColumnValue{"fitemid", kR} << ColumnValue{"fqty2", Decimal(4)};
    // Saved first so that the id of the sales order can be compared with it: the shared counter
    // makes the next bill purchase.id + 1.
    const bills::SaveResult purchase = service(bills::kPurchaseOrder).insert(ph, {pl});
    ASSERT_TRUE(purchase.ok) << purchase.message.toStdString();
    db.exec("UPDATE tblMaxBillNo SET fBillNo = 11 WHERE fTypeId = 12");

    auto w = window(order());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("新增销售订单"));
    // quantity and unit wait for a raw material; boxes, pieces and square metres are there
    EXPECT_TRUE(hidden(*w, bills::RoleQuantity));
    // Grid columns count from 0 and layout columns from 1, hence the - 1 wherever a layout column
    // is passed straight to the grid.
    EXPECT_TRUE(hidden(*w, bills::RoleUnit));
    for (int role : {bills::RoleBoxes, bills::RolePieces, bills::RoleArea, bills::RoleTax})
        EXPECT_FALSE(w->grid()->isColumnHidden(col(*w, role) - 1)) << role;
    // The date shows in the bill number: January 2026 gives the 202601 in XSDD2026010012.
    w->dateField()->setDate(QDate(2026, 1, 9));
    ASSERT_TRUE(header(*w, 1, "01.001"));
    ASSERT_TRUE(type(*w, 1, col(*w, bills::RoleItem), "01.001"));
    // the item brings neither a rate nor a price
    EXPECT_TRUE(w->lines().text(1, col(*w, bills::RoleTaxRate)).isEmpty());
    EXPECT_TRUE(w->lines().text(1, col(*w, bills::RoleUnitPrice)).isEmpty());
    // Boxes, rate and price are typed and the rest is derived. Each value typed recalculates the
    // line, so the cells are compared only after the third.
    type(*w, 1, col(*w, bills::RoleBoxes), "5");
    type(*w, 1, col(*w, bills::RoleTaxRate), "17");
    type(*w, 1, col(*w, bills::RoleUnitPrice), "50");
    // 5 boxes of 10 are 50 pieces, 50 x 0.36 = 18 m², and the price is per square metre: 18 x 50 =
    // 900.
    EXPECT_EQ(shown(*w, 1, bills::RolePieces), "50");
    EXPECT_EQ(shown(*w, 1, bills::RoleArea), "18.0000");
    EXPECT_EQ(shown(*w, 1, bills::RoleAmount), "900.00");
    // The rate is typed as 17 and shown with a percent sign. 50 x 1.17 = 58.5 is the price with
    // tax, 18 x 58.5 = 1053 the amount with tax, and 1053 - 900 = 153 the tax.
    EXPECT_EQ(shown(*w, 1, bills::RoleTaxRate), "17%");
    EXPECT_EQ(shown(*w, 1, bills::RoleTaxPrice), "58.5000");
    EXPECT_EQ(shown(*w, 1, bills::RoleTaxAmount), "1053.00");
    EXPECT_EQ(shown(*w, 1, bills::RoleTax), "153.00");

    // a raw material: its rate stays empty, so the price with tax is the price
    ASSERT_TRUE(type(*w, 2, col(*w, bills::RoleItem), "02.001"));
    EXPECT_TRUE(w->lines().text(2, col(*w, bills::RoleTaxRate)).isEmpty());
    EXPECT_FALSE(hidden(*w, bills::RoleQuantity));
    EXPECT_FALSE(w->totalsGrid()->isColumnHidden(col(*w, bills::RoleUnit) - 1));
    EXPECT_EQ(w->lines().text(2, col(*w, bills::RoleUnit)), QStringLiteral("张"));
    type(*w, 2, col(*w, bills::RoleQuantity), "10");
    type(*w, 2, col(*w, bills::RoleUnitPrice), "25");
    EXPECT_EQ(shown(*w, 2, bills::RoleTaxPrice), "25.0000");
    EXPECT_EQ(shown(*w, 2, bills::RoleAmount), "250.00");
    EXPECT_EQ(shown(*w, 2, bills::RoleTaxAmount), "250.00");
    // The totals add both kinds of line: 900 + 250 = 1150 and 1053 + 250 = 1303. The line without
    // a rate adds no tax, so 153 stays.
    EXPECT_EQ(total(*w, bills::RoleAmount), "1150.00");
    EXPECT_EQ(total(*w, bills::RoleTaxAmount), "1303.00");
    EXPECT_EQ(total(*w, bills::RoleTax), "153.00");
    // Nothing typed so far may have raised a message; checked before save(), which shows one of
    // its own.
    EXPECT_TRUE(box.texts().isEmpty()) << box.last().toStdString();

    ASSERT_TRUE(w->save()) << box.last().toStdString();
    EXPECT_EQ(box.last(), QStringLiteral("数据保存成功！"));
    EXPECT_EQ(w->billNoField()->text(), "XSDD2026010012");
    const qint64 id = w->currentBillId();
    EXPECT_EQ(id, purchase.id + 1);
    // Saving moves the counter from 11 to 12, the number just given out.
    EXPECT_EQ(db.scalar("SELECT fBillNo FROM tblMaxBillNo WHERE fTypeId = 12").toInt(), 12);
    EXPECT_EQ(db.scalar("SELECT ftrantype FROM icorderbill WHERE finterid = ?", {qlonglong(id)}).toInt(), 12);
    EXPECT_EQ(db.scalar("SELECT fcustomerid FROM icorderbill WHERE finterid = ?", {qlonglong(id)}).toInt(),
              kC);
    struct Stored {
        int entry;
        const char* column;
        const char* value;
    };
    const Stored stored[] = {{1, "fqty", "5"},         {1, "fzs", "50"},          {1, "fweight", "18"},
                             {1, "fprice", "50"},      {1, "fTaxRate", "0.17"},   {1, "fTaxPrice", "58.5"},
                             {1, "famount", "900"},    {1, "famountTax", "1053"}, {1, "fTax", "153"},
                             {2, "fqty2", "10"},       {2, "fTaxRate", "0"},      {2, "famount", "250"},
                             {2, "famountTax", "250"}, {2, "fNoticeQty", "0"},    {2, "fOutQty", "0"}};
    for (const Stored& s : stored)
        EXPECT_EQ(lineTotal(s.column, id, s.entry), Decimal::parse(QLatin1String(s.value)))
            << s.entry << " " << s.column;

    // The audit acts on the bill still open in the window, which must turn read-only and show its
    // stamp at once, without being opened again.
    w->toolbarAction("Check")->trigger();
    EXPECT_EQ(box.last(), QStringLiteral("审核成功!"));
    EXPECT_TRUE(w->isReadOnly());
    EXPECT_TRUE(w->checkStamp()->isVisibleTo(w.get()));
    EXPECT_EQ(db.scalar("SELECT fstatus FROM icorderbill WHERE finterid = ?", {qlonglong(id)}).toInt(), 1);
}

// Follows one order through the issue: lines are picked into an issue, the issue raises fOutQty,
// the order refuses to be undone, and deleting the issue sets it free once fNoticeQty is 0 too.
TEST_F(SalesOrderTest, IssueTakesTheOrderLinesThroughThePickerAndTheOrderIsLockedUntilTheyAreBack) {
    kv::MsgBoxScript box;
    const bills::SaveResult o = saveExample();
    ASSERT_TRUE(o.ok) << o.message.toStdString();
    EXPECT_EQ(o.billNo, "XSDD2026010012");
    ASSERT_TRUE(states().run(BillOp::Audit, {o.id}).ok);
    saveOrder(kD, 1, false);  // not audited: never offered

    auto w = window(issue);
    w->dateField()->setDate(QDate(2026, 1, 10));
    Lines offered;
    bool auditFixed = false;
    // Triggering the menu blocks until the picker closes, so the checks on the picker run inside
    // the answer and their results are carried out through offered and auditFixed.
    whilePicking([&] { w->menuAction("MenuSaleOrder")->trigger(); },
                 [&](bills::BillFindWindow& find) {
                     // The box is disabled as well as set, so the user of the picker cannot widen
                     // the query to orders that are not audited.
                     auditFixed = !find.auditBox()->isEnabled() && find.auditBox()->currentText() == "审核";
                     offered = listed(find);
                     selectAll(*find.resultWindow());
                     EXPECT_TRUE(find.resultWindow()->pickLines());
                 });
    EXPECT_TRUE(auditFixed);
    // Both lines of the audited order and nothing of the other one.
    EXPECT_EQ(offered, (Lines{{o.id, 1}, {o.id, 2}}));
    // The customer comes along with the picked lines: id 21 is kC and 01.001 its code.
    EXPECT_EQ(w->headerField(1)->fItemId, "21,%,01.001");
    EXPECT_EQ(w->lines().cell(1, col(*w, bills::RoleOrderBillNo)).text, o.billNo);
    EXPECT_EQ(w->lines().number(1, col(*w, bills::RolePieces)), Decimal(50));
    EXPECT_EQ(w->lines().number(1, col(*w, bills::RoleArea)), Decimal(18));
    EXPECT_EQ(w->lines().number(1, col(*w, bills::RoleAmount)), Decimal(900));
    EXPECT_EQ(w->lines().number(2, col(*w, bills::RoleQuantity)), Decimal(10));
    EXPECT_EQ(w->lines().number(2, col(*w, bills::RoleAmount)), Decimal(250));
    ASSERT_TRUE(header(*w, 4, "01"));
    ASSERT_TRUE(w->save()) << box.last().toStdString();
    // The id is kept because the window goes away next, and the issue is deleted by this id
    // further down.
    const qint64 issued = w->currentBillId();
    w.reset();
    EXPECT_EQ(lineTotal("fOutQty", o.id, 1), Decimal(50));  // pieces of finished goods
    EXPECT_EQ(lineTotal("fOutQty", o.id, 2), Decimal(10));  // the quantity of a raw material

    const QString no = QStringLiteral("编号为:XSDD2026010012");
    // An issued quantity on a line is enough to refuse the undoing of the audit.
    EXPECT_EQ(states().run(BillOp::UndoAudit, {o.id}).message,
              no + QStringLiteral("的单据已经出库!操作不成功"));
    // notified before issued
    db.exec("UPDATE icorderbillentry SET fNoticeQty = 0.5 WHERE finterid = ? AND fentryid = 1", {o.id});
    EXPECT_EQ(states().run(BillOp::UndoAudit, {o.id}).message,
              no + QStringLiteral("的单据已经下达通知单!操作不成功"));
    // the order shows what was notified and issued, in columns of their own
    auto shownOrder = window(order(), o.id);
    EXPECT_EQ(shownOrder->lines().number(1, col(*shownOrder, bills::RoleNotifiedQuantity)),
              Decimal::parse("0.5"));
    EXPECT_EQ(shownOrder->lines().number(1, col(*shownOrder, bills::RoleIssuedQuantity)), Decimal(50));
    EXPECT_EQ(shownOrder->lines().number(2, col(*shownOrder, bills::RoleIssuedQuantity)), Decimal(10));
    EXPECT_TRUE(shownOrder->rawMaterialColumnsShown());
    EXPECT_FALSE(hidden(*shownOrder, bills::RoleQuantity));
    // a copy is a new order: its lines show nothing notified or issued
    shownOrder->copyEntry = 0;
    shownOrder->copyBill();
    // Mode 0 is that of a bill not saved yet, so saving the copy would store a new order and leave
    // the first alone.
    EXPECT_EQ(shownOrder->windowMode(), 0);
    EXPECT_EQ(shownOrder->lines().number(1, col(*shownOrder, bills::RoleBoxes)), Decimal(5));
    for (int row : {1, 2})
        for (int role : {bills::RoleNotifiedQuantity, bills::RoleIssuedQuantity})
            EXPECT_TRUE(shownOrder->lines().text(row, col(*shownOrder, role)).isEmpty())
                << row << " " << role;
    // The unsaved copy makes close() ask a question, so the answer has to be ready before it is
    // called.
    box.answer(QMessageBox::No);
    shownOrder->close();
    shownOrder.reset();

    // Deleting the issue takes its pieces back off the order line, from 50 to 0.
    ASSERT_TRUE(states(bills::kSalesIssue).run(BillOp::Delete, {issued}).ok);
    EXPECT_TRUE(lineTotal("fOutQty", o.id, 1).isZero());
    // With fOutQty back at 0 the 0.5 notified still refuses. Either total alone locks the order,
    // and only when both are 0 does the undo below succeed.
    EXPECT_EQ(states().run(BillOp::UndoAudit, {o.id}).message,
              no + QStringLiteral("的单据已经下达通知单!操作不成功"));
    db.exec("UPDATE icorderbillentry SET fNoticeQty = 0 WHERE finterid = ?", {o.id});
    const bills::OpResult undone = states().run(BillOp::UndoAudit, {o.id});
    EXPECT_TRUE(undone.ok) << undone.message.toStdString();
}

// Voiding an issue gives its quantity back to the order, which may then change state. Taking the
// issue back must therefore look at the order again and change nothing when it refuses.
TEST_F(SalesOrderTest, AVoidedIssueComesBackOnlyWhileItsOrderIsAuditedAndNormal) {
    const bills::SaveResult o = saveExample();
    ASSERT_TRUE(o.ok) << o.message.toStdString();
    ASSERT_TRUE(states().run(BillOp::Audit, {o.id}).ok);
    bills::BillHeaderInput h;
    h.date = QDate(2026, 1, 10);
    h.fields << ColumnValue{"fcustomerid", kC} << ColumnValue{"fstockid1", kWarehouse};
    bills::BillLineInput l;
    l.columns << ColumnValue{"fitemid", kR} << ColumnValue{"fqty2", Decimal(4)}
              << ColumnValue{"famountTaxZK", Decimal(100)} << ColumnValue{"fAInterId", o.id}
              << ColumnValue{"fAEntryId", 2};
    const bills::SaveResult i = service(bills::kSalesIssue).insert(h, {l});
    ASSERT_TRUE(i.ok) << i.message.toStdString();
    EXPECT_EQ(lineTotal("fOutQty", o.id, 2), Decimal(4));
    ASSERT_TRUE(states(bills::kSalesIssue).run(BillOp::Void, {i.id}).ok);
    // Voiding takes the 4 back off, which is what allows the order's audit to be undone next.
    EXPECT_TRUE(lineTotal("fOutQty", o.id, 2).isZero());
    // with nothing issued the order's audit can be undone; the issue then cannot come back
    ASSERT_TRUE(states().run(BillOp::UndoAudit, {o.id}).ok);
    const bills::OpResult back = states(bills::kSalesIssue).run(BillOp::Reenable, {i.id});
    EXPECT_FALSE(back.ok);
    EXPECT_EQ(back.message,
              QStringLiteral("编号为:") + i.billNo +
                  QStringLiteral("的单据第1行引用的源单据XSDD2026010012未审核或已作废,操作不成功！"));
    // The refusal must leave no half-done change: the order line still has 0 issued, the issue is
    // still voided and the customer's balance is still 0.
    EXPECT_TRUE(lineTotal("fOutQty", o.id, 2).isZero());
    EXPECT_EQ(db.scalar("SELECT fcancellation FROM icstockbill WHERE finterid = ?", {i.id}).toInt(), 1);
    EXPECT_EQ(db.scalarDecimal("SELECT famount FROM tblOrganization WHERE fitemid = ?", {kC}), Decimal());
    // audited again, it can
    ASSERT_TRUE(states().run(BillOp::Audit, {o.id}).ok);
    EXPECT_TRUE(states(bills::kSalesIssue).run(BillOp::Reenable, {i.id}).ok);
    // The way back repeats the effects of the first save: 4 issued on the order line and 100 on
    // the customer's balance.
    EXPECT_EQ(lineTotal("fOutQty", o.id, 2), Decimal(4));
    EXPECT_EQ(db.scalarDecimal("SELECT famount FROM tblOrganization WHERE fitemid = ?", {kC}), Decimal(100));
}

// Covers the contract of findInfo1 with its callers: two lists in step, empty when nothing was
// picked or the code is wrong, and no trace of the picker's restrictions in a later plain query.
TEST_F(SalesOrderTest, PickerReturnsThePickedLinesAndEmptyListsWhenClosedWithout) {
    kv::MsgBoxScript box;
    const qint64 first = saveOrder(kC, 3, true).id;
    const qint64 second = saveOrder(kD, 1, true).id;
    // The ids are pinned down because the SQL and the expected strings below spell them out as 1
    // and 2.
    ASSERT_EQ(first, 1);
    ASSERT_EQ(second, 2);
    salesorder::clsOrder picker(&db);
    const QString code = QLatin1String(bills::kPickAccessCode);

    whilePicking([&] { picker.findInfo1(code, salesorder::kAllLinesFilter); },
                 [&](bills::BillFindWindow& find) {
                     EXPECT_EQ(listed(find), (Lines{{1, 1}, {1, 2}, {1, 3}, {2, 1}}));
                     selectAll(*find.resultWindow());
                     EXPECT_TRUE(find.resultWindow()->pickLines());
                 });
    // The two strings are parallel lists: the nth entry of the first is the bill and the nth of
    // the second its line. The lines (1,1), (1,2), (1,3), (2,1) therefore give 1,1,1,2 and
    // 1,2,3,1.
    EXPECT_EQ(picker.ReturnString, "1,1,1,2");
    EXPECT_EQ(picker.ReturnString1, "1,2,3,1");

    // closed without 下推, after the pick before: nothing
    whilePicking([&] { picker.findInfo1(code, salesorder::kAllLinesFilter); },
                 [&](bills::BillFindWindow& find) { EXPECT_EQ(listed(find).size(), 4); });
    // Each call has to start from empty lists, or a caller would take the lines of the pick before
    // for a new choice.
    EXPECT_TRUE(picker.ReturnString.isEmpty());
    EXPECT_TRUE(picker.ReturnString1.isEmpty());

    // the delivery notice's filter leaves out lines notified in full
    db.exec("UPDATE icorderbillentry SET fNoticeQty = 2 WHERE finterid = 1 AND fentryid = 2");
    db.exec("UPDATE icorderbillentry SET fNoticeQty = 2 WHERE finterid = 1 AND fentryid = 3");
    whilePicking([&] { picker.findInfo1(code, salesorder::kNotNotifiedFilter); },
                 [&](bills::BillFindWindow& find) {
                     EXPECT_EQ(listed(find), (Lines{{1, 1}, {1, 3}, {2, 1}}));
                     find.resultWindow()->grid()->selectionModel()->select(
                         find.resultWindow()->model()->index(1, 0),
                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
                     EXPECT_TRUE(find.resultWindow()->pickLines());
                 });
    EXPECT_EQ(picker.ReturnString, "1");
    EXPECT_EQ(picker.ReturnString1, "3");

    // a plain query after the picker: the audit and void choices are free again
    bool free = false;
    // Queued before findInfo, which blocks in the query window. If no such window comes up, free
    // stays false and the check fails.
    QTimer::singleShot(0, [&] {
        auto* find = qobject_cast<bills::BillFindWindow*>(QApplication::activeModalWidget());
        if (!find) return;
        // The same picker object was used with the audit choice fixed, so both boxes must be
        // enabled again and back on their defaults.
        free = find->auditBox()->isEnabled() && find->auditBox()->currentText() == "全部" &&
               find->voidBox()->isEnabled() && find->voidBox()->currentText() == "正常";
        find->reject();
    });
    // Another access code and another method than the picker's, on the same object.
    picker.findInfo(QLatin1String(vusk::access::kSalesBillQuery));
    EXPECT_TRUE(free);

    // a wrong code opens nothing and returns nothing
    salesorder::clsOrder fresh(&db);
    bool opened = false;
    QTimer::singleShot(0, [&] {
        if (QWidget* m = QApplication::activeModalWidget()) {
            opened = true;
            m->close();
        }
    });
    fresh.findInfo1(QLatin1String(vusk::access::kBillQuery), salesorder::kAllLinesFilter);
    // No modal loop is expected, so the timer has not fired yet. It is run here, while opened is
    // still in scope, and would find a window if one were up.
    QApplication::processEvents();
    EXPECT_FALSE(opened);
    EXPECT_TRUE(fresh.ReturnString.isEmpty());
    EXPECT_TRUE(fresh.ReturnString1.isEmpty());
}

// Goes through the refusals in three groups: those of a new order's window, those of a window
// whose order changed behind it, and those of the state changes. Texts are compared exactly,
// punctuation included.
TEST_F(SalesOrderTest, EveryRefusalShowsItsText) {
    kv::MsgBoxScript box;
    bills::BillHeaderInput ph;
    ph.date = QDate(2026, 1, 8);
    ph.fields << ColumnValue{"fsupplyid", 30};
    ph.typedBillNo = "CG-1";
    bills::BillLineInput pl;
    pl.columns << ColumnValue{"fitemid", kR} << ColumnValue{"fqty2", Decimal(4)};
    // Lets the insert keep the typed number CG-1 and is switched off again so that the orders
    // saved later are numbered by the counter.
    ctx.typedNumbers = true;
    ASSERT_TRUE(service(bills::kPurchaseOrder).insert(ph, {pl}).ok);
    ctx.typedNumbers = false;
    // the typed number taken is a purchase order's
    billtest::expectCustomerBillWindowRefusals([&] { return window(order()); }, box, QStringLiteral("CG-1"));
    // Not one of the refused saves may have left an order behind.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM icorderbill WHERE ftrantype = 12").toInt(), 0);

    // a shown order that another user changed meanwhile
    struct Changed {
        const char* what;
        std::function<void(qint64)> change;
        const char* text;
    };
    // Each change is made after the window has read the order, so the refusal shows that save()
    // looks at the stored bill again and does not rely on what was loaded.
    const QList<Changed> changes = {
        {"typed number of another order",
         [&](qint64) {
             // The session flag and the context are switched together: the flag also tells the
             // loop to type a number, and CG-1 is already taken by the purchase order.
             kv::session().isUpdateBillNo = 1;
             ctx.typedNumbers = true;
         },
         "编号不能重复!"},
        {"deleted", [&](qint64 id) { ASSERT_TRUE(states().run(BillOp::Delete, {id}).ok); }, "数据读取错误!"},
        {"audited", [&](qint64 id) { ASSERT_TRUE(states().run(BillOp::Audit, {id}).ok); },
         "该单据已经审核,不能修改,操作不成功"},
        {"voided", [&](qint64 id) { ASSERT_TRUE(states().run(BillOp::Void, {id}).ok); },
         "该单据已经作废,不能修改,操作不成功！"},
    };
    for (const Changed& c : changes) {
        SCOPED_TRACE(c.what);
        // A new order for each case, because the change before may have deleted, audited or voided
        // the last one.
        const qint64 id = saveOrder(kC, 1, false).id;
        auto shownOrder = window(order(), id);
        c.change(id);
        if (kv::session().isUpdateBillNo == 1) shownOrder->billNoField()->setText("CG-1");
        // Makes a real change to the order, from 1 to 7, so that save() has something to store.
        type(*shownOrder, 1, col(*shownOrder, bills::RoleQuantity), "7");
        // Drops earlier messages so that the last one comes from the refused save.
        box.clear();
        EXPECT_FALSE(shownOrder->save());
        EXPECT_EQ(box.last(), QString::fromUtf8(c.text));
        // Resets both switches in every round, since only the first case sets them and the next
        // orders must be numbered by the counter.
        kv::session().isUpdateBillNo = 0;
        ctx.typedNumbers = false;
        // The refused save leaves the change in the window, so closing asks; the answer is set
        // beforehand.
        box.answer(QMessageBox::No);
        shownOrder->close();
    }

    // the list's state changes, by the state and by the lines' totals
    const qint64 audited = saveOrder(kC, 1, true).id, open = saveOrder(kC, 1, false).id;
    const qint64 voided = saveOrder(kC, 1, false).id;
    ASSERT_TRUE(states().run(BillOp::Void, {voided}).ok);
    const qint64 notified = saveOrder(kC, 2, false).id, issued = saveOrder(kC, 2, false).id;
    db.exec("UPDATE icorderbillentry SET fNoticeQty = 0.5 WHERE finterid = ? AND fentryid = 2", {notified});
    db.exec("UPDATE icorderbillentry SET fOutQty = 1 WHERE finterid = ? AND fentryid = 2", {issued});
    // Builds the start that the refusals share from the stored bill number, as these numbers are
    // drawn from the counter and not fixed by the test.
    auto no = [&](qint64 id) {
        return QStringLiteral("编号为:") +
               db.scalar("SELECT fbillno FROM icorderbill WHERE finterid = ?", {qlonglong(id)}).toString();
    };
    struct StateCase {
        BillOp op;
        qint64 id;
        const char* text;
    };
    // The state is looked at before the totals, and audited before voided: taking back an audited
    // order that was never voided is answered with the text about the audit. Deleting a voided
    // order has a wording of its own.
    const StateCase stateCases[] = {
        {BillOp::Audit, audited, "的单据已经审核!操作不成功"},
        {BillOp::Void, audited, "的单据已经审核!操作不成功"},
        {BillOp::Delete, audited, "的单据已经审核!操作不成功"},
        {BillOp::Reenable, audited, "的单据已经审核!操作不成功"},
        {BillOp::UndoAudit, open, "的单据未审核!操作不成功"},
        {BillOp::Reenable, open, "的单据未作废!操作不成功"},
        {BillOp::Audit, voided, "的单据已经作废!操作不成功"},
        {BillOp::Void, voided, "的单据已经作废!操作不成功"},
        {BillOp::Delete, voided, "的单据作废!操作不成功"},
        {BillOp::Void, notified, "的单据已经下达通知单!操作不成功"},
        {BillOp::Delete, notified, "的单据已经下达通知单!操作不成功"},
        {BillOp::Void, issued, "的单据已经出库!操作不成功"},
        {BillOp::Delete, issued, "的单据已经出库!操作不成功"},
    };
    for (const StateCase& c : stateCases)
        EXPECT_EQ(states().run(c.op, {c.id}).message, no(c.id) + QString::fromUtf8(c.text)) << int(c.op);
    // An id without a bill. This text ends in a full-width mark, unlike the one the window shows
    // for a deleted order, so the two literals are not interchangeable.
    EXPECT_EQ(states().run(BillOp::Delete, {999999}).message, QStringLiteral("数据读取错误！"));
    // a bill of the other order kind is not a sales order
    const qint64 purchase = db.scalar("SELECT finterid FROM icorderbill WHERE ftrantype = 11").toLongLong();
    // The purchase order exists in the same table but is of kind 11, and for the sales order
    // service that counts as no bill at all.
    EXPECT_EQ(states().run(BillOp::Audit, {purchase}).message, QStringLiteral("数据读取错误！"));
    // the refusals left every order as it was
    EXPECT_EQ(db.scalar("SELECT count(*) FROM icorderbill WHERE ftrantype = 12 AND fstatus = 1").toInt(), 2);
    // One order was voided in the loop over the open windows and one for the state cases, which
    // makes two; the count of audited orders comes about the same way.
    EXPECT_EQ(
        db.scalar("SELECT count(*) FROM icorderbill WHERE ftrantype = 12 AND fcancellation = 1").toInt(), 2);
}

// The price and the price with tax follow each other: at 17% a price with tax of 117 gives the price
// 100, which stays when the cell is left again; the amounts follow the price.
TEST_F(SalesOrderTest, APriceWithTaxTypedGivesThePrice) {
    kv::MsgBoxScript box;
    auto w = window(order());
    ASSERT_TRUE(header(*w, 1, "01.001"));
    ASSERT_TRUE(type(*w, 1, col(*w, bills::RoleItem), "02.001"));
    type(*w, 1, col(*w, bills::RoleQuantity), "2");
    type(*w, 1, col(*w, bills::RoleTaxRate), "17");
    // 117 / 1.17 = 100 is the price. The amounts for 2 are 200 without and 234 with tax, and the
    // difference of 34 is the tax.
    type(*w, 1, col(*w, bills::RoleTaxPrice), "117");
    EXPECT_EQ(shown(*w, 1, bills::RoleUnitPrice), "100.0000");
    EXPECT_EQ(shown(*w, 1, bills::RoleAmount), "200.00");
    EXPECT_EQ(shown(*w, 1, bills::RoleTaxAmount), "234.00");
    EXPECT_EQ(shown(*w, 1, bills::RoleTax), "34.00");
    // Typing the derived price back must lead to the same price with tax, 100 x 1.17 = 117, so
    // that the pair does not drift when the cells are passed through.
    type(*w, 1, col(*w, bills::RoleUnitPrice), "100");
    EXPECT_EQ(shown(*w, 1, bills::RoleTaxPrice), "117.0000");
    EXPECT_TRUE(box.texts().isEmpty()) << box.last().toStdString();
    billtest::closeDiscarding(*w, box);
}

// A user who holds D02 but not D01 changes a saved sales order and cannot save a new one.
TEST_F(SalesOrderTest, TheChangeRightAloneChangesSavedOrdersButSavesNoNewOne) {
    kv::MsgBoxScript box;
    // Saved while the session is still the administrator's, so that there is a stored order for
    // the clerk to change.
    const qint64 id = saveOrder(kC, 1, false).id;
    // The right is looked up by its number, so the insert does not depend on its id. User 77 gets
    // this one and no other here.
    db.exec(
        "INSERT INTO tblUserPrivillenge (fuserid, fPrivillengeId) SELECT 77, fitemid FROM "
        "tblSystemPrivillenge WHERE fNumber = 'D02'");
    // The administrator flag has to go as well as the user id changing, because the rights of user
    // 77 are to decide.
    auto asClerk = [] {
        kv::session().isAdmin = false;
        kv::session().userId = 77;
    };

    auto w = window(order());
    ASSERT_TRUE(header(*w, 1, "01.001"));
    ASSERT_TRUE(type(*w, 1, col(*w, bills::RoleItem), "02.001"));
    type(*w, 1, col(*w, bills::RoleQuantity), "3");
    // The switch comes after the window was opened and filled as administrator, so the refusal can
    // only come from save() itself.
    asClerk();
    box.clear();
    EXPECT_FALSE(w->save());
    // The whole list is compared: one message about the right and nothing after it. The window
    // stays in mode 0 with its data.
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("您无此权限！请与系统管理员联系")});
    EXPECT_EQ(w->windowMode(), 0);
    billtest::closeDiscarding(*w, box);
    // Only the order saved at the start is there.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM icorderbill WHERE ftrantype = 12").toInt(), 1);

    auto shownOrder = window(order(), id);
    // Opened as the clerk, the saved order can be edited, so D02 is enough from opening to saving.
    EXPECT_FALSE(shownOrder->isReadOnly());
    type(*shownOrder, 1, col(*shownOrder, bills::RoleQuantity), "7");
    box.clear();
    EXPECT_TRUE(shownOrder->save()) << box.last().toStdString();
    EXPECT_EQ(box.last(), QStringLiteral("数据修改成功！"));
    EXPECT_EQ(lineTotal("fqty2", id, 1), Decimal(7));
    shownOrder->close();
    // Gives the session back to the administrator, as the clerk was set in an object shared beyond
    // this test.
    kv::session().isAdmin = true;
    kv::session().userId = 1;
}

TEST_F(SalesOrderTest, BatchPickerListsTheItemsStockOfEveryWarehouse) {
    kv::MsgBoxScript box;
    // A second stock of the same items in warehouse 3, under a batch, so that the picker has one
    // row from each warehouse.
    receive(3, QStringLiteral("B-3"));
    auto w = window(order());
    ASSERT_TRUE(header(*w, 1, "01.001"));
    ASSERT_TRUE(type(*w, 1, col(*w, bills::RoleItem), "01.001"));
    QStringList warehouses;
    // lookUpLineCell blocks while the picker is open, so the timer that reads and answers it is
    // queued first.
    QTimer::singleShot(0, [&] {
        auto* picker = qobject_cast<bills::BatchPickerDialog*>(QApplication::activeModalWidget());
        if (!picker) return;
        QTableWidget* list = picker->list();
        const int warehouse = list->horizontalHeader()->logicalIndex(1);  // beside the batch
        EXPECT_EQ(list->horizontalHeaderItem(warehouse)->text(), QStringLiteral("仓库"));
        for (int r = 0; r < list->rowCount(); ++r) warehouses << list->item(r, warehouse)->text();
        // Stands for a click on the second row, the stock with batch B-3. The choice has to close
        // the picker, or lookUpLineCell would not return.
        emit list->cellClicked(1, 0);
    });
    w->grid()->setCurrentIndex(w->gridModel()->index(0, 0));
    w->lookUpLineCell(col(*w, bills::RoleBatchNo));
    EXPECT_EQ(warehouses, (QStringList{QStringLiteral("成品仓"), QStringLiteral("次品仓")}));
    EXPECT_EQ(w->lines().text(1, col(*w, bills::RoleBatchNo)), "B-3");
    billtest::closeDiscarding(*w, box);
}

// Checks the library's own settings seen from outside: the code that opens its window, the columns
// shown but locked, and the texts of its query window.
TEST_F(SalesOrderTest, EntryClassOpensTheOrderWindowForTheSalesCodesOnly) {
    kv::MsgBoxScript box;
    billtest::expectEntryOpens(*orders, {QLatin1String(vusk::access::kBillOpen)},
                               QLatin1String(vusk::access::kSalesBillOpen), [](BillWindow& w) {
                                   EXPECT_EQ(w.windowTitle(), QStringLiteral("新增销售订单"));
                                   // notified and issued quantities are shown, never typed nor stored
                                   for (int role : {bills::RoleNotifiedQuantity, bills::RoleIssuedQuantity}) {
                                       // Column 0 means that the layout has no such column. The
                                       // assertion comes first, because the checks after it would
                                       // make no sense with 0; a failure leaves only this lambda.
                                       ASSERT_GT(col(w, role), 0) << role;
                                       EXPECT_FALSE(w.grid()->isColumnHidden(col(w, role) - 1));
                                       EXPECT_TRUE(w.lines().isLocked(1, col(w, role)));
                                       // Keeps the column out of what the window stores, so saving
                                       // an order cannot overwrite the totals that notices and
                                       // issues maintain.
                                       EXPECT_FALSE(w.layout().column(col(w, role))->isInsert);
                                   }
                                   // The received quantity has no column in this window.
                                   EXPECT_EQ(col(w, bills::RoleReceivedQuantity), 0);
                               });

    // the query window: the orders' date box, on 全部
    QStringList periods;
    QTimer::singleShot(0, [&] {
        auto* find = qobject_cast<bills::BillFindWindow*>(QApplication::activeModalWidget());
        if (!find) return;
        // Collects the choices, then the current one, the title and the label in one list, so a
        // single comparison covers them all. That is why 全部 stands in it twice, as the last choice
        // and as the current one.
        for (int i = 0; i < find->periodBox()->count(); ++i) periods << find->periodBox()->itemText(i);
        periods << find->periodBox()->currentText() << find->windowTitle();
        if (auto* label = find->findChild<QLabel*>(QStringLiteral("Label2_1"))) periods << label->text();
        find->reject();
    });
    orders->findInfo(QLatin1String(vusk::access::kSalesBillQuery));
    EXPECT_EQ(periods, (QStringList{"今天", "本月", "今年", "全部", "全部", "销售订单查询", "月    份："}));
}

}  // namespace

// Follows two line columns without a role, colour and delivery day, from typing through storage
// and the view to opening the order again.
TEST_F(SalesOrderTest, OrderLineKeepsItsColourAndDeliveryDay) {
    kv::MsgBoxScript box;
    auto w = window(order());
    w->dateField()->setDate(QDate(2026, 1, 9));
    ASSERT_TRUE(header(*w, 1, "01.001"));
    ASSERT_TRUE(type(*w, 1, col(*w, bills::RoleItem), "01.001"));
    type(*w, 1, col(*w, bills::RoleBoxes), "5");
    // Found by field name, as there is no role to ask for. fieldColumn must give more than 0 here,
    // or the typing below would go to no column.
    const int colour = w->layout().fieldColumn(QStringLiteral("fsb"));
    const int due = w->layout().fieldColumn(QStringLiteral("fdate1"));
    ASSERT_GT(colour, 0);
    ASSERT_GT(due, 0);
    EXPECT_EQ(w->layout().column(due)->caption, QStringLiteral("交货日期"));
    // The code 01 is typed, the id 70 is stored and the name 原木色 is shown: three forms of one
    // colour, each checked below.
    ASSERT_TRUE(type(*w, 1, colour, "01"));
    ASSERT_TRUE(type(*w, 1, due, "2026-02-28"));
    ASSERT_TRUE(w->save()) << box.last().toStdString();
    const qint64 id = w->currentBillId();
    EXPECT_EQ(db.scalar("SELECT fsb FROM icorderbillentry WHERE finterid = ?", {qlonglong(id)}).toInt(), 70);
    EXPECT_EQ(
        kv::dateFromDb(db.scalar("SELECT fdate1 FROM icorderbillentry WHERE finterid = ?", {qlonglong(id)})),
        QDate(2026, 2, 28));
    // The view has to join the name to the stored id, since the order line itself holds only the
    // id.
    EXPECT_EQ(db.scalar("SELECT fsbName FROM vSaleOrder WHERE finterid = ?", {qlonglong(id)}).toString(),
              QStringLiteral("原木色"));

    // the same bill opened again shows both
    auto shownAgain = window(order(), id);
    // The column numbers of the first window are used again, as both windows are opened from the
    // same library settings.
    EXPECT_EQ(shownAgain->lines().text(1, colour), QStringLiteral("原木色"));
    EXPECT_EQ(shownAgain->lines().text(1, due), QStringLiteral("2026-02-28"));
}
