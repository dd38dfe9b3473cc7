#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>

#include "bills/framework/billreport.h"
#include "bills/framework/billstate.h"
#include "bills/framework/billview.h"
#include "bills/framework/headervalue.h"
#include "bills/framework/window/billwindow.h"
#include "bills/framework/window/headedit.h"
#include "bills/framework/window/testsupport/billtest.h"
#include "bills/purchasereceipt/clscgin.h"
#include "common/appsettings.h"
#include "common/inifile.h"
#include "common/msgbox.h"
#include "common/session.h"
#include "common/testsupport/pgrelay.h"
#include "reportengine/report.h"

using bills::BillWindow;
using kv::Decimal;

namespace {

class CGInWindowTest : public billtest::BillKindTest {
public:
    CGInWindowTest() : BillKindTest(bills::kPurchaseReceipt) {}
    void SetUp() override {
        BillKindTest::SetUp();
        bills::createBillView(db, 2);
        // the finished-goods item of the example: 10 pieces per box, 0.36 m² per piece
        db.exec("UPDATE ICItem SET fzsper = 10, fzlper = 0.36 WHERE fitemid = 12");
    }

    static void setDate(BillWindow& w, QDate d) { w.dateField()->setDate(d); }
    // The finished-goods line of the example and a raw-material line.
    void enterExample(BillWindow& w) {
        setDate(w, QDate(2026, 1, 15));
        ASSERT_TRUE(header(w, 1, "01"));
        ASSERT_TRUE(header(w, 2, "01"));
        ASSERT_TRUE(type(w, 1, col(w, bills::RoleItem), "01.001"));
        type(w, 1, col(w, bills::RoleBoxes), "3");
        type(w, 1, col(w, bills::RoleLoosePieces), "2");
        type(w, 1, col(w, bills::RoleUnitPrice), "50");
        ASSERT_TRUE(type(w, 2, col(w, bills::RoleItem), "02.001"));
        type(w, 2, col(w, bills::RoleQuantity), "4");
        type(w, 2, col(w, bills::RoleUnitPrice), "95");
    }
    Decimal stock(int stockId, int itemId, const char* measure) {
        return billtest::stockOf(db, stockId, itemId, measure);
    }
    Decimal supplier(int id) {
        return db.scalarDecimal("SELECT famount FROM tblSupply WHERE fitemid = ?", {id});
    }
    qint64 lastBill() { return db.scalar("SELECT max(finterid) FROM icstockbill").toLongLong(); }
};

TEST_F(CGInWindowTest, EnterSaveReopenChangeAndRedBillMoveStockAndBalance) {
    kv::MsgBoxScript box;
    auto w = window();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("采购入库单新增"));
    // today's number until the date is set
    EXPECT_EQ(w->billNoField()->text(),
              QStringLiteral("CGRK%1").arg(QDate::currentDate().toString("yyyyMM")) + "0001");
    enterExample(*w);
    EXPECT_TRUE(box.texts().isEmpty()) << box.last().toStdString();
    EXPECT_EQ(w->billNoField()->text(), "CGRK2026010001");
    EXPECT_TRUE(w->finishedGoodsColumnsShown());
    EXPECT_EQ(w->lines().displayText(1, col(*w, bills::RolePieces)), "32");
    EXPECT_EQ(w->lines().displayText(1, col(*w, bills::RoleArea)), "11.5200");
    EXPECT_EQ(w->lines().displayText(1, col(*w, bills::RoleAmount)), "576.00");
    EXPECT_EQ(w->lines().text(1, col(*w, bills::RoleItemName)), QStringLiteral("强化复合地板 橡木纹"));
    EXPECT_EQ(w->lines().number(2, col(*w, bills::RoleAmount)), Decimal(380));
    EXPECT_EQ(w->totalsGrid()->model()->index(0, col(*w, bills::RoleAmount) - 1).data().toString(), "956.00");
    EXPECT_TRUE(w->isChanged());

    w->toolbarAction("Save")->trigger();
    EXPECT_EQ(box.last(), QStringLiteral("数据保存成功！"));
    const qint64 id = lastBill();
    EXPECT_EQ(w->currentBillId(), id);
    EXPECT_EQ(w->windowMode(), 1);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("采购入库单修改"));
    EXPECT_EQ(w->billNoField()->text(), "CGRK2026010001");
    EXPECT_FALSE(w->toolbarAction("Red")->isEnabled());
    EXPECT_FALSE(w->isChanged());
    EXPECT_EQ(w->lines().cell(2, 0).id, "2");
    EXPECT_EQ(stock(1, 12, "fzs"), Decimal(32));
    EXPECT_EQ(stock(1, 12, "fweight"), Decimal::parse("11.52"));
    EXPECT_EQ(stock(1, 12, "famount"), Decimal(576));
    EXPECT_EQ(stock(1, 15, "fqty2"), Decimal(4));
    EXPECT_EQ(supplier(30), Decimal(956));
    box.clear();
    w->close();
    EXPECT_TRUE(box.texts().isEmpty());  // nothing changed: no question
    w.reset();

    // reopened from the list: change a line, the warehouse and the supplier
    auto m = window(id);
    EXPECT_EQ(m->headerField(1)->text(), QStringLiteral("江苏木业有限公司"));
    EXPECT_EQ(m->headerField(1)->fItemId, "30,%,01");
    EXPECT_EQ(m->lines().number(1, col(*m, bills::RoleLoosePieces)), Decimal(2));
    EXPECT_EQ(m->lines().number(1, col(*m, bills::RoleAmount)), Decimal(576));
    EXPECT_FALSE(m->isChanged());
    type(*m, 2, col(*m, bills::RoleQuantity), "6");
    ASSERT_TRUE(header(*m, 2, "02"));
    ASSERT_TRUE(header(*m, 1, "02"));
    EXPECT_TRUE(m->isChanged());
    m->toolbarAction("Save")->trigger();
    EXPECT_EQ(box.last(), QStringLiteral("数据修改成功！"));
    EXPECT_TRUE(stock(1, 12, "fzs").isZero());
    EXPECT_TRUE(stock(1, 15, "fqty2").isZero());
    EXPECT_EQ(stock(2, 12, "fzs"), Decimal(32));
    EXPECT_EQ(stock(2, 15, "fqty2"), Decimal(6));
    EXPECT_TRUE(supplier(30).isZero());
    EXPECT_EQ(supplier(31), Decimal(576 + 570));
    EXPECT_EQ(db.scalarDecimal("SELECT fAllAmount FROM icstockbill WHERE finterid = ?", {qlonglong(id)}),
              Decimal(1146));
    m.reset();

    // a red bill lowers both
    auto r = window();
    r->toolbarAction("Red")->trigger();
    EXPECT_TRUE(r->isRed());
    EXPECT_TRUE(r->redStamp()->isVisibleTo(r.get()));
    setDate(*r, QDate(2026, 1, 20));
    ASSERT_TRUE(header(*r, 1, "02"));
    ASSERT_TRUE(header(*r, 2, "02"));
    type(*r, 1, col(*r, bills::RoleItem), "02.001");
    type(*r, 1, col(*r, bills::RoleQuantity), "1");
    type(*r, 1, col(*r, bills::RoleUnitPrice), "95");
    r->save();
    EXPECT_EQ(box.last(), QStringLiteral("数据保存成功！"));
    EXPECT_EQ(stock(2, 15, "fqty2"), Decimal(5));
    EXPECT_EQ(supplier(31), Decimal(1146 - 95));
    const qint64 redId = lastBill();
    EXPECT_EQ(db.scalarDecimal("SELECT fqty2 FROM icstockbillentry WHERE finterid = ?", {qlonglong(redId)}),
              Decimal(-1));
    r.reset();
    auto shown = window(redId);
    EXPECT_TRUE(shown->isRed());
    EXPECT_FALSE(shown->toolbarAction("Red")->isEnabled());
    EXPECT_EQ(shown->lines().number(1, col(*shown, bills::RoleQuantity)), Decimal(1));
    // saving the red bill unchanged changes nothing
    shown->save();
    EXPECT_EQ(stock(2, 15, "fqty2"), Decimal(5));
    EXPECT_EQ(supplier(31), Decimal(1051));
}

TEST_F(CGInWindowTest, CloseAsksWhenChangedAndCancelKeepsTheWindow) {
    kv::MsgBoxScript box;
    auto w = window();
    type(*w, 1, col(*w, bills::RoleItem), "02.001");
    box.answer(QMessageBox::Cancel);
    EXPECT_FALSE(w->close());
    EXPECT_EQ(box.last(), QStringLiteral("单据已经改变，是否保存？"));
    EXPECT_TRUE(w->isVisible());
    box.answer(QMessageBox::No);
    EXPECT_TRUE(w->close());
    EXPECT_EQ(db.scalar("SELECT count(*) FROM icstockbill").toInt(), 0);

    // a header field alone counts as a change, and so does New
    auto h = window();
    ASSERT_TRUE(header(*h, 2, "01"));
    box.clear();
    box.answer(QMessageBox::Cancel);
    h->toolbarAction("New")->trigger();
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("单据已经改变，是否保存？")});
    EXPECT_EQ(h->headerField(2)->fItemId, "1,%,01");
}

TEST_F(CGInWindowTest, EveryRefusalShowsItsText) {
    kv::MsgBoxScript box;
    const QList<billtest::RefusalCase<CGInWindowTest>> cases = {
        {"period",
         [](CGInWindowTest& t, BillWindow& w) {
             t.enterExample(w);
             setDate(w, QDate(2025, 12, 31));
         },
         "不能保存以前期间的单据!"},
        {"required",
         [](CGInWindowTest& t, BillWindow& w) {
             t.enterExample(w);
             header(w, 1, "");
         },
         "供应商不能为空"},
        {"no lines",
         [](CGInWindowTest&, BillWindow& w) {
             header(w, 1, "01");
             header(w, 2, "01");
         },
         "请录入明细!"},
        {"quantity",
         [](CGInWindowTest&, BillWindow& w) {
             header(w, 1, "01");
             header(w, 2, "01");
             type(w, 1, col(w, bills::RoleItem), "02.002");
         },
         "第1行数量、箱、片、平方不能同时为空！"},
        {"typed number blank",
         [](CGInWindowTest& t, BillWindow& w) {
             kv::session().isUpdateBillNo = 1;
             t.enterExample(w);
             w.billNoField()->setText(" ");
         },
         "请输入单据编号!"},
        {"right",
         [](CGInWindowTest& t, BillWindow& w) {
             t.enterExample(w);
             kv::session().isAdmin = false;
             kv::session().userId = 77;
         },
         "您无此权限！请与系统管理员联系"},
    };
    billtest::expectRefusedSaves(cases, *this, box);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM icstockbill").toInt(), 0);
    EXPECT_EQ(db.scalar("SELECT fBillNo FROM tblMaxBillNo WHERE fTypeId = 2").toInt(), 0);

    // a code that names no record: refused in the grid and in the header, once each
    kv::session().isAdmin = true;
    kv::session().userId = 1;
    auto w = window();
    box.clear();
    EXPECT_FALSE(type(*w, 1, col(*w, bills::RoleItem), "NOPE"));
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("物料代码录入错误!")});
    EXPECT_FALSE(type(*w, 1, col(*w, bills::RoleItem), "NOPE"));  // the same text again: no second message
    EXPECT_EQ(box.texts().size(), 1);
    EXPECT_FALSE(header(*w, 1, "99"));
    EXPECT_EQ(box.last(), QStringLiteral("供应商输入不正确"));
    EXPECT_TRUE(w->headerField(1)->fItemId.isEmpty());
    billtest::closeDiscarding(*w, box);
}

// The answer to a save's COMMIT is lost: the window says so, and the next save of the same bill finds
// it stored and shows it, instead of storing it a second time.
TEST_F(CGInWindowTest, ASaveWhoseCommitAnswerIsLostIsShownWhenSavedAgain) {
    if (!kvtest::onPostgres()) GTEST_SKIP() << "an SQLite file has no connection to lose";
    kvtest::PgRelay relay;
    kv::Database relayed = kv::Database::open(relay.through(set->spec()), set->password());
    settings.db = &relayed;
    kv::MsgBoxScript box;
    auto w = window();
    enterExample(*w);
    relay.dropNextCommitAnswer();
    w->toolbarAction("Save")->trigger();
    ASSERT_EQ(relay.dropped(), 1);
    EXPECT_EQ(box.last(), kv::outcomeUnknownText());
    EXPECT_EQ(w->windowMode(), 0);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM icstockbill").toInt(), 1);

    w->toolbarAction("Save")->trigger();
    EXPECT_EQ(box.last(), QStringLiteral("数据保存成功！"));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM icstockbill").toInt(), 1);
    EXPECT_EQ(w->currentBillId(), lastBill());
    EXPECT_EQ(w->windowMode(), 1);
    EXPECT_EQ(w->billNoField()->text(), "CGRK2026010001");
    EXPECT_EQ(stock(1, 15, "fqty2"), Decimal(4));
    EXPECT_EQ(supplier(30), Decimal(956));
    EXPECT_FALSE(w->isChanged());

    // the next new bill is a bill of its own
    auto next = window();
    enterExample(*next);
    next->toolbarAction("Save")->trigger();
    EXPECT_EQ(box.last(), QStringLiteral("数据保存成功！"));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM icstockbill").toInt(), 2);
    EXPECT_EQ(next->billNoField()->text(), "CGRK2026010002");
}

// A bill whose lines stop coming part-way (the network fails, the server ends the session) is never
// shown as if those were its lines: the window says the connection was lost and saves nothing over
// the stored bill; opened again, it shows every line, and saved as loaded keeps them.
TEST_F(CGInWindowTest, ABillWhoseLinesAreCutShortIsNeitherShownNorSavedShort) {
    if (!kvtest::onPostgres()) GTEST_SKIP() << "an SQLite file has no connection to lose";
    constexpr int kLines = 3000;
    QList<bills::BillLineInput> many;
    for (int i = 0; i < kLines; ++i) many << billtest::finishedLine(12, "1", "0", "3.6", "10");
    receive(1, many);
    const qint64 id = lastBill();
    auto storedLines = [&] {
        return db.scalar("SELECT count(*) FROM icstockbillentry WHERE finterid = ?", {id}).toInt();
    };
    ASSERT_EQ(storedLines(), kLines);
    const Decimal boxes = stock(1, 12, "fqty");

    kvtest::PgRelay relay;
    kv::Database relayed = kv::Database::open(relay.through(set->spec()), set->password());
    settings.db = &relayed;
    kv::MsgBoxScript box;
    relay.cutAfterRows(556);
    auto cut = window(id);
    ASSERT_EQ(relay.cut(), 1);
    EXPECT_EQ(box.last(), kv::connectionLostText());
    EXPECT_TRUE(cut->isReadOnly());
    cut->toolbarAction("Save")->trigger();
    EXPECT_EQ(box.shown().size(), 1) << box.last().toStdString();
    EXPECT_EQ(storedLines(), kLines);

    auto whole = window(id);
    EXPECT_EQ(whole->lines().itemRowCount(), kLines);
    whole->toolbarAction("Save")->trigger();
    EXPECT_EQ(box.last(), QStringLiteral("数据修改成功！"));
    EXPECT_EQ(storedLines(), kLines);
    EXPECT_EQ(stock(1, 12, "fqty"), boxes);
}

// Paging to a bill whose lines stop coming part-way leaves the window on the bill it showed, under that
// bill's own identifier (the one printing reads), as editable as it was; the next 前进 reads it whole.
TEST_F(CGInWindowTest, ANextBillCutShortLeavesTheWindowOnTheBillItShowed) {
    if (!kvtest::onPostgres()) GTEST_SKIP() << "an SQLite file has no connection to lose";
    receive(1, {billtest::finishedLine(12, "1", "0", "3.6", "10")});
    const qint64 shown = lastBill();
    constexpr int kLines = 3000;
    QList<bills::BillLineInput> many;
    for (int i = 0; i < kLines; ++i) many << billtest::finishedLine(12, "1", "0", "3.6", "10");
    receive(1, many);
    const qint64 next = lastBill();
    const QString shownNo =
        db.scalar("SELECT fbillno FROM icstockbill WHERE finterid = ?", {shown}).toString();

    kvtest::PgRelay relay;
    kv::Database relayed = kv::Database::open(relay.through(set->spec()), set->password());
    settings.db = &relayed;
    kv::MsgBoxScript box;
    BillWindow w(settings);
    bills::BillWindowRequest r;
    r.windowMode = 1;
    r.billId = shown;
    r.navigationIds = {QString::number(shown), QString::number(next)};
    w.open(r);
    w.show();
    ASSERT_EQ(w.currentBillId(), shown);

    relay.cutAfterRows(556);
    w.toolbarAction("Next")->trigger();
    ASSERT_EQ(relay.cut(), 1);
    EXPECT_EQ(box.last(), kv::connectionLostText());
    EXPECT_EQ(w.currentBillId(), shown);
    EXPECT_EQ(w.billNoField()->text(), shownNo);
    EXPECT_EQ(w.lines().itemRowCount(), 1);
    EXPECT_FALSE(w.isReadOnly());
    EXPECT_FALSE(w.isChanged());
    EXPECT_TRUE(w.toolbarAction("Next")->isEnabled());

    w.toolbarAction("Next")->trigger();
    EXPECT_EQ(w.currentBillId(), next);
    EXPECT_EQ(w.lines().itemRowCount(), kLines);
    EXPECT_FALSE(w.toolbarAction("Next")->isEnabled());
    EXPECT_TRUE(w.toolbarAction("Back")->isEnabled());
}

// A bill cut short as the window opens is shown as no bill: nothing of the stored bill is printed or
// audited from a window that does not show it.
TEST_F(CGInWindowTest, ABillCutShortAtItsOpeningIsNeitherPrintedNorAuditedFromTheWindow) {
    if (!kvtest::onPostgres()) GTEST_SKIP() << "an SQLite file has no connection to lose";
    QList<bills::BillLineInput> many;
    for (int i = 0; i < 3000; ++i) many << billtest::finishedLine(12, "1", "0", "3.6", "10");
    receive(1, many);
    const qint64 id = lastBill();
    kvtest::PgRelay relay;
    kv::Database relayed = kv::Database::open(relay.through(set->spec()), set->password());
    settings.db = &relayed;
    kv::MsgBoxScript box;
    relay.cutAfterRows(556);
    auto cut = window(id);
    ASSERT_EQ(relay.cut(), 1);
    ASSERT_EQ(cut->currentBillId(), 0);
    EXPECT_EQ(cut->lines().itemRowCount(), 0);
    billtest::expectUnsavedRefusesCheckAndPreview(*cut, box);
    EXPECT_EQ(db.scalar("SELECT fstatus FROM icstockbill WHERE finterid = ?", {id}).toInt(), 0);
    // holding no bill, it closes without asking
    box.clear();
    EXPECT_TRUE(cut->close());
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
}

// Paging past bills another session deleted meanwhile: a step that meets one says "数据读取错误!" once and
// goes on to the next bill still stored, which the window shows as it shows any; with none left that way
// it stays on its bill, now at that end of the list, and the next step the other way goes past the bills
// that left. The message stands over one bill: the one reached, its number and total beside its lines.
TEST_F(CGInWindowTest, PagingStepsOverBillsDeletedMeanwhile) {
    QList<qint64> ids;
    QStringList list;
    for (int i = 0; i < 5; ++i) {
        receive(1,
                {billtest::finishedLine(12, "1", "0", "3.6", QByteArray::number(10 * (i + 1)).constData())});
        ids << lastBill();
        list << QString::number(ids.last());
    }
    QStringList numbers;
    for (const qint64 id : ids)
        numbers << db.scalar("SELECT fbillno FROM icstockbill WHERE finterid = ?", {id}).toString();
    kv::MsgBoxScript box;
    BillWindow w(settings);
    bills::BillWindowRequest r;
    r.windowMode = 1;
    r.billId = ids[1];
    r.navigationIds = list;
    w.open(r);
    w.show();
    ASSERT_EQ(w.currentBillId(), ids[1]);
    for (const int i : {2, 4}) {
        db.exec("DELETE FROM icstockbillentry WHERE finterid = ?", {ids[i]});
        db.exec("DELETE FROM icstockbill WHERE finterid = ?", {ids[i]});
    }
    const QString gone = QStringLiteral("数据读取错误!");
    // what the window shows while the message stands over it: one bill's number, line and total
    QStringList behind;
    const auto shownBill = [&] {
        return QStringList{w.billNoField()->text(), shown(w, 1, bills::RoleAmount),
                           total(w, bills::RoleAmount)};
    };
    box.whenShown([&](const kv::ShownMessage&) { behind = shownBill(); });
    auto step = [&](const char* key, int on, const QStringList& told) {
        SCOPED_TRACE(key);
        box.clear();
        behind.clear();
        w.toolbarAction(QString::fromLatin1(key))->trigger();
        EXPECT_EQ(box.texts(), told);
        EXPECT_EQ(w.currentBillId(), ids[on]);
        EXPECT_EQ(w.billNoField()->text(), numbers[on]);
        if (!told.isEmpty()) {
            EXPECT_EQ(behind, shownBill());
        }
        EXPECT_EQ(w.lines().itemRowCount(), 1);
        EXPECT_EQ(w.lines().number(1, col(w, bills::RoleAmount)), Decimal(10 * (on + 1)));
        EXPECT_FALSE(w.isReadOnly());
        EXPECT_FALSE(w.isChanged());
        EXPECT_TRUE(w.toolbarAction("Save")->isEnabled());
    };
    auto ends = [&](bool atFirst, bool atLast) {
        EXPECT_EQ(w.toolbarAction("First")->isEnabled(), !atFirst);
        EXPECT_EQ(w.toolbarAction("Back")->isEnabled(), !atFirst);
        EXPECT_EQ(w.toolbarAction("Next")->isEnabled(), !atLast);
        EXPECT_EQ(w.toolbarAction("End")->isEnabled(), !atLast);
    };
    step("Next", 3, {gone});
    ends(false, false);
    step("Next", 3, {gone});  // the last one is gone too
    ends(false, true);
    step("Back", 1, {});
    step("Back", 0, {});
    ends(true, false);
    step("End", 3, {});
    ends(false, true);
}

// A window whose first opening found no bill (deleted meanwhile) holds none: closing it asks nothing.
TEST_F(CGInWindowTest, AWindowHoldingNoBillClosesWithoutAsking) {
    receive(1, {billtest::finishedLine(12, "1", "0", "3.6", "10")});
    const qint64 id = lastBill();
    db.exec("DELETE FROM icstockbillentry WHERE finterid = ?", {id});
    db.exec("DELETE FROM icstockbill WHERE finterid = ?", {id});
    kv::MsgBoxScript box;
    auto w = window(id);
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("数据读取错误!")});
    EXPECT_EQ(w->currentBillId(), 0);
    EXPECT_FALSE(w->isChanged());
    box.clear();
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
    EXPECT_FALSE(w->isVisible());
}

// After a save whose outcome was lost, what was typed since goes to the bill that save left: a change of
// it when it was stored (its lines matched to the stored ones, stock and balance following: one bill,
// one number), the new bill, once, when its COMMIT never reached the server. A bill no longer open to
// change refuses as a change would; a change the stored bill cannot take is said not saved, and the
// window shows the bill as stored.
TEST_F(CGInWindowTest, WhatIsTypedAfterALostOutcomeGoesToTheBillThatSaveLeft) {
    if (!kvtest::onPostgres()) GTEST_SKIP() << "an SQLite file has no connection to lose";
    kvtest::PgRelay relay;
    kv::Database relayed = kv::Database::open(relay.through(set->spec()), set->password());
    settings.db = &relayed;
    billtest::addUser(db, 77, -1, "B01");  // saves new purchase receipts, changes none
    kv::MsgBoxScript box;
    const QString notSaved = QStringLiteral("该单据在连接断开前已经保存,本次修改没有保存,请查看单据!");
    auto quantity = [](BillWindow& w, int row, const char* q) {
        type(w, row, col(w, bills::RoleQuantity), q);
    };
    // what the stored bill moved (the floor's pieces, the raw material, the supplier's balance), its lines
    struct Stored {
        int pieces, qty, owed;
        QList<qint64> lineIds;
    };
    struct Case {
        const char* what;
        bool commitLost;  // the COMMIT itself, not its answer
        std::function<void(BillWindow&, qint64 id)> between;
        QString text;  // what the next 保存 says
        Stored stored;
        bool changedAfter;  // the window still holds what was not stored
    };
    auto changeQuantity = [&](BillWindow& w, qint64) { quantity(w, 2, "5"); };
    auto deleteFirstLine = [&](BillWindow& w, qint64) {  // and the raw-material line changed
        w.grid()->setCurrentIndex(w.gridModel()->index(0, 0));
        box.answer(QMessageBox::Yes);
        w.deleteRow();
        quantity(w, 1, "5");
    };
    auto auditMeanwhile = [&](BillWindow& w, qint64 id) {
        ASSERT_TRUE(bills::BillStateService(db, *bills::billKind(bills::kPurchaseReceipt), 1)
                        .run(bills::BillOp::Audit, {id})
                        .ok);
        quantity(w, 2, "5");
    };
    auto turnRed = [](BillWindow& w, qint64) { w.toolbarAction("Red")->trigger(); };
    auto withoutChangeRight = [&](BillWindow& w, qint64) {
        billtest::loginAs(77, false);
        quantity(w, 2, "5");
    };
    const QString changed = QStringLiteral("数据修改成功！"), saved = QStringLiteral("数据保存成功！"),
                  audited = bills::BillSaveService::auditedText();
    const QList<Case> cases = {
        {"answer lost, a quantity changed", false, changeQuantity, changed, {32, 5, 1051, {1, 2}}, false},
        {"answer lost, lines changed", false, deleteFirstLine, changed, {0, 5, 475, {2}}, false},
        {"COMMIT lost, a quantity changed", true, changeQuantity, saved, {32, 5, 1051, {1, 2}}, false},
        {"answer lost, audited meanwhile", false, auditMeanwhile, audited, {32, 4, 956, {1, 2}}, true},
        {"answer lost, turned red", false, turnRed, notSaved, {32, 4, 956, {1, 2}}, false},
        {"answer lost, no right to change", false, withoutChangeRight, notSaved, {32, 4, 956, {1, 2}}, false},
    };
    int bills = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        billtest::loginAs(1, true);
        const Decimal pieces = stock(1, 12, "fzs"), qty = stock(1, 15, "fqty2"), owed = supplier(30);
        auto w = window();
        enterExample(*w);
        const int drops = relay.dropped();
        if (c.commitLost)
            relay.dropNextCommit();
        else
            relay.dropNextCommitAnswer();
        w->toolbarAction("Save")->trigger();
        ASSERT_EQ(relay.dropped(), drops + 1);
        EXPECT_EQ(box.last(), kv::outcomeUnknownText());
        EXPECT_EQ(w->windowMode(), 0);
        const qint64 id = c.commitLost ? 0 : lastBill();
        c.between(*w, id);

        w->toolbarAction("Save")->trigger();
        EXPECT_EQ(box.last(), c.text);
        ++bills;
        ASSERT_EQ(db.scalar("SELECT count(*) FROM icstockbill").toInt(), bills);
        const qint64 stored = lastBill();
        const QString number = QStringLiteral("CGRK202601%1").arg(bills, 4, 10, QChar('0'));
        EXPECT_EQ(db.scalar("SELECT fbillno FROM icstockbill WHERE finterid = ?", {stored}).toString(),
                  number);
        QList<qint64> lineIds;
        for (const QVariantList& row : db.select(
                 "SELECT fentryid FROM icstockbillentry WHERE finterid = ? ORDER BY forderid", {stored}))
            lineIds << row[0].toLongLong();
        EXPECT_EQ(lineIds, c.stored.lineIds);
        EXPECT_EQ(stock(1, 12, "fzs"), pieces + Decimal(c.stored.pieces));
        EXPECT_EQ(stock(1, 15, "fqty2"), qty + Decimal(c.stored.qty));
        EXPECT_EQ(supplier(30), owed + Decimal(c.stored.owed));
        EXPECT_EQ(w->windowMode(), 1);
        EXPECT_EQ(w->currentBillId(), stored);
        EXPECT_EQ(w->billNoField()->text(), number);
        EXPECT_EQ(w->isChanged(), c.changedAfter);
        if (!c.changedAfter) {  // the bill as stored
            const int raw = int(c.stored.lineIds.indexOf(2)) + 1;
            EXPECT_EQ(w->lines().number(raw, col(*w, bills::RoleQuantity)), Decimal(c.stored.qty));
            EXPECT_EQ(w->lines().cell(raw, 0).id, "2");
            EXPECT_FALSE(w->isRed());
        }

        // saved again, it is still the one bill
        w->toolbarAction("Save")->trigger();
        EXPECT_EQ(db.scalar("SELECT count(*) FROM icstockbill").toInt(), bills);
        if (w->isChanged())
            billtest::closeDiscarding(*w, box);
        else
            w->close();
    }
    EXPECT_EQ(relay.dropped(), int(cases.size()));
}

TEST_F(CGInWindowTest, TextsLongerThanTheirColumnsAreRefusedBeforeTheSave) {
    kv::MsgBoxScript box;
    // a plain header field on a column of ten characters, as the layout designer adds one
    db.exec("ALTER TABLE icstockbill ADD fnote VARCHAR(10)");
    db.exec(
        "INSERT INTO tblBillInfo (fTypeId, fIndex, FCaption, fFieldName, FCanNull, FFieldType, fItemClassId, "
        "fLeft, fTop, fWidth, fTabIndex, fSystemType, fIsInsert, fIsVisible) VALUES "
        "(2, 3, '摘要：', 'fnote', 1, 0, '0', 240, 600, 3600, 2, 1, 1, 1)");
    const QString wood10(10, QChar(u'木'));
    auto cell = [](BillWindow& w, int row, const char* field, const QString& text) {
        const int c = w.layout().fieldColumn(QString::fromLatin1(field));
        w.gridModel()->setData(w.gridModel()->index(row - 1, c - 1), text, Qt::EditRole);
    };
    struct Case {
        const char* what;
        std::function<void(BillWindow&)> prepare;
        const char* text;
        int row, field;  // where the cursor goes: a line cell, or a header field (row 0)
    };
    const QList<Case> cases = {
        {"typed number", [](BillWindow& w) { w.billNoField()->setText(QString(51, u'N')); },
         "编号的长度不能超过50个字符!", 0, 0},
        {"header field", [&](BillWindow& w) { w.headerField(3)->setText(wood10 + u'x'); },
         "摘要的长度不能超过10个字符!", 0, 3},
        {"line memo", [&](BillWindow& w) { cell(w, 2, "fmemory", QString(256, u'木')); },
         "第2行备注的长度不能超过255个字符!", 2, 0},
        {"line batch", [&](BillWindow& w) { cell(w, 1, "fbatchno", QString(101, u'B')); },
         "第1行批次号的长度不能超过100个字符!", 1, 0},
    };
    kv::session().isUpdateBillNo = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto w = window();
        enterExample(*w);
        w->billNoField()->setText("X-1");
        c.prepare(*w);
        box.clear();
        EXPECT_FALSE(w->save());
        EXPECT_EQ(box.texts(), QStringList{QString::fromUtf8(c.text)});
        EXPECT_EQ(box.shown().last().icon, QMessageBox::Warning);
        EXPECT_EQ(w->windowMode(), 0);
        if (c.row > 0) {
            EXPECT_EQ(w->grid()->currentIndex().row(), c.row - 1);
        }
        if (c.field > 0) {
            EXPECT_EQ(w->focusWidget(), w->headerField(c.field)->edit());
        }
        billtest::closeDiscarding(*w, box);
    }
    EXPECT_EQ(db.scalar("SELECT count(*) FROM icstockbill").toInt(), 0);

    // texts as long as their columns allow are stored as typed, counted in characters
    auto w = window();
    enterExample(*w);
    w->billNoField()->setText(QString(50, u'N'));
    w->headerField(3)->setText(wood10);
    cell(*w, 2, "fmemory", QString(255, u'木'));
    cell(*w, 1, "fbatchno", QString(100, u'B'));
    ASSERT_TRUE(w->save()) << box.last().toStdString();
    const qlonglong id = lastBill();
    EXPECT_EQ(db.scalar("SELECT fbillno FROM icstockbill WHERE finterid = ?", {id}).toString(),
              QString(50, u'N'));
    EXPECT_EQ(db.scalar("SELECT fnote FROM icstockbill WHERE finterid = ?", {id}).toString(), wood10);
    EXPECT_EQ(db.scalar("SELECT fmemory FROM icstockbillentry WHERE finterid = ? AND fentryid = 2", {id})
                  .toString(),
              QString(255, u'木'));
    EXPECT_EQ(db.scalar("SELECT fbatchno FROM icstockbillentry WHERE finterid = ? AND fentryid = 1", {id})
                  .toString(),
              QString(100, u'B'));
}

// A batch cell takes a batch in the form it is stored in (a leading U+FEFF dropped, a lone surrogate as
// U+FFFD), so the window shows what the save keys and stores.
TEST_F(CGInWindowTest, ABatchCellShowsTheBatchAsItIsStored) {
    kv::MsgBoxScript box;
    auto w = window();
    enterExample(*w);
    const int batch = col(*w, bills::RoleBatchNo);
    ASSERT_TRUE(w->gridModel()->setData(w->gridModel()->index(0, batch - 1),
                                        QChar(0xFEFF) + QStringLiteral("N2") + QChar(0xD800), Qt::EditRole));
    const QString stored = QStringLiteral("N2") + QChar(0xFFFD);
    EXPECT_EQ(billtest::shownText(*w, 1, bills::RoleBatchNo), stored);
    ASSERT_TRUE(w->save()) << box.last().toStdString();
    EXPECT_EQ(
        db.scalar("SELECT fbatchno FROM icstockbillentry WHERE finterid = ? AND fentryid = 1", {lastBill()})
            .toString(),
        stored);
}

// Keys go to whatever has the keyboard, as a user's do.
void press(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), k, m);
}
void typeKeys(const QString& text) {
    for (const QChar c : text) QTest::keyClicks(QApplication::focusWidget(), QString(c));
}

TEST_F(CGInWindowTest, EnterAndTabMoveThroughTheCellsThatCanBeTypedAndResolveCodesAtOnce) {
    kv::MsgBoxScript box;
    auto w = window();
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    auto at = [&] {
        return qMakePair(w->grid()->currentIndex().row() + 1, w->grid()->currentIndex().column() + 1);
    };
    using Cell = QPair<int, int>;
    const int item = col(*w, bills::RoleItem), place = w->layout().fieldColumn("fstockplaceid"),
              batch = col(*w, bills::RoleBatchNo), boxes = col(*w, bills::RoleBoxes),
              loose = col(*w, bills::RoleLoosePieces), qty = col(*w, bills::RoleQuantity),
              price = col(*w, bills::RoleUnitPrice), amount = col(*w, bills::RoleAmount),
              memo = w->layout().fieldColumn("fmemory"), colour = w->layout().fieldColumn("fsb");

    // header: Enter from field to field, and after the last one into the first line cell
    w->headerField(1)->edit()->setFocus();
    typeKeys("01");
    press(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w->headerField(2)->edit());
    EXPECT_EQ(w->headerField(1)->fItemId, "30,%,01");
    typeKeys("01");
    press(Qt::Key_Return);
    EXPECT_EQ(w->headerField(2)->fItemId, "1,%,01");
    EXPECT_TRUE(w->grid()->hasFocus() || w->grid()->isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(at(), Cell(1, item));

    // a typed code resolves on Enter; name, model and unit are passed over
    typeKeys("01.001");
    press(Qt::Key_Return);
    EXPECT_EQ(w->lines().text(1, col(*w, bills::RoleItemName)), QStringLiteral("强化复合地板 橡木纹"));
    EXPECT_EQ(at(), Cell(1, place));
    press(Qt::Key_Return);
    EXPECT_EQ(at(), Cell(1, batch));
    press(Qt::Key_Tab);
    EXPECT_EQ(at(), Cell(1, boxes));  // shown and open for finished goods
    typeKeys("3");
    press(Qt::Key_Return);
    EXPECT_EQ(at(), Cell(1, loose));
    typeKeys("2");
    press(Qt::Key_Return);
    EXPECT_EQ(at(), Cell(1, price));  // pieces, square metres and quantity are computed or locked
    typeKeys("50");
    press(Qt::Key_Return);
    EXPECT_EQ(at(), Cell(1, amount));
    EXPECT_EQ(w->lines().number(1, amount), Decimal(576));
    press(Qt::Key_Return);
    EXPECT_EQ(at(), Cell(1, memo));
    press(Qt::Key_Return);
    EXPECT_EQ(at(), Cell(1, colour));
    press(Qt::Key_Return);
    EXPECT_EQ(at(), Cell(2, item));  // the next line

    // a raw material opens the quantity instead; Shift+Tab goes back over the locked cells
    typeKeys("02.001");
    press(Qt::Key_Tab);
    EXPECT_EQ(at(), Cell(2, place));
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    EXPECT_EQ(at(), Cell(2, qty));
    press(Qt::Key_Backtab);
    EXPECT_EQ(at(), Cell(2, batch));
    press(Qt::Key_Tab);
    typeKeys("4");
    press(Qt::Key_Return);
    typeKeys("95");
    press(Qt::Key_Return);
    EXPECT_EQ(w->lines().number(2, amount), Decimal(380));

    // a code that names nothing: refused on Enter, the cursor stays
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    EXPECT_EQ(at(), Cell(3, item));
    box.clear();
    typeKeys("NOPE");
    press(Qt::Key_Return);
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("物料代码录入错误!")});
    EXPECT_EQ(at(), Cell(3, item));
    press(Qt::Key_Escape);
    EXPECT_EQ(at(), Cell(3, item));
}

TEST_F(CGInWindowTest, TypedNumbersAndStoredStateAreCheckedOnSave) {
    kv::MsgBoxScript box;
    kv::session().isUpdateBillNo = 1;
    auto a = window();
    enterExample(*a);
    a->billNoField()->setText(" X-1 ");
    a->save();
    EXPECT_EQ(box.last(), QStringLiteral("数据保存成功！"));
    EXPECT_EQ(a->billNoField()->text(), "X-1");  // the number actually stored
    const qint64 first = lastBill();
    a.reset();
    auto b = window();
    enterExample(*b);
    b->billNoField()->setText("X-1");
    EXPECT_FALSE(b->save());
    EXPECT_EQ(box.last(), QStringLiteral("单据编号不能重复!"));
    b->billNoField()->setText("X-2");
    EXPECT_TRUE(b->save());
    b->billNoField()->setText("X-1");
    EXPECT_FALSE(b->save());
    EXPECT_EQ(box.last(), QStringLiteral("编号不能重复!"));
    box.answer(QMessageBox::No);
    b->close();
    b.reset();

    // an audited bill opens read-only; the stored state refuses a change that reaches the save
    ASSERT_TRUE(bills::BillStateService(db, *bills::billKind(2), 1).run(bills::BillOp::Audit, {first}).ok);
    auto c = window(first);
    EXPECT_TRUE(c->isReadOnly());
    EXPECT_TRUE(c->checkStamp()->isVisibleTo(c.get()));
    EXPECT_FALSE(c->gridModel()->flags(c->gridModel()->index(0, 0)) & Qt::ItemIsEditable);
    bills::SaveContext ctx;
    ctx.userId = 1;
    bills::BillHeaderInput h;
    h.date = QDate(2026, 1, 15);
    bills::BillLineInput l;
    l.columns << bills::ColumnValue{"fitemid", 15} << bills::ColumnValue{"fqty2", Decimal(1)};
    EXPECT_EQ(bills::BillSaveService(db, *bills::billKind(2), ctx).update(first, h, {l}).message,
              QStringLiteral("该单据已经审核,不能修改,操作不成功"));
}

// With typed numbers switched off again, a typed bill keeps its number while its date stays in its
// month, in the number field and when saved; moved to another month it shows and stores that month's
// number with its own sequence.
TEST_F(CGInWindowTest, AChangedDateKeepsATypedNumberWithinItsMonth) {
    kv::MsgBoxScript box;
    kv::session().isUpdateBillNo = 1;
    auto a = window();
    enterExample(*a);
    a->billNoField()->setText(QStringLiteral("手工-77"));
    ASSERT_TRUE(a->save()) << box.last().toStdString();
    const qint64 id = lastBill();
    a.reset();
    auto stored = [&] {
        return db.scalar("SELECT fbillno FROM icstockbill WHERE finterid = ?", {qlonglong(id)}).toString();
    };
    const QString sequence =
        db.scalar("SELECT fBillNumber FROM icstockbill WHERE finterid = ?", {qlonglong(id)}).toString();
    ASSERT_FALSE(sequence.isEmpty());
    kv::session().isUpdateBillNo = 0;
    auto w = window(id);
    setDate(*w, QDate(2026, 1, 28));
    EXPECT_EQ(w->billNoField()->text(), QStringLiteral("手工-77"));
    ASSERT_TRUE(w->save()) << box.last().toStdString();
    EXPECT_EQ(stored(), QStringLiteral("手工-77"));
    setDate(*w, QDate(2026, 2, 3));
    const QString february = QStringLiteral("CGRK202602") + sequence;
    EXPECT_EQ(w->billNoField()->text(), february);
    ASSERT_TRUE(w->save()) << box.last().toStdString();
    EXPECT_EQ(w->billNoField()->text(), february);
    EXPECT_EQ(stored(), february);
    setDate(*w, QDate(2026, 2, 20));
    EXPECT_EQ(w->billNoField()->text(), february);
}

TEST_F(CGInWindowTest, EntryClassChecksAccessCodeAndRight) {
    kv::MsgBoxScript box;
    cgin::clsCGIn lib(&db);
    billtest::expectEntryOpensAfterCodeAndRight(
        lib, box, "wrong", QLatin1String(bills::kOpenAccessCode), [](BillWindow& w) {
            EXPECT_EQ(w.windowTitle(), QStringLiteral("采购入库单新增"));
            EXPECT_EQ(w.layout().layoutColumns(), 16);
        });
}

TEST_F(CGInWindowTest, UsersHiddenColumnsAreHiddenButNotForAdministrators) {
    db.exec(
        "INSERT INTO tblEntryVisible (fUserId, fTypeId, fBillTypeId, fFieldName) VALUES (1, 2, 1, "
        "'FBATCHNO')");
    kv::session().isAdmin = false;
    auto w = window();
    const int batch = col(*w, bills::RoleBatchNo);
    EXPECT_TRUE(w->grid()->isColumnHidden(batch - 1));
    EXPECT_TRUE(w->totalsGrid()->isColumnHidden(batch - 1));
    EXPECT_TRUE(w->grid()->isColumnHidden(col(*w, bills::RoleBoxes) - 1));  // until a finished-goods line
    kv::session().isAdmin = true;
    auto a = window();
    EXPECT_FALSE(a->grid()->isColumnHidden(batch - 1));
}

TEST_F(CGInWindowTest, SameItemOnTwoLinesOfANewBillIsNoticedWhileTheOptionIsOn) {
    kv::MsgBoxScript box;
    auto w = window();
    QAction* notice = w->menuAction("MenuItemNotice");
    EXPECT_FALSE(notice->isVisible());  // a setting the 编辑 menu does not show
    EXPECT_TRUE(notice->isChecked());   // no stored option: on
    setDate(*w, QDate(2026, 1, 15));
    ASSERT_TRUE(header(*w, 1, "01"));
    ASSERT_TRUE(header(*w, 2, "01"));
    const int item = col(*w, bills::RoleItem), qty = col(*w, bills::RoleQuantity);
    ASSERT_TRUE(type(*w, 1, item, "02.001"));
    type(*w, 1, qty, "4");
    ASSERT_TRUE(type(*w, 2, item, "01.001"));
    type(*w, 2, col(*w, bills::RoleBoxes), "1");
    ASSERT_TRUE(type(*w, 3, item, "02.001"));
    type(*w, 3, qty, "2");
    EXPECT_TRUE(w->save());
    ASSERT_GE(box.shown().size(), 2);
    const kv::ShownMessage notice1 = box.shown()[box.shown().size() - 2];
    EXPECT_EQ(notice1.text, QStringLiteral("代码为02.001物料重复！\r\n行号：1 和 3\r\n"
                                           "如果您不希望提示,可通过将编辑菜单中新增时录入相同物料选项除去!"));
    EXPECT_EQ(notice1.icon, QMessageBox::Warning);
    EXPECT_EQ(box.last(), QStringLiteral("数据保存成功！"));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM icstockbillentry WHERE finterid = ?", {lastBill()}).toInt(), 3);

    // switched off, the choice is kept for the next opening
    notice->trigger();
    EXPECT_EQ(w->itemNotice, 1);
    EXPECT_TRUE(w->close());
    auto again = window();
    EXPECT_FALSE(again->menuAction("MenuItemNotice")->isChecked());
    EXPECT_EQ(again->itemNotice, 1);
    again->menuAction("MenuItemNotice")->trigger();
    EXPECT_TRUE(again->close());

    // a saved bill being changed is not checked
    box.clear();
    auto changed = window(lastBill());
    EXPECT_EQ(changed->itemNotice, 0);
    type(*changed, 1, qty, "5");
    EXPECT_TRUE(changed->save());
    EXPECT_EQ(box.last(), QStringLiteral("数据修改成功！"));
}

TEST_F(CGInWindowTest, LookUpCellsCarryTheLookUpTip) {
    auto w = window();
    auto* m = w->gridModel();
    EXPECT_EQ(
        m->index(0, col(*w, bills::RoleItem) - 1).data(Qt::ToolTipRole).toString(),
        QStringLiteral("请按下拉按钮、F7或点击工具栏中的查看按钮进行选择(可通过代码或名称实现模糊查询)"));
    EXPECT_FALSE(m->index(0, col(*w, bills::RoleQuantity) - 1).data(Qt::ToolTipRole).isValid());
}

TEST_F(CGInWindowTest, FrozenColumnsAreTakenFromTheAnswerAndKeptForTheNextOpening) {
    kv::MsgBoxScript box;
    auto w = window();
    EXPECT_EQ(w->frozenColumnCount(), 0);
    EXPECT_FALSE(w->frozenGrid()->isVisible());
    std::optional<QString> answer;
    QString asked, proposed;
    w->askText = [&](const QString& prompt, const QString& p) {
        asked = prompt;
        proposed = p;
        return answer;
    };
    answer = QStringLiteral("3");
    w->menuAction("MenuLockCols")->trigger();
    EXPECT_EQ(asked, QStringLiteral("请输入锁定列数(整型)"));
    EXPECT_EQ(proposed, QStringLiteral("0"));
    EXPECT_EQ(w->frozenColumnCount(), 3);
    EXPECT_EQ(w->frozenColumnsText(), QStringLiteral("3"));
    for (QTableView* v : {w->frozenGrid(), w->frozenTotals()}) {
        EXPECT_TRUE(v->isVisible());
        EXPECT_EQ(v->model(), v == w->frozenGrid() ? static_cast<QAbstractItemModel*>(w->gridModel())
                                                   : w->totalsGrid()->model());
        EXPECT_FALSE(v->isColumnHidden(0));
        EXPECT_FALSE(v->isColumnHidden(2));
        EXPECT_TRUE(v->isColumnHidden(3));
    }
    EXPECT_EQ(w->frozenGrid()->selectionModel(), w->grid()->selectionModel());
    // moving in the frozen columns is the grid's move: a row below an empty line is refused
    const int item = col(*w, bills::RoleItem);
    ASSERT_LE(item, 3);
    auto* m = w->gridModel();
    w->frozenGrid()->setCurrentIndex(m->index(0, item - 1));
    EXPECT_EQ(w->grid()->currentIndex(), m->index(0, item - 1));
    w->frozenGrid()->setCurrentIndex(m->index(2, item - 1));
    EXPECT_EQ(w->grid()->currentIndex(), m->index(0, item - 1));

    // unusable answers and Cancel change nothing
    const QString count = QString::number(w->layout().columnCount());
    for (const std::optional<QString>& bad :
         {std::optional<QString>(QStringLiteral("-1")), std::optional<QString>(count),
          std::optional<QString>(QStringLiteral("abc")), std::optional<QString>(QString()),
          std::optional<QString>()}) {
        answer = bad;
        w->menuAction("MenuLockCols")->trigger();
        EXPECT_EQ(w->frozenColumnCount(), 3) << (bad ? bad->toStdString() : "cancel");
        EXPECT_EQ(w->frozenColumnsText(), QStringLiteral("3"));
    }
    EXPECT_TRUE(box.shown().isEmpty());

    // stored at once: a second window freezes the same columns
    auto other = window();
    EXPECT_EQ(other->frozenColumnCount(), 3);
    EXPECT_TRUE(other->frozenTotals()->isVisible());
    EXPECT_TRUE(other->close());  // closing stores its own count, still 3

    // halves go to the even number; 0 unfreezes and is kept
    answer = QStringLiteral("2.5");
    w->menuAction("MenuLockCols")->trigger();
    EXPECT_EQ(w->frozenColumnCount(), 2);
    answer = QStringLiteral("0");
    w->menuAction("MenuLockCols")->trigger();
    EXPECT_EQ(w->frozenColumnCount(), 0);
    EXPECT_FALSE(w->frozenGrid()->isVisible());
    EXPECT_TRUE(w->close());
    auto last = window();
    EXPECT_EQ(last->frozenColumnCount(), 0);
}

// A void bill opens read-only; 保存 says why nothing is saved.
TEST_F(CGInWindowTest, SavingAVoidBillSaysItIsVoid) {
    kv::MsgBoxScript box;
    auto a = window();
    enterExample(*a);
    ASSERT_TRUE(a->save());
    const qint64 id = lastBill();
    a.reset();
    ASSERT_TRUE(bills::BillStateService(db, *bills::billKind(2), 1).run(bills::BillOp::Void, {id}).ok);
    auto w = window(id);
    ASSERT_TRUE(w->isReadOnly());
    box.clear();
    w->toolbarAction(QStringLiteral("Save"))->trigger();
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("该单据已经作废,不能修改,操作不成功！")});
    EXPECT_EQ(db.scalar("SELECT fcancellation FROM icstockbill WHERE finterid = ?", {id}).toInt(), 1);
}

// A figure the engine would not store is refused at entry with the engine's text, typed or computed
// from what was typed (on SQLite 9 whole digits, on PostgreSQL 12); the line keeps what it had and the
// bill saves as it was.
TEST_F(CGInWindowTest, AFigureTheEngineWouldNotStoreIsRefusedAtEntry) {
    kv::MsgBoxScript box;
    const bool pg = kvtest::onPostgres();
    const QString tooLarge = pg ? Decimal::overflowText() : kv::embeddedOverflowText();
    // the price the line takes, the amount of 4 of it within the engine's limit
    const Decimal price = pg ? Decimal(int64_t(100000000000LL)) : Decimal(200000000);
    struct Case {
        const char* what;
        int role;
        QString text;
    };
    const QList<Case> cases = {
        {"a quantity past the limit", bills::RoleQuantity, pg ? "1000000000000" : "4000000000"},
        {"a price past the limit", bills::RoleUnitPrice, pg ? "1000000000000" : "1000000000"},
        {"a quantity whose amount passes it", bills::RoleQuantity, "10"},
        {"an amount past the limit", bills::RoleAmount, pg ? "1000000000000" : "1000000000"},
    };
    auto w = window();
    enterExample(*w);
    ASSERT_TRUE(type(*w, 2, col(*w, bills::RoleUnitPrice), price.toString()));
    ASSERT_EQ(w->lines().number(2, col(*w, bills::RoleAmount)), price * Decimal(4));
    EXPECT_TRUE(box.shown().isEmpty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString before = w->lines().text(2, col(*w, c.role));
        box.clear();
        EXPECT_FALSE(billtest::typeCellChecked(*w, 2, col(*w, c.role), c.text));
        EXPECT_EQ(box.texts(), QStringList{tooLarge});
        EXPECT_EQ(w->lines().text(2, col(*w, c.role)), before);
        EXPECT_EQ(w->lines().text(2, col(*w, bills::RoleQuantity)), "4");
        EXPECT_EQ(w->lines().number(2, col(*w, bills::RoleAmount)), price * Decimal(4));
    }
    // typed and left with Tab, as a user does: one message, nothing taken
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->grid()->setFocus();
    w->grid()->setCurrentIndex(w->gridModel()->index(1, col(*w, bills::RoleQuantity) - 1));
    box.clear();
    typeKeys("2000000000");
    press(Qt::Key_Tab);
    EXPECT_EQ(box.texts(), QStringList{tooLarge});
    EXPECT_EQ(w->lines().text(2, col(*w, bills::RoleQuantity)), "4");
    w->toolbarAction("Save")->trigger();
    EXPECT_EQ(box.last(), QStringLiteral("数据保存成功！"));
    EXPECT_EQ(db.scalarDecimal("SELECT famount FROM icstockbillentry WHERE finterid = ? AND fqty2 = 4",
                               {lastBill()}),
              price * Decimal(4));
}

// 打印 opens the print dialog whatever the hidden default-printer option says; a PDF file is one of its
// choices, and a print that cannot start says so.
TEST_F(CGInWindowTest, PrintOpensThePrintDialogAndAPrintThatCannotStartSaysSo) {
    kv::MsgBoxScript box;
    auto w = window();
    enterExample(*w);
    ASSERT_TRUE(w->save());
    QAction* option = w->menuAction("MenuDefaultPrint");
    ASSERT_TRUE(option);
    EXPECT_FALSE(option->isVisible());
    EXPECT_TRUE(option->isChecked());  // the stored option, 1 when none is stored
    struct Case {
        const char* what;
        QString file;
        bool printed;
    };
    const QString pdf = kvtest::scratchDir() + QStringLiteral("/printed.pdf");
    QFile::remove(pdf);
    const Case cases[] = {
        {"to a PDF file", pdf, true},
        {"to a file that cannot be written", QStringLiteral("/nonexistent-dir/x/printed.pdf"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        box.clear();
        bool dialogShown = false, pdfOffered = false;
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (!dlg) return;
            dialogShown = true;
            for (QComboBox* printers : dlg->findChildren<QComboBox*>())
                for (int i = 0; i < printers->count(); ++i)
                    if (printers->itemText(i).contains(QStringLiteral("PDF"))) pdfOffered = true;
            dlg->printer()->setOutputFormat(QPrinter::PdfFormat);
            dlg->printer()->setOutputFileName(c.file);
            dlg->done(QDialog::Accepted);
        });
        w->menuAction("MenuPrint")->trigger();
        EXPECT_TRUE(dialogShown);
        EXPECT_TRUE(pdfOffered);
        if (c.printed) {
            EXPECT_TRUE(box.texts().isEmpty()) << box.last().toStdString();
            EXPECT_TRUE(QFileInfo(pdf).size() > 0);
        } else {
            EXPECT_EQ(box.texts(), QStringList{kvreport::Report::printFailedText()});
        }
    }
    // the hidden option is still read and written
    option->trigger();
    EXPECT_FALSE(option->isChecked());
    auto again = window();
    EXPECT_FALSE(again->menuAction("MenuDefaultPrint")->isChecked());
}

// F7 while a code is still being typed into the item cell searches by that text, as the cell's tip
// says; a cancelled pick keeps what was typed.
TEST_F(CGInWindowTest, F7InAnItemCellBeingTypedSearchesByTheTypedText) {
    kv::MsgBoxScript box;
    auto w = window();
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    const int item = col(*w, bills::RoleItem);
    QStringList searched;
    bool answer = true;
    w->pick = [&](int, int classId, const QString& search, bool line, QString* key, QString* code) {
        EXPECT_EQ(classId, 3);
        EXPECT_TRUE(line);
        searched << search;
        if (!answer) return false;
        *key = QStringLiteral("12");
        *code = QStringLiteral("01.001");
        return true;
    };
    w->grid()->setFocus();
    w->grid()->setCurrentIndex(w->gridModel()->index(0, item - 1));
    typeKeys("03");
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->text(), "03");
    EXPECT_TRUE(w->lines().text(1, item).isEmpty());  // not yet in the cell
    press(Qt::Key_F7);
    EXPECT_EQ(searched, QStringList{QStringLiteral("03")});
    EXPECT_EQ(w->lines().text(1, item), "01.001");
    // the picked code resolves when the cell is left; no editor writes the typed text back over it
    press(Qt::Key_Return);
    EXPECT_EQ(w->lines().text(1, item), "01.001");
    EXPECT_EQ(w->lines().text(1, col(*w, bills::RoleItemName)), QStringLiteral("强化复合地板 橡木纹"));

    answer = false;
    w->grid()->setCurrentIndex(w->gridModel()->index(1, item - 1));
    typeKeys("02");
    press(Qt::Key_F7);
    EXPECT_EQ(searched.last(), "02");
    EXPECT_EQ(w->lines().text(2, item), "02");
    EXPECT_TRUE(box.texts().isEmpty()) << box.last().toStdString();
    billtest::closeDiscarding(*w, box);
}

// Answers the base-data picker when it is shown: the record of `code` picked, or 取消 when `code` is
// empty. `shown` runs first, while the picker is the active window.
void answerPicker(const QString& code, std::function<void()> shown) {
    billtest::whenModal(QStringLiteral("frmBaseData"), [code, shown](QWidget* picker) {
        shown();
        if (code.isEmpty()) {
            QTest::mouseClick(picker->findChild<QPushButton*>(QStringLiteral("cmdCancel")), Qt::LeftButton);
            return;
        }
        auto* grid = picker->findChild<QTableView*>(QStringLiteral("gridDetail"));
        ASSERT_NE(grid, nullptr);
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            if (grid->model()->index(r, 0).data().toString() == code) grid->selectRow(r);
        QTest::mouseClick(picker->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    });
}

// F7 in the supplier field opens the picker and checks nothing on the way; the code picked, or what
// was typed when the pick is cancelled, is checked when the field is left.
TEST_F(CGInWindowTest, F7InAHeaderFieldChecksTheCodeOnlyWhenTheFieldIsLeft) {
    struct Case {
        const char* held;  // the supplier the field holds before
        const char* pick;
        const char* shownAfterPick;
        QStringList onLeaving;
        const char* shownAfterLeaving;
        const char* stored;
    };
    const QList<Case> cases{
        {"", "01", "01", {}, "江苏木业有限公司", "30,%,01"},
        {"", "", "0", {QStringLiteral("供应商输入不正确")}, "0", ""},
        {"02", "01", "01", {}, "江苏木业有限公司", "30,%,01"},
        {"02", "", "0", {QStringLiteral("供应商输入不正确")}, "0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.held, c.pick).toStdString());
        kv::MsgBoxScript box;
        auto w = window();
        billtest::activate(w.get());
        bills::HeadEdit* supplier = w->headerField(1);
        if (*c.held) {
            ASSERT_TRUE(header(*w, 1, QString::fromUtf8(c.held)));
        }
        supplier->edit()->setFocus();
        typeKeys("0");  // over what the field held: a prefix of several suppliers' codes, no one's own
        bool pickerShown = false;
        QStringList whilePicking;
        answerPicker(QString::fromUtf8(c.pick), [&] {
            pickerShown = true;
            whilePicking = box.texts();
        });
        press(Qt::Key_F7);
        ASSERT_TRUE(pickerShown);
        EXPECT_TRUE(whilePicking.isEmpty()) << whilePicking.join(u'|').toStdString();
        EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
        billtest::activate(w.get());
        EXPECT_TRUE(billtest::focusIsIn(supplier));
        EXPECT_EQ(supplier->text(), QString::fromUtf8(c.shownAfterPick));

        press(Qt::Key_Tab);
        QCoreApplication::processEvents();  // a refusal gives the focus back after the move
        EXPECT_EQ(box.texts(), c.onLeaving);
        EXPECT_EQ(billtest::focusIsIn(supplier), !c.onLeaving.isEmpty());
        EXPECT_EQ(supplier->text(), QString::fromUtf8(c.shownAfterLeaving));
        EXPECT_EQ(supplier->fItemId, QString::fromUtf8(c.stored));
        billtest::closeDiscarding(*w, box);
    }
}

// A code typed into the item cell and kept there after 取消 in the picker: emptied as a user empties
// a cell, it is taken with the line's name, model and unit, without a message, and the window closes
// as any changed bill does; so is the cell of any other look-up. Left in the cell, the code stops 关闭
// with its refusal.
TEST_F(CGInWindowTest, AnItemCellKeptAfterACancelledPickCanBeEmptied) {
    for (const Qt::Key leave : {Qt::Key_Tab, Qt::Key_Return}) {
        SCOPED_TRACE(int(leave));
        kv::MsgBoxScript box;
        auto w = window();
        billtest::activate(w.get());
        const int item = col(*w, bills::RoleItem);
        const QList<int> dependents{col(*w, bills::RoleItemName), col(*w, bills::RoleModel),
                                    col(*w, bills::RoleUnit)};
        w->grid()->setFocus();
        w->grid()->setCurrentIndex(w->gridModel()->index(0, item - 1));
        typeKeys("02.001");
        press(Qt::Key_Tab);
        ASSERT_EQ(w->lines().text(1, dependents.last()), QStringLiteral("张"));

        w->grid()->setCurrentIndex(w->gridModel()->index(0, item - 1));
        typeKeys("02.a");  // a prefix of an item's code, no item's own
        answerPicker(QString(), [] {});
        press(Qt::Key_F7);
        billtest::activate(w.get());
        EXPECT_EQ(w->lines().text(1, item), QStringLiteral("02.a"));
        EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();

        press(Qt::Key_F2);
        press(Qt::Key_A, Qt::ControlModifier);
        press(Qt::Key_Delete);
        press(leave);
        EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
        EXPECT_NE(w->grid()->currentIndex().column(), item - 1);
        for (int c : QList<int>{item} + dependents) {
            EXPECT_TRUE(w->lines().text(1, c).isEmpty()) << c;
            EXPECT_TRUE(w->lines().cell(1, c).code.isEmpty()) << c;
            EXPECT_TRUE(w->lines().cell(1, c).id.isEmpty()) << c;
        }
        box.answer(QMessageBox::No);
        w->toolbarAction("Exit")->trigger();
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("单据已经改变，是否保存？")});
        EXPECT_FALSE(w->isVisible());
    }

    // the cell of another look-up, a storage location, the same
    {
        kv::MsgBoxScript box;
        auto w = window();
        billtest::activate(w.get());
        const int place = w->layout().fieldColumn("fstockplaceid");
        ASSERT_GT(place, 0);
        w->grid()->setFocus();
        w->grid()->setCurrentIndex(w->gridModel()->index(0, place - 1));
        typeKeys("9z");
        answerPicker(QString(), [] {});
        press(Qt::Key_F7);
        billtest::activate(w.get());
        EXPECT_EQ(w->lines().text(1, place), QStringLiteral("9z"));
        press(Qt::Key_F2);
        press(Qt::Key_A, Qt::ControlModifier);
        press(Qt::Key_Delete);
        press(Qt::Key_Tab);
        EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
        EXPECT_TRUE(w->lines().text(1, place).isEmpty());
        billtest::closeDiscarding(*w, box);
    }

    // 关闭 with the code still in the cell
    kv::MsgBoxScript box;
    auto w = window();
    billtest::activate(w.get());
    const int item = col(*w, bills::RoleItem);
    w->grid()->setFocus();
    w->grid()->setCurrentIndex(w->gridModel()->index(0, item - 1));
    typeKeys("02.a");
    answerPicker(QString(), [] {});
    press(Qt::Key_F7);
    billtest::activate(w.get());
    w->toolbarAction("Exit")->trigger();
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("物料代码录入错误!")});
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->lines().text(1, item), QStringLiteral("02.a"));
}

// A line whose item cell is emptied after a cancelled pick keeps its figures on the screen but is no
// line of the bill: the total row leaves it out, and once the bill is told as saved the window shows
// the one line stored, as its print and the reopened bill do, the total row adding up.
TEST_F(CGInWindowTest, AnEmptiedItemCellsFiguresNeitherCountNorOutlastTheSave) {
    kv::MsgBoxScript box;
    auto w = window();
    billtest::activate(w.get());
    setDate(*w, QDate(2026, 1, 15));
    ASSERT_TRUE(header(*w, 1, "01"));
    ASSERT_TRUE(header(*w, 2, "01"));
    const int item = col(*w, bills::RoleItem), quantity = col(*w, bills::RoleQuantity),
              price = col(*w, bills::RoleUnitPrice);
    ASSERT_TRUE(type(*w, 1, item, "02.001"));
    type(*w, 1, quantity, "2");
    type(*w, 1, price, "95");
    ASSERT_TRUE(type(*w, 2, item, "02.002"));
    type(*w, 2, quantity, "1");
    type(*w, 2, price, "10");
    ASSERT_EQ(total(*w, bills::RoleAmount), "200.00");

    w->grid()->setFocus();
    w->grid()->setCurrentIndex(w->gridModel()->index(0, item - 1));
    answerPicker(QString(), [] {});
    press(Qt::Key_F7);
    billtest::activate(w.get());
    ASSERT_EQ(w->lines().text(1, item), QStringLiteral("02.001"));
    press(Qt::Key_F2);
    press(Qt::Key_A, Qt::ControlModifier);
    press(Qt::Key_Delete);
    press(Qt::Key_Tab);
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
    for (const int role : {bills::RoleItem, bills::RoleItemName, bills::RoleModel, bills::RoleUnit})
        EXPECT_TRUE(w->lines().text(1, col(*w, role)).isEmpty()) << role;
    EXPECT_EQ(shown(*w, 1, bills::RoleAmount), "190.00");  // kept, but not the bill's
    EXPECT_EQ(total(*w, bills::RoleAmount), "10.00");
    EXPECT_EQ(w->lines().totals().value(quantity), Decimal(1));

    w->toolbarAction("Save")->trigger();
    EXPECT_EQ(box.last(), QStringLiteral("数据保存成功！"));
    const qint64 id = lastBill();
    ASSERT_EQ(w->currentBillId(), id);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM icstockbillentry WHERE finterid = ?", {id}).toInt(), 1);
    EXPECT_EQ(db.scalarDecimal("SELECT sum(famount) FROM icstockbillentry WHERE finterid = ?", {id}),
              Decimal(10));
    EXPECT_EQ(stock(1, 15, "fqty2"), Decimal(0));
    EXPECT_EQ(supplier(30), Decimal(10));
    auto showsWhatWasStored = [&](BillWindow& v) {
        EXPECT_EQ(v.lines().lastDataRow(), 1);
        EXPECT_EQ(v.lines().text(1, item), QStringLiteral("02.002"));
        EXPECT_EQ(v.lines().number(1, quantity), Decimal(1));
        EXPECT_EQ(shown(v, 1, bills::RoleAmount), "10.00");
        EXPECT_EQ(total(v, bills::RoleAmount), "10.00");
        EXPECT_EQ(v.lines().totals().value(quantity), Decimal(1));
        EXPECT_FALSE(v.isChanged());
    };
    {
        SCOPED_TRACE("as saved");
        showsWhatWasStored(*w);
    }
    QString error;
    const std::unique_ptr<kvreport::Report> printed =
        bills::prepareBillReport(db, bills::kPurchaseReceipt, id, &error);
    ASSERT_TRUE(printed) << error.toStdString();
    EXPECT_EQ(printed->recordCount(), 1);
    EXPECT_EQ(printed->total(QStringLiteral("famount")).value<Decimal>(), Decimal(10));
    box.clear();
    w->close();
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
    w.reset();
    auto reopened = window(id);
    SCOPED_TRACE("reopened");
    showsWhatWasStored(*reopened);
}

// The window's own settings (the print option, the frozen columns) are read and written in the one
// settings file of the program, which stays the program's file after the window opened; a value an
// earlier release left in SetupInfo.ini is taken over once.
TEST_F(CGInWindowTest, TheWindowKeepsItsSettingsInTheProgramsOneSettingsFile) {
    kv::MsgBoxScript box;
    const QDir folder(kv::dataFolder());
    const QString main = folder.filePath(QStringLiteral("setupInfo.ini"));
    const QString old = folder.filePath(QStringLiteral("SetupInfo.ini"));
    // the old file was written before the settings file: where both hold a key, the settings file's stays
    auto writtenBefore = [&] {
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            f.setFileTime(QFileInfo(main).lastModified().addSecs(-3600), QFileDevice::FileModificationTime));
    };
    QFile::remove(old);
    QFile::remove(old + QStringLiteral(".old"));
    kv::IniFile(main).write(QStringLiteral("KvERP"), QStringLiteral("iSaveIndex"), QStringLiteral("2"));
    kv::IniFile(main).write(QStringLiteral("Print"), QStringLiteral("Print2"), QString());
    kv::IniFile(old).write(QStringLiteral("KvERP"), QStringLiteral("iSaveIndex"), QStringLiteral("6"));
    kv::IniFile(old).write(QStringLiteral("Print"), QStringLiteral("Print2"), QStringLiteral("0"));
    writtenBefore();
    kv::setAppProfileName(main);  // the main program's file, as the login sets it

    auto w = window();
    EXPECT_EQ(kv::AppProfileName(), main);
    EXPECT_FALSE(w->menuAction("MenuDefaultPrint")->isChecked());  // found only in the old file
    EXPECT_EQ(kv::IniFile(main).read(QStringLiteral("Print"), QStringLiteral("Print2")), "0");
    EXPECT_FALSE(QFile::exists(old));
    // the main program's page, read and written after the window opened
    EXPECT_EQ(kv::GetIniS(QStringLiteral("KvERP"), QStringLiteral("iSaveIndex"), QStringLiteral("0")), "2");
    kv::SetIniS(QStringLiteral("KvERP"), QStringLiteral("iSaveIndex"), QStringLiteral("3"));
    EXPECT_EQ(kv::IniFile(main).read(QStringLiteral("KvERP"), QStringLiteral("iSaveIndex")), "3");

    w->menuAction("MenuDefaultPrint")->trigger();
    EXPECT_EQ(kv::IniFile(main).read(QStringLiteral("Print"), QStringLiteral("Print2")), "1");
    // what the settings file holds is not replaced from an older file of the other name
    kv::IniFile(old).write(QStringLiteral("Print"), QStringLiteral("Print2"), QStringLiteral("0"));
    writtenBefore();
    auto again = window();
    EXPECT_TRUE(again->menuAction("MenuDefaultPrint")->isChecked());
    EXPECT_EQ(kv::AppProfileName(), main);
    EXPECT_TRUE(box.texts().isEmpty()) << box.last().toStdString();
    billtest::closeDiscarding(*again, box);
    billtest::closeDiscarding(*w, box);
    QFile::remove(old);
    kv::IniFile(main).write(QStringLiteral("Print"), QStringLiteral("Print2"), QString());
}

}  // namespace
