/*
 * Follows purchase orders from entry and audit to the receipt that draws on their lines. Orders
 * are entered through the window by saveOrder; a receipt takes their lines through the order-line
 * picker, and saving or deleting it moves the received quantities on the order. Those quantities
 * in turn decide whether an order may be un-audited, voided or deleted, and how the query window
 * sorts its lines. The picker is a global function that tests replace, so the fixture puts it
 * back. The window and the state service work on the same tables, so a test may mix both.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "bills/framework/billsave.h"
#include "bills/framework/billstate.h"
#include "bills/framework/window/billfindwindow.h"
#include "bills/framework/window/billresultwindow.h"
#include "bills/framework/window/billwindow.h"
#include "bills/framework/window/headedit.h"
#include "bills/framework/window/testsupport/billtest.h"
#include "bills/purchaseorder/clsorder.h"
#include "bills/purchasereceipt/clscgin.h"
#include "common/appsettings.h"
#include "common/inifile.h"
#include "common/msgbox.h"
#include "common/session.h"

using bills::BillOp;
using bills::BillWindow;
using kv::Decimal;

namespace {

// Keeps settings for two kinds on one database, so a test can act on an order and on the receipt
// that refers to it.
class PurchaseOrderTest : public billtest::DemoSetTest {
public:
    void SetUp() override {
        DemoSetTest::SetUp();
        // A box of the finished goods holds 10 pieces of 0.36 square metres, so 3 boxes are 30
        // pieces or 10.8 square metres. The expected figures below rest on this.
        db.exec("UPDATE ICItem SET fzsper = 10, fzlper = 0.36 WHERE fitemid = 12");
        order = billtest::librarySettings(db, bills::kPurchaseOrder);
        // The receipt settings start as a copy of the order's and then change kind, so both use
        // the same database.
        receipt = order;
        billtest::useKind(receipt, bills::kPurchaseReceipt);
    }
    void TearDown() override {
        // A replaced picker may hold references to a test's local variables, so it must not
        // outlive the test.
        cgin::orderLinePicker() = savedPicker;
        DemoSetTest::TearDown();
    }

    std::unique_ptr<BillWindow> window(bills::LibrarySettings& s, qint64 billId = 0) {
        // The command that takes order lines belongs to receipt windows only; an order window
        // opens without it.
        return billtest::openWindow(s, billId, [&s](BillWindow& w) {
            if (s.kind.kind == bills::kPurchaseReceipt) cgin::addOrderCommand(w, s);
        });
    }
    // An order of the supplier with code `supplier`: 4 of the raw material at 100, and 3 boxes of
    // the finished goods at 50 a square metre. Saved, and audited when asked.
    qint64 saveOrder(const QString& supplier, bool audit, bool red = false, QDate date = QDate(2026, 1, 15)) {
        kv::MsgBoxScript box;
        auto w = window(order);
        // The bill is made red before anything is typed; the figures are then entered as positive
        // numbers.
        if (red) w->toolbarAction("Red")->trigger();
        w->dateField()->setDate(date);
        // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void.
        EXPECT_TRUE(header(*w, 1, supplier));
        type(*w, 1, col(*w, bills::RoleItem), "02.001");
        type(*w, 1, col(*w, bills::RoleQuantity), "4");
        type(*w, 1, col(*w, bills::RoleUnitPrice), "100");
        type(*w, 2, col(*w, bills::RoleItem), "01.001");
        type(*w, 2, col(*w, bills::RoleBoxes), "3");
        // The price is per square metre: 10.8 x 50 = 540, or 631.8 with tax.
        type(*w, 2, col(*w, bills::RoleUnitPrice), "50");
        EXPECT_TRUE(w->save()) << box.last().toStdString();
        // The window stays on the saved order, so its id can still be read here.
        const qint64 id = w->currentBillId();
        if (audit) {
            EXPECT_TRUE(bills::BillStateService(db, order.kind, 1).run(BillOp::Audit, {id}).ok);
        }
        return id;
    }
    Decimal received(qint64 id, int entry, const char* field = "fInQty") {
        // A column name cannot be bound as a parameter, so it is put into the text; the values are
        // bound. Raw material is counted in fInQty, finished goods by pieces in fInZS.
        return db.scalarDecimal(
            QStringLiteral("SELECT %1 FROM icorderbillentry WHERE finterid = ? AND fentryid = ?").arg(field),
            {qlonglong(id), entry});
    }
    // The captions of a query window's period box, the one shown and the box's label.
    static QStringList periods(bills::BillFindWindow& find) {
        QStringList captions;
        for (int i = 0; i < find.periodBox()->count(); ++i) captions << find.periodBox()->itemText(i);
        return captions;
    }
    static bool hasLabel(QWidget& w, const QString& text) {
        for (QLabel* l : w.findChildren<QLabel*>())
            if (l->text() == text) return true;
        return false;
    }
    // Forgets the period choice a kind's query window remembers.
    static void forgetPeriod(int kind) {
        // The key carries the kind, so kind 11 has its choice under A111 and other kinds are not
        // touched. The null string leaves no usable choice behind.
        kv::IniFile(kv::sessionSettingsFile())
            .write(QStringLiteral("KvStock"), QStringLiteral("A1%1").arg(kind), QString());
    }
    // The picker answers with these lines instead of opening.
    void pickLines(const QString& ids, const QString& lineIds) {
        cgin::orderLinePicker() = [ids, lineIds](bills::LibrarySettings&, QString* a, QString* b) {
            *a = ids;
            *b = lineIds;
        };
    }

    bills::LibrarySettings order, receipt;
    // Taken while the fixture is built, before a test can replace the picker.
    std::function<void(bills::LibrarySettings&, QString*, QString*)> savedPicker = cgin::orderLinePicker();
};

TEST_F(PurchaseOrderTest, TaxInclusivePriceAmountsAndTotalsFollowWhatIsTyped) {
    kv::MsgBoxScript box;
    auto w = window(order);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("新增采购订单"));
    ASSERT_TRUE(header(*w, 1, "01"));
    ASSERT_TRUE(type(*w, 1, col(*w, bills::RoleItem), "02.001"));
    // The cell shows a percentage, while the database keeps the rate as the fraction 0.17.
    EXPECT_EQ(w->lines().displayText(1, col(*w, bills::RoleTaxRate)), "17%");  // the account set's rate
    type(*w, 1, col(*w, bills::RoleQuantity), "4");
    type(*w, 1, col(*w, bills::RoleUnitPrice), "100");
    auto n = [&](int role) { return w->lines().number(1, col(*w, role)); };
    // 100 x 1.17 = 117 for the price, and 4 times each price for the two amounts.
    EXPECT_EQ(n(bills::RoleTaxPrice), Decimal(117));
    EXPECT_EQ(n(bills::RoleAmount), Decimal(400));
    EXPECT_EQ(n(bills::RoleTaxAmount), Decimal(468));
    struct Case {
        int role;
        const char* typed;
        const char* price;
        const char* taxPrice;
        const char* amount;
        const char* taxAmount;
    };
    // each typed value on the line as it stands after the case before
    const Case cases[] = {
        {bills::RoleTaxPrice, "234", "200", "234", "800", "936"},
        {bills::RoleQuantity, "5", "200", "234", "1000", "1170"},
        {bills::RoleAmount, "500", "100", "117", "500", "585"},
        {bills::RoleTaxAmount, "1170", "200", "234", "1000", "1170"},
        {bills::RoleTaxRate, "13", "207.079646", "234", "1035.39823", "1170"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        type(*w, 1, col(*w, c.role), c.typed);
        EXPECT_EQ(n(bills::RoleUnitPrice), Decimal::parse(c.price));
        EXPECT_EQ(n(bills::RoleTaxPrice), Decimal::parse(c.taxPrice));
        EXPECT_EQ(n(bills::RoleAmount), Decimal::parse(c.amount));
        EXPECT_EQ(n(bills::RoleTaxAmount), Decimal::parse(c.taxAmount));
    }
    // a second line: the finished goods priced by square metres; the totals follow both
    ASSERT_TRUE(type(*w, 2, col(*w, bills::RoleItem), "01.001"));
    // The first finished-goods line brings up the columns for boxes, pieces and area.
    EXPECT_TRUE(w->finishedGoodsColumnsShown());
    type(*w, 2, col(*w, bills::RoleBoxes), "3");
    type(*w, 2, col(*w, bills::RoleUnitPrice), "50");
    EXPECT_EQ(w->lines().number(2, col(*w, bills::RoleArea)), Decimal::parse("10.8"));
    EXPECT_EQ(w->lines().number(2, col(*w, bills::RoleAmount)), Decimal(540));
    EXPECT_EQ(w->lines().number(2, col(*w, bills::RoleTaxAmount)), Decimal::parse("631.8"));
    // 1035.39823 + 540 = 1575.39823, rounded to two places only for display; with tax, 1170 +
    // 631.8 = 1801.80.
    EXPECT_EQ(total(*w, bills::RoleAmount), "1575.40");
    EXPECT_EQ(total(*w, bills::RoleTaxAmount), "1801.80");
    // No message may have appeared during the entry; this has to be read before closing, which can
    // ask about the unsaved bill.
    EXPECT_TRUE(box.texts().isEmpty()) << box.last().toStdString();
    billtest::closeDiscarding(*w, box);
}

TEST_F(PurchaseOrderTest, SavedWithTheNextNumberAuditedFromTheWindowAndRedSignsKept) {
    kv::MsgBoxScript box;
    const qint64 id = saveOrder("01", false);
    EXPECT_EQ(db.scalar("SELECT fbillno FROM icorderbill WHERE finterid = ?", {qlonglong(id)}).toString(),
              "CGDD2026010001");
    EXPECT_EQ(db.scalar("SELECT ftrantype FROM icorderbill WHERE finterid = ?", {qlonglong(id)}).toInt(), 11);
    EXPECT_EQ(db.scalarDecimal("SELECT fTaxRate FROM icorderbillentry WHERE finterid = ? AND fentryid = 1",
                               {qlonglong(id)}),
              Decimal::parse("0.17"));
    EXPECT_EQ(db.scalarDecimal("SELECT famountTax FROM icorderbillentry WHERE finterid = ? AND fentryid = 1",
                               {qlonglong(id)}),
              Decimal(468));
    // not bound to periods: a date before the current period is saved
    auto early = window(order);
    early->dateField()->setDate(QDate(2025, 11, 3));
    ASSERT_TRUE(header(*early, 1, "02"));
    type(*early, 1, col(*early, bills::RoleItem), "02.002");
    type(*early, 1, col(*early, bills::RoleQuantity), "1");
    EXPECT_TRUE(early->save()) << box.last().toStdString();
    // Year and month come from the bill's date, but the running number goes on from the order
    // before and does not start again for another month.
    EXPECT_EQ(early->billNoField()->text(), "CGDD2025110002");
    early.reset();

    auto w = window(order, id);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("修改采购订单"));
    EXPECT_EQ(w->lines().displayText(1, col(*w, bills::RoleTaxRate)), "17%");
    EXPECT_EQ(w->lines().number(1, col(*w, bills::RoleTaxPrice)), Decimal(117));
    EXPECT_EQ(w->lines().number(1, col(*w, bills::RoleReceivedQuantity)), Decimal(0));
    // Loading fills the cells and computes the taxed price, and none of that may count as a change
    // by the user.
    EXPECT_FALSE(w->isChanged());
    w->toolbarAction("Check")->trigger();
    EXPECT_EQ(box.last(), QStringLiteral("审核成功!"));
    EXPECT_TRUE(w->isReadOnly());
    // isVisibleTo asks whether the stamp would show inside its window, which holds even when the
    // window itself is not on screen.
    EXPECT_TRUE(w->checkStamp()->isVisibleTo(w.get()));
    w.reset();

    // a red order is stored negative, shown positive and saved unchanged as it was
    const qint64 red = saveOrder("01", false, true);
    auto stored = [&](const char* column) {
        return db.scalarDecimal(
            QStringLiteral("SELECT %1 FROM icorderbillentry WHERE finterid = ? AND fentryid = 1").arg(column),
            {qlonglong(red)});
    };
    EXPECT_EQ(stored("fqty2"), Decimal(-4));
    EXPECT_EQ(stored("famount"), Decimal(-400));
    EXPECT_EQ(stored("famountTax"), Decimal(-468));
    // Only quantities and amounts carry the red sign; the price stays positive, so -4 x 100 =
    // -400.
    EXPECT_EQ(stored("fprice"), Decimal(100));
    auto r = window(order, red);
    EXPECT_TRUE(r->isRed());
    EXPECT_EQ(r->lines().number(1, col(*r, bills::RoleQuantity)), Decimal(4));
    EXPECT_EQ(r->lines().number(1, col(*r, bills::RoleTaxAmount)), Decimal(468));
    // A save of the loaded bill must turn the signs back once: neither +4 nor a changed rate may
    // be stored.
    EXPECT_TRUE(r->save());
    EXPECT_EQ(stored("fqty2"), Decimal(-4));
    EXPECT_EQ(stored("famountTax"), Decimal(-468));
    EXPECT_EQ(stored("fTaxRate"), Decimal::parse("0.17"));
}

TEST_F(PurchaseOrderTest, AuditingABillNeverSavedAsksToSaveItFirstInEveryKind) {
    for (bills::LibrarySettings* s : {&order, &receipt}) {
        // A new script for each kind, so that the count of one message below covers this window
        // alone.
        kv::MsgBoxScript box;
        auto w = window(*s);
        ASSERT_TRUE(header(*w, 1, "01"));
        type(*w, 1, col(*w, bills::RoleItem), "02.001");
        w->toolbarAction("Check")->trigger();
        ASSERT_EQ(box.shown().size(), 1) << s->kind.kind;
        EXPECT_EQ(box.last(), QStringLiteral("请先保存单据!"));
        EXPECT_EQ(box.shown().last().icon, QMessageBox::Warning);
        // Still a new bill, open for editing and with no row written, so the refused audit did not
        // save it on the quiet.
        EXPECT_EQ(w->windowMode(), 0);
        EXPECT_FALSE(w->isReadOnly());
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(s->kind.headerTable)).toInt(), 0);
    }
}

TEST_F(PurchaseOrderTest, ReceiptTakesOpenLinesThroughThePickerAndTheReceivedQuantitiesFollow) {
    kv::MsgBoxScript box;
    const qint64 id = saveOrder("01", true);
    saveOrder("02", false);  // not audited: never offered
    // the picker of the order library, driven as a user would: all dates, two lines, 下推
    cgin::orderLinePicker() = savedPicker;
    // The picker is modal and holds up trigger() until it closes. The timer is therefore set
    // beforehand and fires inside the dialog's own event loop, where it plays the user.
    QTimer::singleShot(0, [] {
        auto* find = qobject_cast<bills::BillFindWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(find, nullptr);
        // The audit choice is locked, so the user cannot widen the list to orders that are not
        // audited.
        EXPECT_FALSE(find->auditBox()->isEnabled());
        // The last entry is all dates; the order is from January 2026 and could fall outside a
        // shorter span.
        find->periodBox()->setCurrentIndex(find->periodBox()->count() - 1);
        ASSERT_TRUE(find->runQuery());
        bills::BillResultWindow* list = find->resultWindow();
        // The unaudited order of the other supplier would have added rows here.
        EXPECT_EQ(list->model()->rowCount(), 3);  // two lines and the totals
        for (int r : {0, 1})
            list->grid()->selectionModel()->select(list->model()->index(r, 0),
                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
        EXPECT_TRUE(list->pickLines());
        // Closing the dialog lets trigger() return; without it the test would wait for ever.
        find->reject();
    });
    auto w = window(receipt);
    w->dateField()->setDate(QDate(2026, 1, 20));
    w->menuAction("MenuPurchaseOrder")->trigger();
    // The supplier's id, 30, and code, 01, came over with the lines; no supplier was typed in this
    // receipt.
    EXPECT_EQ(w->headerField(1)->fItemId, "30,%,01");  // the header from the order
    EXPECT_EQ(w->lines().text(1, col(*w, bills::RoleItem)), "02.001");
    EXPECT_EQ(w->lines().number(1, col(*w, bills::RoleQuantity)), Decimal(4));
    EXPECT_EQ(w->lines().text(1, col(*w, bills::RoleSourceOrderNo)), "CGDD2026010001");
    EXPECT_EQ(w->lines().text(2, col(*w, bills::RoleItem)), "01.001");
    // 3 boxes of 10 pieces; the amount below is the one without tax.
    EXPECT_EQ(w->lines().number(2, col(*w, bills::RolePieces)), Decimal(30));
    EXPECT_EQ(w->lines().number(2, col(*w, bills::RoleAmount)), Decimal(540));
    EXPECT_TRUE(w->isChanged());
    // The warehouse is not part of an order, so it has to be entered before the save.
    ASSERT_TRUE(header(*w, 2, "02"));
    type(*w, 1, col(*w, bills::RoleQuantity), "3");  // partly received
    ASSERT_TRUE(w->save()) << box.last().toStdString();
    const qint64 rid = w->currentBillId();
    EXPECT_EQ(received(id, 1), Decimal(3));
    EXPECT_EQ(received(id, 1, "fInZS"), Decimal(0));
    EXPECT_EQ(received(id, 2, "fInZS"), Decimal(30));
    EXPECT_EQ(db.scalarDecimal("SELECT sum(fqty2) FROM tblTimeStock WHERE fitemid = 15 AND fstockid = 2"),
              Decimal(3));
    // The receipt raises what is owed to the supplier by the amounts without tax: 3 x 100 + 540.
    EXPECT_EQ(db.scalarDecimal("SELECT famount FROM tblSupply WHERE fitemid = 30"), Decimal(300 + 540));
    // the line still open is offered again; the finished line is not
    EXPECT_EQ(db.scalar("SELECT count(*) FROM vPurOrder WHERE finterid = ? AND fAllQty > fAllInQty",
                        {qlonglong(id)})
                  .toInt(),
              1);
    w.reset();

    // the order shows what was received and can no longer be un-audited
    auto o = window(order, id);
    EXPECT_EQ(o->lines().number(1, col(*o, bills::RoleReceivedQuantity)), Decimal(3));
    EXPECT_EQ(o->lines().number(2, col(*o, bills::RoleReceivedPieces)), Decimal(30));
    o.reset();
    const bills::OpResult undo = bills::BillStateService(db, order.kind, 1).run(BillOp::UndoAudit, {id});
    EXPECT_FALSE(undo.ok);
    // The message names the order by its number, since the service can be given several ids at
    // once.
    EXPECT_EQ(undo.message, QStringLiteral("编号为:CGDD2026010001的单据已经入库!操作不成功"));

    // deleting the receipt lowers the received quantities again; then the audit can be undone
    ASSERT_TRUE(bills::BillStateService(db, receipt.kind, 1).run(BillOp::Delete, {rid}).ok);
    EXPECT_EQ(received(id, 1), Decimal(0));
    EXPECT_EQ(received(id, 2, "fInZS"), Decimal(0));
    EXPECT_TRUE(bills::BillStateService(db, order.kind, 1).run(BillOp::UndoAudit, {id}).ok);
}

TEST_F(PurchaseOrderTest, OrderLinePickerOpensOnAllDatesAndOffersAnOpenLineOfLastYear) {
    kv::MsgBoxScript box;
    // A remembered choice would take the place of the defaults that are checked below.
    forgetPeriod(bills::kPurchaseOrder);
    forgetPeriod(bills::kPurchaseReceipt);
    // December of last year lies outside today, this month and this year on whatever day the test
    // runs, so only all dates can find it.
    const QDate lastYear(QDate::currentDate().year() - 1, 12, 20);
    saveOrder("01", true, false, lastYear);
    // the order library's picker as it opens, nothing chosen
    cgin::orderLinePicker() = savedPicker;
    QStringList shownPeriods;
    QString shown;
    bool labelled = false;
    // -1 tells a query that never ran from one that found nothing.
    int listed = -1;
    // The lambda may refer to local variables because it runs while trigger() below is still
    // waiting in the dialog.
    QTimer::singleShot(0, [&] {
        auto* find = qobject_cast<bills::BillFindWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(find, nullptr);
        shownPeriods = periods(*find);
        shown = find->periodBox()->currentText();
        labelled =
            hasLabel(*find, QStringLiteral("月    份：")) && !hasLabel(*find, QStringLiteral("期    间："));
        if (find->runQuery()) {
            bills::BillResultWindow* list = find->resultWindow();
            listed = list->model()->rowCount();
            list->grid()->selectionModel()->select(list->model()->index(0, 0),
                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
            list->pickLines();
        }
        find->reject();
    });
    auto w = window(receipt);
    w->menuAction("MenuPurchaseOrder")->trigger();
    EXPECT_EQ(listed, 3);  // two lines and the totals
    // Orders are not bound to accounting periods, so the current period is missing here, and the
    // label speaks of months. The receipt's list further down has it.
    EXPECT_EQ(shownPeriods, (QStringList{"今天", "本月", "今年", "全部"}));
    EXPECT_EQ(shown, QStringLiteral("全部"));
    EXPECT_TRUE(labelled);
    EXPECT_EQ(w->lines().text(1, col(*w, bills::RoleItem)), "02.001");
    EXPECT_EQ(w->lines().number(1, col(*w, bills::RoleQuantity)), Decimal(4));
    w.reset();

    // each kind keeps its own choices and its own remembered choice
    purorder::clsCGIn lib(&db);
    std::unique_ptr<bills::BillFindWindow> orders =
        std::make_unique<bills::BillFindWindow>(lib.library().settings());
    EXPECT_EQ(orders->periodBox()->currentText(), QStringLiteral("全部"));
    orders->periodBox()->setCurrentIndex(0);  // 今天
    // Saved by an explicit call, because the next line builds the new window before the old one is
    // destroyed.
    orders->saveLastCriteria();
    orders = std::make_unique<bills::BillFindWindow>(lib.library().settings());
    EXPECT_EQ(orders->periodBox()->currentText(), QStringLiteral("今天"));
    bills::BillFindWindow receipts(receipt);
    EXPECT_EQ(periods(receipts), (QStringList{"今天", "本月", "本期", "今年", "全部"}));
    // The order's choice of today has not reached the receipt's window, which shows its own
    // default.
    EXPECT_EQ(receipts.periodBox()->currentText(), QStringLiteral("今年"));
    EXPECT_TRUE(hasLabel(receipts, QStringLiteral("期    间：")));
}

TEST_F(PurchaseOrderTest, NothingReceivedIsTheConditionOfUndoAuditVoidAndDelete) {
    const qint64 id = saveOrder("01", false);
    // a change keeps what was received on the lines it keeps
    db.exec("UPDATE icorderbillentry SET fInZS = 5 WHERE finterid = ? AND fentryid = 2", {qlonglong(id)});
    {
        kv::MsgBoxScript box;
        auto w = window(order, id);
        type(*w, 1, col(*w, bills::RoleQuantity), "6");
        ASSERT_TRUE(w->save()) << box.last().toStdString();
    }
    EXPECT_EQ(received(id, 2, "fInZS"), Decimal(5));
    EXPECT_EQ(received(id, 1), Decimal(0));
    const QString refused = QStringLiteral("编号为:CGDD2026010001的单据已经入库!操作不成功");
    bills::BillStateService svc(db, order.kind, 1);
    // These two are tried while the order is not audited, so the audit cannot be the reason for
    // the refusal. 5 of 30 pieces are enough to block them.
    for (BillOp op : {BillOp::Void, BillOp::Delete}) {
        const bills::OpResult r = svc.run(op, {id});
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, refused);
    }
    // Auditing itself is still allowed; only the way back is closed.
    ASSERT_TRUE(svc.run(BillOp::Audit, {id}).ok);
    EXPECT_EQ(svc.run(BillOp::UndoAudit, {id}).message, refused);
    // With nothing received, the same operations pass one after another. The order matters: the
    // audit is undone before voiding, and the bill is enabled again before it is deleted.
    db.exec("UPDATE icorderbillentry SET fInZS = 0 WHERE finterid = ?", {qlonglong(id)});
    EXPECT_TRUE(svc.run(BillOp::UndoAudit, {id}).ok);
    EXPECT_TRUE(svc.run(BillOp::Void, {id}).ok);
    EXPECT_TRUE(svc.run(BillOp::Reenable, {id}).ok);
    EXPECT_TRUE(svc.run(BillOp::Delete, {id}).ok);
    // The order's lines must go with its header.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM icorderbillentry").toInt(), 0);
}

TEST_F(PurchaseOrderTest, TakingRefusesOtherSuppliersAndLinesAlreadyInTheBill) {
    kv::MsgBoxScript box;
    const qint64 a = saveOrder("01", true);
    const qint64 b = saveOrder("02", true);
    auto w = window(receipt);
    pickLines(QStringLiteral("%1,%2").arg(a).arg(b), "1,1");
    w->menuAction("MenuPurchaseOrder")->trigger();
    EXPECT_EQ(box.last(), QStringLiteral("所选分录的供应商不同,不能引用到同一张单据!"));
    EXPECT_EQ(w->lines().itemRowCount(), 0);

    // This pick gives the empty receipt its supplier, on which the last refusal below depends.
    pickLines(QString::number(a), "1");
    w->menuAction("MenuPurchaseOrder")->trigger();
    EXPECT_EQ(w->lines().itemRowCount(), 1);
    box.clear();
    w->menuAction("MenuPurchaseOrder")->trigger();  // the same line again
    EXPECT_EQ(box.last(), QStringLiteral("所选分录已在本单据中,不能重复引用!"));
    EXPECT_EQ(w->lines().itemRowCount(), 1);
    pickLines(QStringLiteral("%1,%1").arg(a), "1,2");  // one new, one already there
    w->menuAction("MenuPurchaseOrder")->trigger();
    EXPECT_EQ(box.last(), QStringLiteral("所选分录中有分录已在本单据中,不再重复引用!"));
    EXPECT_EQ(w->lines().itemRowCount(), 2);
    // The chosen lines agree among themselves this time, but not with the supplier the receipt
    // already has.
    pickLines(QString::number(b), "1");  // another supplier than the bill's
    w->menuAction("MenuPurchaseOrder")->trigger();
    EXPECT_EQ(box.last(), QStringLiteral("所选分录的供应商与本单据的供应商不同,不能引用!"));
    EXPECT_EQ(w->lines().itemRowCount(), 2);

    // without the right A16 the picker does not open
    kv::session().isAdmin = false;
    kv::session().userId = 77;
    int asked = 0;
    cgin::orderLinePicker() = [&](bills::LibrarySettings&, QString*, QString*) { ++asked; };
    w->menuAction("MenuPurchaseOrder")->trigger();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(box.last(), QStringLiteral("您无此权限！请与系统管理员联系"));
    // The session is shared by the whole program, so it is set back before the window closes.
    kv::session().isAdmin = true;
    kv::session().userId = 1;
    billtest::closeDiscarding(*w, box);
}

TEST_F(PurchaseOrderTest, TheReceiptSaveChecksItsSourceLinesAgain) {
    kv::MsgBoxScript box;
    const qint64 id = saveOrder("01", true);
    struct Case {
        const char* what;
        std::function<void()> change;
        const char* text;
    };
    bills::BillStateService svc(db, order.kind, 1);
    // Each change is made after the line was taken and before the receipt is saved, so the save
    // must look at the source line anew. The deleted case has to stay last, because a deleted
    // order cannot be brought back for another round.
    const QList<Case> cases = {
        {"un-audited", [&] { ASSERT_TRUE(svc.run(BillOp::UndoAudit, {id}).ok); },
         "第1行引用的源单据CGDD2026010001未审核或已作废,操作不成功！"},
        {"voided",
         [&] {
             ASSERT_TRUE(svc.run(BillOp::UndoAudit, {id}).ok);
             ASSERT_TRUE(svc.run(BillOp::Void, {id}).ok);
         },
         "第1行引用的源单据CGDD2026010001未审核或已作废,操作不成功！"},
        {"deleted",
         [&] {
             ASSERT_TRUE(svc.run(BillOp::UndoAudit, {id}).ok);
             ASSERT_TRUE(svc.run(BillOp::Delete, {id}).ok);
         },
         "第1行引用的源单据分录已不存在,操作不成功！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto w = window(receipt);
        w->dateField()->setDate(QDate(2026, 1, 20));
        pickLines(QString::number(id), "1");
        w->menuAction("MenuPurchaseOrder")->trigger();
        ASSERT_TRUE(header(*w, 2, "01"));
        c.change();
        EXPECT_FALSE(w->save());
        EXPECT_EQ(box.last(), QString::fromUtf8(c.text));
        EXPECT_EQ(db.scalar("SELECT count(*) FROM icstockbill").toInt(), 0);
        // A refused save uses up no bill number, so the counter is still at 0.
        EXPECT_EQ(db.scalar("SELECT fBillNo FROM tblMaxBillNo WHERE fTypeId = 2").toInt(), 0);
        billtest::closeDiscarding(*w, box);
        // Brings the order back to audited for the next case. A voided order must be enabled
        // first, as the audit comes after that; a deleted one is not found and is left alone.
        if (db.scalar("SELECT count(*) FROM icorderbill WHERE finterid = ?", {qlonglong(id)}).toInt() == 1) {
            if (db.scalar("SELECT fcancellation FROM icorderbill WHERE finterid = ?", {qlonglong(id)})
                    .toInt() == 1) {
                ASSERT_TRUE(svc.run(BillOp::Reenable, {id}).ok);
            }
            ASSERT_TRUE(svc.run(BillOp::Audit, {id}).ok);
        }
    }

    // a line of another supplier's order, and a sales-kind bill, are refused by the save itself
    const qint64 other = saveOrder("02", true);
    bills::SaveContext ctx;
    ctx.userId = 1;
    bills::BillHeaderInput h;
    h.date = QDate(2026, 1, 20);
    h.fields << bills::ColumnValue{"fsupplyid", 30} << bills::ColumnValue{"fstockid1", 2};
    bills::BillLineInput l;
    l.columns << bills::ColumnValue{"fitemid", 15} << bills::ColumnValue{"fqty2", Decimal(1)}
              << bills::ColumnValue{"fAInterId", other} << bills::ColumnValue{"fAEntryId", 1};
    // Goes to the save service directly, where no picker has compared the suppliers beforehand.
    const bills::SaveResult r = bills::BillSaveService(db, receipt.kind, ctx).insert(h, {l});
    EXPECT_FALSE(r.ok);
    const QString no = db.scalar("SELECT fbillno FROM icorderbill WHERE finterid = ?", {other}).toString();
    EXPECT_EQ(r.message,
              QStringLiteral("第1行引用的源单据") + no + QStringLiteral("的供应商与本单据不同,操作不成功！"));
    // The refused line must not have counted as received on the other order.
    EXPECT_EQ(received(other, 1), Decimal(0));

    bills::BillHeaderInput sh;
    sh.date = QDate(2026, 1, 20);
    sh.fields << bills::ColumnValue{"fsupplyid", 30};
    bills::BillLineInput sl;
    sl.columns << bills::ColumnValue{"fitemid", 15} << bills::ColumnValue{"fqty2", Decimal(1)};
    const bills::SaveResult sales =
        bills::BillSaveService(db, *bills::billKind(bills::kSalesOrder), ctx).insert(sh, {sl});
    ASSERT_TRUE(sales.ok) << sales.message.toStdString();
    // Index 2 is the source bill's id in the order the columns were added; the source line number
    // 1 at index 3 stays.
    l.columns[2] = bills::ColumnValue{"fAInterId", sales.id};
    const bills::SaveResult s2 = bills::BillSaveService(db, receipt.kind, ctx).insert(h, {l});
    // The sales order was never audited either, yet the message is about its kind, so the kind is
    // judged first.
    EXPECT_EQ(s2.message, QStringLiteral("第1行引用的源单据") + sales.billNo +
                              QStringLiteral("不是采购订单,操作不成功！"));
}

TEST_F(PurchaseOrderTest, EntryClassOpensTheOrderWindowWithItsLayout) {
    kv::MsgBoxScript box;
    purorder::clsCGIn lib(&db);
    billtest::expectEntryOpens(lib, {"wrong"}, QLatin1String(bills::kOpenAccessCode), [](BillWindow& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("新增采购订单"));
        // Layout columns count from 1, so a value above 0 means that the layout has the column.
        // The grid counts from 0, hence the - 1 below.
        EXPECT_GT(w.layout().roleColumn(bills::RoleTaxPrice), 0);
        // entered by plain quantity until a finished-goods line shows the flooring measures
        EXPECT_TRUE(w.grid()->isColumnHidden(w.layout().roleColumn(bills::RoleBoxes) - 1));
        EXPECT_TRUE(w.grid()->isColumnHidden(w.layout().roleColumn(bills::RoleReceivedPieces) - 1));
        EXPECT_FALSE(w.grid()->isColumnHidden(w.layout().roleColumn(bills::RoleReceivedQuantity) - 1));
    });
}

TEST_F(PurchaseOrderTest, QueryWindowListsLinesByTheirReceiptState) {
    const qint64 a = saveOrder("01", true);
    const qint64 b = saveOrder("01", false);
    // a's raw material fully received, its finished goods partly; nothing of b
    db.exec("UPDATE icorderbillentry SET fInQty = 4 WHERE finterid = ? AND fentryid = 1", {qlonglong(a)});
    db.exec("UPDATE icorderbillentry SET fInZS = 10 WHERE finterid = ? AND fentryid = 2", {qlonglong(a)});
    purorder::clsCGIn lib(&db);
    bills::BillFindWindow* find = lib.library().findWindow();
    QComboBox* state = find->choiceBox();
    ASSERT_NE(state, nullptr);
    QStringList captions;
    for (int i = 0; i < state->count(); ++i) captions << state->itemText(i);
    EXPECT_EQ(captions, (QStringList{"入库不足", "全部入库", "全部"}));
    EXPECT_EQ(state->currentText(), QStringLiteral("全部"));
    bool labelled = false;
    for (QLabel* l : find->findChildren<QLabel*>())
        labelled = labelled || l->text() == QStringLiteral("入库情况：");
    EXPECT_TRUE(labelled);
    // The orders are from January 2026, so the period must be widened or the listing would depend
    // on today's date.
    find->periodBox()->setCurrentIndex(find->periodBox()->count() - 1);  // 全部

    // Sets the choice, runs the query and returns bill and line ids. The totals row has no line
    // behind it and is skipped by the null test.
    auto listed = [&](const QString& choice) {
        state->setCurrentIndex(state->findText(choice));
        EXPECT_TRUE(find->runQuery());
        QList<QPair<qint64, qint64>> lines;
        for (int r = 0; r < find->resultWindow()->model()->rowCount(); ++r)
            if (const bills::ResultLine* l = find->resultWindow()->model()->line(r))
                lines << qMakePair(l->billId, l->entryId);
        return lines;
    };
    using Lines = QList<QPair<qint64, qint64>>;
    // These first two choices overlap, while short and full split the same four lines between them
    // without a gap.
    EXPECT_EQ(listed("全部"), (Lines{{a, 1}, {a, 2}, {b, 1}, {b, 2}}));
    EXPECT_EQ(listed("入库不足"), (Lines{{a, 2}, {b, 1}, {b, 2}}));
    EXPECT_EQ(listed("全部入库"), (Lines{{a, 1}}));
    // received exactly what was ordered counts as fully received
    db.exec("UPDATE icorderbillentry SET fInZS = 30 WHERE finterid = ? AND fentryid = 2", {qlonglong(a)});
    // 30 of 30 moves the line from one list to the other, so the limit itself belongs to the full
    // side.
    EXPECT_EQ(listed("全部入库"), (Lines{{a, 1}, {a, 2}}));
    EXPECT_EQ(listed("入库不足"), (Lines{{b, 1}, {b, 2}}));
    // with the audit choice the receipt state is one more condition
    find->auditBox()->setCurrentIndex(0);  // 审核
    EXPECT_TRUE(listed("入库不足").isEmpty());

    // other kinds' query windows show no such list
    bills::BillFindWindow receiptFind(receipt);
    // Null is the sign that a kind has no such choice; a caller has to test for it before use.
    EXPECT_EQ(receiptFind.choiceBox(), nullptr);
}

}  // namespace

TEST_F(PurchaseOrderTest, OrderKeepsItsSalesmanAndColourAndTheReceiptsColourReachesStock) {
    kv::MsgBoxScript box;
    auto w = window(order);
    w->dateField()->setDate(QDate(2026, 1, 15));
    ASSERT_TRUE(header(*w, 1, "01"));
    // Header field 2 is the salesman on an order but the warehouse on a receipt, as the second
    // half of this test shows.
    ASSERT_TRUE(header(*w, 2, "002"));  // 业务员
    ASSERT_TRUE(type(*w, 1, col(*w, bills::RoleItem), "01.001"));
    type(*w, 1, col(*w, bills::RoleBoxes), "3");
    // The colour has no role of its own here and is found by its field name; 0 would mean that the
    // layout lacks it.
    const int colour = w->layout().fieldColumn(QStringLiteral("fsb"));
    ASSERT_GT(colour, 0);
    EXPECT_EQ(w->layout().column(colour)->caption, QStringLiteral("色别"));
    ASSERT_TRUE(type(*w, 1, colour, "02"));
    ASSERT_TRUE(w->save()) << box.last().toStdString();
    const qint64 id = w->currentBillId();
    // The bill stores the ids that the typed codes stand for: code 002 became 51, and colour 02
    // became 71. The view then supplies the names.
    EXPECT_EQ(db.scalar("SELECT fempid FROM icorderbill WHERE finterid = ?", {qlonglong(id)}).toInt(), 51);
    EXPECT_EQ(db.scalar("SELECT fsb FROM icorderbillentry WHERE finterid = ?", {qlonglong(id)}).toInt(), 71);
    EXPECT_EQ(db.scalar("SELECT fempidName FROM vPurOrder WHERE finterid = ?", {qlonglong(id)}).toString(),
              QStringLiteral("李娜"));
    EXPECT_EQ(db.scalar("SELECT fsbName FROM vPurOrder WHERE finterid = ?", {qlonglong(id)}).toString(),
              QStringLiteral("胡桃色"));

    auto r = window(receipt);
    r->dateField()->setDate(QDate(2026, 1, 20));
    ASSERT_TRUE(header(*r, 1, "01"));
    ASSERT_TRUE(header(*r, 2, "02"));
    // The receipt is typed by hand and not taken from the order, so its colour is its own choice
    // and cannot have come from there.
    ASSERT_TRUE(type(*r, 1, col(*r, bills::RoleItem), "01.001"));
    type(*r, 1, col(*r, bills::RoleBoxes), "2");
    const int receiptColour = r->layout().fieldColumn(QStringLiteral("fsb"));
    ASSERT_GT(receiptColour, 0);
    ASSERT_TRUE(type(*r, 1, receiptColour, "01"));
    ASSERT_TRUE(r->save()) << box.last().toStdString();
    // 2 boxes of 10 pieces. The colour is part of the condition, so the 20 pieces are found only
    // if stock was booked under colour 70.
    EXPECT_EQ(db.scalarDecimal(
                  "SELECT sum(fzs) FROM tblTimeStock WHERE fitemid = 12 AND fstockid = 2 AND fsb = 70"),
              Decimal(20));
}
