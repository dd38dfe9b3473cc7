/*
 * Drives the real bill windows with key presses through a whole sale: order, delivery notice,
 * stock issue, invoice and money receipt. The fixture puts raw material in stock and supplies
 * helpers that open a window, type a date, pick source lines from the menu, save and audit. The
 * stages share one database and build on each other, so their order matters: the notice takes the
 * order's lines, and the issue and the invoice both take the notice's. After a save the test reads
 * the stored rows, and for some stages also the stock, the customer's balance or the quantity
 * noted on the source line.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <functional>

#include "bills/deliverynotice/clsnotice.h"
#include "bills/framework/billstate.h"
#include "bills/framework/window/billwindow.h"
#include "bills/framework/window/headedit.h"
#include "bills/framework/window/moneyfields.h"
#include "bills/framework/window/testsupport/billtest.h"
#include "bills/moneyreceipt/clssk.h"
#include "bills/salesinvoice/clsfp.h"
#include "bills/salesissue/clsscout.h"
#include "bills/salesorder/clssaleorder.h"
#include "common/appsettings.h"
#include "common/inifile.h"
#include "common/msgbox.h"
#include "common/session.h"

using bills::BillWindow;
using kv::Decimal;

namespace {

using billtest::activate;
using billtest::focusIsIn;
using billtest::typeKeys;
using billtest::whenModal;

void press(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { billtest::pressKey(k, m); }

// Tab until the keyboard is in `w`.
void tabTo(QWidget* w) {
    // The limit of 60 ends the loop when the widget can't be reached by Tab, and the assertion
    // then names it. A failed assertion leaves only this helper; the calling test runs on.
    for (int i = 0; i < 60 && !focusIsIn(w); ++i) press(Qt::Key_Tab);
    ASSERT_TRUE(focusIsIn(w)) << w->objectName().toStdString();
}

// The sales chain entered from the keyboard alone on the demo account set: raw material R (02.001)
// with 20 worth 500 in stock at 成品仓 (01), customer C (01.001) at 0.
class SalesFlowTest : public billtest::DemoSetTest {
public:
    // These are the ids the SQL checks look for; the keyboard enters the codes 02.001, 01.001 and
    // 01 for the same records.
    static constexpr int kR = 15, kC = 21, kWarehouse = 1;

    void SetUp() override {
        DemoSetTest::SetUp();
        bills::BillLineInput r;
        r.columns << bills::ColumnValue{"fitemid", kR} << bills::ColumnValue{"fqty2", Decimal(20)}
                  << bills::ColumnValue{"famount", Decimal(500)};
        billtest::receive(db, billtest::saveContext(), kWarehouse, {r});
        // every query window opens on 全部
        for (int kind :
             {bills::kSalesOrder, bills::kDeliveryNotice, bills::kSalesIssue, bills::kSalesInvoice})
            kv::IniFile(kv::sessionSettingsFile())
                .write(QStringLiteral("KvStock"), QStringLiteral("A1%1").arg(kind), QStringLiteral("3"));
        // The bills below are dated 9 to 13 January 2026, so all of them fall after this period
        // start.
        for (auto* s :
             {&orders.library().settings(), &notices.library().settings(), &issues.library().settings(),
              &invoices.library().settings(), &receipts.library().settings()})
            s->periodStartDate = QStringLiteral("2026-01-01");
    }

    // `setup` adds the source commands while the window is being prepared, before it is activated.
    // An empty function is allowed, for bills entered without a source, such as the order and the
    // receipt.
    std::unique_ptr<BillWindow> open(bills::LibrarySettings& s,
                                     const std::function<void(BillWindow&, bills::LibrarySettings&)>& setup) {
        auto w = billtest::openWindow(s, 0, [&](BillWindow& w) {
            if (setup) setup(w, s);
        });
        activate(w.get());
        return w;
    }
    // The date typed into the date box, section by section; Enter moves on.
    static void typeDate(BillWindow& w, const QString& yyyymmdd) {
        // The digits go in without separators: "20260109" fills year, month and day and gives 9
        // January 2026.
        tabTo(w.dateField());
        press(Qt::Key_Backtab);  // Tab into the box selects its year
        press(Qt::Key_Tab);
        typeKeys(yyyymmdd);
        press(Qt::Key_Return);
    }
    // Finds a header box by the class of item it takes, so the test need not know its position:
    // class 1 takes the customer code and class 4 the warehouse code. Numbers without a field and
    // hidden fields are passed over, and the result is null when none of the 20 fits.
    static QLineEdit* headerOfClass(BillWindow& w, int classId) {
        for (int i = 1; i <= 20; ++i)
            if (bills::HeadEdit* f = w.headerField(i); f && f->isVisible() && f->fItemClassId == classId)
                return f->edit();
        return nullptr;
    }
    // Enter from cell to cell of the current line until the column with `role`.
    static void enterTo(BillWindow& w, int role) {
        // Layout columns count from 1 and Qt's model columns from 0, hence the + 1 in the
        // comparisons: layout column 5 is reached when currentIndex().column() is 4. A result of 0
        // or less means that the layout has no such column.
        const int c = w.layout().roleColumn(role);
        ASSERT_GT(c, 0) << role;
        for (int i = 0; i < 30 && w.grid()->currentIndex().column() + 1 != c; ++i) press(Qt::Key_Return);
        ASSERT_EQ(w.grid()->currentIndex().column() + 1, c) << role;
    }
    // 编辑 menu → `command`, then the picker: Enter runs its query, every listed line is marked and
    // taken by 下推, or with `escape` the list is left by Escape.
    static void takeLinesByMenu(BillWindow& w, const QString& command, bool escape = false) {
        // Both window handlers are set up before the command is chosen, because the picker's modal
        // windows open and close within the key press that starts it. That is also why the
        // handlers may capture this function's locals by reference.
        bool listed = false;
        whenModal(QStringLiteral("frmMainBillFind"), [&](QWidget* find) {
            activate(find);
            // The handler for the result list must be waiting before the Enter below starts the
            // query that opens the list.
            whenModal(QStringLiteral("frmMainBillResult"), [&](QWidget* list) {
                activate(list);
                listed = true;
                // Ctrl+A has to reach the table itself to mark its rows, so the focus goes there
                // first.
                tabTo(list->findChild<QTableView*>(QStringLiteral("vsf1")));
                press(Qt::Key_A, Qt::ControlModifier);  // every line
                if (escape)
                    press(Qt::Key_Escape);
                else
                    press(Qt::Key_D, Qt::ControlModifier);  // 下推
            });
            press(Qt::Key_Return);
        });
        press(Qt::Key_E, Qt::AltModifier);
        QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        // Moves up until the highlighted entry has the command's text. After 20 steps it gives up,
        // so a missing entry ends in the failed check below and not in an endless loop.
        for (int i = 0; i < 20 && !(menu->activeAction() && menu->activeAction()->text() == command); ++i)
            press(Qt::Key_Up);
        ASSERT_EQ(menu->activeAction()->text(), command);
        press(Qt::Key_Return);
        // Shows that the result list really came up; without this check a picker that never opened
        // could pass for one left by Escape.
        EXPECT_TRUE(listed) << command.toStdString();
        activate(&w);  // back from the picker's windows
    }
    // Ctrl+S; the id of the bill stored, 0 when the save said anything but its success.
    static qint64 saveByKeys(BillWindow& w, kv::MsgBoxScript& box) {
        // Clears older messages, so that the success text of an earlier save can't be taken for
        // this one's.
        box.clear();
        press(Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(box.last(), QStringLiteral("数据保存成功！"));
        return box.last() == QStringLiteral("数据保存成功！") ? w.currentBillId() : 0;
    }
    // Audits through the state service, without a window. The pickers offer lines of audited
    // bills, so the order and the notice must pass through here before the next stage can take
    // their lines.
    void audit(int kind, qint64 id) {
        const bills::OpResult r =
            bills::BillStateService(db, *bills::billKind(kind), 1).run(bills::BillOp::Audit, {id});
        ASSERT_TRUE(r.ok) << r.message.toStdString();
    }
    // Binds `id` as the statement's single parameter, so it serves plain columns such as
    // fNoticeQty as well as sums.
    Decimal sum(const QString& sql, qint64 id) { return db.scalarDecimal(sql, {qlonglong(id)}); }

    // The windows work on these libraries' settings by reference, so the libraries belong to the
    // fixture, which outlives the windows opened in a test.
    salesorder::clsOrder orders{&db};
    deliverynotice::clsNotice notices{&db};
    salesissue::clsSCOut issues{&db};
    salesinvoice::clsFP invoices{&db};
    sk::clsMoney receipts{&db};
};

TEST_F(SalesFlowTest, OrderNoticeIssueInvoiceAndReceiptByKeyboard) {
    kv::MsgBoxScript box;

    // the order: customer, date, one line of R, 8 at 25
    auto order = open(orders.library().settings(), {});
    typeDate(*order, QStringLiteral("20260109"));
    EXPECT_EQ(order->dateField()->date(), QDate(2026, 1, 9));
    tabTo(headerOfClass(*order, 1));
    typeKeys(QStringLiteral("01.001"));
    // Enter moves through the remaining header boxes and then into the grid, which takes fewer
    // than 20 steps.
    for (int i = 0; i < 20 && !focusIsIn(order->grid()); ++i) press(Qt::Key_Return);
    ASSERT_TRUE(focusIsIn(order->grid()));
    // Entry must start in the item column, because the code typed next goes to whichever cell is
    // current.
    ASSERT_EQ(order->grid()->currentIndex().column() + 1, order->layout().roleColumn(bills::RoleItem));
    typeKeys(QStringLiteral("02.001"));
    enterTo(*order, bills::RoleQuantity);
    typeKeys(QStringLiteral("8"));
    enterTo(*order, bills::RoleUnitPrice);
    typeKeys(QStringLiteral("25"));
    press(Qt::Key_Return);
    const qint64 orderId = saveByKeys(*order, box);
    ASSERT_GT(orderId, 0);
    EXPECT_EQ(order->windowTitle(), QStringLiteral("修改销售订单"));
    EXPECT_EQ(
        db.scalar("SELECT fcustomerid FROM icorderbill WHERE finterid = ?", {qlonglong(orderId)}).toInt(),
        kC);
    EXPECT_EQ(sum("SELECT sum(fqty2) FROM icorderbillentry WHERE finterid = ?", orderId), Decimal(8));
    // 8 pieces at 25 make 200, the amount that the later stages carry on.
    EXPECT_EQ(sum("SELECT sum(famount) FROM icorderbillentry WHERE finterid = ?", orderId), Decimal(200));
    order->close();
    audit(bills::kSalesOrder, orderId);

    // the notice of the order's lines
    auto notice = open(notices.library().settings(), deliverynotice::addOrderCommand);
    typeDate(*notice, QStringLiteral("20260110"));
    // Escape in the list keeps the notice as it was
    box.clear();
    takeLinesByMenu(*notice, QStringLiteral("销售订单"), true);
    // Escape must bring no line over even though all lines were marked in the list.
    EXPECT_EQ(notice->lines().itemRowCount(), 0);
    EXPECT_TRUE(box.texts().isEmpty()) << box.last().toStdString();
    takeLinesByMenu(*notice, QStringLiteral("销售订单"));
    const qint64 noticeId = saveByKeys(*notice, box);
    ASSERT_GT(noticeId, 0);
    EXPECT_EQ(sum("SELECT sum(fqty2) FROM ICNoticeBillentry WHERE finterid = ?", noticeId), Decimal(8));
    // Saving the notice also writes its 8 back to the order line as the quantity already noticed.
    EXPECT_EQ(sum("SELECT fNoticeQty FROM icorderbillentry WHERE finterid = ?", orderId), Decimal(8));
    notice->close();
    audit(bills::kDeliveryNotice, noticeId);

    // the issue of the notice's lines, from 成品仓
    auto issue = open(issues.library().settings(), salesissue::addSourceCommands);
    typeDate(*issue, QStringLiteral("20260111"));
    takeLinesByMenu(*issue, QStringLiteral("发货通知单"));
    tabTo(headerOfClass(*issue, 4));
    typeKeys(QStringLiteral("01"));
    press(Qt::Key_Return);
    const qint64 issueId = saveByKeys(*issue, box);
    ASSERT_GT(issueId, 0);
    EXPECT_EQ(sum("SELECT sum(fqty2) FROM icstockbillentry WHERE finterid = ?", issueId), Decimal(8));
    // 20 received less 8 issued leaves 12. The stock moves when the issue is saved, since its
    // audit comes only afterwards.
    EXPECT_EQ(billtest::stockOf(db, kWarehouse, kR, "fqty2"), Decimal(12));
    const Decimal owed = sum("SELECT sum(famountTaxZK) FROM icstockbillentry WHERE finterid = ?", issueId);
    EXPECT_EQ(owed, Decimal(200));
    // The customer started at 0 and now owes the issue's 200, also from the save alone.
    EXPECT_EQ(db.scalarDecimal("SELECT famount FROM tblOrganization WHERE fitemid = ?", {kC}), owed);
    issue->close();
    audit(bills::kSalesIssue, issueId);

    // the invoice of the notice's lines
    auto invoice = open(invoices.library().settings(), salesinvoice::addSourceCommands);
    typeDate(*invoice, QStringLiteral("20260112"));
    takeLinesByMenu(*invoice, QStringLiteral("发货通知单"));
    // an invoice line takes its quantity as typed
    tabTo(invoice->grid());
    enterTo(*invoice, bills::RoleQuantity);
    typeKeys(QStringLiteral("8"));
    press(Qt::Key_Return);
    const qint64 invoiceId = saveByKeys(*invoice, box);
    ASSERT_GT(invoiceId, 0);
    EXPECT_EQ(db.scalar("SELECT fcustomerid FROM ICSale WHERE finterid = ?", {qlonglong(invoiceId)}).toInt(),
              kC);
    EXPECT_EQ(sum("SELECT sum(fqty2) FROM ICSaleentry WHERE finterid = ?", invoiceId), Decimal(8));
    // The invoice takes its price from the notice's line; with the typed quantity of 8 its total
    // equals the 200 owed.
    EXPECT_EQ(sum("SELECT sum(famountTax) FROM ICSaleentry WHERE finterid = ?", invoiceId), owed);
    invoice->close();

    // the money receipt of the whole amount
    auto receipt = open(receipts.library().settings(), {});
    typeDate(*receipt, QStringLiteral("20260113"));
    tabTo(headerOfClass(*receipt, 1));
    typeKeys(QStringLiteral("01.001"));
    // Enter leads from the customer box to the amount box, again with a limit so that a wrong path
    // can't loop for ever.
    for (int i = 0; i < 20 && !focusIsIn(receipt->moneyFields()->amount()); ++i) press(Qt::Key_Return);
    typeKeys(QStringLiteral("200"));
    press(Qt::Key_Return);  // on to the acceptance tick, left unticked, and the remarks
    press(Qt::Key_Return);
    ASSERT_TRUE(focusIsIn(receipt->moneyFields()->memory()));
    typeKeys(QStringLiteral("paid"));
    const qint64 receiptId = saveByKeys(*receipt, box);
    ASSERT_GT(receiptId, 0);
    EXPECT_EQ(
        db.scalar("SELECT fcustomerid FROM tblMoney WHERE finterid = ?", {qlonglong(receiptId)}).toInt(), kC);
    EXPECT_EQ(sum("SELECT famount FROM tblMoney WHERE finterid = ?", receiptId), Decimal(200));
    EXPECT_EQ(db.scalar("SELECT fMemory FROM tblMoney WHERE finterid = ?", {qlonglong(receiptId)}).toString(),
              QStringLiteral("paid"));
    // The receipt of 200 brings the balance of 200 back to 0 on saving, without an audit.
    EXPECT_EQ(db.scalarDecimal("SELECT famount FROM tblOrganization WHERE fitemid = ?", {kC}), Decimal(0));
    receipt->close();
}

}  // namespace
