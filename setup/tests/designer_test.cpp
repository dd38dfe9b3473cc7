#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>

#include "bills/framework/billkind.h"
#include "bills/framework/billlayout.h"
#include "bills/framework/layoutprofile.h"
#include "bills/framework/window/billlibrary.h"
#include "bills/framework/window/billwindow.h"
#include "bills/framework/window/headedit.h"
#include "common/connection.h"
#include "common/msgbox.h"
#include "common/session.h"
#include "common/testsupport/fixeddialog.h"
#include "common/testsupport/kvtest.h"
#include "setup/clsostrelsetup.h"
#include "setup/designer/designsurface.h"
#include "setup/designer/frmmainbillself.h"
#include "setup/designer/frmmainbillselfa.h"
#include "setup/designer/frmmainbillselfb.h"
#include "setup/designer/propertygrid.h"
#include "setup/frmerrormessage.h"

using namespace vusksetup;
using A = FrmMainBillSelfA;
using B = FrmMainBillSelfB;

namespace {

// Runs `fn` on the modal window named `name` once it is shown.
void whenModal(const QString& name, std::function<void(QWidget*)> fn) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, name, fn] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w->objectName() != name) return;
        timer->stop();
        timer->deleteLater();
        fn(w);
    });
    timer->start();
}

// The rows of a property grid that are shown.
QList<int> shownRows(const PropertyGrid& g) {
    QList<int> out;
    for (int r = 1; r <= g.rowCount(); ++r)
        if (g.isRowShown(r)) out << r;
    return out;
}

// What the main program passes for each kind.
DesignerCall callFor(int kind) {
    switch (kind) {
        case 2:
            return {2, QStringLiteral("采购入库单"), QStringLiteral("vCGIn"), QStringLiteral("A")};
        case 13:
            return {13, QStringLiteral("发货通知单"), QStringLiteral("vSaleNotice"), QStringLiteral("L")};
        case 15:
            return {15, QStringLiteral("收款单"), QStringLiteral("vMoneyIn"), QStringLiteral("I")};
        case 16:
            return {16, QStringLiteral("销售发票"), QStringLiteral("vSaleFP"), QStringLiteral("G")};
        default:
            return {};
    }
}

class DesignerTest : public ::testing::Test {
protected:
    void SetUp() override {
        set = std::make_unique<kvtest::AccountSet>(kv::AccountTemplate::Demo);
        db = set->open();
        saved = kv::session();
        kv::Session& s = kv::session();
        s = kv::Session{};
        s.userId = 1;
        s.userName = QStringLiteral("管理员");
        s.isAdmin = true;
        s.currentYear = 2026;
        s.currentPeriod = 1;
    }
    void TearDown() override {
        kv::session() = saved;
        db.close();
        set.reset();
    }

    std::unique_ptr<FrmMainBillSelf> open(int kind) {
        auto w = std::make_unique<FrmMainBillSelf>(bills::layoutProfile(kind)->family, callFor(kind), &db);
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        return w;
    }

    // The kind's layout rows as text.
    QStringList layoutRows(int kind) {
        QStringList out;
        for (const char* sql :
             {"SELECT fIndex, FCaption, fFieldName, FCanNull, FFieldType, fItemClassId, fLeft, fTop, fWidth, "
              "fTabIndex, fIsVisible FROM tblBillInfo WHERE fTypeId = ? ORDER BY fIndex",
              "SELECT fCol, FCaption, FFieldName, fType, FFieldType, fColId, fWidth, fSystemTypeId FROM "
              "tblBillInfoEntry WHERE fTypeId = ? ORDER BY fCol"})
            for (const QVariantList& r : db.select(QString::fromLatin1(sql), {kind})) {
                QStringList cells;
                for (const QVariant& v : r) cells << v.toString();
                out << cells.join(u'|');
            }
        return out;
    }

    std::unique_ptr<kvtest::AccountSet> set;
    kv::Database db;
    kv::Session saved;
};

// The purchase receipt gets a car number dragged beside its warehouse and a date column moved to
// the 15th place; its bill window then shows both there.
TEST_F(DesignerTest, PurchaseReceiptDesignerReshapesTheReceiptWindow) {
    kv::MsgBoxScript box;
    auto w = open(2);
    EXPECT_EQ(w->objectName(), QStringLiteral("frmMainBillSelf"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("单据自定义"));
    EXPECT_EQ(w->lblTitle->text(), QStringLiteral("采购入库单单据自定义"));
    ASSERT_NE(w->box(1), nullptr);
    ASSERT_NE(w->box(2), nullptr);
    EXPECT_EQ(w->box(1)->text(), QStringLiteral("供应商："));
    EXPECT_EQ(w->box(2)->text(), QStringLiteral("收货仓库："));
    EXPECT_EQ(w->box(2)->leftTwips(), 5100);
    EXPECT_EQ(w->box(2)->topTwips(), 120);
    EXPECT_EQ(w->box(2)->pos(), QPoint(340, 8));
    ASSERT_EQ(w->fps1->columnCount(), 16);
    QString letters;
    for (int c = 0; c < 16; ++c) letters += w->fps1->item(w->fps1->rowCount() - 1, c)->text();
    EXPECT_EQ(letters, QStringLiteral("ABCDEFGHIJKLMNOP"));

    // Ctrl+A: No adds nothing and uses no number, Yes adds field 3
    w->box(1)->setFocus();
    box.answer(QMessageBox::No);
    QTest::keyClick(w->box(1), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(box.last(), QStringLiteral("确定要新增主表信息吗?"));
    EXPECT_EQ(w->box(3), nullptr);
    EXPECT_EQ(w->design().nextHeaderIndex(), 3);
    box.answer(QMessageBox::Yes);
    QTest::keyClick(w->box(1), Qt::Key_A, Qt::ControlModifier);
    ASSERT_NE(w->box(3), nullptr);
    EXPECT_EQ(w->box(3)->text(), QStringLiteral("自定义项目:"));
    EXPECT_EQ(w->box(3)->leftTwips(), 200);
    EXPECT_EQ(w->box(3)->topTwips(), 800);
    const DesignHeaderField* car = w->headerField(3);
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->tabIndex, 2);
    EXPECT_EQ(car->fieldName, QStringLiteral("fMainSelfAA3"));

    // its dialog: the name is locked; caption "车号:", no look-up
    bool dialogRan = false;
    whenModal(QStringLiteral("frmMainBillSelfA"), [&](QWidget* d) {
        auto* a = static_cast<A*>(d);
        dialogRan = true;
        EXPECT_EQ(a->windowTitle(), QStringLiteral("单据自定义(主表)"));
        EXPECT_EQ(a->fps1->value(A::rFieldName), QStringLiteral("fMainSelfAA3"));
        EXPECT_TRUE(a->fps1->isLocked(A::rFieldName));
        a->fps1->setValue(A::rCaption, QStringLiteral("车号:"));
        a->pick(A::rKind, 0);
        EXPECT_FALSE(a->fps1->isRowShown(A::rAccounting));
        EXPECT_FALSE(a->fps1->isRowShown(A::rBaseData));
        a->actSave->trigger();
    });
    QTest::mouseDClick(w->box(3), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(dialogRan);
    EXPECT_EQ(box.last(), QStringLiteral("保存成功!"));
    EXPECT_EQ(w->box(3)->text(), QStringLiteral("车号:"));
    EXPECT_EQ(car->caption, QStringLiteral("车号:"));

    // dragged right of the warehouse, then widened by its handle
    FieldBox* b = w->box(3);
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(b, QPoint(10 + 555, 10 + 20));
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(car->left, 200 + 555 * 15);
    EXPECT_EQ(car->top, 800 + 20 * 15);
    EXPECT_EQ(b->pos(), QPoint((200 + 555 * 15) / 15, (800 + 20 * 15) / 15));
    const int edge = b->width() - 2;
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(edge, 10));
    QTest::mouseMove(b, QPoint(edge + 20, 10));
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(edge + 20, 10));
    EXPECT_EQ(car->width, 1755 + 20 * 15);
    EXPECT_EQ(car->left, 200 + 555 * 15);

    // a line column Q, made a date
    box.answer(QMessageBox::Yes);
    w->MenuInsertBillEntry->trigger();
    EXPECT_EQ(box.last(), QStringLiteral("确定要新增分录信息吗?"));
    ASSERT_EQ(w->fps1->columnCount(), 17);
    EXPECT_EQ(w->fps1->horizontalHeaderItem(16)->text(), QStringLiteral("自定义分录"));
    EXPECT_EQ(w->fps1->item(w->fps1->rowCount() - 1, 16)->text(), QStringLiteral("Q"));
    EXPECT_EQ(w->design().lines[16].fieldName, QStringLiteral("fEntrySelfBA17"));
    dialogRan = false;
    whenModal(QStringLiteral("frmMainBillSelfB"), [&](QWidget* d) {
        auto* l = static_cast<B*>(d);
        dialogRan = true;
        EXPECT_EQ(l->windowTitle(), QStringLiteral("单据自定义(分录)"));
        EXPECT_EQ(l->column(), 17);
        l->fps1->setValue(B::rCaption, QStringLiteral("生产日期"));
        l->pick(B::rType, 3);
        for (int r : {B::rDecimals, B::rMultiRows, B::rSum, B::rRed})
            EXPECT_FALSE(l->fps1->isRowShown(r)) << r;
        EXPECT_TRUE(l->fps1->isRowShown(B::rFormula));
        l->actSave->trigger();
        l->actExit->trigger();
    });
    w->fps1->setFocus();
    w->fps1->setCurrentCell(0, 16);
    w->MenuSetupInfo->trigger();
    EXPECT_TRUE(dialogRan);
    EXPECT_EQ(w->design().lines[16].dataType, 6);
    EXPECT_EQ(w->fps1->horizontalHeaderItem(16)->text(), QStringLiteral("生产日期"));

    // Ctrl+P: 16th, with the width of place 16
    const int width16 = w->fps1->columnWidth(15);
    const double stored16 = w->design().lines[15].width;
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->fps1->setFocus();
    QTest::keyClick(w->fps1, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(w->design().lines[15].fieldName, QStringLiteral("fEntrySelfBA17"));
    EXPECT_EQ(w->design().lines[15].width, stored16);
    EXPECT_EQ(w->fps1->columnWidth(15), width16);
    EXPECT_EQ(w->fps1->currentColumn(), 15);
    EXPECT_EQ(w->fps1->horizontalHeaderItem(15)->text(), QStringLiteral("生产日期"));

    // saved once: then nothing can be edited
    w->actSave->trigger();
    EXPECT_EQ(box.last(), QStringLiteral("数据保存成功!"));
    EXPECT_FALSE(w->actSave->isEnabled());
    EXPECT_TRUE(w->isReadOnly());
    EXPECT_TRUE(w->box(3)->isReadOnly());
    EXPECT_FALSE(w->addMainInfo());
    EXPECT_EQ(layoutRows(2).value(2), QStringLiteral("3|车号:|fMainSelfAA3|0|0|0|8525|1100|2055|2|1"));
    EXPECT_EQ(
        db.scalar("SELECT fCol FROM tblBillInfoEntry WHERE fTypeId = 2 AND FFieldName = 'fEntrySelfBA17'")
            .toInt(),
        16);
    EXPECT_EQ(
        db.scalar("SELECT fType FROM tblBillInfoEntry WHERE fTypeId = 2 AND FFieldName = 'fEntrySelfBA17'")
            .toInt(),
        6);
    // Ctrl+X closes, also from a box, and asks nothing
    box.clear();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->box(3)->setFocus();
    QTest::keyClick(w->box(3), Qt::Key_X, Qt::ControlModifier);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(box.texts().isEmpty());
    w.reset();

    // the purchase receipt window
    bills::LibrarySettings settings;
    settings.kind = *bills::billKind(2);
    settings.billCaption = settings.kind.caption;
    settings.periodStartDate = QStringLiteral("2026-01-01");
    settings.db = &db;
    bills::BillWindow bill(settings);
    bill.open({});
    ASSERT_NE(bill.headerField(3), nullptr);
    EXPECT_EQ(bill.headerField(3)->caption(), QStringLiteral("车号:"));
    EXPECT_EQ(bill.headerField(3)->pos(), QPoint(8525 / 15, 1100 / 15));
    // as wide as the box it was given, its caption within
    EXPECT_EQ(bill.headerField(3)->width(), 2055 / 15);
    EXPECT_EQ(bill.layout().fieldColumn(QStringLiteral("fEntrySelfBA17")), 16);
    EXPECT_EQ(bill.layout().column(16)->type, 6);
}

// The line dialog: each choice shows the rows that apply and saves what the column becomes.
TEST_F(DesignerTest, LineDialogChoicesShowTheirRowsAndSaveTheColumn) {
    struct Saved {
        int kind, classId, type, decimals, multi, sum, red;
        QString formula;
    };
    const QString firstAccounting = readClassLists(db).accounting.value(0).second;
    ASSERT_FALSE(firstAccounting.isEmpty());
    const int accounting = firstAccounting.toInt();
    struct Case {
        const char* what;
        std::function<int(FrmMainBillSelf&)> column;  // prepares the design, gives the column
        QList<QPair<int, int>> picks;                 // row, position
        QList<int> shown;
        Saved saved;
    };
    auto added = [](FrmMainBillSelf& w) {
        w.design().addLineColumn();
        return int(w.design().lines.size());
    };
    auto fqty = [](FrmMainBillSelf& w) {  // number, 2 decimals, summed, red
        w.design().lines[6].formula = QStringLiteral("I#/J#");
        w.design().lines[6].multiRows = 1;
        return 7;
    };
    auto percent = [](FrmMainBillSelf& w) {
        DesignLineColumn& c = w.design().lines[14];
        c.dataType = 7;
        c.formula = QStringLiteral("K#/M#");
        c.numberDec = 2;
        return 15;
    };
    const QList<int> all = {1, 2, 3, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    const Case cases[] = {
        {"a new column, unchanged",
         added,
         {},
         {1, 2, 3, 6, 8, 9, 12, 13, 14, 15, 16, 17, 18},
         {0, 0, 3, 0, 0, 0, 0, ""}},
        {"a new column made a date",
         added,
         {{B::rType, 3}},
         {1, 2, 3, 6, 9, 12, 13, 14, 15, 16, 17, 18},
         {0, 0, 6, 0, 0, 0, 0, ""}},
        {"a number column unchanged",
         fqty,
         {},
         {1, 2, 3, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18},
         {0, 0, 2, 2, 1, 1, 1, "I#/J#"}},
        {"a number column made an accounting-item look-up",
         fqty,
         {{B::rKind, 1}},
         {1, 2, 3, 4, 12, 13, 14, 15, 16, 17, 18},
         {1, accounting, 3, 0, 0, 0, 0, ""}},
        {"and back to none", fqty, {{B::rKind, 1}, {B::rKind, 0}}, all, {0, 0, 3, 0, 0, 0, 0, ""}},
        {"a percent column made an integer",
         percent,
         {{B::rType, 0}},
         {1, 2, 3, 6, 7, 10, 11, 12, 13, 14, 15, 16, 17, 18},
         {0, 0, 1, 2, 0, 0, 0, "K#/M#"}},
        {"a kind and a type the lists lack",
         [](FrmMainBillSelf& w) {
             DesignLineColumn& c = w.design().lines[14];
             c.lookupKind = 5;
             c.classId = 9;
             c.dataType = 4;
             return 15;
         },
         {},
         all,
         {5, 9, 4, 0, 0, 0, 0, ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kv::MsgBoxScript box;
        auto w = open(2);
        const int col = c.column(*w);
        w->refreshColumn(col);
        B dialog(*w);
        ASSERT_TRUE(dialog.setupInfo(col));
        for (const auto& [row, position] : c.picks) dialog.pick(row, position);
        EXPECT_EQ(shownRows(*dialog.fps1), c.shown);
        dialog.saveSelfItem();
        const DesignLineColumn& s = w->design().lines[col - 1];
        EXPECT_EQ(s.lookupKind, c.saved.kind);
        EXPECT_EQ(s.classId, c.saved.classId);
        EXPECT_EQ(s.dataType, c.saved.type);
        EXPECT_EQ(s.numberDec, c.saved.decimals);
        EXPECT_EQ(s.multiRows, c.saved.multi);
        EXPECT_EQ(s.isSum, c.saved.sum);
        EXPECT_EQ(s.isRed, c.saved.red);
        EXPECT_EQ(s.formula, c.saved.formula);
        EXPECT_TRUE(box.texts().isEmpty()) << box.last().toStdString();
    }
}

// The header dialog: the look-up kind shows its class list; a kind or class the lists lack is kept.
TEST_F(DesignerTest, HeaderDialogKeepsKindAndClassTogether) {
    db.exec(
        "INSERT INTO tblItemClass (fitemclassid, fItemName, fItemTable, fItemType) VALUES (100, '结算方式', "
        "NULL, '1'), (101, '运输方式', NULL, '1'), (102, '其他', NULL, '2')");
    const ClassLists lists = readClassLists(db);
    ASSERT_EQ(lists.baseData.size(), 2);  // a class of another type is in neither list
    const int firstBase = lists.baseData.first().second.toInt();
    struct Case {
        const char* what;
        int storedKind, storedClass;
        QList<QPair<int, int>> picks;
        QList<int> shown;
        int kind, classId;
    };
    const Case cases[] = {
        {"the supplier unchanged", 1, 2, {}, {1, 2, 3, 4, 5, 7, 9}, 1, 2},
        {"made base data", 1, 2, {{A::rKind, 2}}, {1, 2, 3, 4, 6, 7, 9}, 2, firstBase},
        {"made plain", 1, 2, {{A::rKind, 0}}, {1, 2, 3, 4, 7, 9}, 0, 0},
        {"a kind the list lacks", 5, 7, {}, {1, 2, 3, 4, 7, 9}, 5, 7},
        {"a class the list lacks", 1, 999, {}, {1, 2, 3, 4, 5, 7, 9}, 1, 999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kv::MsgBoxScript box;
        auto w = open(2);
        DesignHeaderField* f = w->headerField(1);
        f->lookupKind = c.storedKind;
        f->classId = c.storedClass;
        A dialog(*w);
        ASSERT_TRUE(dialog.setupInfo(1));
        EXPECT_EQ(dialog.fps1->position(A::rKind) >= 0, c.storedKind <= 2);
        for (const auto& [row, position] : c.picks) dialog.pick(row, position);
        EXPECT_EQ(shownRows(*dialog.fps1), c.shown);
        ASSERT_TRUE(dialog.saveSelfItem());
        EXPECT_EQ(f->lookupKind, c.kind);
        EXPECT_EQ(f->classId, c.classId);
        EXPECT_EQ(f->fieldName, QStringLiteral("fsupplyid"));
    }

    // caption, may be empty, tab order (0 to 100) and visibility go back into the field and its box
    auto w = open(2);
    A dialog(*w);
    ASSERT_TRUE(dialog.setupInfo(2));
    dialog.fps1->setValue(A::rCaption, QStringLiteral("仓库："));
    dialog.fps1->setValue(A::rCanNull, QStringLiteral("1"));
    dialog.fps1->setValue(A::rTabIndex, QStringLiteral("150"));
    dialog.fps1->setValue(A::rVisible, QStringLiteral("0"));
    ASSERT_TRUE(dialog.saveSelfItem());
    const DesignHeaderField* f = w->headerField(2);
    EXPECT_EQ(f->caption, QStringLiteral("仓库："));
    EXPECT_EQ(w->box(2)->text(), QStringLiteral("仓库："));
    EXPECT_EQ(f->canNull, 1);
    EXPECT_EQ(f->tabIndex, 100);
    EXPECT_EQ(f->isVisible, 0);
    EXPECT_EQ(f->fieldName, QStringLiteral("fstockid1"));
    EXPECT_EQ(f->left, 5100);
}

// Stepping: the role lock follows the column shown, a step drops what was not saved, and a step
// whose fill fails leaves the dialog on its column.
TEST_F(DesignerTest, LineDialogStepsKeepTheLockAndTheColumnTogether) {
    kv::MsgBoxScript box;
    auto w = open(2);
    B dialog(*w);
    ASSERT_TRUE(dialog.setupInfo(1));  // the item: a framework role
    for (int r : {B::rInsert, B::rSystemType, B::rRole}) EXPECT_TRUE(dialog.fps1->isLocked(r)) << r;
    EXPECT_FALSE(dialog.back());
    EXPECT_EQ(dialog.column(), 1);
    ASSERT_TRUE(dialog.last());  // the colour: no role
    EXPECT_EQ(dialog.column(), 16);
    for (int r : {B::rInsert, B::rSystemType, B::rRole}) EXPECT_FALSE(dialog.fps1->isLocked(r)) << r;
    EXPECT_FALSE(dialog.next());
    dialog.fps1->setValue(B::rCaption, QStringLiteral("说明"));
    ASSERT_TRUE(dialog.back());
    EXPECT_EQ(dialog.column(), 15);
    EXPECT_EQ(w->design().lines[15].caption, QStringLiteral("色别"));

    db.exec("ALTER TABLE tblItemClass RENAME TO tblItemClassGone");
    EXPECT_FALSE(dialog.next());
    db.exec("ALTER TABLE tblItemClassGone RENAME TO tblItemClass");
    EXPECT_EQ(box.shown().size(), 1);
    EXPECT_EQ(box.shown().value(0).icon, QMessageBox::Critical);
    EXPECT_EQ(dialog.column(), 15);
    EXPECT_EQ(dialog.fps1->value(B::rFieldName), QStringLiteral("fmemory"));
    dialog.fps1->setValue(B::rCaption, QStringLiteral("订单号"));
    dialog.saveSelfItem();
    EXPECT_EQ(w->design().lines[14].caption, QStringLiteral("订单号"));
    EXPECT_EQ(w->design().lines[15].caption, QStringLiteral("色别"));
    EXPECT_EQ(w->fps1->horizontalHeaderItem(14)->text(), QStringLiteral("订单号"));
    ASSERT_TRUE(dialog.first());
    EXPECT_EQ(dialog.column(), 1);
}

// Column moves act on the grid's active column only; names travel, widths stay with the places.
TEST_F(DesignerTest, ColumnMovesKeepWidthsByPlaceAndNamesByColumn) {
    kv::MsgBoxScript box;
    auto w = open(2);
    QList<int> widths;
    for (int c = 0; c < w->fps1->columnCount(); ++c) widths << w->fps1->columnWidth(c);
    w->box(1)->setFocus();
    w->fps1->setCurrentCell(0, 2);
    EXPECT_FALSE(w->colBack());  // a box has the focus
    w->fps1->setFocus();
    w->fps1->setCurrentCell(0, 0);
    EXPECT_FALSE(w->colBack());
    w->fps1->setCurrentCell(0, 15);
    EXPECT_FALSE(w->colNext());
    w->fps1->setCurrentCell(0, 2);
    ASSERT_TRUE(w->colBack());
    EXPECT_EQ(w->design().lines[1].fieldName, QStringLiteral("fModel"));
    EXPECT_EQ(w->design().lines[2].fieldName, QStringLiteral("fitemidName"));
    EXPECT_EQ(w->fps1->horizontalHeaderItem(1)->text(), QStringLiteral("规格型号"));
    EXPECT_EQ(w->fps1->currentColumn(), 1);
    for (int c = 0; c < w->fps1->columnCount(); ++c) EXPECT_EQ(w->fps1->columnWidth(c), widths[c]) << c;
    ASSERT_TRUE(w->colNext());
    EXPECT_EQ(w->design().lines[2].fieldName, QStringLiteral("fModel"));
    EXPECT_TRUE(box.texts().isEmpty());
}

// Money bills have no lines; a bill window holds twenty header fields, so the 21st is refused.
TEST_F(DesignerTest, MoneyDesignerHasNoLinesAndTakesTwentyHeaderFields) {
    db.exec(
        "INSERT INTO tblBillInfoEntry (fTypeId, fCol, FCaption, FFieldName, fType, fWidth, fSystemTypeId, "
        "fIsInsert, fIsVisible) VALUES (15, 1, '备用', 'fmemory', 3, 10, 0, 0, 1)");
    kv::MsgBoxScript box;
    auto w = open(15);
    EXPECT_EQ(w->objectName(), QStringLiteral("frmQMainBillSelf"));
    EXPECT_FALSE(w->fps1->isVisible());
    for (QAction* a : {w->MenuInsertBillEntry, w->MenuB02, w->MenuColBack, w->MenuColNext})
        EXPECT_FALSE(a->isVisible()) << a->objectName().toStdString();
    EXPECT_TRUE(w->MenuB01->isVisible());
    EXPECT_FALSE(w->insertBillEntry());
    EXPECT_FALSE(w->openLineDialog(1));
    while (w->design().nextHeaderIndex() <= 20) {
        box.answer(QMessageBox::Yes);
        ASSERT_TRUE(w->addMainInfo());
    }
    box.clear();
    EXPECT_FALSE(w->addMainInfo());
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("表头项目最多只能有20个!")});
    EXPECT_EQ(w->box(21), nullptr);
    ASSERT_TRUE(w->save()) << box.last().toStdString();
    EXPECT_EQ(db.scalar("SELECT max(fIndex) FROM tblBillInfo WHERE fTypeId = 15").toInt(), 20);
    EXPECT_EQ(db.scalar("SELECT FFieldName FROM tblBillInfoEntry WHERE fTypeId = 15").toString(),
              QStringLiteral("fmemory"));
}

// A layout that cannot be read whole leaves the window read-only, so no part of it replaces the
// stored one.
TEST_F(DesignerTest, AFailedLoadLeavesTheWindowReadOnly) {
    db.exec(
        "INSERT INTO tblBillInfo (fTypeId, fIndex, FCaption, fFieldName, FCanNull, FFieldType, fItemClassId, "
        "fLeft, fTop, fWidth, fTabIndex, fSystemType, fIsInsert, fIsVisible) VALUES (2, 1, '重复：', "
        "'fnote', 1, "
        "0, 0, 0, 0, 1000, 0, 0, 0, 1)");
    const QStringList before = layoutRows(2);
    kv::MsgBoxScript box;
    auto w = open(2);
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("表头字段序号无效：1")});
    EXPECT_TRUE(w->isReadOnly());
    EXPECT_FALSE(w->actSave->isEnabled());
    EXPECT_EQ(w->box(1), nullptr);
    EXPECT_FALSE(w->addMainInfo());
    EXPECT_FALSE(w->save());
    EXPECT_EQ(layoutRows(2), before);

    // a designer of another family does not open the kind
    box.clear();
    FrmMainBillSelf money(bills::LayoutFamily::Money, callFor(16), &db);
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("不是可以自定义格式的单据类型：16")});
    EXPECT_TRUE(money.isReadOnly());

    // the account set cannot be opened
    box.clear();
    const QString uri = kv::connectionString();
    kv::setConnectionString(QStringLiteral("sqlite:") + kvtest::scratchDir() +
                            QStringLiteral("/none/x.kvdb"));
    {
        FrmMainBillSelf shared(bills::LayoutFamily::Stock, callFor(2), nullptr);
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("数据库文件不存在或读取错误!")});
        EXPECT_TRUE(shared.isReadOnly());
    }
    kv::setConnectionString(uri);
}

// A blank caption stops the save at the caption; a refusal of the database keeps Save enabled.
TEST_F(DesignerTest, SaveRefusalsWriteNothingAndKeepSaveEnabled) {
    const QStringList before = layoutRows(2);
    kv::MsgBoxScript box;
    auto w = open(2);
    FieldBox* b = w->box(1);
    b->setFocus();
    b->selectAll();
    QTest::keyClicks(b, "   ");
    EXPECT_EQ(w->headerField(1)->caption, QStringLiteral("   "));
    w->fps1->setFocus();
    EXPECT_FALSE(w->save());
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("项目名称不能为空!")});
    EXPECT_EQ(box.shown().value(0).icon, QMessageBox::Warning);
    EXPECT_EQ(w->focusWidget(), b);
    EXPECT_TRUE(w->actSave->isEnabled());
    EXPECT_EQ(layoutRows(2), before);

    b->setText(QStringLiteral("供应商："));
    w->headerField(1)->caption = b->text();
    box.answer(QMessageBox::Yes);
    ASSERT_TRUE(w->addMainInfo());
    {
        kv::Database other = set->open();  // another administrator added the column meanwhile
        other.exec("ALTER TABLE icstockbill ADD COLUMN fMainSelfAA3 VARCHAR(200)");
    }
    box.clear();
    EXPECT_FALSE(w->save());
    ASSERT_GE(box.shown().size(), 1);
    EXPECT_EQ(box.shown().value(0).icon, QMessageBox::Critical);
    EXPECT_FALSE(box.texts().contains(QStringLiteral("数据保存成功!")));
    EXPECT_TRUE(w->actSave->isEnabled());
    EXPECT_FALSE(w->isReadOnly());
    EXPECT_EQ(layoutRows(2), before);
}

// The notice and the invoice designers open the same line dialog on their own grids.
TEST_F(DesignerTest, NoticeAndInvoiceDesignersOpenTheLineDialog) {
    for (int kind : {13, 16}) {
        SCOPED_TRACE(kind);
        kv::MsgBoxScript box;
        auto w = open(kind);
        const QString name = FrmMainBillSelf::formName(bills::layoutProfile(kind)->family);
        EXPECT_EQ(w->objectName(), name);
        EXPECT_TRUE(w->fps1->isVisible());
        box.answer(QMessageBox::Yes);
        ASSERT_TRUE(w->insertBillEntry());
        const int n = w->fps1->columnCount();
        bool ran = false;
        whenModal(name + u'B', [&](QWidget* d) {
            auto* l = static_cast<B*>(d);
            ran = true;
            EXPECT_EQ(l->windowTitle(), QStringLiteral("单据自定义(分录)"));
            EXPECT_EQ(l->fps1->rowCount(), 18);
            EXPECT_EQ(l->column(), n);
            l->pick(B::rKind, 2);
            l->saveSelfItem();
            l->reject();
        });
        w->fps1->setFocus();
        w->fps1->setCurrentCell(0, n - 1);
        w->MenuSetupInfo->trigger();
        EXPECT_TRUE(ran);
        EXPECT_EQ(w->design().lines[n - 1].lookupKind, 2);
    }
}

// The window opens with the focus in the stand-in date box: the menu's shortcuts still work there.
TEST_F(DesignerTest, ShortcutsWorkFromTheDateBox) {
    kv::MsgBoxScript box;
    auto w = open(13);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    QLineEdit* date = w->tHdate->edit();
    date->setFocus();
    ASSERT_TRUE(date->hasFocus());
    const int next = w->design().nextHeaderIndex();
    box.answer(QMessageBox::Yes);
    QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("确定要新增主表信息吗?")});
    EXPECT_NE(w->box(next), nullptr);
    date->setFocus();
    QTest::keyClick(date, Qt::Key_X, Qt::ControlModifier);
    EXPECT_FALSE(w->isVisible());
}

// The stand-in fields at the foot keep their captions inside their widths and do not overlap.
TEST_F(DesignerTest, StandInFieldsDoNotOverlap) {
    auto w = open(2);
    EXPECT_LE(w->txtChecker->geometry().right(), w->txtBiller->geometry().left());
}

// The entry class: the designer code opens the family's window for an administrator only.
TEST_F(DesignerTest, EntryClassOpensTheDesignerForAdministratorsOnly) {
    kv::MsgBoxScript box;
    clsOSTRELSetup lib(&db);
    EXPECT_FALSE(lib.selfBill(2, QStringLiteral("采购入库单"), QStringLiteral("vCGIn"), QStringLiteral("A"),
                              QString::fromLatin1(kLayoutDesignerCode).toUpper()));
    EXPECT_FALSE(lib.selfBillQ(15, QStringLiteral("收款单"), QStringLiteral("vMoneyIn"), QStringLiteral("I"),
                               QString::fromLatin1(kResultSetupCode)));
    EXPECT_TRUE(box.texts().isEmpty());

    QString title;
    whenModal(QStringLiteral("frmQMainBillSelf"), [&](QWidget* d) {
        title = d->findChild<QLabel*>(QStringLiteral("lblTitle"))->text();
        static_cast<QDialog*>(d)->reject();
    });
    lib.selfBillQ(15, QStringLiteral("收款单"), QStringLiteral("vMoneyIn"), QStringLiteral("I"),
                  QString::fromLatin1(kLayoutDesignerCode));
    EXPECT_EQ(title, QStringLiteral("收款单单据自定义"));

    kv::session().isAdmin = false;
    lib.selfBill(2, QStringLiteral("采购入库单"), QStringLiteral("vCGIn"), QStringLiteral("A"),
                 QString::fromLatin1(kLayoutDesignerCode));
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("请用系统管理员用户登陆进行设置!")});
}

// The designer is a fixed dialog of its designed size, without minimise or maximise, centred on the
// screen each time it opens; its title stands clear of the header fields, as in the bill window, and
// its grid shows its top rows.
TEST_F(DesignerTest, OpensFixedWithTitleClearAndGridFromItsTop) {
    // a second row of header fields, as the sales issue has, where the title used to stand
    db.exec("UPDATE tblBillInfo SET fTop = 600, fLeft = 4470 WHERE fTypeId = 2 AND fIndex = 2");
    auto w = open(2);
    w->hide();
    kvtest::expectFixedDialog(*w, QSize(712, 534));
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));

    const QRect title(w->lblTitle->mapTo(w.get(), QPoint(0, 0)), w->lblTitle->size());
    ASSERT_NE(w->box(2), nullptr);
    EXPECT_EQ(w->box(2)->pos(), QPoint(4470 / 15, 600 / 15));
    for (FieldBox* b : w->surface->boxes()) {
        const QRect r(b->mapTo(w.get(), QPoint(0, 0)), b->size());
        EXPECT_FALSE(r.intersects(title)) << b->text().toStdString();
        // the grid starts below every header field
        EXPECT_LE(r.bottom(), w->fps1->mapTo(w.get(), QPoint(0, 0)).y());
    }

    EXPECT_EQ(w->fps1->verticalScrollBar()->value(), 0);
    EXPECT_EQ(w->fps1->rowAt(0), 0);
    EXPECT_EQ(w->fps1->verticalHeaderItem(0)->text(), QStringLiteral("1"));
    // the letters row is in view too
    const int last = w->fps1->rowCount() - 1;
    EXPECT_TRUE(w->fps1->viewport()->rect().contains(w->fps1->visualItemRect(w->fps1->item(last, 0))));
}

namespace {

// Drags `b` by `by` pixels with the left button pressed at `at` (inside the box).
void drag(FieldBox* b, QPoint at, QPoint by) {
    QTest::mousePress(b, Qt::LeftButton, {}, at);
    QTest::mouseMove(b, at + by);
    QTest::mouseRelease(b, Qt::LeftButton, {}, at + by);
}

// Whether the whole of `b` is in the part of the surface that shows.
bool inView(FrmMainBillSelf& w, FieldBox* b) {
    const QRect shown(b->mapTo(w.headerArea->viewport(), QPoint(0, 0)), b->size());
    return w.headerArea->viewport()->rect().contains(shown);
}

// `b` lies whole on its surface and in the part of it that shows, once scrolled to.
void expectInReach(FrmMainBillSelf& w, FieldBox* b) {
    EXPECT_TRUE(w.surface->rect().contains(b->geometry())) << b->text().toStdString();
    const QPoint centre = b->geometry().center();
    w.headerArea->ensureVisible(centre.x(), centre.y(), b->width() / 2 + 1, b->height() / 2 + 1);
    const QRect shown(b->mapTo(w.headerArea->viewport(), QPoint(0, 0)), b->size());
    EXPECT_TRUE(w.headerArea->viewport()->rect().contains(shown)) << b->text().toStdString();
}

}  // namespace

// However far a header field is dragged, or its handle pulled, it stays on the design surface: the
// surface keeps its size, the line grid its letters, and the field can be dragged back.
TEST_F(DesignerTest, ADraggedFieldStaysOnTheSurface) {
    for (const int kind : {2, 15}) {
        SCOPED_TRACE(kind);
        auto w = open(kind);
        FieldBox* b = w->box(1);
        ASSERT_NE(b, nullptr);
        const QSize surface = w->surface->size();
        const int gridHeight = w->fps1->height();
        ASSERT_GT(surface.height(), 3 * b->height());
        struct Case {
            QPoint by;
            QPoint at;  // where the box's top-left ends, in pixels of the surface
        };
        const QList<Case> cases = {
            {{0, 2000}, {b->x(), surface.height() - b->height()}},
            {{3000, 0}, {surface.width() - b->width(), surface.height() - b->height()}},
            {{-5000, -5000}, {0, 0}},
            {{40, 30}, {40, 30}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1,%2").arg(c.by.x()).arg(c.by.y()).toStdString());
            drag(b, QPoint(10, 10), c.by);
            QApplication::processEvents();
            EXPECT_EQ(b->pos(), c.at);
            EXPECT_EQ(w->headerField(1)->left, b->leftTwips());
            EXPECT_EQ(w->headerField(1)->top, b->topTwips());
            EXPECT_EQ(w->surface->size(), surface);
            EXPECT_EQ(w->fps1->height(), gridHeight);
            expectInReach(*w, b);
        }
        // the handle pulled past the right edge: the box ends there
        const int handle = b->width() - 2;
        drag(b, QPoint(handle, 10), QPoint(3000, 0));
        QApplication::processEvents();
        EXPECT_EQ(b->geometry().right() + 1, surface.width());
        EXPECT_EQ(w->headerField(1)->width, b->widthTwips());
        EXPECT_EQ(w->surface->size(), surface);
        expectInReach(*w, b);
        if (kind == 2) {
            const int last = w->fps1->rowCount() - 1;
            EXPECT_TRUE(
                w->fps1->viewport()->rect().contains(w->fps1->visualItemRect(w->fps1->item(last, 0))));
        }
    }
}

// A field a layout stored beyond the surface's room opens where it was stored, the area scrolled to it,
// and is saved where it stands unless it is moved. A layout the area holds opens unscrolled.
TEST_F(DesignerTest, AFieldStoredBeyondTheSurfaceOpensAsStoredWithinReach) {
    db.exec("UPDATE tblBillInfo SET fLeft = 15000, fTop = 20000 WHERE fTypeId = 2 AND fIndex = 1");
    kv::MsgBoxScript box;
    auto w = open(2);
    FieldBox* far = w->box(1);
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(far->leftTwips(), 15000);
    EXPECT_EQ(far->topTwips(), 20000);
    EXPECT_EQ(w->headerField(1)->top, 20000);
    EXPECT_EQ(far->pos(), QPoint(1000, 1333));
    EXPECT_GT(w->headerArea->verticalScrollBar()->maximum(), 0);
    EXPECT_GT(w->headerArea->horizontalScrollBar()->maximum(), 0);
    // in view as the window opens, no scrolling needed
    EXPECT_TRUE(inView(*w, far));
    expectInReach(*w, far);
    // a drag further out is held at the surface's edge; back in, the surface shrinks to its room again
    drag(far, QPoint(10, 10), QPoint(500, 500));
    EXPECT_EQ(far->topTwips(), 20000);
    EXPECT_EQ(far->leftTwips(), 15000);
    const QStringList stored = layoutRows(2);
    ASSERT_TRUE(w->save()) << box.last().toStdString();
    EXPECT_EQ(layoutRows(2), stored);
    EXPECT_TRUE(layoutRows(2).value(0).contains(QStringLiteral("|15000|20000|")))
        << stored.value(0).toStdString();

    auto again = open(2);
    FieldBox* b = again->box(1);
    drag(b, QPoint(10, 10), QPoint(-5000, -5000));
    QApplication::processEvents();
    EXPECT_EQ(b->pos(), QPoint(0, 0));
    EXPECT_EQ(again->headerArea->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(again->headerArea->horizontalScrollBar()->maximum(), 0);
    expectInReach(*again, b);

    auto held = open(15);
    EXPECT_EQ(held->headerArea->verticalScrollBar()->value(), 0);
    EXPECT_EQ(held->headerArea->horizontalScrollBar()->value(), 0);
    for (FieldBox* f : held->surface->boxes()) EXPECT_TRUE(inView(*held, f)) << f->text().toStdString();
}

// The designer's two property sheets and the import's error log are fixed dialogs of their own sizes:
// no minimise or maximise button, and the middle of the screen each time they open.
TEST_F(DesignerTest, PropertySheetsAndTheErrorLogAreFixedAndOpenCentred) {
    auto w = open(2);
    {
        A sheet(*w);
        kvtest::expectFixedDialog(sheet, QSize(530, 350));
    }
    {
        B sheet(*w);
        kvtest::expectFixedDialog(sheet, QSize(603, 379));
    }
    vusksetup::FrmErrorMessage log;
    kvtest::expectFixedDialog(log, QSize(613, 478));
}

}  // namespace
