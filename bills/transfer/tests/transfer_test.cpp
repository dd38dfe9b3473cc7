/*
 * Drives stock transfers through entry windows, result lists and the bill services, then reads
 * current stock from the database to see what each operation did. Requisitions run beside them
 * where both kinds must keep the same rules, and the parameterised suite repeats one set of
 * refusals for the two kinds. The logged-in user, the session flags and the system settings are
 * shared state, so a step that depends on one of them sets it first.
 */
#include <QApplication>
#include <QComboBox>
#include <QTimer>

#include "bills/framework/window/batchpicker.h"
#include "bills/requisition/tests/stockbill_fixture.h"
#include "bills/transfer/clsmove.h"
#include "common/accesscodes.h"
#include "common/appsettings.h"
#include "common/msgbox.h"

using bills::BillOp;
using bills::BillWindow;
using kv::Decimal;

namespace {

// F is the finished good 01.001 and R the raw material 02.001. The warehouse codes 01, 02 and 03
// typed into the windows are 成品仓, 原料仓 and 次品仓.
class TransferTest : public StockBillFixture {
protected:
    void SetUp() override {
        StockBillFixture::SetUp();
        useKind(bills::kTransfer);
    }
    // F's four measures in a warehouse.
    void expectFinished(int store, const char* boxes, const char* pieces, const char* area,
                        const char* amount) {
        SCOPED_TRACE(store);
        // For F the boxes are in fqty, the pieces in fzs and the area in fweight, whatever that
        // name suggests. R is checked through fqty2 instead.
        EXPECT_EQ(stock(kF, "fqty", store), Decimal::parse(boxes));
        EXPECT_EQ(stock(kF, "fzs", store), Decimal::parse(pieces));
        EXPECT_EQ(stock(kF, "fweight", store), Decimal::parse(area));
        EXPECT_EQ(stock(kF, "famount", store), Decimal::parse(amount));
    }
};

TEST_F(TransferTest, ExampleMovesStockFromTheGivingWarehouseAndDeletingRestoresIt) {
    // Puts the same item under batch A1 in a warehouse the transfer does not touch. Without it the
    // batch check below would pass even if the picker ignored the warehouse.
    receive(kMaterialStore, {finished("1", "10", "3.6", "180", QStringLiteral("A1"))});
    kv::MsgBoxScript box;
    auto w = window();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("新增调拨单"));
    w->dateField()->setDate(QDate(2026, 1, 5));
    EXPECT_EQ(w->billNoField()->text(), "DB2026010001");
    ASSERT_TRUE(header(*w, 1, "01"));
    ASSERT_TRUE(header(*w, 2, "03"));
    ASSERT_TRUE(type(*w, 1, col(*w, bills::RoleItem), "01.001"));
    // Only boxes, loose pieces and price are typed; the rest is calculated. At ten pieces a box, 3
    // boxes and 2 pieces make 32 pieces, at 0.36 a piece 11.52 of area, and at 50 per unit of area
    // 576.00.
    type(*w, 1, col(*w, bills::RoleBoxes), "3");
    type(*w, 1, col(*w, bills::RoleLoosePieces), "2");
    type(*w, 1, col(*w, bills::RoleUnitPrice), "50");
    auto shown = [&](int role) { return w->lines().displayText(1, col(*w, role)); };
    EXPECT_EQ(shown(bills::RolePieces), "32");
    EXPECT_EQ(shown(bills::RoleArea), "11.52");
    EXPECT_EQ(shown(bills::RoleAmount), "576.00");

    // the batch picker lists the giving warehouse's stock of the line's item
    const billtest::BatchLookUp batches = billtest::lookUpBatch(*w, db, QString());
    EXPECT_EQ(batches.warehouse, kSecondsStore);
    // The single blank entry is stock without a batch number; A1 must be absent.
    EXPECT_EQ(batches.listed, QStringList{QString()});

    // The giving warehouse holds 5 boxes and gives 3, so the negative stock question must not
    // appear, and its count stays 0.
    NegativeStockAnswer none(db, true);
    EXPECT_TRUE(w->save());
    EXPECT_EQ(box.last(), QStringLiteral("数据保存成功！"));
    EXPECT_EQ(none.shown, 0);
    const qint64 id = lastBill(bills::kTransfer);
    EXPECT_EQ(db.scalar("SELECT fbillno FROM icstockbill WHERE finterid = ?", {qlonglong(id)}).toString(),
              "DB2026010001");
    EXPECT_EQ(db.scalar("SELECT fstockid1Name FROM vGMove WHERE finterid = ?", {qlonglong(id)}).toString(),
              QStringLiteral("成品仓"));
    EXPECT_EQ(db.scalar("SELECT fstockid2Name FROM vGMove WHERE finterid = ?", {qlonglong(id)}).toString(),
              QStringLiteral("次品仓"));
    // The giving side drops from 5 boxes, 50 pieces, 18 of area and 900 by exactly what was moved.
    // The receiving side had no F before, so it shows the moved measures alone.
    expectFinished(kSecondsStore, "2", "18", "6.48", "324");
    expectFinished(kFinishedStore, "3", "32", "11.52", "576");
    w.reset();

    // reopened, it shows both warehouses
    auto again = window(id);
    EXPECT_EQ(again->headerField(1)->text(), QStringLiteral("成品仓"));
    EXPECT_EQ(again->headerField(2)->text(), QStringLiteral("次品仓"));
    // Loading a bill fills the fields that typing fills, but must not count as an edit.
    EXPECT_FALSE(again->isChanged());
    again.reset();

    bills::BillFindWindow find(settings);
    bills::BillResultWindow* list = listBill(find, id);
    box.clear();
    // The answer has to be queued before the trigger, because the deletion asks its question
    // during that call.
    box.answer(QMessageBox::Yes);
    list->actDelete->trigger();
    EXPECT_EQ(box.last(), QStringLiteral("删除成功!"));
    expectFinished(kSecondsStore, "5", "50", "18", "900");
    // The receiving warehouse's stock row is gone, not left behind at zero.
    EXPECT_EQ(stockRows(kF, kFinishedStore), 0);
    list->close();
}

// A red bill carries negative lines, so the goods flow backwards: the warehouse named as giving
// rises from 5 boxes to 8, and the one named as receiving falls to -3.
TEST_F(TransferTest, RedTransferReopenedAndSavedUnchangedLeavesStockAsItWas) {
    const bills::SaveResult saved = service(bills::kTransfer)
                                        .insert(header(kFinishedStore, kSecondsStore, true),
                                                {red(finished("3", "32", "11.52", "576"))}, true);
    ASSERT_TRUE(saved.ok) << saved.message.toStdString();
    expectFinished(kSecondsStore, "8", "82", "29.52", "1476");
    expectFinished(kFinishedStore, "-3", "-32", "-11.52", "-576");
    kv::MsgBoxScript box;
    NegativeStockAnswer neg(db, true);
    auto w = window(saved.id);
    EXPECT_TRUE(w->isRed());
    // The window shows 3.00 although -3 is stored, so saving has to put the sign back. If it
    // stored +3, 次品仓 would end at 2 boxes instead of 8.
    EXPECT_EQ(w->lines().displayText(1, col(*w, bills::RoleBoxes)), "3.00");
    EXPECT_EQ(w->lines().displayText(1, col(*w, bills::RoleAmount)), "576.00");
    EXPECT_TRUE(w->save());
    EXPECT_EQ(box.last(), QStringLiteral("数据修改成功！"));
    // 成品仓 already stands at -3, but an unchanged save lowers nothing further, so no question is
    // due.
    EXPECT_EQ(neg.shown, 0);
    expectFinished(kSecondsStore, "8", "82", "29.52", "1476");
    expectFinished(kFinishedStore, "-3", "-32", "-11.52", "-576");
    EXPECT_EQ(db.scalarDecimal("SELECT fqty FROM icstockbillentry WHERE finterid = ?", {qlonglong(saved.id)}),
              Decimal(-3));
}

// One batch lies in the giving warehouse and another in the receiving one, with both header fields
// filled. A picker reading the wrong field would list A1 instead of B7.
TEST_F(TransferTest, BatchPickerListsTheGivingWarehousesBatchesOnly) {
    receive(kSecondsStore, {finished("1", "10", "3.6", "180", QStringLiteral("B7"))});
    receive(kFinishedStore, {finished("2", "20", "7.2", "360", QStringLiteral("A1"))});
    kv::MsgBoxScript box;
    auto w = window();
    ASSERT_TRUE(header(*w, 1, "01"));
    ASSERT_TRUE(header(*w, 2, "03"));
    ASSERT_TRUE(type(*w, 1, col(*w, bills::RoleItem), "01.001"));
    const billtest::BatchLookUp batches = billtest::lookUpBatch(*w, db, QStringLiteral("B7"));
    EXPECT_EQ(batches.warehouse, kSecondsStore);
    EXPECT_EQ(batches.listed, (QStringList{QString(), QStringLiteral("B7")}));
    EXPECT_EQ(w->lines().text(1, col(*w, bills::RoleBatchNo)), "B7");
    billtest::closeDiscarding(*w, box);
}

// Each operation on a requisition (kind 4) and a transfer (kind 9) of R 10 at 5, as current stock at the
// three warehouses shows it: 成品仓 0, 原料仓 100, 次品仓 50 before.
TEST_F(TransferTest, OperationsMoveStockAtEachWarehouseByKind) {
    // R is worth 5 a unit here as in 原料仓, which lets the loop derive each expected amount from its
    // quantity.
    receive(kSecondsStore, {raw("50", "250")});
    using Then = std::function<void(TransferTest&, qint64)>;
    // Builds a step that runs later on a saved bill. The kind is read from the settings when the
    // step runs, not when the table is built, so the loop must select the kind first. The final
    // true accepts negative stock in advance.
    auto op = [](BillOp o) {
        return [o](TransferTest& t, qint64 id) {
            const bills::OpResult r = t.states(t.settings.kind.kind).run(o, {id}, true);
            EXPECT_TRUE(r.ok) << r.message.toStdString();
        };
    };
    // Rewrites the saved bill with other warehouses and the same 10 at 5, so a difference in stock
    // comes from the warehouses alone.
    auto change = [](int stockId1, int stockId2) {
        return [=](TransferTest& t, qint64 id) {
            const bills::SaveResult r = t.service(t.settings.kind.kind)
                                            .update(id, header(stockId1, stockId2), {raw("10", "50")}, true);
            EXPECT_TRUE(r.ok) << r.message.toStdString();
        };
    };
    // Voiding gives the stock back and re-enabling takes it again, so these cases must end with
    // the same figures as a plain save.
    auto voidAndReenable = [op](TransferTest& t, qint64 id) {
        op(BillOp::Void)(t, id);
        op(BillOp::Reenable)(t, id);
    };
    struct Case {
        const char* what;
        int kind;
        int stockId1, stockId2;  // -1: the bill has no second warehouse
        bool red;
        // Empty when the save itself is the operation under test. The loop checks for that, since
        // calling an empty std::function throws.
        Then then;
        // Quantities of R expected in 成品仓, 原料仓 and 次品仓 after the step.
        int finished, material, seconds;
    };
    // A change must undo the old posting as well as make the new one. For the swapped transfer the
    // save leaves 原料仓 at 90 and 次品仓 at 60; undoing it restores 100 and 50, and the opposite
    // direction then gives 110 and 40. With one warehouse on both sides the outgoing and incoming
    // 10 cancel out.
    const Case cases[] = {
        {"requisition saved", bills::kRequisition, kMaterialStore, -1, false, nullptr, 0, 90, 50},
        {"red requisition", bills::kRequisition, kMaterialStore, -1, true, nullptr, 0, 110, 50},
        {"requisition voided", bills::kRequisition, kMaterialStore, -1, false, op(BillOp::Void), 0, 100, 50},
        {"requisition re-enabled", bills::kRequisition, kMaterialStore, -1, false, voidAndReenable, 0, 90,
         50},
        {"requisition deleted", bills::kRequisition, kMaterialStore, -1, false, op(BillOp::Delete), 0, 100,
         50},
        {"requisition moved", bills::kRequisition, kMaterialStore, -1, false, change(kSecondsStore, -1), 0,
         100, 40},
        {"transfer saved", bills::kTransfer, kSecondsStore, kMaterialStore, false, nullptr, 0, 90, 60},
        {"red transfer", bills::kTransfer, kSecondsStore, kMaterialStore, true, nullptr, 0, 110, 40},
        {"transfer voided", bills::kTransfer, kSecondsStore, kMaterialStore, false, op(BillOp::Void), 0, 100,
         50},
        {"transfer re-enabled", bills::kTransfer, kSecondsStore, kMaterialStore, false, voidAndReenable, 0,
         90, 60},
        {"transfer deleted", bills::kTransfer, kSecondsStore, kMaterialStore, false, op(BillOp::Delete), 0,
         100, 50},
        {"transfer swapped", bills::kTransfer, kSecondsStore, kMaterialStore, false,
         change(kMaterialStore, kSecondsStore), 0, 110, 40},
        {"giving side changed", bills::kTransfer, kSecondsStore, kMaterialStore, false,
         change(kSecondsStore, kFinishedStore), -10, 100, 60},
        {"receiving side changed", bills::kTransfer, kSecondsStore, kMaterialStore, false,
         change(kFinishedStore, kMaterialStore), 10, 90, 50},
        {"one warehouse on both sides", bills::kTransfer, kMaterialStore, kMaterialStore, false, nullptr, 0,
         100, 50},
        {"changed to one warehouse", bills::kTransfer, kSecondsStore, kMaterialStore, false,
         change(kSecondsStore, kSecondsStore), 0, 100, 50},
    };
    // Counted after the extra receipt, so it is the baseline for each case. A stock row left
    // behind, even one at zero, would show up as a difference.
    const int rowsBefore = db.scalar("SELECT count(*) FROM tblTimeStock").toInt();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        useKind(c.kind);
        const bills::SaveResult saved = service(c.kind).insert(
            header(c.stockId1, c.stockId2, c.red), {c.red ? red(raw("10", "50")) : raw("10", "50")}, true);
        ASSERT_TRUE(saved.ok) << saved.message.toStdString();
        if (c.then) c.then(*this, saved.id);
        const int expected[] = {c.finished, c.material, c.seconds};
        for (int store : {kFinishedStore, kMaterialStore, kSecondsStore}) {
            SCOPED_TRACE(store);
            // The warehouse ids are 1, 2 and 3 in the order of the array, hence the index store -
            // 1. A quantity of 90 must come with an amount of 450.
            EXPECT_EQ(stock(kR, "fqty2", store), Decimal(expected[store - 1]));
            EXPECT_EQ(stock(kR, "famount", store), Decimal(expected[store - 1] * 5));
        }
        // back to where the case began
        if (billsOf(c.kind) > 0) {
            const int kind = c.kind;
            QList<qint64> ids;
            // Bills still in force go through the Delete operation so that their stock is given
            // back. Void ones are left out here and removed by the statements below.
            kv::Rows q =
                db.exec("SELECT finterid FROM icstockbill WHERE ftrantype = ? AND fcancellation = 0", {kind});
            while (q.next()) ids << q.value(0).toLongLong();
            if (!ids.isEmpty()) {
                ASSERT_TRUE(states(kind).run(BillOp::Delete, ids, true).ok);
            }
            // a void bill holds no stock
            db.exec(
                "DELETE FROM icstockbillentry WHERE finterid IN (SELECT finterid FROM icstockbill WHERE "
                "ftrantype = ?)",
                {kind});
            db.exec("DELETE FROM icstockbill WHERE ftrantype = ?", {kind});
        }
        EXPECT_EQ(db.scalar("SELECT count(*) FROM tblTimeStock").toInt(), rowsBefore);
    }
}

TEST_F(TransferTest, TheSwitchGovernsEveryOperationThatLowersStock) {
    // 原料仓 holds R 100: a transfer of 120 from it to 次品仓
    kv::MsgBoxScript box;
    // At '1' the setting forbids negative stock outright; at '0' the user is asked. The same
    // unsaved window is tried three times, so a refused save must leave its entries ready for
    // another attempt.
    db.exec("UPDATE tblSystemInfo SET fValue = '1' WHERE fTypeId = 42");
    auto w = window();
    w->dateField()->setDate(QDate(2026, 1, 5));
    ASSERT_TRUE(header(*w, 1, "03"));
    ASSERT_TRUE(header(*w, 2, "02"));
    ASSERT_TRUE(type(*w, 1, col(*w, bills::RoleItem), "02.001"));
    type(*w, 1, col(*w, bills::RoleQuantity), "120");
    type(*w, 1, col(*w, bills::RoleUnitPrice), "5");
    {
        // The scripted answer is yes, but it cannot help: under this setting no way to continue is
        // offered.
        NegativeStockAnswer neg(db, true);
        EXPECT_FALSE(w->save());
        EXPECT_EQ(neg.shown, 1);
        EXPECT_FALSE(neg.continueOffered);
        // No transaction may be open while the user is reading the question.
        EXPECT_FALSE(neg.transactionOpen);
        ASSERT_EQ(neg.rows.size(), 1);
        EXPECT_EQ(neg.rows[0][0], QStringLiteral("原料仓"));
        // 100 in stock less the 120 entered.
        EXPECT_EQ(neg.rows[0][9], "-20.00");
    }
    // The refused save leaves no trace: no bill, the giving side unchanged, and no stock row
    // created on the receiving side.
    EXPECT_EQ(billsOf(bills::kTransfer), 0);
    EXPECT_EQ(stock(kR, "fqty2", kMaterialStore), Decimal(100));
    EXPECT_EQ(stockRows(kR, kSecondsStore), 0);
    db.exec("UPDATE tblSystemInfo SET fValue = '0' WHERE fTypeId = 42");
    {
        NegativeStockAnswer neg(db, false);
        EXPECT_FALSE(w->save());  // declined
        EXPECT_EQ(neg.shown, 1);
        EXPECT_TRUE(neg.continueOffered);
        EXPECT_FALSE(neg.transactionOpen);
    }
    EXPECT_EQ(billsOf(bills::kTransfer), 0);
    {
        NegativeStockAnswer neg(db, true);
        EXPECT_TRUE(w->save());
        EXPECT_EQ(neg.shown, 1);
    }
    // Once accepted, the full 120 moves; it is not cut to the 100 available.
    EXPECT_EQ(stock(kR, "fqty2", kMaterialStore), Decimal(-20));
    EXPECT_EQ(stock(kR, "fqty2", kSecondsStore), Decimal(120));
    w.reset();
    const qint64 moved = lastBill(bills::kTransfer);

    // 次品仓 issues 115 of the 120 it received: voiding the transfer, or deleting it, would leave -115
    // there; re-enabling a voided one lowers the giving side
    ASSERT_TRUE(service(bills::kRequisition).insert(header(kSecondsStore), {raw("115", "575")}, true).ok);
    struct Case {
        BillOp op;
        qint64 id;
    };
    for (const Case& c : {Case{BillOp::Void, moved}, Case{BillOp::Delete, moved}}) {
        SCOPED_TRACE(int(c.op));
        db.exec("UPDATE tblSystemInfo SET fValue = '1' WHERE fTypeId = 42");
        // Run without the consenting argument, the operation reports the shortage and changes
        // nothing. At '1' it is a plain refusal; at '0' it also sets needsConfirmation, with ok
        // still false. Stock stays at 5 and -20, so the second pass starts from the same figures.
        const bills::OpResult refused = states(bills::kTransfer).run(c.op, {c.id});
        EXPECT_FALSE(refused.ok);
        EXPECT_FALSE(refused.needsConfirmation);
        ASSERT_EQ(refused.negativeLines.size(), 1);
        EXPECT_EQ(refused.negativeLines[0].warehouse, QStringLiteral("次品仓"));
        // The 5 left in 次品仓 less the 120 the transfer had brought.
        EXPECT_EQ(refused.negativeLines[0].qty2, Decimal(-115));
        db.exec("UPDATE tblSystemInfo SET fValue = '0' WHERE fTypeId = 42");
        const bills::OpResult asked = states(bills::kTransfer).run(c.op, {c.id});
        EXPECT_FALSE(asked.ok);
        EXPECT_TRUE(asked.needsConfirmation);
        EXPECT_EQ(cancelled(moved), 0);
        EXPECT_EQ(stock(kR, "fqty2", kSecondsStore), Decimal(5));
        EXPECT_EQ(stock(kR, "fqty2", kMaterialStore), Decimal(-20));
    }
    // The final true is the yes to the question above, and the loop has left the setting at '0'.
    // 原料仓 gets its 120 back and goes from -20 to 100.
    ASSERT_TRUE(states(bills::kTransfer).run(BillOp::Void, {moved}, true).ok);
    EXPECT_EQ(stock(kR, "fqty2", kSecondsStore), Decimal(-115));
    EXPECT_EQ(stock(kR, "fqty2", kMaterialStore), Decimal(100));
    db.exec("UPDATE tblSystemInfo SET fValue = '1' WHERE fTypeId = 42");
    // Re-enabling would take 120 out of 100 again, so the shortage is now at 原料仓. The bill has to
    // stay void and the stock as it was.
    const bills::OpResult reenable = states(bills::kTransfer).run(BillOp::Reenable, {moved});
    EXPECT_FALSE(reenable.ok);
    ASSERT_EQ(reenable.negativeLines.size(), 1);
    EXPECT_EQ(reenable.negativeLines[0].warehouse, QStringLiteral("原料仓"));
    EXPECT_EQ(cancelled(moved), 1);
    EXPECT_EQ(stock(kR, "fqty2", kMaterialStore), Decimal(100));
}

TEST_F(TransferTest, ColumnsFollowTheUsersItemTypeOverTheLayoutAndTheHiddenColumns) {
    // the layout hides the quantity and the remark; every user hides the pieces and the batch
    const QList<billtest::ItemTypeColumnCase> cases =
        billtest::seedItemTypeColumnCases(db, 9, QStringLiteral("L"));
    const QString batch = QStringLiteral("批次号"), memo = QStringLiteral("备注");
    kv::MsgBoxScript box;
    for (const billtest::ItemTypeColumnCase& c : cases) {
        SCOPED_TRACE(c.who);
        // The login has to precede the window, whose hidden columns are compared for this user as
        // soon as it opens.
        loginAs(c.user, c.admin);
        auto w = window();
        EXPECT_EQ(hiddenColumns(*w), c.hidden);
        ASSERT_TRUE(type(*w, 1, col(*w, bills::RoleItem), "02.001"));
        // Entering a raw material can bring hidden columns back, so the expected list may change
        // at this point and then holds for the rest of the window's life.
        EXPECT_EQ(hiddenColumns(*w), c.hiddenAfterRaw);
        EXPECT_EQ(w->lines().text(1, col(*w, bills::RoleUnit)), QStringLiteral("张"));
        ASSERT_TRUE(type(*w, 2, col(*w, bills::RoleItem), "01.001"));
        EXPECT_EQ(hiddenColumns(*w), c.hiddenAfterRaw);  // a finished good brings nothing back
        billtest::closeDiscarding(*w, box);
    }

    // a saved raw material's line shows the quantity and unit to a user of finished goods
    loginAs(1, true);
    const bills::SaveResult saved =
        service(bills::kTransfer).insert(header(kFinishedStore, kMaterialStore), {raw("4", "20")}, true);
    ASSERT_TRUE(saved.ok) << saved.message.toStdString();
    loginAs(4, false);
    auto shown = window(saved.id);
    // The quantity column is back without any typing, just from loading the raw material's line.
    // Only the batch number and the remark remain hidden.
    EXPECT_EQ(hiddenColumns(*shown), (QStringList{batch, memo}));
    EXPECT_EQ(shown->lines().displayText(1, col(*shown, bills::RoleQuantity)), "4.00");
}

TEST_F(TransferTest, EntryClassOpensItsWindowsForItsCodesAndRightsOnly) {
    kv::MsgBoxScript box;
    transfer::clsMove lib(&db);
    lib.strAppPath = QStringLiteral("/nowhere");
    // The sales open code serves as the wrong one and kBillOpen as the right one; the callback
    // then checks the window that opened.
    billtest::expectEntryOpens(lib, {QLatin1String(vusk::access::kSalesBillOpen)},
                               QLatin1String(vusk::access::kBillOpen), [](BillWindow& w) {
                                   EXPECT_EQ(w.windowTitle(), QStringLiteral("新增调拨单"));
                                   EXPECT_EQ(w.layout().layoutColumns(), 17);
                                   for (int i : {1, 2}) {
                                       ASSERT_NE(w.headerField(i), nullptr);
                                       // Neither warehouse may be left empty on a transfer.
                                       EXPECT_FALSE(w.headerField(i)->fCanNull);
                                   }
                                   EXPECT_EQ(w.headerField(1)->fFieldName, "fstockid1");
                                   EXPECT_EQ(w.headerField(2)->fFieldName, "fstockid2");
                               });
    // the query window and the result list read the transfer's rows and view
    EXPECT_EQ(db.scalar("SELECT fView FROM tblFindInfo WHERE fTypeId = 9").toString(), "vGMove");
    for (const char* field : {"fstockid1Name", "fstockid2Name", "fitemidNumber", "fqty2"})
        EXPECT_EQ(db.scalar("SELECT count(*) FROM tblViewDesc WHERE fTypeId = 9 AND fFieldName = ?",
                            {QString::fromLatin1(field)})
                      .toInt(),
                  1)
            << field;

    // a user with the requisition's rights only
    addUser(6, 0, QStringLiteral("C"));
    loginAs(6, false);
    // Even the correct access code is not enough here, because the user's right is checked as
    // well.
    billtest::expectEntryRefusedWithoutRight(lib, box, QLatin1String(vusk::access::kBillOpen));

    // the item picker is told the giving warehouse
    loginAs(1, true);
    auto w = window();
    ASSERT_TRUE(header(*w, 1, "01"));
    ASSERT_TRUE(header(*w, 2, "03"));
    // The stub reports that nothing was picked, yet the setting must hold the warehouse, so it
    // cannot depend on a successful choice. The value 3 is 次品仓, the giving side; 1 would mean that
    // the receiving side had been passed.
    w->pick = [](int, int, const QString&, bool, QString*, QString*) { return false; };
    w->grid()->setCurrentIndex(w->gridModel()->index(0, 0));
    w->lookUpLineCell(col(*w, bills::RoleItem));
    EXPECT_EQ(kv::getAppSetting(QStringLiteral("Kvostrel"), QStringLiteral("SystemSetup"),
                                QStringLiteral("intBillStock"), QString()),
              "3");
    billtest::closeDiscarding(*w, box);
}

// The refusals of both kinds, in their windows, their saves and their result lists.
class RefusalTest : public StockBillFixture, public ::testing::WithParamInterface<int> {
public:
    void SetUp() override {
        StockBillFixture::SetUp();
        useKind(GetParam());
    }
    // This and the helpers below are public because the case lambdas call members through a
    // RefusalTest reference, which a derived test class may not do with protected ones.
    bool isTransfer() const { return GetParam() == bills::kTransfer; }
    // R 10 at 5, into 次品仓 from 原料仓 (a requisition takes it from 原料仓)
    bills::BillHeaderInput validHeader() const {
        return isTransfer() ? header(kSecondsStore, kMaterialStore) : header(kMaterialStore);
    }
    // Fills a window so that it would save; each case then spoils one thing. With rows at 0 only
    // the header is filled. A failed ASSERT returns from this helper alone and does not end the
    // calling test.
    void enterValid(BillWindow& w, int rows = 1) {
        w.dateField()->setDate(QDate(2026, 1, 5));
        if (isTransfer()) {
            ASSERT_TRUE(header(w, 1, "03"));
        }
        // Field 2 is the giving warehouse in both kinds of window, although a requisition stores
        // it in fstockid1. Only a transfer has field 1 to fill.
        ASSERT_TRUE(header(w, 2, "02"));
        for (int r = 1; r <= rows; ++r) {
            ASSERT_TRUE(type(w, r, col(w, bills::RoleItem), "02.001"));
            type(w, r, col(w, bills::RoleQuantity), "10");
            type(w, r, col(w, bills::RoleUnitPrice), "5");
        }
    }
};

TEST_P(RefusalTest, EveryRefusalShowsItsTextAndLeavesNothing) {
    const int kind = GetParam();
    kv::MsgBoxScript box;
    struct Case {
        const char* what;
        // The lambdas capture nothing and get the fixture as an argument, so header, type, col and
        // loginAs must stay callable without an object.
        std::function<void(RefusalTest&, BillWindow&)> prepare;
        QString text;
    };
    QList<Case> cases = {
        {"measures",
         [](RefusalTest& t, BillWindow& w) {
             t.enterValid(w, 2);
             type(w, 3, col(w, bills::RoleItem), "02.002");
             type(w, 3, col(w, bills::RoleUnitPrice), "3");
         },
         QStringLiteral("第3行数量、箱、片、平方不能同时为空！")},
        {"period",
         [](RefusalTest& t, BillWindow& w) {
             t.enterValid(w);
             w.dateField()->setDate(QDate(2025, 12, 31));
         },
         QStringLiteral("不能保存以前期间的单据!")},
        {"warehouse",
         [](RefusalTest& t, BillWindow& w) {
             t.enterValid(w);
             header(w, 2, "");
         },
         isTransfer() ? QStringLiteral("调出仓库不能为空") : QStringLiteral("发料仓库不能为空")},
        {"no lines", [](RefusalTest& t, BillWindow& w) { t.enterValid(w, 0); },
         QStringLiteral("请录入明细!")},
        {"typed number blank",
         [](RefusalTest& t, BillWindow& w) {
             // The flag belongs to the session and outlives the window, which is why the loop
             // clears it before each case. The number is a single space, so blanks must count as
             // no number.
             kv::session().isUpdateBillNo = 1;
             t.enterValid(w);
             w.billNoField()->setText(" ");
         },
         QStringLiteral("请输入单据编号!")},
        {"right",
         [](RefusalTest& t, BillWindow& w) {
             // The window is opened and filled by a user who has the right, and the user changes
             // afterwards. The refusal therefore has to come from the save, not from opening.
             t.enterValid(w);
             loginAs(77, false);
         },
         QStringLiteral("您无此权限！请与系统管理员联系")},
    };
    if (isTransfer())
        cases << Case{"receiving warehouse",
                      [](RefusalTest& t, BillWindow& w) {
                          t.enterValid(w);
                          header(w, 1, "");
                      },
                      QStringLiteral("调入仓库不能为空")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kv::session().isUpdateBillNo = 0;
        loginAs(1, true);
        auto w = window();
        c.prepare(*this, *w);
        // Drops whatever the preparation put up, so that the text compared below comes from the
        // save.
        box.clear();
        EXPECT_FALSE(w->save());
        EXPECT_EQ(box.last(), c.text);
        EXPECT_EQ(w->windowMode(), 0);
        billtest::closeDiscarding(*w, box);
    }
    // For a requisition the case without rights is the last one and leaves user 77 logged in, so
    // the login has to be restored before the next window opens.
    loginAs(1, true);
    kv::session().isUpdateBillNo = 0;
    EXPECT_EQ(billsOf(kind), 0);
    EXPECT_EQ(stock(kR, "fqty2", kMaterialStore), Decimal(100));

    // a code that names nothing
    auto w = window();
    box.clear();
    EXPECT_FALSE(type(*w, 1, col(*w, bills::RoleItem), "NOPE"));
    EXPECT_EQ(box.last(), QStringLiteral("物料代码录入错误!"));
    billtest::closeDiscarding(*w, box);

    // a save without a warehouse never posts at warehouse 0
    bills::BillHeaderInput noStore = validHeader();
    // The last header column is the giving warehouse for either kind. Replacing it with 0 leaves
    // the rest of the header valid.
    noStore.fields.last() = bills::ColumnValue{isTransfer() ? "fstockid2" : "fstockid1", 0};
    EXPECT_EQ(service(kind).insert(noStore, {raw("10", "50")}, true).message, QStringLiteral("请选择仓库!"));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblTimeStock WHERE coalesce(fstockid, 0) = 0").toInt(), 0);

    // typed numbers: taken by any stock bill, then by another bill on a change; stored states and dates
    const billtest::StoredBills stored = billtest::expectStoredBillRefusals(
        db, ctx, kind, validHeader(), {raw("10", "50")},
        db.scalar("SELECT fbillno FROM icstockbill WHERE ftrantype = 2").toString(), QStringLiteral("X"),
        true);
    EXPECT_EQ(cancelled(stored.voided), 1);
    // the audited bill holds its stock, the void one none
    EXPECT_EQ(stock(kR, "fqty2", kMaterialStore), Decimal(90));
}

// Runs each TEST_P of the suite once for each kind, which reaches the fixture through GetParam.
INSTANTIATE_TEST_SUITE_P(RequisitionAndTransfer, RefusalTest,
                         ::testing::Values(bills::kRequisition, bills::kTransfer));

}  // namespace
