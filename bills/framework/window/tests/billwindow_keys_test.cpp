#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>

#include "appsettings.h"
#include "billkind.h"
#include "billtest.h"
#include "billwindow.h"
#include "headedit.h"
#include "kvtest.h"
#include "moneyfields.h"
#include "msgbox.h"
#include "session.h"

namespace {

using billtest::typeKeys;

// Bill windows of the demo account set, driven by the keys a user presses.
class BillWindowKeysTest : public billtest::DemoSetTest {
protected:
    std::unique_ptr<bills::BillWindow> window(int kind) {
        settings = billtest::librarySettings(db, kind);
        auto w = billtest::openWindow(settings);
        billtest::activate(w.get());
        return w;
    }
    static void press(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { billtest::pressKey(k, m); }
    static void closeDiscarding(bills::BillWindow& w, kv::MsgBoxScript& box) {
        if (w.isChanged()) box.answer(QMessageBox::No);
        w.close();
    }

    bills::LibrarySettings settings;
};

TEST_F(BillWindowKeysTest, TitlesNameTheModeBeforeTheCaptionInEveryKind) {
    kv::MsgBoxScript box;
    for (const bills::BillKindDef& k : bills::allBillKinds()) {
        auto w = window(k.kind);
        if (!w->layoutLoaded()) continue;
        EXPECT_EQ(w->windowTitle(), QStringLiteral("新增") + k.caption) << k.kind;
        w->copyBill();
        EXPECT_EQ(w->windowTitle(), QStringLiteral("新增") + k.caption) << k.kind;
        closeDiscarding(*w, box);
    }

    // a saved money receipt shows and reopens as a change
    auto w = window(bills::kMoneyReceipt);
    w->afterSaveNew = 1;  // stays on the saved bill
    QLineEdit* customer = nullptr;
    for (int i = 1; i <= 20 && !customer; ++i)
        if (bills::HeadEdit* f = w->headerField(i); f && f->fItemClassId == 1) customer = f->edit();
    ASSERT_NE(customer, nullptr);
    customer->setFocus();
    typeKeys(QStringLiteral("01.001"));
    w->moneyFields()->amount()->setFocus();
    typeKeys(QStringLiteral("100"));
    press(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(box.last(), QStringLiteral("数据保存成功！"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("修改收款单"));
    const qint64 id = w->currentBillId();
    w->close();
    auto again = std::make_unique<bills::BillWindow>(settings);
    bills::BillWindowRequest r;
    r.windowMode = 1;
    r.billId = id;
    r.navigationIds = {QString::number(id)};
    again->open(r);
    EXPECT_EQ(again->windowTitle(), QStringLiteral("修改收款单"));
}

TEST_F(BillWindowKeysTest, SameItemNoticeIsASettingNotAMenuEntry) {
    const QString app = QStringLiteral("frmMainBill%1").arg(bills::kSalesIssue);
    kv::saveAppSetting(app, app, QStringLiteral("ItemNotice"), QStringLiteral("1"));
    kv::MsgBoxScript box;
    auto w = window(bills::kSalesIssue);
    QAction* notice = w->menuAction(QStringLiteral("MenuItemNotice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->isVisible());
    EXPECT_EQ(w->itemNotice, 1);  // still read
    EXPECT_TRUE(w->menuAction(QStringLiteral("MenuNewAfterSave"))->isVisible());
    closeDiscarding(*w, box);
    kv::saveAppSetting(app, app, QStringLiteral("ItemNotice"), QStringLiteral("0"));
}

// After a refused code, F7 lists every record; a code that was found is still searched for.
TEST_F(BillWindowKeysTest, LookUpAfterARefusedCodeListsEverything) {
    kv::MsgBoxScript box;
    auto w = window(bills::kPurchaseReceipt);
    QStringList searched;
    w->pick = [&](int, int, const QString& text, bool, QString* key, QString*) {
        searched << text;
        key->clear();
        return false;
    };
    const int item = w->layout().roleColumn(bills::RoleItem);
    w->grid()->setFocus();
    w->grid()->setCurrentIndex(w->gridModel()->index(0, item - 1));
    typeKeys(QStringLiteral("NOPE"));
    press(Qt::Key_Return);
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("物料代码录入错误!")});
    press(Qt::Key_F7);
    ASSERT_EQ(searched.size(), 1);
    EXPECT_EQ(searched.first(), QString());
    EXPECT_EQ(w->lines().text(1, item), QStringLiteral("NOPE"));  // the typed text stays to be mended

    // the pick of another cell still starts from what it holds
    w->grid()->setCurrentIndex(w->gridModel()->index(0, w->layout().fieldColumn("fmemory") - 1));
    typeKeys(QStringLiteral("NOPE"));
    press(Qt::Key_Return);
    w->grid()->setCurrentIndex(w->gridModel()->index(0, item - 1));
    w->lines().cell(1, item).text = QStringLiteral("01.00");
    press(Qt::Key_F7);
    EXPECT_EQ(searched.last(), QStringLiteral("01.00"));
    closeDiscarding(*w, box);
}

// Tab and Enter run through the money fields in screen order and never stop in 制单 or 审核.
TEST_F(BillWindowKeysTest, MoneyBillFieldsFollowTheScreenOrder) {
    for (int kind : {bills::kMoneyReceipt, bills::kPayment}) {
        kv::MsgBoxScript box;
        auto w = window(kind);
        bills::MoneyFields* m = w->moneyFields();
        ASSERT_NE(m, nullptr);
        QList<QWidget*> expected{m->amount()};
        if (m->acceptance()) expected << m->acceptance();
        expected << m->memory();

        // Tab from the date through the header fields to the amount, then on
        w->dateField()->setFocus();
        QList<QWidget*> seen;
        for (int i = 0; i < 30 && QApplication::focusWidget() != m->memory(); ++i) {
            press(Qt::Key_Tab);
            seen << QApplication::focusWidget();
        }
        ASSERT_TRUE(seen.contains(m->amount())) << kind;
        const QList<QWidget*> tail = seen.mid(seen.indexOf(m->amount()));
        EXPECT_EQ(tail, expected) << kind;
        // on round the window back to the date
        for (int i = 0; i < 30 && QApplication::focusWidget() != w->dateField(); ++i) {
            press(Qt::Key_Tab);
            seen << QApplication::focusWidget();
        }
        for (QWidget* fixed : {static_cast<QWidget*>(w->operatorField()->edit()),
                               static_cast<QWidget*>(w->checkerField()->edit())})
            EXPECT_FALSE(seen.contains(fixed)) << kind;

        // Enter moves on from the amount (and the tick); ticked, the acceptance date comes next
        m->amount()->setFocus();
        press(Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), expected[1]) << kind;
        if (m->acceptance()) {
            press(Qt::Key_Space);
            ASSERT_TRUE(m->acceptance()->isChecked());
            press(Qt::Key_Return);
            EXPECT_EQ(QApplication::focusWidget(), m->acceptanceDate()) << kind;
            press(Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), m->memory()) << kind;
            press(Qt::Key_Backtab);
            press(Qt::Key_Backtab);
            EXPECT_EQ(QApplication::focusWidget(), m->acceptance()) << kind;
        }
        m->memory()->setFocus();
        typeKeys(QStringLiteral("memo"));
        EXPECT_EQ(m->memory()->toPlainText(), QStringLiteral("memo")) << kind;
        closeDiscarding(*w, box);
    }
}

// Tab leaves the date box; the arrows change the date inside it.
TEST_F(BillWindowKeysTest, TabLeavesTheDateBox) {
    kv::MsgBoxScript box;
    auto w = window(bills::kSalesIssue);
    QDateEdit* date = w->dateField();
    date->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), date);
    press(Qt::Key_Tab);
    QWidget* next = QApplication::focusWidget();
    EXPECT_NE(next, date);
    EXPECT_FALSE(date->isAncestorOf(next));
    press(Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), date);
    date->setCurrentSection(QDateTimeEdit::DaySection);
    const QDate before = date->date();
    press(Qt::Key_Up);
    EXPECT_EQ(date->date(), before.addDays(1));
    EXPECT_EQ(QApplication::focusWidget(), date);

    // the acceptance date of a money receipt is the same box
    auto m = window(bills::kMoneyReceipt);
    m->moneyFields()->acceptance()->setChecked(true);
    m->moneyFields()->acceptanceDate()->setFocus();
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), m->moneyFields()->memory());
    closeDiscarding(*m, box);
    closeDiscarding(*w, box);
}

}  // namespace
