/*
 * Enters payments in the payment window and follows the supplier's balance through saving, refusal
 * and deletion. The fixture sets one supplier to 500, so a balance is that figure less the
 * payments stored. Entry goes through the header field for the supplier and the money fields for
 * amount and remarks, since this kind has no lines. The tests read tblMoney as well as the
 * balance, so a refused save is seen to leave both untouched.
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

#include "bills/framework/billsave.h"
#include "bills/framework/window/billfindwindow.h"
#include "bills/framework/window/billresultwindow.h"
#include "bills/framework/window/billwindow.h"
#include "bills/framework/window/headedit.h"
#include "bills/framework/window/moneyfields.h"
#include "bills/framework/window/testsupport/billtest.h"
#include "bills/payment/clsfk.h"
#include "common/msgbox.h"
#include "common/session.h"

using bills::BillWindow;
using kv::Decimal;

namespace {

constexpr int kSupplierS = 30;

class PaymentWindowTest : public billtest::BillKindTest {
public:
    PaymentWindowTest() : BillKindTest(bills::kPayment) {}
    void SetUp() override {
        // The base set-up must come first, as it prepares the database updated next.
        BillKindTest::SetUp();
        db.exec("UPDATE tblSupply SET famount = 500, fInitAmount = 500 WHERE fitemid = ?", {kSupplierS});
    }

    std::unique_ptr<BillWindow> window() {
        // The last 0 chooses what follows a save: the window goes on to a new payment instead of
        // staying on the saved one.
        return billtest::openWindow(settings, 0, {}, 0);  // 保存后新增
    }
    static bool supplier(BillWindow& w, const QString& code) { return header(w, 1, code); }
    static void amount(BillWindow& w, const QString& text) {
        // The window keeps the amount after a save, so without clearing, a typed 50 would join the
        // 100 already there.
        w.moneyFields()->amount()->clear();
        QTest::keyClicks(w.moneyFields()->amount(), text);
    }
    Decimal balance() {
        return db.scalarDecimal("SELECT famount FROM tblSupply WHERE fitemid = ?", {kSupplierS});
    }
};

TEST_F(PaymentWindowTest, TwoPaymentsLowerTheSupplierAndDeletingBothGivesItBack) {
    kv::MsgBoxScript box;
    auto w = window();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("新增付款单"));
    EXPECT_EQ(w->moneyFields()->acceptance(), nullptr);  // payments keep no acceptance bill
    QStringList labels;
    for (QLabel* l : w->findChildren<QLabel*>()) labels << l->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("付款日期："))) << labels.join(' ').toStdString();

    box.clear();
    // An unknown code is refused as soon as it is entered, before any save.
    EXPECT_FALSE(supplier(*w, "99"));
    EXPECT_EQ(box.last(), QStringLiteral("供应商输入不正确"));

    w->dateField()->setDate(QDate(2026, 1, 5));
    ASSERT_TRUE(supplier(*w, "01"));
    amount(*w, "100");
    ASSERT_TRUE(w->save());
    EXPECT_EQ(box.last(), QStringLiteral("数据保存成功！"));
    // saved, and a new payment begun that keeps the amount
    EXPECT_EQ(w->windowMode(), 0);
    EXPECT_EQ(w->moneyFields()->amount()->text(), "100");
    w->dateField()->setDate(QDate(2026, 1, 6));
    ASSERT_TRUE(supplier(*w, "01"));
    amount(*w, "50");
    ASSERT_TRUE(w->save());
    // 500 - 100 - 50 = 350.
    EXPECT_EQ(balance(), Decimal(350));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblMoney WHERE ftrantype = 14 AND fsupplyid = ? AND fcd = 0 "
                        "AND fcddate IS NULL",
                        {kSupplierS})
                  .toInt(),
              2);
    w->close();

    bills::BillFindWindow find(settings);
    // All dates, so the listing does not depend on the day the test runs.
    find.periodBox()->setCurrentIndex(4);  // 全部
    ASSERT_TRUE(find.runQuery());
    bills::BillResultWindow* list = find.resultWindow();
    list->show();
    // Two payments and the totals row.
    ASSERT_EQ(list->model()->rowCount(), 3);
    EXPECT_EQ(list->model()->index(2, 0).data().toString(), QStringLiteral("合计"));
    // The selection takes in the totals row too, and the deletion has to pass over it.
    list->grid()->selectAll();
    // NoUpdate moves the current row to the first payment without giving up the selection of both.
    list->grid()->selectionModel()->setCurrentIndex(list->model()->index(0, 0),
                                                    QItemSelectionModel::NoUpdate);
    box.clear();
    // The answer is laid ready before the deletion asks its question.
    box.answer(QMessageBox::Yes);
    EXPECT_TRUE(list->runOperation(bills::BillOp::Delete));
    EXPECT_EQ(box.texts(),
              (QStringList{QStringLiteral("确定要删除所选定的单据吗?"), QStringLiteral("删除成功!")}));
    EXPECT_EQ(balance(), Decimal(500));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblMoney").toInt(), 0);
    // Two number rows of this kind are still there though both payments are gone.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblBillNoAdd WHERE fTypeId = 14").toInt(), 2);
    list->close();
}

TEST_F(PaymentWindowTest, ATypedNumberAReceiptHoldsIsRefused) {
    bills::SaveContext ctx;
    ctx.userId = 1;
    bills::BillHeaderInput h;
    h.date = QDate(2026, 1, 5);
    h.fields << bills::ColumnValue{"fcustomerid", 21} << bills::ColumnValue{"famount", Decimal(10)};
    // A bill without lines is saved with an empty line list; its number is the one the payment
    // tries to use.
    const auto receipt =
        bills::BillSaveService(db, *bills::billKind(bills::kMoneyReceipt), ctx).insert(h, {});
    ASSERT_TRUE(receipt.ok) << receipt.message.toStdString();

    // Set before the window opens, so that its number field can be typed in.
    kv::session().isUpdateBillNo = 1;
    kv::MsgBoxScript box;
    auto w = window();
    EXPECT_FALSE(w->billNoField()->edit()->isReadOnly());
    w->dateField()->setDate(QDate(2026, 1, 5));
    ASSERT_TRUE(supplier(*w, "01"));
    amount(*w, "100");
    w->billNoField()->setText(receipt.billNo);
    // Receipt and payment are different kinds, yet a number may be held only once across them; the
    // refusal leaves the balance at 500.
    EXPECT_FALSE(w->save());
    EXPECT_EQ(box.last(), QStringLiteral("单据编号不能重复!"));
    EXPECT_EQ(balance(), Decimal(500));
    // Only the number changes, so the save that now passes shows that nothing else stood in the
    // way.
    w->billNoField()->setText(QStringLiteral("FK-0001"));
    ASSERT_TRUE(w->save());
    EXPECT_EQ(db.scalar("SELECT fbillno FROM tblMoney WHERE ftrantype = 14").toString(), "FK-0001");
    EXPECT_EQ(balance(), Decimal(400));
    EXPECT_FALSE(w->isChanged());
    w->close();
}

TEST_F(PaymentWindowTest, EntryClassOpensThePaymentWindowAfterItsCodeAndRight) {
    kv::MsgBoxScript box;
    fk::clsMoney lib(&db);
    // Besides the code, the helper tries the user's right; the check at the end runs on the window
    // that opens.
    billtest::expectEntryOpensAfterCodeAndRight(lib, box, "kvbillopen-4a17",  // another letter case
                                                QLatin1String(bills::kOpenAccessCode), [](BillWindow& w) {
                                                    EXPECT_EQ(w.windowTitle(), QStringLiteral("新增付款单"));
                                                    EXPECT_NE(w.moneyFields(), nullptr);
                                                });
}

// The payment's remarks are captioned "备注：" (the money receipt's read "备 注："), and remarks too
// long for their column are refused under that caption, nothing stored.
TEST_F(PaymentWindowTest, RemarksCaptionAndTheirRefusal) {
    kv::MsgBoxScript box;
    auto w = window();
    auto* label = w->moneyFields()->findChild<QLabel*>(QStringLiteral("Label2"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("备注："));
    w->dateField()->setDate(QDate(2026, 1, 5));
    ASSERT_TRUE(supplier(*w, "01"));
    amount(*w, "100");
    w->moneyFields()->memory()->setFocus();
    // One character more than the 255 allowed, typed key by key so that the field itself does not
    // cut it short unseen.
    QTest::keyClicks(w->moneyFields()->memory(), QString(256, u'x'));
    billtest::expectSaveRefused(*w, box, QStringLiteral("备注的长度不能超过255个字符!"));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblMoney").toInt(), 0);
    EXPECT_EQ(balance(), Decimal(500));
}

}  // namespace
