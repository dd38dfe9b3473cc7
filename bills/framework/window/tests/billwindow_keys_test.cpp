#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QWheelEvent>

#include "bills/framework/billkind.h"
#include "bills/framework/billsave.h"
#include "bills/framework/billstate.h"
#include "bills/framework/demobills.h"
#include "bills/framework/window/billwindow.h"
#include "bills/framework/window/headedit.h"
#include "bills/framework/window/moneyfields.h"
#include "bills/framework/window/testsupport/billtest.h"
#include "common/appsettings.h"
#include "common/msgbox.h"
#include "common/session.h"
#include "common/testsupport/kvtest.h"
#include "ui/twips.h"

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
    // The shown header field of a base-data class.
    static bills::HeadEdit* fieldOfClass(bills::BillWindow& w, int classId) {
        for (int i = 1; i <= 20; ++i)
            if (bills::HeadEdit* f = w.headerField(i); f && f->isVisible() && f->fItemClassId == classId)
                return f;
        return nullptr;
    }
    // A money receipt of 100 from customer 01.001, typed and not yet saved; a save keeps it shown.
    std::unique_ptr<bills::BillWindow> typedMoneyReceipt() {
        auto w = window(bills::kMoneyReceipt);
        w->afterSaveNew = 1;
        bills::HeadEdit* customer = fieldOfClass(*w, 1);
        EXPECT_NE(customer, nullptr);
        if (!customer) return w;
        customer->edit()->setFocus();
        typeKeys(QStringLiteral("01.001"));
        w->moneyFields()->amount()->setFocus();
        typeKeys(QStringLiteral("100"));
        return w;
    }
    static void closeDiscarding(bills::BillWindow& w, kv::MsgBoxScript& box) {
        if (w.isChanged()) box.answer(QMessageBox::No);
        w.close();
    }

    bills::LibrarySettings settings;
};

// Each kind's title puts the mode where its own window does: the purchase receipt, the delivery
// notice and the amount adjustment after the caption, the others before it.
TEST_F(BillWindowKeysTest, TitlesPutTheModeWhereEachKindDoes) {
    struct Case {
        int kind;
        const char* title;
    };
    const QList<Case> cases{
        {bills::kPurchaseReceipt, "采购入库单新增"}, {bills::kDeliveryNotice, "发货通知单新增"},
        {bills::kAmountAdjust, "金额调整单新增"},    {bills::kSalesIssue, "新增销售出库单"},
        {bills::kFinishedReceipt, "新增完工入库单"}, {bills::kRequisition, "新增生产领料单"},
        {bills::kStocktaking, "新增盘点单"},         {bills::kOtherReceipt, "新增其它入库单"},
        {bills::kOtherIssue, "新增其它出库单"},      {bills::kTransfer, "新增调拨单"},
        {bills::kPurchaseOrder, "新增采购订单"},     {bills::kSalesOrder, "新增销售订单"},
        {bills::kSalesInvoice, "新增销售发票"},      {bills::kPayment, "新增付款单"},
        {bills::kMoneyReceipt, "新增收款单"}};
    kv::MsgBoxScript box;
    for (const Case& c : cases) {
        auto w = window(c.kind);
        ASSERT_TRUE(w->layoutLoaded()) << c.kind;
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.title)) << c.kind;
        w->copyBill();
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.title)) << c.kind;
        closeDiscarding(*w, box);
    }

    // under the account set's own name for the kind, and for a saved bill
    auto receipt = window(bills::kPurchaseReceipt);
    settings.billCaption = QStringLiteral("进货单");
    receipt->newBill();
    EXPECT_EQ(receipt->windowTitle(), QStringLiteral("进货单新增"));
    closeDiscarding(*receipt, box);
    billtest::receive(db, billtest::saveContext(), 1, {billtest::finishedLine(12, "1", "10", "3.6", "180")});
    const qint64 stored = db.scalar("SELECT max(finterid) FROM icstockbill WHERE ftrantype = 2").toLongLong();
    settings = billtest::librarySettings(db, bills::kPurchaseReceipt);
    settings.billCaption = QStringLiteral("进货单");
    auto shown = billtest::openWindow(settings, stored);
    EXPECT_EQ(shown->windowTitle(), QStringLiteral("进货单修改"));
    closeDiscarding(*shown, box);

    // a saved money receipt shows and reopens as a change
    auto w = typedMoneyReceipt();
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

// A customer picked with F7 stays picked whatever the box shows: opening and closing the 编辑 menu,
// Tab and Enter accept it, and F7 again searches its code; the same for a field whose stored value
// ends in the name (type 5).
TEST_F(BillWindowKeysTest, APickedHeaderRecordStaysPicked) {
    const QString name = QStringLiteral("上海美家建材有限公司");
    for (int fieldType : {1, 5}) {
        SCOPED_TRACE(fieldType);
        db.exec("UPDATE tblBillInfo SET FFieldType = ? WHERE fTypeId = 13 AND fFieldName = 'fcustomerid'",
                {fieldType});
        kv::MsgBoxScript box;
        auto w = window(bills::kDeliveryNotice);
        QStringList searched;
        w->pick = [&](int, int, const QString& text, bool, QString* key, QString* code) {
            searched << text;
            *key = QStringLiteral("21");
            *code = QStringLiteral("01.001");
            return true;
        };
        bills::HeadEdit* customer = fieldOfClass(*w, 1);
        ASSERT_NE(customer, nullptr);
        const QString stored =
            fieldType == 5 ? QStringLiteral("21,%,") + name : QStringLiteral("21,%,01.001");
        customer->edit()->setFocus();
        press(Qt::Key_F7);
        EXPECT_EQ(customer->text(), QStringLiteral("01.001"));
        for (Qt::Key leave : {Qt::Key_Tab, Qt::Key_Return}) {
            customer->edit()->setFocus();
            press(Qt::Key_E, Qt::AltModifier);
            ASSERT_NE(QApplication::activePopupWidget(), nullptr);
            press(Qt::Key_Escape);
            press(Qt::Key_Escape);
            press(leave);
            EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
            EXPECT_FALSE(billtest::focusIsIn(customer));
            EXPECT_EQ(customer->text(), name);
            EXPECT_EQ(customer->fItemId, stored);
        }
        customer->edit()->setFocus();
        press(Qt::Key_F7);
        EXPECT_EQ(searched.last(), QStringLiteral("01.001"));
        closeDiscarding(*w, box);
    }
}

// Records picked with F7 into the line cells (the item, a storage location, a colour) stay picked
// through the 编辑 menu opened and closed, Tab moves on, and F7 again searches the picked code.
TEST_F(BillWindowKeysTest, APickedLineRecordStaysPicked) {
    kv::MsgBoxScript box;
    auto w = window(bills::kPurchaseReceipt);
    const QMap<int, QPair<QString, QString>> records{{3, {QStringLiteral("12"), QStringLiteral("01.001")}},
                                                     {10, {QStringLiteral("60"), QStringLiteral("01")}},
                                                     {11, {QStringLiteral("71"), QStringLiteral("02")}}};
    QStringList searched;
    w->pick = [&](int, int classId, const QString& text, bool, QString* key, QString* code) {
        searched << text;
        *key = records.value(classId).first;
        *code = records.value(classId).second;
        return !key->isEmpty();
    };
    const int item = w->layout().roleColumn(bills::RoleItem);
    const int place = w->layout().fieldColumn("fstockplaceid");
    const int colour = w->layout().fieldColumn("fsb");
    ASSERT_GT(place, 0);
    ASSERT_GT(colour, 0);
    w->grid()->setFocus();
    for (const auto& [col, id, code] :
         {std::tuple{item, 12, QStringLiteral("01.001")}, std::tuple{place, 60, QStringLiteral("01")},
          std::tuple{colour, 71, QStringLiteral("02")}}) {
        SCOPED_TRACE(col);
        w->grid()->setCurrentIndex(w->gridModel()->index(0, col - 1));
        press(Qt::Key_F7);
        press(Qt::Key_E, Qt::AltModifier);
        ASSERT_NE(QApplication::activePopupWidget(), nullptr);
        press(Qt::Key_Escape);
        press(Qt::Key_Escape);
        ASSERT_TRUE(billtest::focusIsIn(w->grid()));
        press(Qt::Key_Tab);
        EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
        EXPECT_NE(w->grid()->currentIndex().column(), col - 1);
        EXPECT_EQ(w->lines().cell(1, col).id, QString::number(id));
        w->grid()->setCurrentIndex(w->gridModel()->index(0, col - 1));
        press(Qt::Key_F7);
        EXPECT_EQ(searched.last(), code);
    }
    // text being typed into a cell survives the menu, and the keyboard comes back to the grid
    const int memo = w->layout().fieldColumn("fmemory");
    w->grid()->setCurrentIndex(w->gridModel()->index(0, memo - 1));
    typeKeys(QStringLiteral("ab"));
    press(Qt::Key_E, Qt::AltModifier);
    press(Qt::Key_Escape);
    press(Qt::Key_Escape);
    EXPECT_TRUE(billtest::focusIsIn(w->grid()));
    typeKeys(QStringLiteral("c"));
    press(Qt::Key_Return);
    EXPECT_EQ(w->lines().text(1, memo), QStringLiteral("abc"));
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
    closeDiscarding(*w, box);
}

// Arrows move between cells, committing what was typed; typing in a cell reached by arrows, Tab or
// Enter replaces its value; F2 or a double click edits inside it, where the arrows move the cursor.
TEST_F(BillWindowKeysTest, ArrowsMoveBetweenCellsAndTypingReplaces) {
    kv::MsgBoxScript box;
    auto w = window(bills::kPurchaseReceipt);
    const int item = w->layout().roleColumn(bills::RoleItem);
    const int qty = w->layout().roleColumn(bills::RoleQuantity);
    const int price = w->layout().roleColumn(bills::RoleUnitPrice);
    const int amount = w->layout().roleColumn(bills::RoleAmount);
    const auto column = [&] { return w->grid()->currentIndex().column() + 1; };
    const auto figure = [&](int col) { return kv::Decimal::parse(w->lines().text(1, col)); };
    w->grid()->setFocus();
    w->grid()->setCurrentIndex(w->gridModel()->index(0, item - 1));
    typeKeys(QStringLiteral("02.001"));
    for (int i = 0; i < 20 && column() != qty; ++i) press(Qt::Key_Return);
    ASSERT_EQ(column(), qty);
    typeKeys(QStringLiteral("8"));
    press(Qt::Key_Right);
    ASSERT_EQ(column(), price);
    typeKeys(QStringLiteral("25"));
    press(Qt::Key_Down);
    EXPECT_EQ(w->grid()->currentIndex().row(), 1);
    EXPECT_EQ(figure(qty), kv::Decimal(8));
    EXPECT_EQ(figure(price), kv::Decimal(25));
    EXPECT_EQ(figure(amount), kv::Decimal(200));

    // back by arrows: the typed figures replace the old ones
    press(Qt::Key_Up);
    press(Qt::Key_Left);
    ASSERT_EQ(column(), qty);
    typeKeys(QStringLiteral("9"));
    press(Qt::Key_Right);
    ASSERT_EQ(column(), price);
    typeKeys(QStringLiteral("30"));
    press(Qt::Key_Return);
    EXPECT_EQ(figure(qty), kv::Decimal(9));
    EXPECT_EQ(figure(price), kv::Decimal(30));
    EXPECT_EQ(figure(amount), kv::Decimal(270));

    // F2 edits inside the value: the arrows move the cursor there, not the cell
    press(Qt::Key_Left);
    ASSERT_EQ(column(), price);
    press(Qt::Key_F2);
    typeKeys(QStringLiteral("5"));
    press(Qt::Key_Left);
    typeKeys(QStringLiteral("0"));
    ASSERT_EQ(column(), price);
    press(Qt::Key_Return);
    EXPECT_EQ(figure(price), kv::Decimal(3005));
    EXPECT_EQ(figure(amount), kv::Decimal(27045));

    // so does a double click
    w->grid()->setCurrentIndex(w->gridModel()->index(0, qty - 1));
    const QRect cell = w->grid()->visualRect(w->gridModel()->index(0, qty - 1));
    QTest::mouseClick(w->grid()->viewport(), Qt::LeftButton, {}, cell.center());  // its first press
    QTest::mouseDClick(w->grid()->viewport(), Qt::LeftButton, {}, cell.center());
    typeKeys(QStringLiteral("0"));
    press(Qt::Key_Return);
    EXPECT_EQ(figure(qty), kv::Decimal(90));
    EXPECT_EQ(figure(amount), kv::Decimal(270450));

    // Delete or Backspace on a cell clears it
    const int memo = w->layout().fieldColumn("fmemory");
    for (Qt::Key clear : {Qt::Key_Delete, Qt::Key_Backspace}) {
        w->grid()->setCurrentIndex(w->gridModel()->index(0, memo - 1));
        typeKeys(QStringLiteral("note"));
        press(Qt::Key_Return);
        ASSERT_EQ(w->lines().text(1, memo), QStringLiteral("note"));
        w->grid()->setCurrentIndex(w->gridModel()->index(0, memo - 1));
        press(clear);
        press(Qt::Key_Return);
        EXPECT_EQ(w->lines().text(1, memo), QString()) << int(clear);
    }
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
    closeDiscarding(*w, box);
}

// A header field, its caption and look-up button included, stands where its layout puts it and as wide
// as the layout says, as the designer's box that wrote it: in every kind's seeded layout, and in one
// whose fields touch, which do not overlap. Each caption shows whole.
TEST_F(BillWindowKeysTest, HeaderFieldsStandWhereAndAsWideAsTheirLayoutSays) {
    kv::MsgBoxScript box;
    const auto expectPlaced = [](bills::BillWindow& w) {
        for (const bills::HeaderFieldDef& h : w.layout().header) {
            if (!h.visible) continue;
            SCOPED_TRACE(h.caption.toStdString());
            const bills::HeadEdit* f = w.headerField(h.index);
            ASSERT_NE(f, nullptr);
            const QRect at = f->geometry();
            EXPECT_EQ(at.topLeft(), QPoint(h.left / kvui::kTwipsPerPixel, h.top / kvui::kTwipsPerPixel));
            EXPECT_EQ(at.width(), h.width / kvui::kTwipsPerPixel);
            const auto* caption = f->findChild<QLabel*>();
            ASSERT_NE(caption, nullptr);
            EXPECT_GE(caption->width(), caption->sizeHint().width());
            EXPECT_LE(f->edit()->geometry().right(), f->width());
            if (h.isLookup()) {
                EXPECT_LE(f->lookUpButton()->geometry().right(), f->width());
            }
        }
    };
    for (const bills::BillKindDef& k : bills::allBillKinds()) {
        if (k.kind == bills::kOpening) continue;
        SCOPED_TRACE(k.kind);
        auto w = window(k.kind);
        expectPlaced(*w);
        closeDiscarding(*w, box);
    }
    // the sales issue's first two fields side by side, touching as two boxes in the designer
    db.exec("UPDATE tblBillInfo SET fLeft = 0, fTop = 120, fWidth = 3600 WHERE fTypeId = 3 AND fIndex = 1");
    db.exec(
        "UPDATE tblBillInfo SET fLeft = 3600, fTop = 120, fWidth = 3600 WHERE fTypeId = 3 AND fIndex = 2");
    auto w = window(bills::kSalesIssue);
    expectPlaced(*w);
    EXPECT_EQ(w->headerField(1)->geometry().right() + 1, w->headerField(2)->geometry().left());
    EXPECT_EQ(w->headerField(1)->width(), 240);
    closeDiscarding(*w, box);
}

// A click, or a double click, on a line below a line without an item is refused: the cursor stays where
// it was, and so do the highlight and what the keys type; in the frozen columns too. A click the window
// takes moves both.
TEST_F(BillWindowKeysTest, ARefusedClickLeavesTheHighlightWithTheCursor) {
    struct Case {
        const char* what;
        bool frozen;
        bool twice;
    };
    const Case cases[] = {{"a click", false, false},
                          {"a double click", false, true},
                          {"a click in the frozen columns", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kv::MsgBoxScript box;
        auto w = window(bills::kPurchaseReceipt);
        const int item = w->layout().roleColumn(bills::RoleItem);
        const int memo = w->layout().fieldColumn("fmemory");
        ASSERT_EQ(item, 1);
        w->askText = [](const QString&, const QString&) {
            return std::optional<QString>(QStringLiteral("2"));
        };
        if (c.frozen) w->menuAction("MenuLockCols")->trigger();
        QTableView* clicked = c.frozen ? w->frozenGrid() : static_cast<QTableView*>(w->grid());
        const int column = c.frozen ? item : memo;
        auto* m = w->gridModel();
        const QModelIndex cursor = m->index(0, column - 1);
        w->grid()->setFocus();
        w->grid()->setCurrentIndex(cursor);
        const QPoint below = clicked->visualRect(m->index(2, column - 1)).center();
        QTest::mouseClick(clicked->viewport(), Qt::LeftButton, {}, below);
        if (c.twice) QTest::mouseDClick(clicked->viewport(), Qt::LeftButton, {}, below);
        EXPECT_EQ(w->grid()->currentIndex(), cursor);
        EXPECT_EQ(w->grid()->selectionModel()->selectedIndexes(), QModelIndexList{cursor});
        // no cell's editor opened
        for (QTableView* v : {static_cast<QTableView*>(w->grid()), w->frozenGrid()})
            for (const QLineEdit* e : v->viewport()->findChildren<QLineEdit*>()) EXPECT_FALSE(e->isVisible());
        // the keys go where the highlight is
        press(Qt::Key_F2);
        typeKeys(column == item ? QStringLiteral("02.001") : QStringLiteral("07"));
        press(Qt::Key_Return);
        if (column == item) {
            EXPECT_TRUE(w->lines().hasItem(1));
        } else {
            EXPECT_EQ(w->lines().text(1, column), QStringLiteral("07"));
        }
        EXPECT_EQ(w->lines().text(3, column), QString());

        // below a line with an item the click is taken, and the highlight goes with it
        if (!w->lines().hasItem(1)) {
            w->grid()->setFocus();
            w->grid()->setCurrentIndex(m->index(0, item - 1));
            press(Qt::Key_F2);
            typeKeys(QStringLiteral("02.001"));
            press(Qt::Key_Return);
        }
        ASSERT_TRUE(w->lines().hasItem(1));
        const QModelIndex next = m->index(1, column - 1);
        QTest::mouseClick(clicked->viewport(), Qt::LeftButton, {}, clicked->visualRect(next).center());
        EXPECT_EQ(w->grid()->currentIndex(), next);
        EXPECT_EQ(w->grid()->selectionModel()->selectedIndexes(), QModelIndexList{next});
        closeDiscarding(*w, box);
    }
}

// 审核 has a key of the window's own, named in its button's tooltip and used by no other command of
// any kind's window; a bill not yet saved is refused as the button refuses it.
TEST_F(BillWindowKeysTest, AKeyAuditsTheBillShown) {
    kv::MsgBoxScript box;
    for (const bills::BillKindDef& k : bills::allBillKinds()) {
        if (k.kind == bills::kOpening) continue;
        auto w = window(k.kind);
        QAction* check = w->toolbarAction(QStringLiteral("Check"));
        ASSERT_NE(check, nullptr);
        EXPECT_EQ(check->shortcut(), QKeySequence(Qt::Key_F9)) << k.kind;
        EXPECT_TRUE(check->toolTip().contains(QStringLiteral("F9"))) << k.kind;
        QMap<QString, QString> keys;
        for (QAction* a : w->findChildren<QAction*>())
            for (const QKeySequence& seq : a->shortcuts()) {
                EXPECT_FALSE(keys.contains(seq.toString()))
                    << k.kind << " " << seq.toString().toStdString() << " " << a->text().toStdString();
                keys.insert(seq.toString(), a->text());
            }
        closeDiscarding(*w, box);
    }

    auto w = typedMoneyReceipt();
    press(Qt::Key_F9);
    EXPECT_EQ(box.last(), QStringLiteral("请先保存单据!"));
    press(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(box.last(), QStringLiteral("数据保存成功！"));
    w->moneyFields()->memory()->setFocus();
    press(Qt::Key_F9);
    EXPECT_EQ(box.last(), bills::BillStateService::successText(bills::BillOp::Audit));
    EXPECT_EQ(db.scalar("SELECT fstatus FROM tblMoney WHERE finterid = ?", {w->currentBillId()}).toInt(), 1);
    EXPECT_TRUE(w->checkStamp()->isVisible());
    w->close();
}

// 保存 on an audited bill of any kind says why it cannot be saved, by key and by its button alike.
TEST_F(BillWindowKeysTest, SavingAnAuditedBillSaysWhy) {
    kv::addDemoBills(db);
    // the kinds the demo company has no bill of
    const bills::SaveContext ctx = billtest::saveContext();
    bills::BillHeaderInput invoice;
    invoice.date = QDate(2026, 1, 5);
    invoice.fields << bills::ColumnValue{QStringLiteral("fcustomerid"), 21};
    bills::BillLineInput raw;
    raw.columns << bills::ColumnValue{QStringLiteral("fitemid"), 15}
                << bills::ColumnValue{QStringLiteral("fqty2"), kv::Decimal(6)}
                << bills::ColumnValue{QStringLiteral("fprice"), kv::Decimal(25)};
    ASSERT_TRUE(
        bills::BillSaveService(db, *bills::billKind(bills::kSalesInvoice), ctx).insert(invoice, {raw}).ok);
    bills::BillHeaderInput adjust;
    adjust.date = QDate(2026, 1, 5);
    adjust.fields << bills::ColumnValue{QStringLiteral("fstockid1"), 1};
    bills::BillLineInput amount;
    amount.columns << bills::ColumnValue{QStringLiteral("fitemid"), 12}
                   << bills::ColumnValue{QStringLiteral("famount"), kv::Decimal(100)};
    ASSERT_TRUE(
        bills::BillSaveService(db, *bills::billKind(bills::kAmountAdjust), ctx).insert(adjust, {amount}).ok);

    kv::MsgBoxScript box;
    const QString why = QStringLiteral("该单据已经审核,不能修改,操作不成功");
    for (const bills::BillKindDef& k : bills::allBillKinds()) {
        if (k.kind == bills::kOpening) continue;
        SCOPED_TRACE(k.kind);
        const QString ofKind =
            bills::sharesHeaderTable(k) ? QStringLiteral(" AND ftrantype = %1").arg(k.kind) : QString();
        const qint64 id = db.scalar(QStringLiteral("SELECT min(finterid) FROM %1 WHERE fcancellation = 0%2")
                                        .arg(k.headerTable, ofKind))
                              .toLongLong();
        ASSERT_GT(id, 0);
        if (db.scalar(QStringLiteral("SELECT fstatus FROM %1 WHERE finterid = ?").arg(k.headerTable), {id})
                .toInt() == 0) {
            ASSERT_TRUE(bills::BillStateService(db, k, 1).run(bills::BillOp::Audit, {id}).ok);
        }
        settings = billtest::librarySettings(db, k.kind);
        auto w = billtest::openWindow(settings, id);
        billtest::activate(w.get());
        ASSERT_TRUE(w->checkStamp()->isVisible());
        box.clear();
        press(Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(box.texts(), QStringList{why});
        EXPECT_EQ(box.shown().value(0).icon, QMessageBox::Warning);
        box.clear();
        w->toolbarAction(QStringLiteral("Save"))->trigger();
        EXPECT_EQ(box.texts(), QStringList{why});
        w->close();
    }
}

// On a 1280×800 screen every bill window with lines opens within the screen and shows the column
// 金额 whole, a large amount and its 合计 included, without scrolling.
TEST_F(BillWindowKeysTest, WindowsOpenShowingTheAmountAndItsTotalWhole) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(QGuiApplication::primaryScreen()->size(), QSize(1280, 800));
    kv::MsgBoxScript box;
    for (const bills::BillKindDef& k : bills::allBillKinds()) {
        if (k.kind == bills::kOpening || bills::isHeaderOnly(k)) continue;
        SCOPED_TRACE(k.kind);
        auto w = window(k.kind);
        // the invoice's amount is its amount with tax
        const int amount = w->layout().roleColumn(bills::RoleAmount)
                               ? w->layout().roleColumn(bills::RoleAmount)
                               : w->layout().roleColumn(bills::RoleTaxAmount);
        ASSERT_GT(amount, 0);
        ASSERT_TRUE(
            billtest::typeCell(*w, 1, w->layout().roleColumn(bills::RoleItem), QStringLiteral("02.001")));
        billtest::typeCell(*w, 1, amount, QStringLiteral("999899000.01"));
        billtest::typeCell(*w, 2, w->layout().roleColumn(bills::RoleItem), QStringLiteral("02.002"));
        billtest::typeCell(*w, 2, amount, QStringLiteral("899899000.02"));
        QCoreApplication::processEvents();
        EXPECT_TRUE(screen.contains(w->frameGeometry())) << w->frameGeometry().width();
        for (QTableView* v : {static_cast<QTableView*>(w->grid()), w->totalsGrid()}) {
            const QModelIndex i = v->model()->index(0, amount - 1);
            const QString text = i.data().toString();
            ASSERT_FALSE(text.isEmpty());
            const int x = v->columnViewportPosition(amount - 1);
            EXPECT_GE(x, 0);
            EXPECT_LE(x + v->columnWidth(amount - 1), v->viewport()->width()) << text.toStdString();
            // the text and the cell's margins
            EXPECT_LE(v->fontMetrics().horizontalAdvance(text) + 8, v->columnWidth(amount - 1))
                << text.toStdString();
        }
        EXPECT_EQ(w->totalsGrid()->model()->index(0, amount - 1).data().toString(),
                  QStringLiteral("1899798000.03"));
        closeDiscarding(*w, box);
    }
}

// Shift+Tab from the lines walks round the window and never into the read-only 合计 row, and the totals
// stay under their columns wherever the keyboard or a click on the totals moves them.
TEST_F(BillWindowKeysTest, TheTotalsRowTakesNoFocusAndStaysUnderItsColumns) {
    for (int kind : {bills::kSalesOrder, bills::kPurchaseReceipt, bills::kSalesIssue}) {
        SCOPED_TRACE(kind);
        kv::MsgBoxScript box;
        auto w = window(kind);
        // narrower than the lines, so that they scroll
        w->resize(640, w->height());
        QCoreApplication::processEvents();
        QTableView* grid = w->grid();
        QTableView* totals = w->totalsGrid();
        const auto inTotals = [&] {
            QWidget* f = QApplication::focusWidget();
            return f && (f == totals || totals->isAncestorOf(f));
        };
        // the first column of the lines whose left edge both grids show, and where each shows it
        const auto edges = [&] {
            const int c = grid->columnAt(grid->viewport()->width() / 2);
            const auto left = [&](QTableView* v) {
                return v->viewport()->mapTo(w.get(), QPoint(v->columnViewportPosition(c), 0)).x();
            };
            return std::pair{left(grid), left(totals)};
        };
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, 0));
        QStringList walked;
        for (int i = 0; i < 12; ++i) {
            press(Qt::Key_Backtab);
            QWidget* f = QApplication::focusWidget();
            walked << (f ? f->objectName() : QString());
            EXPECT_FALSE(inTotals()) << walked.join(u' ').toStdString();
        }
        EXPECT_EQ(grid->horizontalScrollBar()->value(), totals->horizontalScrollBar()->value());
        // along the first line to its last cell: the lines scroll and the totals with them
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, 0));
        for (int i = 0; i < grid->model()->columnCount(); ++i) press(Qt::Key_Tab);
        ASSERT_GT(grid->horizontalScrollBar()->value(), 0);
        EXPECT_EQ(edges().first, edges().second);
        // nor does a click on a total or the wheel turned sideways over the totals
        grid->horizontalScrollBar()->setValue(0);
        const QPoint lastTotal(totals->viewport()->width() - 2, totals->rowViewportPosition(0) + 2);
        QTest::mouseClick(totals->viewport(), Qt::LeftButton, {}, lastTotal);
        EXPECT_EQ(edges().first, edges().second);
        QWheelEvent sideways(lastTotal, totals->viewport()->mapToGlobal(lastTotal), QPoint(), QPoint(-120, 0),
                             Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(totals->viewport(), &sideways);
        EXPECT_GT(totals->horizontalScrollBar()->value(), 0);
        EXPECT_EQ(edges().first, edges().second);
        EXPECT_EQ(grid->horizontalScrollBar()->value(), totals->horizontalScrollBar()->value());
        EXPECT_FALSE(inTotals());
        closeDiscarding(*w, box);
    }
}

}  // namespace
