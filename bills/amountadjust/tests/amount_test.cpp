/*
 * Drives the amount adjustment through its entry window, the save service and the state service on
 * a demo account set, then compares the stored entry lines, current stock and message texts.
 * Values typed into the window are negated for a red bill on their way to icstockbillentry, and
 * stock moves by the stored value. The tests also change the global session (user, rights, period,
 * typed numbers), which windows and services opened later depend on, so some of them put it back
 * midway. Stock figures start from the fixture's receipt of 10 boxes, 100 pieces and an amount of
 * 2000.
 */
#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>
#include <QTimer>

#include "basedata/basedatastore.h"
#include "bills/amountadjust/clsamount.h"
#include "bills/amountadjust/tests/amount_fixture.h"
#include "bills/framework/window/linegrid.h"
#include "common/accesscodes.h"
#include "common/msgbox.h"

using bills::BillOp;
using bills::BillWindow;
using kv::Decimal;

namespace {

class AmountAdjustTest : public AmountAdjustFixture {
protected:
    // A plain user holding every right of the amount adjustment.
    void logInAdjuster() {
        db.exec(
            "INSERT INTO tblUser (fuserid, fusername, fpassword, fusertype, fmemory, fdeleted, fType, "
            "fitemtype) "
            "VALUES (2, '调整员', '', 1, '', 0, 0, 0)");
        // Copies the rows whose fNumber starts with O, so the user gets the rights of this bill
        // kind and no others from here.
        db.exec(
            "INSERT INTO tblUserPrivillenge (fuserid, fPrivillengeId) SELECT 2, fitemid FROM "
            "tblSystemPrivillenge WHERE fNumber LIKE 'O%'");
        // Must be the id used in both inserts above; the audit later stores the same 2 as
        // fchecker.
        kv::session().userId = 2;
        kv::session().userName = QStringLiteral("调整员");
        kv::session().isAdmin = false;
    }
    // The column name is put into the SQL text because a placeholder can bind a value only. The
    // query names no entry number, so it suits bills of one line.
    Decimal storedEntry(qint64 id, const char* column) {
        return db.scalarDecimal(
            QStringLiteral("SELECT %1 FROM icstockbillentry WHERE finterid = ?").arg(column),
            {qlonglong(id)});
    }
};

// An amount of 120.50 alone raises the value of F at 成品仓 and leaves its boxes; a red bill of the
// same amount is stored negated and takes it back, reopens showing 120.50 in red, saves unchanged
// without a change to stock, and 审核 locks it.
TEST_F(AmountAdjustTest, AnAmountAloneAdjustsTheValueAndARedBillTakesItBack) {
    kv::MsgBoxScript box;
    logInAdjuster();
    auto w = window();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("金额调整单新增"));
    enterLine(*w, "120.50");
    // The number holds the year 2026, the month 01 and the running number 0001. It is shown before
    // the save, and the saved bill must carry the same one.
    EXPECT_EQ(w->billNoField()->text(), QStringLiteral("JETZ2026010001"));
    EXPECT_TRUE(w->save());
    EXPECT_EQ(box.last(), QStringLiteral("数据保存成功！"));
    const qint64 blue = lastBill();
    EXPECT_EQ(db.scalar("SELECT fbillno FROM icstockbill WHERE finterid = ?", {qlonglong(blue)}).toString(),
              QStringLiteral("JETZ2026010001"));
    // 2000 + 120.50 = 2120.50, while boxes and pieces stay at 10 and 100 because the line has an
    // amount only.
    EXPECT_EQ(stock("famount"), Decimal::parse("2120.50"));
    EXPECT_EQ(stock("fqty"), Decimal(10));
    EXPECT_EQ(stock("fzs"), Decimal(100));
    w.reset();

    auto r = window();
    // The same positive 120.50 is typed as on the first bill; this flag alone makes the stored
    // value negative.
    r->setRed(true);
    enterLine(*r, "120.50");
    EXPECT_TRUE(r->save());
    const qint64 red = lastBill();
    EXPECT_EQ(storedEntry(red, "famount"), Decimal::parse("-120.50"));
    // No boxes were typed, so the entry holds zero.
    EXPECT_EQ(storedEntry(red, "fqty"), Decimal());
    // 2120.50 - 120.50 brings the amount back to 2000.
    expectStockAsReceived();
    r.reset();

    auto m = window(red);
    EXPECT_EQ(m->windowTitle(), QStringLiteral("金额调整单修改"));
    EXPECT_EQ(shown(*m, 1, bills::RoleAmount), QStringLiteral("120.50"));
    EXPECT_TRUE(m->redStamp()->isVisibleTo(m.get()));
    const QModelIndex amountCell = m->gridModel()->index(0, col(*m, bills::RoleAmount) - 1);
    EXPECT_EQ(m->gridModel()->data(amountCell, Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    // The window shows 120.50 for a stored -120.50, so a save without an edit has to negate again.
    // If the sign were lost, the entry would become 120.50 and stock would rise by 241.
    EXPECT_TRUE(m->save());
    EXPECT_EQ(box.last(), QStringLiteral("数据修改成功！"));
    EXPECT_EQ(storedEntry(red, "famount"), Decimal::parse("-120.50"));
    expectStockAsReceived();

    // Emptied so that last() below cannot return the text of the save before it.
    box.clear();
    m->toolbarAction("Check")->trigger();
    EXPECT_EQ(box.last(), QStringLiteral("审核成功!"));
    EXPECT_TRUE(m->isReadOnly());
    EXPECT_TRUE(m->checkStamp()->isVisibleTo(m.get()));
    EXPECT_EQ(db.scalar("SELECT fstatus FROM icstockbill WHERE finterid = ?", {qlonglong(red)}).toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT fchecker FROM icstockbill WHERE finterid = ?", {qlonglong(red)}).toInt(), 2);
    expectStockAsReceived();  // the audit touches no stock
}

// A red adjustment negates each typed value exactly, signs included; a reopened line shows what
// was typed, and stock moves by what was stored.
TEST_F(AmountAdjustTest, RedBillsNegateEachValueExactlyAndReopenAsTyped) {
    // The typed texts of one bill and what its entry must then hold; stock has to move by those
    // stored values. An empty boxes text means that nothing is typed, which is stored as 0.
    struct Case {
        bool red;
        const char* amount;
        const char* boxes;
        const char* storedAmount;
        const char* storedBoxes;
    };
    // In the second row a red bill turns the typed -30 into 30 and 2 boxes into -2, so a negative
    // amount on a red bill raises the value of stock.
    const Case cases[] = {
        {false, "-30", "2", "-30", "2"},
        {true, "-30", "2", "30", "-2"},
        {true, "45.5", "", "-45.5", "0"},
    };
    kv::MsgBoxScript box;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.amount) + (c.red ? " red" : " blue"));
        // Read again for every case because the earlier bills stay: the amount runs from 2000 to
        // 1970, back to 2000 and then to 1954.5, the boxes from 10 to 12 and back to 10.
        const Decimal amountBefore = stock("famount"), boxesBefore = stock("fqty");
        auto w = window();
        w->setRed(c.red);
        enterLine(*w, QString::fromLatin1(c.amount), QString::fromLatin1(c.boxes));
        ASSERT_TRUE(w->save()) << box.last().toStdString();
        const qint64 id = lastBill();
        EXPECT_EQ(storedEntry(id, "famount"), Decimal::parse(c.storedAmount));
        EXPECT_EQ(storedEntry(id, "fqty"), Decimal::parse(c.storedBoxes));
        EXPECT_EQ(stock("famount"), amountBefore + Decimal::parse(c.storedAmount));
        EXPECT_EQ(stock("fqty"), boxesBefore + Decimal::parse(c.storedBoxes));
        w.reset();
        // A new window loads the bill from the database, so the checks below cover reading it back
        // and not what the first window still held.
        auto m = window(id);
        // The stored -45.5 of the third case has to come back as the typed 45.5.
        EXPECT_EQ(m->lines().number(1, col(*m, bills::RoleAmount)), Decimal::parse(c.amount));
        // An empty boxes text has a terminating zero as its first character and is compared as
        // "0".
        EXPECT_EQ(m->lines().number(1, col(*m, bills::RoleBoxes)),
                  Decimal::parse(c.boxes[0] ? c.boxes : "0"));
    }
}

// A line needs its item only: the item brings name, model, purchase price (gFPrice1) and its
// factors, but no unit and no item kind; boxes compute no pieces or area, a typed amount sets no
// price, only the layout's own formulas run; the amount may go below 0, the boxes may not; picked
// items bring no quantities.
TEST_F(AmountAdjustTest, ALineNeedsOnlyItsItemAndRunsNoFormulaOfTheFrameworks) {
    // Adds a visible, locked unit column as column 15 to a layout of 14. With the column in place,
    // the empty unit checked below shows that the item brings none, not that there is nowhere to
    // show it. The window has to be opened after this.
    db.exec(
        "INSERT INTO tblBillInfoEntry (fTypeId, fCol, FCaption, FFieldName, fType, fNumberDec, fIsMultiRows, "
        "FFormula, fIsSum, fIsRed, FFieldType, fColId, fCanNull, fIsLock, fWidth, fSystemType, "
        "fSystemTypeId, "
        "fIsInsert, fIsVisible) VALUES (6, 15, '单位', 'fUnit', 3, 0, 0, '', 0, 0, 0, 0, 1, 1, 6, 1, 4, 0, "
        "1)");
    kv::session().fPrice1 = 1;
    kv::MsgBoxScript box;
    auto w = window();
    w->dateField()->setDate(QDate(2026, 1, 5));
    ASSERT_TRUE(header(*w, 1, "01"));
    ASSERT_TRUE(type(*w, 1, col(*w, bills::RoleItem), "01.001"));
    EXPECT_EQ(shown(*w, 1, bills::RoleItemName), QStringLiteral("强化复合地板 橡木纹"));
    EXPECT_EQ(shown(*w, 1, bills::RoleModel), QStringLiteral("1218*197*12"));
    EXPECT_EQ(shown(*w, 1, bills::RoleUnitPrice), QStringLiteral("45.0000"));
    EXPECT_EQ(shown(*w, 1, bills::RoleUnit), QString());
    EXPECT_EQ(w->lines().text(1, w->layout().itemKindColumn()), QString());
    // The factor of 10 pieces a box is loaded, so 2 boxes could give 20 pieces. The cells that
    // stay empty below are therefore empty because no formula runs, not for want of a factor.
    EXPECT_EQ(w->lines().number(1, w->layout().piecesPerBoxColumn()), Decimal(10));

    ASSERT_TRUE(type(*w, 1, col(*w, bills::RoleBoxes), "2"));
    EXPECT_EQ(shown(*w, 1, bills::RolePieces), QString());
    EXPECT_EQ(shown(*w, 1, bills::RoleArea), QString());
    EXPECT_EQ(shown(*w, 1, bills::RoleAmount), QString());
    ASSERT_TRUE(type(*w, 1, col(*w, bills::RoleAmount), "-30"));
    // An amount of -30 on 2 boxes leaves the price at the item's 45; it is not worked back from
    // the amount.
    EXPECT_EQ(shown(*w, 1, bills::RoleUnitPrice), QStringLiteral("45.0000"));
    EXPECT_FALSE(type(*w, 1, col(*w, bills::RoleBoxes), "-1"));
    // The amount may be negative, as -30 above shows, so this one is refused for its size. The
    // refused text must not replace the -30.00 already in the cell.
    EXPECT_FALSE(type(*w, 1, col(*w, bills::RoleAmount), "-1000000000"));
    EXPECT_FALSE(type(*w, 1, col(*w, bills::RoleUnitPrice), "-1"));
    EXPECT_EQ(shown(*w, 1, bills::RoleAmount), QStringLiteral("-30.00"));
    // The totals are a grid of their own with one row read here, again with the column counted
    // from 0.
    EXPECT_EQ(w->totalsGrid()->model()->index(0, col(*w, bills::RoleAmount) - 1).data().toString(),
              QStringLiteral("-30.00"));

    // a line with its item alone saves, and changes no stock
    ASSERT_TRUE(type(*w, 2, col(*w, bills::RoleItem), "01.002"));
    EXPECT_TRUE(w->save());
    EXPECT_EQ(box.last(), QStringLiteral("数据保存成功！"));
    const qint64 id = lastBill();
    EXPECT_EQ(db.scalar("SELECT count(*) FROM icstockbillentry WHERE finterid = ?", {qlonglong(id)}).toInt(),
              2);
    // 2000 - 30 = 1970, and 10 + 2 = 12 boxes. The pieces stay at 100 because the boxes computed
    // none.
    EXPECT_EQ(stock("famount"), Decimal(1970));
    EXPECT_EQ(stock("fqty"), Decimal(12));
    EXPECT_EQ(stock("fzs"), Decimal(100));
    // Item 13 is the second line's; a line without any quantity or amount must not even leave a
    // zero row in current stock.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblTimeStock WHERE fitemid = 13").toInt(), 0);
    w.reset();

    // the layout's formulas still run, on any column: pieces = boxes x 10
    db.exec("UPDATE tblBillInfoEntry SET FFormula = 'I#*10' WHERE fTypeId = 6 AND fCol = 10");
    // The changed formula is tried in a window opened after the update, where 3 boxes give 30
    // pieces.
    auto f = window();
    ASSERT_TRUE(type(*f, 1, col(*f, bills::RoleItem), "01.001"));
    ASSERT_TRUE(type(*f, 1, col(*f, bills::RoleBoxes), "3"));
    EXPECT_EQ(shown(*f, 1, bills::RolePieces), QStringLiteral("30"));

    // picked items: their lines, without the picked quantities
    kv::basedata::ItemInputRow picked;
    // Item 14 is put into the input buffer with a quantity of 5, which must not turn up in the
    // boxes of the loaded line.
    picked.itemId = 14;
    picked.qty = Decimal(5);
    kv::basedata::ItemInputBuffer::replace(db, 1, {picked});
    f->grid()->setCurrentIndex(f->gridModel()->index(1, 0));
    f->loadPickedItems();
    EXPECT_EQ(f->lines().text(2, col(*f, bills::RoleItem)), QStringLiteral("01.003"));
    EXPECT_EQ(shown(*f, 2, bills::RoleBoxes), QString());
    EXPECT_EQ(shown(*f, 2, bills::RoleUnitPrice), QStringLiteral("260.0000"));
    // The answer has to be queued before close(), since the question about the unsaved bill is
    // asked inside that call.
    box.answer(QMessageBox::No);
    f->close();
}

// Every refusal of the window, the save and the state changes shows its own text and leaves the
// bills and current stock as they were.
TEST_F(AmountAdjustTest, EveryRefusalShowsItsTextAndLeavesNothing) {
    kv::MsgBoxScript box;
    // Each case has a name, a preparation of the window and the text its save must show. The
    // preparations change one thing about a bill that would otherwise save, or leave out its
    // lines, so the text can be put down to that one cause.
    const QList<billtest::RefusalCase<AmountAdjustTest>> cases = {
        {"period",
         [](AmountAdjustTest& t, BillWindow& w) {
             t.enterLine(w, "10");
             // Set after enterLine, which puts in 5 January itself; the day before the open period
             // January 2026 is the nearest one to be refused.
             w.dateField()->setDate(QDate(2025, 12, 31));
         },
         "不能保存以前期间的单据!"},
        {"warehouse",
         [](AmountAdjustTest& t, BillWindow& w) {
             t.enterLine(w, "10");
             header(w, 1, "");
         },
         "仓库不能为空"},
        {"no lines", [](AmountAdjustTest&, BillWindow& w) { header(w, 1, "01"); }, "请录入明细!"},
        {"typed number blank",
         [](AmountAdjustTest& t, BillWindow& w) {
             // With typed numbers switched on the number field counts, and a single space in it is
             // taken as no number.
             kv::session().isUpdateBillNo = 1;
             t.enterLine(w, "10");
             w.billNoField()->setText(" ");
         },
         "请输入单据编号!"},
        {"right",
         [](AmountAdjustTest& t, BillWindow& w) {
             t.enterLine(w, "10");
             // User 77 gets no rights in this test, and the administrator flag has to go as well.
             kv::session().userId = 77;
             kv::session().isAdmin = false;
         },
         "您无此权限！请与系统管理员联系"},
    };
    billtest::expectRefusedSaves(cases, *this, box);
    // The cases above changed the global session, and the windows opened below would otherwise run
    // as user 77 and ask for typed numbers.
    kv::session().userId = 1;
    kv::session().isAdmin = true;
    kv::session().isUpdateBillNo = 0;
    EXPECT_EQ(adjustments(), 0);
    expectStockAsReceived();

    // a code that names nothing; a bill never saved
    auto w = window();
    box.clear();
    EXPECT_FALSE(type(*w, 1, col(*w, bills::RoleItem), "NOPE"));
    EXPECT_EQ(box.last(), QStringLiteral("物料代码录入错误!"));
    billtest::expectUnsavedRefusesCheckAndPreview(*w, box);
    billtest::closeDiscarding(*w, box);

    // typed numbers: taken by any stock bill, then by another bill on a change
    ctx.typedNumbers = true;
    bills::BillHeaderInput h = exampleHeader();
    // The number is taken from a bill of ftrantype 2, not an adjustment, which shows that numbers
    // are compared over the kinds of icstockbill and not within kind 6 alone.
    h.typedBillNo = db.scalar("SELECT fbillno FROM icstockbill WHERE ftrantype = 2").toString();
    EXPECT_EQ(service().insert(h, amountLine("10"), true).message, QStringLiteral("单据编号不能重复!"));
    h.typedBillNo = "O-1";
    const bills::SaveResult a = service().insert(h, amountLine("10"), true);
    ASSERT_TRUE(a.ok) << a.message.toStdString();
    h.typedBillNo = "O-2";
    const bills::SaveResult b = service().insert(h, amountLine("20"), true);
    ASSERT_TRUE(b.ok) << b.message.toStdString();
    h.typedBillNo = "O-1";
    // The second bill tries to take the first one's number. It is refused with another text than
    // on insert and remains O-2, as the messages below confirm.
    EXPECT_EQ(service().update(b.id, h, amountLine("20"), true).message, QStringLiteral("编号不能重复!"));
    ctx.typedNumbers = false;

    // Tries to change a bill to an amount of 5. Every call is expected to fail, so a 5 in the
    // stock figures further down would show that one got through.
    auto update = [&](qint64 id) {
        return service().update(id, exampleHeader(), amountLine("5"), true).message;
    };
    // No bill has the id 999999, so the lookup itself fails.
    EXPECT_EQ(update(999999), QStringLiteral("数据读取错误!"));
    // From here on O-1 stays audited and O-2 is void, which the refusals listed below rely on.
    ASSERT_TRUE(states().run(BillOp::Audit, {a.id}).ok);
    EXPECT_EQ(update(a.id), QStringLiteral("该单据已经审核,不能修改,操作不成功"));
    ASSERT_TRUE(states().run(BillOp::Void, {b.id}, true).ok);
    EXPECT_EQ(update(b.id), QStringLiteral("该单据已经作废,不能修改,操作不成功！"));

    const QString aNo = QStringLiteral("编号为:O-1"), bNo = QStringLiteral("编号为:O-2");
    billtest::expectStateRefusals(states(),
                                  {{BillOp::Void, 999999, QStringLiteral("数据读取错误！")},
                                   {BillOp::Audit, a.id, aNo + QStringLiteral("的单据已经审核!操作不成功")},
                                   {BillOp::Void, a.id, aNo + QStringLiteral("的单据已经审核!操作不成功")},
                                   {BillOp::Delete, a.id, aNo + QStringLiteral("的单据已经审核!操作不成功")},
                                   {BillOp::Audit, b.id, bNo + QStringLiteral("的单据已经作废!操作不成功")},
                                   {BillOp::Void, b.id, bNo + QStringLiteral("的单据已经作废!操作不成功")},
                                   {BillOp::Delete, b.id, bNo + QStringLiteral("的单据作废!操作不成功")}});
    // The second Reenable fails because the first one already cleared the void state.
    ASSERT_TRUE(states().run(BillOp::Reenable, {b.id}, true).ok);
    EXPECT_EQ(states().run(BillOp::Reenable, {b.id}, true).message,
              bNo + QStringLiteral("的单据未作废!操作不成功"));
    // 2000 + 10 + 20: both bills count again, and none of the refused calls moved stock.
    EXPECT_EQ(stock("famount"), Decimal(2030));

    // the period moves on: January's bills can no longer change
    db.exec("UPDATE tblSystemInfo SET fValue = '2' WHERE fTypeId = 5");
    // The period is held in the table and in the session, and both move to February here.
    kv::session().currentPeriod = 2;
    billtest::expectStateRefusals(
        states(), {{BillOp::Audit, b.id, QStringLiteral("不能审核以前期间的单据，操作不成功！")},
                   {BillOp::Void, b.id, QStringLiteral("不能作废以前期间的单据，操作不成功！")},
                   {BillOp::Delete, b.id, QStringLiteral("不能删除以前期间的单据，操作不成功！")}});
    bills::BillHeaderInput later = exampleHeader();
    // The new date lies in the open period, yet the change is refused because the stored bill
    // belongs to January.
    later.date = QDate(2026, 2, 3);
    EXPECT_EQ(service().update(b.id, later, amountLine("5"), true).message,
              QStringLiteral("不能修改以前期间的单据，操作不成功！"));
    // Only the stored period goes back to 1 while the session keeps 2, and that is enough for the
    // void to pass. The next update closes January again before the Reenable is tried.
    db.exec("UPDATE tblSystemInfo SET fValue = '1' WHERE fTypeId = 5");
    ASSERT_TRUE(states().run(BillOp::Void, {b.id}, true).ok);
    db.exec("UPDATE tblSystemInfo SET fValue = '2' WHERE fTypeId = 5");
    EXPECT_EQ(states().run(BillOp::Reenable, {b.id}, true).message,
              QStringLiteral("不能反作废以前期间的单据，操作不成功！"));
    EXPECT_EQ(stock("famount"), Decimal(2010));  // the audited bill holds its amount, the void one none
}

// A void bill opens read-only: nothing could save a change to it.
TEST_F(AmountAdjustTest, AVoidBillOpensReadOnly) {
    const bills::SaveResult a = service().insert(exampleHeader(), amountLine("10"), true);
    ASSERT_TRUE(a.ok) << a.message.toStdString();
    {
        // The same bill is first opened while it is still normal, so the locked fields further
        // down can only come from the void in between.
        auto w = window(a.id);
        EXPECT_FALSE(w->isReadOnly());
        EXPECT_TRUE(w->headerField(1)->isEnabled());
    }
    ASSERT_TRUE(states().run(BillOp::Void, {a.id}, true).ok);
    auto w = window(a.id);
    EXPECT_TRUE(w->isReadOnly());
    EXPECT_FALSE(w->headerField(1)->isEnabled());
    EXPECT_FALSE(w->toolbarAction("InsertRow")->isEnabled());
}

// A header field of type 5 is checked as base data of its class and keeps the row's name in its key.
TEST_F(AmountAdjustTest, AHeaderFieldOfTypeFiveIsLookedUpAsBaseData) {
    // Adds a second header field, which may stay empty, to the layout of kind 6. It has to be
    // there before the window is built.
    db.exec(
        "INSERT INTO tblBillInfo (fTypeId, fIndex, FCaption, fFieldName, FCanNull, FFieldType, fItemClassId, "
        "fLeft, fTop, fWidth, fTabIndex, fSystemType, fIsInsert, fIsVisible) VALUES (6, 2, '部门：', "
        "'fdeptid', "
        "1, 5, 5, 4000, 120, 3600, 1, 1, 1, 1)");
    kv::MsgBoxScript box;
    auto w = window();
    EXPECT_TRUE(header(*w, 2, "02"));
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
    // The typed code 02 is resolved to a key in which ",%," separates the row's id 41 from its
    // name.
    EXPECT_EQ(w->headerField(2)->fItemId, QStringLiteral("41,%,采购部"));
    EXPECT_FALSE(header(*w, 2, "99"));
    // The message is built from the field's caption without its closing colon.
    EXPECT_EQ(box.last(), QStringLiteral("部门输入不正确"));
    billtest::closeDiscarding(*w, box);
}

TEST_F(AmountAdjustTest, EntryClassOpensItsWindowsForItsCodesOnly) {
    kv::MsgBoxScript box;
    // Renames the bill kind in the table, so the titles checked below show that they are put
    // together from the stored name.
    db.exec("UPDATE tblMaxBillNo SET fNewBillName = '调整单' WHERE fTypeId = 6");
    amountadjust::clsAmount lib(&db);
    // The first list holds codes that must open nothing. The lower-case form of the open code is
    // one of them, so codes are compared with regard to case.
    billtest::expectEntryOpens(
        lib,
        {QLatin1String(vusk::access::kBillQuery), QString::fromLatin1(vusk::access::kBillOpen).toLower()},
        QLatin1String(vusk::access::kBillOpen), [](BillWindow& w) {
            EXPECT_EQ(w.windowTitle(), QStringLiteral("调整单新增"));
            EXPECT_EQ(w.layout().layoutColumns(), 14);
            ASSERT_NE(w.headerField(1), nullptr);
            EXPECT_EQ(w.headerField(1)->fFieldName, "fstockid1");
        });

    // The open code belongs to newInfo; given to findInfo it must bring up no window, hence the
    // empty title.
    EXPECT_TRUE(
        billtest::modalTitle([&] { lib.findInfo(QLatin1String(vusk::access::kBillOpen)); }).isEmpty());
    EXPECT_EQ(billtest::modalTitle([&] { lib.findInfo(QLatin1String(vusk::access::kBillQuery)); }),
              QStringLiteral("调整单查询"));

    // the right comes first
    kv::session().userId = 77;
    kv::session().isAdmin = false;
    billtest::expectEntryRefusedWithoutRight(lib, box, QLatin1String(vusk::access::kBillOpen));
}

}  // namespace
