/*
 * Drives the money receipt window and its services against a test database and checks what reaches
 * the tables. A test fills the header and amount fields, saves, and then reads tblMoney and the
 * customer's famount in tblOrganization, which a receipt lowers and a red receipt raises. Message
 * boxes are answered and recorded by a MsgBoxScript, so an answer has to be queued before the call
 * that asks. Session values are global, and the refusal test sets them again before it opens the
 * next window. The last tests go through the list, the entry class and the printed PDF.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>

#include "bills/framework/billsave.h"
#include "bills/framework/billstate.h"
#include "bills/framework/window/billfindwindow.h"
#include "bills/framework/window/billprint.h"
#include "bills/framework/window/billresultwindow.h"
#include "bills/framework/window/billwindow.h"
#include "bills/framework/window/headedit.h"
#include "bills/framework/window/moneyfields.h"
#include "bills/framework/window/testsupport/billtest.h"
#include "bills/moneyreceipt/clssk.h"
#include "common/msgbox.h"
#include "common/session.h"
#include "reportengine/tests/reporttest.h"

using bills::BillWindow;
using kv::Decimal;

namespace {

// Record ids as the balance queries use them. The header field takes the codes instead: 01.001 is
// customer A and 01.002 is customer B.
constexpr int kCustomerA = 21, kCustomerB = 22;

class MoneyReceiptWindowTest : public billtest::BillKindTest {
public:
    MoneyReceiptWindowTest() : BillKindTest(bills::kMoneyReceipt) {}

    // Types a customer code into the header field and leaves it.
    static bool customer(BillWindow& w, const QString& code) { return header(w, 1, code); }
    // Types the text key by key, as a user would, so that it passes through the field's own key
    // handling. With an empty text no key is sent and the field just stays cleared.
    static void amount(BillWindow& w, const QString& text) {
        QLineEdit* a = w.moneyFields()->amount();
        a->clear();
        QTest::keyClicks(a, text);
    }
    // Closes without saving what changed.
    static void close(BillWindow& w, kv::MsgBoxScript& box) {
        // The question comes up inside close(), so its answer is queued first, and only when a
        // change makes the window ask.
        if (w.isChanged()) box.answer(QMessageBox::No);
        w.close();
    }
    // Receipts are subtracted from this figure: a customer at 0 who pays 1500 stands at -1500.
    Decimal balance(int customer) {
        return db.scalarDecimal("SELECT famount FROM tblOrganization WHERE fitemid = ?", {customer});
    }
    // The highest id is the receipt inserted last. If it stays the same after a save, the save
    // changed the stored row and inserted none. An empty table gives 0.
    qint64 lastBill() { return db.scalar("SELECT max(finterid) FROM tblMoney").toLongLong(); }
    // A column name cannot be a bound parameter, so it is put into the SQL text and has to be a
    // literal from the test; the id is bound.
    QVariant stored(qint64 id, const char* column) {
        return db.scalar(QStringLiteral("SELECT %1 FROM tblMoney WHERE finterid = ?").arg(column),
                         {qlonglong(id)});
    }
};

// The example of the issue: sequence 41 in January 2026, customer A at 5000.
TEST_F(MoneyReceiptWindowTest, ReceiptsMoveCustomerBalancesThroughSaveChangeRedVoidAndDelete) {
    // The table holds the last number drawn, so the next receipt gets 41 + 1 = 42, written as
    // 0042.
    db.exec("UPDATE tblMaxBillNo SET fBillNo = 41 WHERE fTypeId = 15");
    db.exec("UPDATE tblOrganization SET famount = 5000, fInitAmount = 5000 WHERE fitemid = ?", {kCustomerA});
    kv::MsgBoxScript box;
    auto w = window();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("新增收款单"));
    // A receipt has no lines, so the line grid, its totals and the row commands of toolbar and
    // menu are all hidden.
    EXPECT_TRUE(w->grid()->isHidden());
    EXPECT_TRUE(w->totalsGrid()->isHidden());
    EXPECT_FALSE(w->toolbarAction("InsertRow")->isVisible());
    EXPECT_FALSE(w->menuAction("MenuInsertRow")->isVisible());
    EXPECT_TRUE(w->findChild<QLabel*>("Label1")->isVisible());
    EXPECT_EQ(w->findChild<QLabel*>("Label1")->text(), QStringLiteral("金额："));
    EXPECT_EQ(w->findChild<QLabel*>("Label2")->text(), QStringLiteral("备 注："));
    EXPECT_EQ(w->moneyFields()->acceptance()->text(), QStringLiteral("承兑日期："));
    // The date field stays hidden until the acceptance box is ticked.
    EXPECT_FALSE(w->moneyFields()->acceptanceDate()->isVisible());
    QStringList labels;
    for (QLabel* l : w->findChildren<QLabel*>()) labels << l->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("收款日期："))) << labels.join(' ').toStdString();

    w->dateField()->setDate(QDate(2026, 1, 5));
    // SK, then 202601, then the sequence padded to four digits. The number is shown before the
    // save and has to be the same one after it.
    EXPECT_EQ(w->billNoField()->text(), "SK2026010042");
    ASSERT_TRUE(customer(*w, "01.001"));
    amount(*w, "1000");
    w->moneyFields()->memory()->setPlainText(QStringLiteral("货款"));
    w->toolbarAction("Save")->trigger();
    EXPECT_EQ(box.last(), QStringLiteral("数据保存成功！"));
    const qint64 first = lastBill();
    EXPECT_EQ(w->currentBillId(), first);
    // Mode 1 is a stored bill and mode 0 a new one, so the next Save in this window is a change.
    EXPECT_EQ(w->windowMode(), 1);
    EXPECT_EQ(w->billNoField()->text(), "SK2026010042");
    EXPECT_EQ(stored(first, "fbillno").toString(), "SK2026010042");
    EXPECT_EQ(stored(first, "fBillNumber").toString(), "0042");
    EXPECT_EQ(stored(first, "fMemory").toString(), QStringLiteral("货款"));
    // Without the tick the row holds 0 and the placeholder date 1 January 1900.
    EXPECT_EQ(stored(first, "fcd").toInt(), 0);
    EXPECT_EQ(kv::dateFromDb(stored(first, "fcddate")), QDate(1900, 1, 1));
    // 5000 - 1000 = 4000.
    EXPECT_EQ(balance(kCustomerA), Decimal(4000));
    EXPECT_FALSE(w->isChanged());

    // changed to customer B and 1500: A gets its 1000 back, B is lowered
    ASSERT_TRUE(customer(*w, "01.002"));
    amount(*w, "1500");
    EXPECT_TRUE(w->isChanged());
    w->toolbarAction("Save")->trigger();
    EXPECT_EQ(box.last(), QStringLiteral("数据修改成功！"));
    // The old posting is taken back in full before the new one is made: A 4000 + 1000 = 5000, B 0
    // - 1500 = -1500. Posting only the difference of 500 would leave both balances wrong.
    EXPECT_EQ(balance(kCustomerA), Decimal(5000));
    EXPECT_EQ(balance(kCustomerB), Decimal(-1500));
    // The same id shows that the change stayed in the first row.
    EXPECT_EQ(lastBill(), first);

    // a red receipt of 200 to A raises A; New keeps the amount, remarks and tick
    w->newBill();
    EXPECT_EQ(w->windowMode(), 0);
    EXPECT_EQ(w->moneyFields()->amount()->text(), "1500");
    EXPECT_EQ(w->moneyFields()->memory()->toPlainText(), QStringLiteral("货款"));
    w->setRed(true);
    w->dateField()->setDate(QDate(2026, 1, 5));
    ASSERT_TRUE(customer(*w, "01.001"));
    amount(*w, "200");
    w->toolbarAction("Save")->trigger();
    EXPECT_EQ(box.last(), QStringLiteral("数据保存成功！"));
    const qint64 red = lastBill();
    EXPECT_EQ(stored(red, "frob").toInt(), 1);
    // The red amount is stored as a positive 200, and frob = 1 alone carries the direction. So A
    // rises: 5000 + 200 = 5200.
    EXPECT_EQ(kv::Decimal::fromVariant(stored(red, "famount")), Decimal(200));
    EXPECT_EQ(balance(kCustomerA), Decimal(5200));
    close(*w, box);

    // the B receipt voided, re-enabled, deleted
    bills::BillStateService state(db, settings.kind, 1);
    ASSERT_TRUE(state.run(bills::BillOp::Void, {first}).ok);
    // Voiding gives B its 1500 back, re-enabling takes it again, and deleting the re-enabled
    // receipt gives it back once more. A's 5200 must not move in any of these steps.
    EXPECT_TRUE(balance(kCustomerB).isZero());
    ASSERT_TRUE(state.run(bills::BillOp::Reenable, {first}).ok);
    EXPECT_EQ(balance(kCustomerB), Decimal(-1500));
    ASSERT_TRUE(state.run(bills::BillOp::Delete, {first}).ok);
    EXPECT_TRUE(balance(kCustomerB).isZero());
    EXPECT_EQ(balance(kCustomerA), Decimal(5200));
    // The delete leaves the freed sequence here as four-digit text; the column finterid holds the
    // number part, not a record id.
    EXPECT_EQ(db.scalar("SELECT finterid FROM tblBillNoAdd WHERE fTypeId = 15").toString(), "0042");

    // a reopened red receipt shows its amount as typed and its colour
    auto again = window(red);
    EXPECT_EQ(again->moneyFields()->amount()->text(), "200");
    EXPECT_TRUE(again->isRed());
    // isVisibleTo asks whether the stamp would show within the window, whatever the state of the
    // window itself.
    EXPECT_TRUE(again->redStamp()->isVisibleTo(again.get()));
    EXPECT_FALSE(again->toolbarAction("Red")->isEnabled());
    close(*again, box);
}

// Each case opens a window of its own, brings it into one refused state and expects the save to
// fail with exactly the given text. The counts after the loop prove that none of the attempts left
// anything behind.
TEST_F(MoneyReceiptWindowTest, EveryRefusalShowsItsTextAndStoresNothing) {
    kv::MsgBoxScript box;
    struct Case {
        const char* what;
        std::function<void(BillWindow&)> prepare;
        const char* text;
    };
    // Enters a receipt that would be accepted. A case calls it first and then spoils one thing, so
    // the refusal can only come from that thing.
    auto filled = [](BillWindow& w) {
        w.dateField()->setDate(QDate(2026, 1, 5));
        customer(w, "01.001");
        amount(w, "100");
    };
    const QList<Case> cases = {
        {"no amount", [&](BillWindow& w) { customer(w, "01.001"); }, "请录入金额!"},
        {"amount before the customer", [](BillWindow&) {}, "请录入金额!"},
        {"no number",
         [&](BillWindow& w) {
             filled(w);
             // The field takes the letter; it is the save that refuses it.
             amount(w, "12a");
         },
         "金额请录入数字!"},
        {"too large",
         [&](BillWindow& w) {
             filled(w);
             // Thirteen integer digits, one more than the limit of twelve.
             amount(w, "1234567890123");
         },
         "数值超出允许的范围(整数部分最多12位)!"},
        {"required",
         [&](BillWindow& w) {
             filled(w);
             customer(w, "");
         },
         "客户不能为空"},
        {"period",
         [&](BillWindow& w) {
             filled(w);
             // The last day before the open period, January 2026.
             w.dateField()->setDate(QDate(2025, 12, 31));
         },
         "不能保存以前期间的单据!"},
        {"typed number blank",
         [&](BillWindow& w) {
             // Set when the window is already open, so the flag has to be read after opening. A
             // single space counts as a blank number.
             kv::session().isUpdateBillNo = 1;
             filled(w);
             w.billNoField()->setText(" ");
         },
         "请输入单据编号!"},
        {"remarks too long",
         [&](BillWindow& w) {
             filled(w);
             // One character over the limit of 255. The limit counts characters: in UTF-8 this
             // sign takes three bytes, so 255 of them would be far more than 255 bytes.
             w.moneyFields()->memory()->setPlainText(QString(256, u'款'));
         },
         "备 注的长度不能超过255个字符!"},
        {"right",
         [&](BillWindow& w) {
             // The right is taken away after the window was opened and filled, so the save itself
             // has to check it.
             filled(w);
             kv::session().isAdmin = false;
             kv::session().userId = 77;
         },
         "您无此权限！请与系统管理员联系"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cases change the global session, so it is set afresh before each window; otherwise a
        // case would depend on the one before it.
        kv::session().isUpdateBillNo = 0;
        kv::session().isAdmin = true;
        kv::session().userId = 1;
        auto w = window();
        c.prepare(*w);
        billtest::expectSaveRefused(*w, box, QString::fromUtf8(c.text));
        // Given back before the window closes, and for the windows opened after the loop, since
        // the last case ends with a user who lacks the right.
        kv::session().isAdmin = true;
        close(*w, box);
    }
    // No receipt, no bill number and no record id: the refusals come before any number is drawn,
    // so they leave no gaps in the sequence.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblMoney").toInt(), 0);
    EXPECT_EQ(db.scalar("SELECT fBillNo FROM tblMaxBillNo WHERE fTypeId = 15").toInt(), 0);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblMaxNum WHERE ftablename = 'tblMoney'").toInt(), 0);

    // a customer code that names no record, a never-saved receipt audited or printed
    auto w = window();
    box.clear();
    EXPECT_FALSE(customer(*w, "99"));
    EXPECT_EQ(box.last(), QStringLiteral("输入不正确客户"));
    // The refused code leaves no customer id behind that a later save could pick up.
    EXPECT_TRUE(w->headerField(1)->fItemId.isEmpty());
    billtest::expectUnsavedRefusesCheckAndPreview(*w, box);
    close(*w, box);

    // a receipt another user deleted meanwhile
    auto gone = window(4711);
    // The table is empty, so id 4711 names no receipt. The window object still exists, but its
    // toolbar is hidden and nothing can be done with the bill.
    EXPECT_EQ(box.last(), QStringLiteral("数据读取错误!"));
    EXPECT_TRUE(gone->findChild<QToolBar*>("Toolbar1")->isHidden());
    gone->close();
}

// The changed question's save checks the amount like the toolbar's: a cleared amount keeps the
// window open and the receipt as stored.
TEST_F(MoneyReceiptWindowTest, ClosingAChangedReceiptAsksAndItsSaveChecksTheAmount) {
    kv::MsgBoxScript box;
    auto w = window();
    w->dateField()->setDate(QDate(2026, 1, 5));
    ASSERT_TRUE(customer(*w, "01.001"));
    amount(*w, "300");
    ASSERT_TRUE(w->save());
    const qint64 id = w->currentBillId();
    w->close();  // unchanged: no question
    EXPECT_EQ(box.last(), QStringLiteral("数据保存成功！"));

    auto r = window(id);
    amount(*r, "");
    EXPECT_TRUE(r->isChanged());  // the amount alone is a change
    // Emptied so that texts() below holds just the boxes of this close, in their order.
    box.clear();
    box.answer(QMessageBox::Yes);
    // Yes starts a save, the save is refused, and so the window must stay open; closing would lose
    // the input.
    EXPECT_FALSE(r->close());
    EXPECT_EQ(box.texts(),
              (QStringList{QStringLiteral("单据已经改变，是否保存？"), QStringLiteral("请录入金额!")}));
    // The stored 300 still counts.
    EXPECT_EQ(balance(kCustomerA), Decimal(-300));
    // The window that stayed open can be corrected and closed: -300 + 300 - 350 = -350.
    amount(*r, "350");
    box.clear();
    box.answer(QMessageBox::Yes);
    EXPECT_TRUE(r->close());
    EXPECT_EQ(box.last(), QStringLiteral("数据修改成功！"));
    EXPECT_EQ(balance(kCustomerA), Decimal(-350));
}

TEST_F(MoneyReceiptWindowTest, AcceptanceDateIsStoredLoadedAndKeptByCopy) {
    kv::MsgBoxScript box;
    auto w = window();
    w->dateField()->setDate(QDate(2026, 1, 5));
    ASSERT_TRUE(customer(*w, "01.001"));
    amount(*w, "88.8");
    // Belongs to the window w. It is used again after copyBill(), which turns the same window into
    // a new receipt.
    bills::MoneyFields* m = w->moneyFields();
    m->acceptance()->setChecked(true);
    EXPECT_TRUE(m->acceptanceDate()->isVisible());
    m->acceptanceDate()->setDate(QDate(2026, 6, 30));
    ASSERT_TRUE(w->save());
    const qint64 id = w->currentBillId();
    EXPECT_EQ(stored(id, "fcd").toInt(), 1);
    EXPECT_EQ(kv::dateFromDb(stored(id, "fcddate")), QDate(2026, 6, 30));

    // copy: a new receipt with the same amount and tick, the acceptance date today, to be saved
    w->copyBill();
    EXPECT_EQ(w->windowMode(), 0);
    EXPECT_EQ(m->amount()->text(), "88.8");
    EXPECT_TRUE(m->acceptance()->isChecked());
    EXPECT_EQ(m->acceptanceDate()->date(), QDate::currentDate());
    // A copy counts as changed though nothing was typed, so closing it asks; the answer No leaves
    // it unstored.
    EXPECT_TRUE(w->isChanged());
    close(*w, box);

    auto r = window(id);
    EXPECT_TRUE(r->moneyFields()->acceptance()->isChecked());
    EXPECT_EQ(r->moneyFields()->acceptanceDate()->date(), QDate(2026, 6, 30));
    // Filling in the stored tick and date must not mark the receipt as changed, or closing it
    // would ask for no reason.
    EXPECT_FALSE(r->isChanged());
    r->moneyFields()->acceptance()->setChecked(false);
    ASSERT_TRUE(r->save());
    EXPECT_EQ(stored(id, "fcd").toInt(), 0);
    // Unticking does not keep 30 June 2026 in the row; the placeholder date returns.
    EXPECT_EQ(kv::dateFromDb(stored(id, "fcddate")), QDate(1900, 1, 1));

    // audited from the window: amount, remarks and tick read-only with the header
    r->toolbarAction("Check")->trigger();
    EXPECT_EQ(box.last(), QStringLiteral("审核成功!"));
    EXPECT_TRUE(r->moneyFields()->amount()->isReadOnly());
    EXPECT_TRUE(r->moneyFields()->memory()->isReadOnly());
    EXPECT_FALSE(r->moneyFields()->acceptance()->isEnabled());
    EXPECT_FALSE(r->headerField(1)->isEnabled());
    EXPECT_FALSE(r->save());
    close(*r, box);
}

TEST_F(MoneyReceiptWindowTest, TheListOrdersByDateHidesTheColourChoiceAndRefusesAWholeSelection) {
    bills::SaveContext ctx;
    ctx.userId = 1;
    // Inserts a receipt through the service, with an empty line list. EXPECT is used because
    // ASSERT returns without a value, which a lambda that returns an id does not allow.
    auto save = [&](int customer, const char* amount, QDate date) {
        bills::BillHeaderInput h;
        h.date = date;
        h.fields << bills::ColumnValue{"fcustomerid", customer}
                 << bills::ColumnValue{"famount", Decimal::parse(amount)};
        const auto r = bills::BillSaveService(db, settings.kind, ctx).insert(h, {});
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        return r.id;
    };
    // Saved in the order late, early, middle, so a list sorted by id would differ from the one
    // sorted by date that is expected below.
    const qint64 late = save(kCustomerA, "100", QDate(2026, 1, 20));
    const qint64 early = save(kCustomerA, "50", QDate(2026, 1, 3));
    const qint64 middle = save(kCustomerB, "25", QDate(2026, 1, 10));
    // The audited receipt will sit between the two of customer A and block a selection that
    // includes it.
    ASSERT_TRUE(bills::BillStateService(db, settings.kind, 1).run(bills::BillOp::Audit, {middle}).ok);

    kv::MsgBoxScript box;
    bills::BillFindWindow find(settings);
    EXPECT_FALSE(find.redBox()->isVisibleTo(&find));
    EXPECT_EQ(find.redBox()->currentData().toInt(), 10);  // 全部
    find.periodBox()->setCurrentIndex(4);                 // 全部
    ASSERT_TRUE(find.runQuery());
    EXPECT_EQ(settings.navigationIds,
              (QStringList{QString::number(early), QString::number(middle), QString::number(late)}));
    bills::BillResultWindow* list = find.resultWindow();
    list->show();
    EXPECT_EQ(list->model()->rowCount(), 4);  // three receipts and the totals row
    list->grid()->selectAll();
    // NoUpdate moves the current row and leaves the selection alone; a plain setCurrentIndex on
    // the grid could reduce it to one row.
    list->grid()->selectionModel()->setCurrentIndex(list->model()->index(0, 0),
                                                    QItemSelectionModel::NoUpdate);
    box.answer(QMessageBox::Yes);
    // The user confirms, but the audited receipt stops the whole operation. The other two, which
    // could be deleted by themselves, stay as well.
    EXPECT_FALSE(list->runOperation(bills::BillOp::Delete));
    EXPECT_EQ(
        box.last(),
        QStringLiteral("编号为:") +
            db.scalar("SELECT fbillno FROM tblMoney WHERE finterid = ?", {qlonglong(middle)}).toString() +
            QStringLiteral("的单据已经审核!操作不成功"));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblMoney").toInt(), 3);
    // Both receipts of A still count: -(100 + 50) = -150.
    EXPECT_EQ(balance(kCustomerA), Decimal(-150));
    EXPECT_EQ(balance(kCustomerB), Decimal(-25));
    // the two of customer A voided together from the list: A gets both back
    list->grid()->clearSelection();
    // Rows 0 and 2 are the early and the late receipt, both of customer A; row 1 is the audited
    // one. This relies on the date order checked above.
    for (int r : {0, 2})
        list->grid()->selectionModel()->select(list->model()->index(r, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
    list->grid()->selectionModel()->setCurrentIndex(list->model()->index(0, 0),
                                                    QItemSelectionModel::NoUpdate);
    EXPECT_TRUE(list->runOperation(bills::BillOp::Void));
    EXPECT_EQ(box.last(), QStringLiteral("作废成功!"));
    // -150 + 50 + 100 = 0.
    EXPECT_TRUE(balance(kCustomerA).isZero());
    list->close();
}

TEST_F(MoneyReceiptWindowTest, EntryClassOpensTheReceiptWindowAfterItsCodeAndRight) {
    kv::MsgBoxScript box;
    sk::clsMoney lib(&db);
    // The helper tries the wrong code and the right one; the function passed in then checks the
    // window that opened: money fields present and no line columns.
    billtest::expectEntryOpensAfterCodeAndRight(lib, box, "wrong", QLatin1String(bills::kOpenAccessCode),
                                                [](BillWindow& w) {
                                                    EXPECT_EQ(w.windowTitle(), QStringLiteral("新增收款单"));
                                                    EXPECT_NE(w.moneyFields(), nullptr);
                                                    EXPECT_EQ(w.layout().layoutColumns(), 0);
                                                });
}

TEST_F(MoneyReceiptWindowTest, ASavedReceiptPrintsThroughItsTemplateAndView) {
    bills::SaveContext ctx;
    ctx.userId = 1;
    bills::BillHeaderInput h;
    h.date = QDate(2026, 1, 15);
    h.fields << bills::ColumnValue{"fcustomerid", kCustomerA} << bills::ColumnValue{"famount", Decimal(1234)}
             << bills::ColumnValue{"fMemory", QStringLiteral("预收货款")};
    const auto r = bills::BillSaveService(db, settings.kind, ctx).insert(h, {});
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    // Created before printing, so that a message shown on failure is caught and can be given as
    // the reason.
    kv::MsgBoxScript box;
    const QString pdf = reporttest::scratchFile("sk.pdf");
    ASSERT_TRUE(kvreport::printBillToPdf(db, bills::kMoneyReceipt, r.id, pdf)) << box.last().toStdString();
    const QString text = reporttest::pdfText(pdf);
    // Read from the text of the finished PDF: the drawn number, the title, the remarks, and 1234
    // formatted with a thousands separator and two decimals.
    for (const QString& expected :
         {r.billNo, QStringLiteral("收款单"), QStringLiteral("预收货款"), QStringLiteral("1,234.00")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
}

}  // namespace
