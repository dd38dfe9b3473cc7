/*
 * Checks that a stocktaking moves boxes, pieces, area and amount of current stock by signed values
 * and leaves the plain quantity alone. Some tests type into the entry window; others hand prepared
 * lines to the bill service and change the bill's state directly. The fixture first receives a
 * known stock of one finished good, and row() reads it back for comparison with figures worked out
 * by hand. Further tests cover the visible columns, the limits on typed values, the refused saves
 * and the opening of the entry class.
 */
#include "bills/finishedreceipt/tests/receipt_fixture.h"
#include "bills/stocktaking/clspd.h"
#include "common/accesscodes.h"
#include "common/msgbox.h"

using bills::BillOp;
using bills::BillWindow;
using kv::Decimal;

namespace {

// Stock of F at 成品仓 before every test: 10 boxes, 80 pieces, 40 m², amount 2000 and quantity 5.
class StocktakingTest : public ReceiptFixture {
public:
    // The base fixture gets the bill kind here and opens its windows for stocktakings.
    StocktakingTest() : ReceiptFixture(bills::kStocktaking) {}

    void SetUp() override {
        ReceiptFixture::SetUp();
        // 40 m² at 50 make the amount of 2000. The quantity of 5 is added by hand, so that a
        // stocktaking that touched it would be noticed.
        bills::BillLineInput l = finished("10", "80", "40", "50", "2000");
        l.columns << bills::ColumnValue{"fqty2", Decimal(5)};
        receive(kFinishedStore, {l});
    }
    // The four measures a stocktaking moves, then the quantity it leaves alone.
    QStringList row(int stockId = kFinishedStore) {
        // measures() has the quantity at index 3 and the amount at index 4; the two are swapped so
        // that the quantity comes last in the expected rows.
        const QStringList m = measures(kF, stockId);
        return {m[0], m[1], m[2], m[4], m[3]};
    }
    // A line of F as the window stores it, with a quantity that must not reach current stock.
    static bills::BillLineInput line(const char* boxes, const char* pieces, const char* area,
                                     const char* amount) {
        // The price is fixed at 40, so callers pass amounts to match: -12 m² gives -480.
        bills::BillLineInput l = finished(boxes, pieces, area, "40", amount);
        // With 7 on the line and 5 in stock, a quantity that leaked through would show as 12 or -2
        // and not as 5.
        l.columns << bills::ColumnValue{"fqty2", Decimal(7)};
        return l;
    }
};

TEST_F(StocktakingTest, SignedLinesMoveFourMeasuresAndNeverTheQuantity) {
    // K is the rights letter of stocktakings and item type 0 means all items, so the test runs
    // with an ordinary user's rights and not the administrator's.
    addUser(2, 0, QStringLiteral("K"));
    loginAs(2, false);
    kv::MsgBoxScript box;
    auto w = window();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("新增盘点单"));
    w->dateField()->setDate(QDate(2026, 1, 5));
    ASSERT_TRUE(header(*w, 1, "01"));
    ASSERT_TRUE(type(*w, 1, col(*w, bills::RoleItem), "01.001"));
    ASSERT_TRUE(type(*w, 1, col(*w, bills::RoleBoxes), "-3"));
    // -3 x 8 = -24 pieces, -24 x 0.5 = -12 m²; -480 / -12 = 40
    EXPECT_EQ(shown(*w, 1, bills::RolePieces), "-24");
    EXPECT_EQ(shown(*w, 1, bills::RoleArea), "-12.00");
    ASSERT_TRUE(type(*w, 1, col(*w, bills::RoleAmount), "-480"));
    EXPECT_EQ(w->lines().number(1, col(*w, bills::RoleUnitPrice)), Decimal(40));
    EXPECT_TRUE(box.texts().isEmpty()) << box.last().toStdString();
    EXPECT_TRUE(w->save());
    EXPECT_EQ(box.last(), QStringLiteral("数据保存成功！"));
    const qint64 id = lastBill();
    EXPECT_EQ(billNo(id), "PD2026010001");
    // The line is added with its sign: 10 - 3 = 7 boxes, 80 - 24 = 56 pieces, 40 - 12 = 28 m² and
    // 2000 - 480 = 1520.
    EXPECT_EQ(row(), (QStringList{"7", "56", "28", "1520", "5"}));
    w.reset();

    // reopened with its signs, then changed to +2 boxes
    auto m = window(id);
    EXPECT_EQ(shown(*m, 1, bills::RoleBoxes), "-3.00");
    EXPECT_EQ(shown(*m, 1, bills::RolePieces), "-24");
    EXPECT_EQ(shown(*m, 1, bills::RoleArea), "-12.00");
    EXPECT_EQ(shown(*m, 1, bills::RoleAmount), "-480.00");
    // -24 pieces are exactly -3 boxes of 8, so no loose pieces remain and the cell is blank.
    EXPECT_EQ(shown(*m, 1, bills::RoleLoosePieces), "");
    ASSERT_TRUE(type(*m, 1, col(*m, bills::RoleBoxes), "2"));
    // New boxes recalculate the rest of the line: 2 x 8 = 16 pieces and 8 m², and at the kept
    // price of 40 an amount of 320.
    EXPECT_EQ(shown(*m, 1, bills::RolePieces), "16");
    EXPECT_EQ(shown(*m, 1, bills::RoleAmount), "320.00");
    EXPECT_TRUE(m->save());
    EXPECT_EQ(box.last(), QStringLiteral("数据修改成功！"));
    // A changed bill replaces its old effect and doesn't add to it: 7 + 3 + 2 = 12 boxes and 1520
    // + 480 + 320 = 2320.
    EXPECT_EQ(row(), (QStringList{"12", "96", "48", "2320", "5"}));
    m.reset();

    ASSERT_TRUE(states().run(BillOp::Delete, {id}).ok);
    // Deleting takes the last stored line back out, which restores the stock from before the bill.
    EXPECT_EQ(row(), (QStringList{"10", "80", "40", "2000", "5"}));
}

// Follows one bill through change, void, re-enable and delete without a window, reading the stock
// after each step.
TEST_F(StocktakingTest, EveryOperationMovesTheFourMeasuresAndLeavesTheQuantity) {
    const bills::SaveResult saved =
        service().insert(headerAt(kFinishedStore), {line("-3", "-24", "-12", "-480")});
    ASSERT_TRUE(saved.ok) << saved.message.toStdString();
    EXPECT_EQ(stored(saved.id, "fqty2"), Decimal(7));  // the line keeps its own quantity
    EXPECT_EQ(row(), (QStringList{"7", "56", "28", "1520", "5"}));
    struct Step {
        const char* what;
        std::function<bool()> run;
        QStringList after;
    };
    const qint64 id = saved.id;
    // The steps run in this order on the same bill, and each expected row depends on the state the
    // step before has left. Voiding must undo the +2 line, and re-enabling must apply it again.
    const QList<Step> steps = {
        {"changed to +2",
         [&] { return service().update(id, headerAt(kFinishedStore), {line("2", "16", "8", "320")}).ok; },
         {"12", "96", "48", "2320", "5"}},
        {"void", [&] { return states().run(BillOp::Void, {id}, true).ok; }, {"10", "80", "40", "2000", "5"}},
        {"re-enable",
         [&] { return states().run(BillOp::Reenable, {id}, true).ok; },
         {"12", "96", "48", "2320", "5"}},
        {"changed to -10",
         [&] {
             // Takes out the whole stock: 10 boxes, 80 pieces and 40 m². The amount is the full
             // 2000 in stock, not 40 x 40 = 1600, so that it reaches 0 as well.
             return service()
                 .update(id, headerAt(kFinishedStore), {line("-10", "-80", "-40", "-2000")}, true)
                 .ok;
         },
         {"0", "0", "0", "0", "5"}},
        {"delete",
         [&] { return states().run(BillOp::Delete, {id}, true).ok; },
         {"10", "80", "40", "2000", "5"}},
    };
    for (const Step& s : steps) {
        // Adds the step's name to a failure message, since all steps share the same two checks.
        SCOPED_TRACE(s.what);
        ASSERT_TRUE(s.run());
        EXPECT_EQ(row(), s.after);
    }
}

// On a red bill the window shows the values with the opposite sign of the stored ones, so the sign
// must turn once on saving and once on loading.
TEST_F(StocktakingTest, ARedLineIsStoredNegatedExactlyAndSavedUnchangedMovesNothing) {
    kv::MsgBoxScript box;
    auto w = window();
    w->setRed(true);
    w->dateField()->setDate(QDate(2026, 1, 5));
    ASSERT_TRUE(header(*w, 1, "01"));
    ASSERT_TRUE(type(*w, 1, col(*w, bills::RoleItem), "01.001"));
    type(*w, 1, col(*w, bills::RoleBoxes), "2");
    type(*w, 1, col(*w, bills::RoleUnitPrice), "40");
    EXPECT_TRUE(w->save());
    const qint64 id = lastBill();
    // Typed as 2 boxes at 40, stored as -2 boxes, -16 pieces and -8 x 40 = -320.
    EXPECT_EQ(stored(id, "fqty"), Decimal(-2));
    EXPECT_EQ(stored(id, "fzs"), Decimal(-16));
    EXPECT_EQ(stored(id, "famount"), Decimal(-320));
    // The stored negative line lowers the stock: 10 - 2 = 8 boxes and 2000 - 320 = 1680.
    EXPECT_EQ(row(), (QStringList{"8", "64", "32", "1680", "5"}));
    w.reset();

    auto m = window(id);
    EXPECT_TRUE(m->isRed());
    EXPECT_EQ(shown(*m, 1, bills::RoleBoxes), "2.00");
    EXPECT_EQ(shown(*m, 1, bills::RolePieces), "16");
    EXPECT_EQ(shown(*m, 1, bills::RoleAmount), "320.00");
    EXPECT_TRUE(m->save());
    EXPECT_EQ(box.last(), QStringLiteral("数据修改成功！"));
    // A save without changes must give the same negative values again; if the sign turned only one
    // way, the line would become +2 and the stock 12 boxes.
    EXPECT_EQ(stored(id, "fqty"), Decimal(-2));
    EXPECT_EQ(stored(id, "famount"), Decimal(-320));
    EXPECT_EQ(row(), (QStringList{"8", "64", "32", "1680", "5"}));

    // a red shortfall is stored as a gain: -(-1) = 1
    type(*m, 1, col(*m, bills::RoleBoxes), "-1");
    EXPECT_TRUE(m->save());
    EXPECT_EQ(stored(id, "fqty"), Decimal(1));
    EXPECT_EQ(stored(id, "famount"), Decimal(160));
    // The old line goes out and the new one comes in: 8 + 2 + 1 = 11 boxes, 64 + 16 + 8 = 88
    // pieces and 1680 + 320 + 160 = 2160.
    EXPECT_EQ(row(), (QStringList{"11", "88", "44", "2160", "5"}));
}

TEST_F(StocktakingTest, AKeyWithoutStockGetsARowWithoutQuantityThatAnEmptyingStocktakingRemoves) {
    // Counts the stock rows of the whole seconds warehouse, so a result of 0 shows that the row is
    // gone and not merely set to zero.
    const auto rows = [&] {
        return db.scalar("SELECT count(*) FROM tblTimeStock WHERE fstockid = ?", {kSecondsStore}).toInt();
    };
    ASSERT_TRUE(service().insert(headerAt(kSecondsStore), {line("2", "16", "8", "320")}).ok);
    EXPECT_EQ(rows(), 1);
    // The new row has quantity 0 although the line carries 7.
    EXPECT_EQ(row(kSecondsStore), (QStringList{"2", "16", "8", "320", "0"}));
    ASSERT_TRUE(service().insert(headerAt(kSecondsStore), {line("-2", "-16", "-8", "-320")}, true).ok);
    EXPECT_EQ(rows(), 0);
}

TEST_F(StocktakingTest, ColumnsFollowTheItemTypeAloneAndShowOverTheLayout) {
    // the layout hides the pieces and the quantity; every user hides the boxes, unit and batch
    db.exec(
        "UPDATE tblBillInfoEntry SET fIsVisible = 0 WHERE fTypeId = 5 AND fFieldName IN ('fzs', 'fqty2')");
    struct Case {
        const char* who;
        int user;
        int itemType;
        bool admin;
        QStringList hidden;
    };
    const QString unit = QStringLiteral("单位"), boxes = QStringLiteral("箱数"),
                  loose = QStringLiteral("散片"), pieces = QStringLiteral("片数"),
                  area = QStringLiteral("平方米"), qty = QStringLiteral("数量");
    // The item type decides which columns are hidden. The user for all items sees every column
    // despite the settings stored above, and an administrator does too, even with item type 2.
    const QList<Case> cases = {
        {"all items", 2, 0, false, {}},
        {"finished goods", 3, 1, false, {unit, qty}},
        {"raw materials", 4, 2, false, {boxes, loose, pieces, area}},
        {"administrator restricted to raw materials", 5, 2, true, {}},
    };
    // All users and their hidden columns are stored before the first window opens.
    for (const Case& c : cases) {
        addUser(c.user, c.itemType, QStringLiteral("K"));
        for (const char* f : {"fqty", "fUnit", "fbatchno"})
            db.exec(
                "INSERT INTO tblEntryVisible (fUserId, fTypeId, fBillTypeId, fFieldName) VALUES (?, 5, 1, ?)",
                {c.user, QString::fromLatin1(f)});
    }
    kv::MsgBoxScript box;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        loginAs(c.user, c.admin);
        auto w = window();
        EXPECT_EQ(hiddenColumns(*w), c.hidden);
        // a raw material brings quantity and unit back, a finished good nothing
        ASSERT_TRUE(type(*w, 1, col(*w, bills::RoleItem), "02.001"));
        EXPECT_FALSE(hiddenColumns(*w).contains(qty));
        EXPECT_FALSE(hiddenColumns(*w).contains(unit));
        // The unit comes from the item's own record once its code is entered.
        EXPECT_EQ(w->lines().text(1, col(*w, bills::RoleUnit)), QStringLiteral("张"));
        ASSERT_TRUE(type(*w, 2, col(*w, bills::RoleItem), "01.001"));
        EXPECT_EQ(hiddenColumns(*w).contains(boxes), c.hidden.contains(boxes));
        billtest::closeDiscarding(*w, box);
    }
}

// Asks the grid model for its refusal text without entering the value; an empty text means that
// the value is accepted.
TEST_F(StocktakingTest, EachKindBoundsItsTypedValues) {
    struct Case {
        int kind;
        int role;
        const char* text;
        const char* refusal;
    };
    // The pairs sit on either side of a limit: a stocktaking takes -999999999 and 999999999 and
    // refuses the next whole number beyond each. Receipts refuse negative values and are otherwise
    // held to the digits the database can store: 1000000000 has 10 digits, too many for the
    // embedded engine but not for Postgres, while 1000000000000 has 13 and is too long for both.
    const Case cases[] = {
        {bills::kStocktaking, bills::RoleBoxes, "-3", ""},
        {bills::kStocktaking, bills::RoleAmount, "-999999999", ""},
        {bills::kStocktaking, bills::RoleAmount, "999999999", ""},
        {bills::kStocktaking, bills::RoleAmount, "-1000000000", "请输入-999999999到999999999之间的数"},
        {bills::kStocktaking, bills::RoleAmount, "1000000000", "请输入-999999999到999999999之间的数"},
        {bills::kStocktaking, bills::RoleUnitPrice, "-1", "不能为负数"},
        {bills::kStocktaking, bills::RoleUnitPrice, "0", ""},
        {bills::kStocktaking, bills::RolePieces, "-5", ""},
        {bills::kFinishedReceipt, bills::RoleBoxes, "-3", "不能为负数"},
        {bills::kFinishedReceipt, bills::RoleAmount, "-1", "不能为负数"},
        {bills::kFinishedReceipt, bills::RoleAmount, "999999999", ""},
        // past what the embedded engine stores
        {bills::kFinishedReceipt, bills::RoleAmount, "1000000000",
         kvtest::onPostgres() ? "" : "数值超出允许的范围(整数部分最多9位)!"},
        {bills::kFinishedReceipt, bills::RoleAmount, "1000000000000",
         kvtest::onPostgres() ? "数值超出允许的范围(整数部分最多12位)!"
                              : "数值超出允许的范围(整数部分最多9位)!"},
        {bills::kOtherReceipt, bills::RoleUnitPrice, "-1", "不能为负数"},
    };
    kv::MsgBoxScript box;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.role) + " " + c.text);
        // Swaps the kind in the fixture's settings before the window opens, so one test can
        // compare several kinds.
        settings.kind = *bills::billKind(c.kind);
        auto w = window();
        EXPECT_EQ(w->gridModel()->refusal(col(*w, c.role), QString::fromLatin1(c.text)),
                  QString::fromUtf8(c.refusal));
        billtest::closeDiscarding(*w, box);
    }
}

TEST_F(StocktakingTest, APriceThatWouldGoBelowZeroKeepsItsValue) {
    kv::MsgBoxScript box;
    auto w = window();
    w->dateField()->setDate(QDate(2026, 1, 5));
    ASSERT_TRUE(header(*w, 1, "01"));
    ASSERT_TRUE(type(*w, 1, col(*w, bills::RoleItem), "01.001"));
    type(*w, 1, col(*w, bills::RoleBoxes), "2");
    type(*w, 1, col(*w, bills::RoleUnitPrice), "40");
    // 8 m² and an amount of -320 would make the price -40
    ASSERT_TRUE(type(*w, 1, col(*w, bills::RoleAmount), "-320"));
    EXPECT_EQ(w->lines().number(1, col(*w, bills::RoleUnitPrice)), Decimal(40));
    // The typed amount stands even though it no longer equals area times price.
    EXPECT_EQ(w->lines().number(1, col(*w, bills::RoleAmount)), Decimal(-320));
    EXPECT_TRUE(w->save());
    const qint64 id = lastBill();
    EXPECT_EQ(stored(id, "fprice"), Decimal(40));
    EXPECT_EQ(stored(id, "famount"), Decimal(-320));
    // Boxes and amount move in opposite directions here: 10 + 2 = 12 boxes, but 2000 - 320 = 1680.
    EXPECT_EQ(row(), (QStringList{"12", "96", "48", "1680", "5"}));
}

TEST_F(StocktakingTest, EveryRefusalShowsItsTextAndLeavesNothing) {
    addUser(2, 0, QStringLiteral("K"));
    kv::MsgBoxScript box;
    // Enters a complete bill of -1 box that could be saved. Cases that start from it then spoil
    // one thing, so the refusal can only come from that.
    auto enter = [](BillWindow& w) {
        w.dateField()->setDate(QDate(2026, 1, 5));
        header(w, 1, "01");
        type(w, 1, col(w, bills::RoleItem), "01.001");
        type(w, 1, col(w, bills::RoleBoxes), "-1");
    };
    struct Case {
        const char* what;
        std::function<void(BillWindow&)> prepare;
        const char* text;
    };
    const QList<Case> cases = {
        {"measures",
         [](BillWindow& w) {
             header(w, 1, "01");
             type(w, 1, col(w, bills::RoleItem), "01.001");
             type(w, 1, col(w, bills::RoleAmount), "-50");
         },
         "第1行数量、箱、片、平方不能同时为空！"},
        {"period",
         [&](BillWindow& w) {
             enter(w);
             w.dateField()->setDate(QDate(2025, 12, 31));
         },
         "不能保存以前期间的单据!"},
        {"warehouse",
         [&](BillWindow& w) {
             enter(w);
             header(w, 1, "");
         },
         "仓库不能为空"},
        {"no lines", [](BillWindow& w) { header(w, 1, "01"); }, "请录入明细!"},
        {"typed number blank",
         [&](BillWindow& w) {
             kv::session().isUpdateBillNo = 1;
             enter(w);
             w.billNoField()->setText(" ");
         },
         "请输入单据编号!"},
        {"right",
         [&](BillWindow& w) {
             enter(w);
             // The user changes after the entry is complete, so it is the save itself that has to
             // check the right.
             loginAs(77, false);
         },
         "您无此权限！请与系统管理员联系"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The number setting and the login are shared by the whole process and some cases change
        // them, so both are set again before each window opens.
        kv::session().isUpdateBillNo = 0;
        loginAs(2, false);
        auto w = window();
        c.prepare(*w);
        // Messages from the entry are dropped here, so that the text checked below comes from the
        // save.
        box.clear();
        EXPECT_FALSE(w->save());
        EXPECT_EQ(box.last(), QString::fromUtf8(c.text));
        billtest::closeDiscarding(*w, box);
    }
    // The last case leaves user 77 logged in, so the checks that follow need the administrator
    // back.
    loginAs(1, true);
    kv::session().isUpdateBillNo = 0;
    // None of the refused saves may have stored a bill or moved the stock.
    EXPECT_EQ(bills(), 0);
    EXPECT_EQ(row(), (QStringList{"10", "80", "40", "2000", "5"}));
    auto w = window();
    box.clear();
    EXPECT_FALSE(type(*w, 1, col(*w, bills::RoleItem), "NOPE"));
    EXPECT_EQ(box.last(), QStringLiteral("物料代码录入错误!"));
    billtest::closeDiscarding(*w, box);

    // One box out: 1 x 8 = 8 pieces, 8 x 0.5 = 4 m² and 4 x 40 = 160. Counted once, it gives the
    // final row below: 9 boxes and 2000 - 160 = 1840.
    const QList<bills::BillLineInput> lines = {line("-1", "-8", "-4", "-160")};
    billtest::expectStoredBillRefusals(
        db, ctx, bills::kStocktaking, headerAt(kFinishedStore), lines,
        db.scalar("SELECT fbillno FROM icstockbill WHERE ftrantype = 2").toString(), QStringLiteral("K"));
    // the audited bill holds its correction, the void one none
    EXPECT_EQ(row(), (QStringList{"9", "72", "36", "1840", "5"}));
}

TEST_F(StocktakingTest, TheEntryClassOpensForItsCodesOnly) {
    kv::MsgBoxScript box;
    stocktaking::clsPD lib(&db);
    // Runs on a window the entry class has opened and shows that it is a new stocktaking whose
    // first header field is the warehouse.
    const auto check = [&](BillWindow& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("新增盘点单"));
        EXPECT_EQ(w.headerField(1)->fFieldName, "fstockid1");
    };
    billtest::expectEntryOpens(lib, {QLatin1String(vusk::access::kSalesBillOpen)},
                               QLatin1String(vusk::access::kBillOpen), check);
}

}  // namespace
