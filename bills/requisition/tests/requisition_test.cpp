/*
 * Drives production requisitions through the entry window and directly through the save and state
 * services, then reads the stock table to see what moved. The expected figures start from the
 * fixture's opening stock, R at 100 worth 500 and F at 5 boxes, and each step within a test builds
 * on the balance left by the step before. Message boxes are captured by a script object created
 * ahead of the window, while the negative-stock dialog is answered by an object of its own. The
 * last test covers the entry class: its codes, rights and captions.
 */
#include <QApplication>
#include <QComboBox>
#include <QTimer>

#include "basedata/basedatastore.h"
#include "bills/requisition/clsllout.h"
#include "bills/requisition/tests/stockbill_fixture.h"
#include "common/accesscodes.h"
#include "common/msgbox.h"

using bills::BillOp;
using bills::BillWindow;
using kv::Decimal;

namespace {

class RequisitionTest : public StockBillFixture {
protected:
    // Reads R's balance from the database rather than from a window, so it also holds after a save
    // that was refused.
    void expectMaterial(const char* qty, const char* amount) {
        EXPECT_EQ(stock(kR, "fqty2", kMaterialStore), Decimal::parse(qty));
        EXPECT_EQ(stock(kR, "famount", kMaterialStore), Decimal::parse(amount));
    }
    // A requisition of R from 原料仓 typed into a window: quantity at 5.
    void enterRequisition(BillWindow& w, const QString& qty) {
        // The date must lie in the open period and supplies the 202601 of the bill number. A
        // failing ASSERT leaves only this helper, so the calling test carries on.
        w.dateField()->setDate(QDate(2026, 1, 5));
        ASSERT_TRUE(header(w, 2, "02"));
        ASSERT_TRUE(type(w, 1, col(w, bills::RoleItem), "02.001"));
        type(w, 1, col(w, bills::RoleQuantity), qty);
        type(w, 1, col(w, bills::RoleUnitPrice), "5");
    }
};

TEST_F(RequisitionTest, UserWithRightsIssuesMaterialsAndTheSwitchDecidesWhenStockRunsOut) {
    // C is the requisition's rights letter, so this user needs nothing more to open and save the
    // bill.
    addUser(5, 0, QStringLiteral("C"));
    loginAs(5, false);
    kv::MsgBoxScript box;
    auto w = window();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("新增生产领料单"));
    enterRequisition(*w, "30");
    EXPECT_EQ(w->billNoField()->text(), "SCLL2026010001");
    EXPECT_EQ(w->lines().displayText(1, col(*w, bills::RoleAmount)), "150.00");
    // 30 of 100 leaves no shortage, so this answer object must stay unused.
    NegativeStockAnswer none(db, true);
    EXPECT_TRUE(w->save());
    EXPECT_EQ(box.last(), QStringLiteral("数据保存成功！"));
    EXPECT_EQ(none.shown, 0);
    const qint64 first = lastBill(bills::kRequisition);
    EXPECT_EQ(db.scalar("SELECT fbillno FROM icstockbill WHERE finterid = ?", {qlonglong(first)}).toString(),
              "SCLL2026010001");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM vLLOut WHERE finterid = ?", {qlonglong(first)}).toInt(), 1);
    // 100 - 30 = 70 and 500 - 30 × 5 = 350: stock moves at the save, without an audit.
    expectMaterial("70", "350");
    w.reset();

    // 80 more while 70 are left: refused outright, then asked and continued
    db.exec("UPDATE tblSystemInfo SET fValue = '1' WHERE fTypeId = 42");
    auto second = window();
    enterRequisition(*second, "80");
    {
        // Each save gets its own answer object in its own scope, so the counts and flags of one
        // attempt don't carry into the next.
        NegativeStockAnswer neg(db, true);
        box.clear();
        EXPECT_FALSE(second->save());
        EXPECT_EQ(neg.shown, 1);
        EXPECT_FALSE(neg.continueOffered);
        // The dialog comes up after the save's transaction has ended, so the database isn't held
        // while the user decides.
        EXPECT_FALSE(neg.transactionOpen);
        ASSERT_EQ(neg.rows.size(), 1);
        EXPECT_EQ(neg.rows[0][0], QStringLiteral("原料仓"));
        EXPECT_EQ(neg.rows[0][2], "02.001");
        // 70 left - 80 asked = -10, the balance the save would have produced.
        EXPECT_EQ(neg.rows[0][9], "-10.00");
        // a raw material shows its quantity, not the finished goods' measures
        EXPECT_EQ(neg.hidden, (QList<int>{7, 8, 9, 11, 12, 13}));
        EXPECT_TRUE(box.texts().isEmpty()) << box.last().toStdString();
    }
    EXPECT_EQ(billsOf(bills::kRequisition), 1);
    expectMaterial("70", "350");
    // The window stays open across this update, and its next save behaves differently: the switch
    // is read at the save, not when the window is built.
    db.exec("UPDATE tblSystemInfo SET fValue = '0' WHERE fTypeId = 42");
    {
        NegativeStockAnswer neg(db, true);
        EXPECT_TRUE(second->save());
        EXPECT_EQ(neg.shown, 1);
        EXPECT_TRUE(neg.continueOffered);
        EXPECT_FALSE(neg.transactionOpen);
    }
    // the refused save gave its number back
    const qint64 id = lastBill(bills::kRequisition);
    // Had the refused attempt used up a number, this bill would end in 0003.
    EXPECT_EQ(db.scalar("SELECT fbillno FROM icstockbill WHERE finterid = ?", {qlonglong(id)}).toString(),
              "SCLL2026010002");
    // Continuing really drives the stock below zero: 70 - 80 = -10 and 350 - 400 = -50.
    expectMaterial("-10", "-50");
    second.reset();

    // voiding gives the 80 back
    bills::BillFindWindow find(settings);
    bills::BillResultWindow* list = listBill(find, id);
    box.clear();
    list->actCancel->trigger();
    EXPECT_EQ(box.last(), QStringLiteral("作废成功!"));
    EXPECT_EQ(cancelled(id), 1);
    expectMaterial("70", "350");
    list->close();
}

TEST_F(RequisitionTest, FinishedGoodsColumnsWaitForAFinishedGoodsLine) {
    kv::MsgBoxScript box;
    const QStringList measures = {QStringLiteral("箱数"), QStringLiteral("散片"), QStringLiteral("片数"),
                                  QStringLiteral("平方米")};
    auto w = window();
    // An empty bill starts with the four measures hidden, and a raw-material line leaves them so;
    // a single finished good on any line is enough to show them.
    EXPECT_EQ(hiddenColumns(*w), measures);
    ASSERT_TRUE(type(*w, 1, col(*w, bills::RoleItem), "02.001"));
    EXPECT_EQ(hiddenColumns(*w), measures);
    ASSERT_TRUE(type(*w, 2, col(*w, bills::RoleItem), "01.001"));
    EXPECT_TRUE(hiddenColumns(*w).isEmpty());
    billtest::closeDiscarding(*w, box);

    // a stored finished-goods line shows them on loading; its negative stock lists the boxes
    const bills::SaveResult saved =
        service(bills::kRequisition).insert(header(kSecondsStore), {finished("6", "60", "21.6", "1080")});
    // The service can't ask the user itself: it returns not ok with needsConfirmation set and the
    // short lines attached, and leaves the question to the caller.
    ASSERT_FALSE(saved.ok);
    ASSERT_TRUE(saved.needsConfirmation);
    ASSERT_EQ(saved.negativeLines.size(), 1);
    EXPECT_EQ(saved.negativeLines[0].itemType, 1);
    // For a finished good qty counts boxes and zs pieces: 5 - 6 = -1 box and 50 - 60 = -10 pieces.
    EXPECT_EQ(saved.negativeLines[0].qty, Decimal(-1));
    EXPECT_EQ(saved.negativeLines[0].zs, Decimal(-10));
    const bills::SaveResult stored =
        service(bills::kRequisition).insert(header(kSecondsStore), {finished("2", "20", "7.2", "360")});
    // 2 boxes fit into the 5 in stock, so no confirmation is needed; the attempt before took
    // nothing.
    ASSERT_TRUE(stored.ok) << stored.message.toStdString();
    auto shown = window(stored.id);
    EXPECT_TRUE(hiddenColumns(*shown).isEmpty());
    EXPECT_EQ(shown->lines().displayText(1, col(*shown, bills::RoleBoxes)), "2.00");
}

TEST_F(RequisitionTest, PickedItemsGoneOrLockedAreLeftOutAndCounted) {
    kv::MsgBoxScript box;
    db.exec("UPDATE tblItem SET fIsLock = 1 WHERE fitemid = 16");
    // R, the locked 02.002, an item that is gone, and F
    QList<kv::basedata::ItemInputRow> picked;
    for (const auto& [item, qty] : {std::pair{kR, 3}, {16, 4}, {9999, 5}, {kF, 2}}) {
        kv::basedata::ItemInputRow r;
        r.itemId = item;
        r.qty = Decimal(qty);
        picked << r;
    }
    // The picked rows travel through this buffer in the database, so it must be filled before the
    // look-up runs. The key -1 returned by the picker below makes the look-up take the buffered
    // rows instead of one item.
    kv::basedata::ItemInputBuffer::replace(db, 1, picked);
    auto w = window();
    ASSERT_TRUE(header(*w, 2, "03"));
    w->pick = [](int, int, const QString&, bool, QString* key, QString*) {
        *key = QStringLiteral("-1");
        return true;
    };
    w->grid()->setCurrentIndex(w->gridModel()->index(0, col(*w, bills::RoleItem) - 1));
    w->lookUpLineCell(col(*w, bills::RoleItem));
    // Two of the four rows fall out: 16 is locked and 9999 doesn't exist.
    EXPECT_EQ(box.last(), QStringLiteral("选中的物料中有2个已删除或禁用，未加入明细！"));
    EXPECT_EQ(w->lines().text(1, col(*w, bills::RoleItem)), "02.001");
    EXPECT_EQ(w->lines().displayText(1, col(*w, bills::RoleQuantity)), "3.00");
    EXPECT_EQ(w->lines().text(2, col(*w, bills::RoleItem)), "01.001");
    EXPECT_EQ(w->lines().displayText(2, col(*w, bills::RoleBoxes)), "2.00");
    EXPECT_EQ(w->lines().displayText(2, col(*w, bills::RolePieces)), "20");
    EXPECT_TRUE(w->lines().text(3, col(*w, bills::RoleItem)).isEmpty());
    EXPECT_TRUE(w->isChanged());
    billtest::closeDiscarding(*w, box);
}

TEST_F(RequisitionTest, StockGoesBackOnDeleteAndVoidAndLeavesAgainOnReenable) {
    auto run = [&](BillOp op, qint64 id) {
        const bills::OpResult r = states(bills::kRequisition).run(op, {id}, true);
        EXPECT_TRUE(r.ok) << r.message.toStdString();
    };
    const bills::SaveResult a =
        service(bills::kRequisition).insert(header(kMaterialStore), {raw("30", "150")});
    ASSERT_TRUE(a.ok) << a.message.toStdString();
    const bills::SaveResult b =
        service(bills::kRequisition).insert(header(kMaterialStore), {raw("20", "100"), raw("10", "50")});
    ASSERT_TRUE(b.ok) << b.message.toStdString();
    // Bill a takes 30 and bill b 20 + 10, so 100 - 60 = 40 and 500 - 300 = 200.
    expectMaterial("40", "200");
    run(BillOp::Void, a.id);
    // Voiding a returns its 30 worth 150; re-enabling takes them again.
    expectMaterial("70", "350");
    run(BillOp::Reenable, a.id);
    expectMaterial("40", "200");
    // both together: one stock line, given back once
    ASSERT_TRUE(states(bills::kRequisition).run(BillOp::Delete, {a.id, b.id}).ok);
    expectMaterial("100", "500");
    // Three bill lines of the same item and warehouse share one stock row throughout.
    EXPECT_EQ(stockRows(kR, kMaterialStore), 1);
    // Each deleted bill leaves its sequence here as a freed number.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblBillNoAdd WHERE fTypeId = 4").toInt(), 2);

    // a change to another warehouse gives back to the old one and takes from the new one
    receive(kFinishedStore, {raw("10", "50")});
    const bills::SaveResult c = service(bills::kRequisition).insert(header(kMaterialStore), {raw("8", "40")});
    ASSERT_TRUE(c.ok) << c.message.toStdString();
    const bills::SaveResult moved =
        service(bills::kRequisition).update(c.id, header(kFinishedStore), {raw("8", "40")}, true);
    ASSERT_TRUE(moved.ok) << moved.message.toStdString();
    // The update undoes the old line before taking the new: 原料仓 is back at 100, and 成品仓 drops from
    // 10 to 2 and from 50 to 10.
    expectMaterial("100", "500");
    EXPECT_EQ(stock(kR, "fqty2", kFinishedStore), Decimal(2));
    EXPECT_EQ(stock(kR, "famount", kFinishedStore), Decimal(10));
}

TEST_F(RequisitionTest, EntryClassOpensItsWindowsForItsCodesAndRightsOnly) {
    kv::MsgBoxScript box;
    // Window and query titles take the bill's name from this row, so a renamed bill shows that no
    // fixed caption is used.
    db.exec("UPDATE tblMaxBillNo SET fNewBillName = '车间领料单' WHERE fTypeId = 4");
    requisition::clsLLOut lib(&db);
    // The sales libraries' code must open nothing, while the general code opens the window that
    // the callback inspects.
    billtest::expectEntryOpens(lib, {QLatin1String(vusk::access::kSalesBillOpen)},
                               QLatin1String(vusk::access::kBillOpen), [](BillWindow& w) {
                                   EXPECT_EQ(w.windowTitle(), QStringLiteral("新增车间领料单"));
                                   EXPECT_EQ(w.layout().layoutColumns(), 17);
                                   ASSERT_NE(w.headerField(2), nullptr);
                                   EXPECT_EQ(w.headerField(2)->fFieldName, "fstockid1");
                                   EXPECT_FALSE(w.headerField(2)->fCanNull);
                                   EXPECT_EQ(w.headerField(1)->fFieldName, "fdeptid");
                               });

    // An empty title means that no modal window came up for the foreign code.
    EXPECT_TRUE(
        billtest::modalTitle([&] { lib.findInfo(QLatin1String(vusk::access::kSalesBillQuery)); }).isEmpty());
    EXPECT_EQ(billtest::modalTitle([&] { lib.findInfo(QLatin1String(vusk::access::kBillQuery)); }),
              QStringLiteral("车间领料单查询"));

    // a user with the transfer's rights only
    addUser(6, 0, QStringLiteral("L"));
    loginAs(6, false);
    billtest::expectEntryRefusedWithoutRight(lib, box, QLatin1String(vusk::access::kBillOpen));
}

}  // namespace
