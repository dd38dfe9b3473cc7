#include "bills/framework/billlines.h"

#include <gtest/gtest.h>

#include "bills/framework/billlayout.h"
#include "bills/framework/headervalue.h"
#include "common/testsupport/kvtest.h"

using bills::BillLayout;
using bills::BillLines;
using kv::Decimal;

namespace {

// The purchase receipt layout as the account set seeds it.
class LinesTest : public kvtest::DbTest {
protected:
    void SetUp() override {
        kvtest::DbTest::SetUp();
        layout = BillLayout::load(db, 2, 1, true);
    }
    int col(int role) const { return layout.roleColumn(role); }
    static bills::CheckedRecord item(int type, const char* code, double perBox = 0, double perPiece = 0,
                                     const char* price = "0") {
        bills::CheckedRecord r;
        r.id = type == 1 ? 12 : 15;
        r.number = QString::fromUtf8(code);
        r.name = QStringLiteral("名称") + r.number;
        r.model = QStringLiteral("M");
        r.unit = QStringLiteral("U");
        r.itemType = type;
        r.piecesPerBox = perBox;
        r.areaPerPiece = perPiece;
        r.inPrice = QString::fromUtf8(price);
        return r;
    }
    void type(BillLines& l, int row, int role, const QString& text) {
        l.setText(row, col(role), text);
        l.cellChanged(row, col(role));
    }
    BillLayout layout;
};

TEST_F(LinesTest, FinishedGoodsLineFollowsBoxesPiecesAreaAndPrice) {
    BillLines l(layout);
    l.acceptItem(1, item(1, "01.001", 10, 0.36), false);
    EXPECT_EQ(l.itemKind(1), 1);
    EXPECT_FALSE(l.isLocked(1, col(bills::RoleBoxes)));
    EXPECT_TRUE(l.isLocked(1, col(bills::RoleQuantity)));
    type(l, 1, bills::RoleBoxes, "3");
    type(l, 1, bills::RoleLoosePieces, "2");
    type(l, 1, bills::RoleUnitPrice, "50");
    EXPECT_EQ(l.number(1, col(bills::RolePieces)), Decimal(32));
    EXPECT_EQ(l.number(1, col(bills::RoleArea)), Decimal::parse("11.52"));
    EXPECT_EQ(l.number(1, col(bills::RoleAmount)), Decimal(576));
    EXPECT_EQ(l.displayText(1, col(bills::RoleArea)), "11.5200");

    // a typed amount sets the price and is kept
    type(l, 1, bills::RoleAmount, "600");
    EXPECT_EQ(l.number(1, col(bills::RoleUnitPrice)), Decimal::parse("52.083333"));
    EXPECT_EQ(l.number(1, col(bills::RoleAmount)), Decimal(600));
    EXPECT_EQ(l.totals().value(col(bills::RoleAmount)), Decimal(600));
}

TEST_F(LinesTest, RawMaterialIsPricedByQuantityAndTakesThePurchasePriceOnlyWhenEmpty) {
    BillLines l(layout);
    l.acceptItem(1, item(2, "02.001", 0, 0, "95"), true);
    EXPECT_TRUE(l.isLocked(1, col(bills::RoleBoxes)));
    EXPECT_TRUE(l.isLocked(1, col(bills::RoleLoosePieces)));
    EXPECT_FALSE(l.isLocked(1, col(bills::RoleQuantity)));
    EXPECT_EQ(l.number(1, col(bills::RoleUnitPrice)), Decimal(95));
    type(l, 1, bills::RoleQuantity, "3.5");
    EXPECT_EQ(l.number(1, col(bills::RoleAmount)), Decimal::parse("332.5"));

    l.setText(2, col(bills::RoleUnitPrice), "12.5");
    l.acceptItem(2, item(2, "02.001", 0, 0, "95"), true);
    EXPECT_EQ(l.number(2, col(bills::RoleUnitPrice)), Decimal::parse("12.5"));
}

TEST_F(LinesTest, RedBillStoresRedColumnsNegatedAndLoadShowsThemPositive) {
    BillLines l(layout);
    l.acceptItem(1, item(1, "01.001", 10, 0.36), false);
    l.cell(1, col(bills::RoleItem)).id = QStringLiteral("12");
    type(l, 1, bills::RoleBoxes, "3");
    type(l, 1, bills::RoleUnitPrice, "50");
    QString error;
    const auto lines = l.lineInputs(true, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(lines.size(), 1);
    QMap<QString, kv::Value> v;
    for (const auto& [c, val] : lines[0].columns) v[c] = val;
    EXPECT_EQ(v["fqty"].v.value<Decimal>(), Decimal(-3));
    EXPECT_EQ(v["fzs"].v.value<Decimal>(), Decimal(-30));
    EXPECT_EQ(v["famount"].v.value<Decimal>(), Decimal(-540));
    EXPECT_EQ(v["fprice"].v.value<Decimal>(), Decimal(50));  // not a red column
    EXPECT_EQ(v["fitemid"].v.toLongLong(), 12);
    EXPECT_EQ(v["fAInterId"].v.toLongLong(), 0);

    // loading a stored red line shows absolute values and the loose pieces beyond full boxes
    QMap<QString, QVariant> row{{"fentryid", 7},  {"fitemid", 12},     {"fitemidnumber", "01.001"},
                                {"ftype", 1},     {"fzsper", 10},      {"fzlper", "0.36"},
                                {"fqty", "-3"},   {"fzs", "-32"},      {"fweight", "-11.52"},
                                {"fprice", "50"}, {"famount", "-576"}, {"fqty2", "0"}};
    BillLines loaded(layout);
    loaded.loadLine(1, [&](const QString& n) { return row.value(n.toLower()); });
    EXPECT_EQ(loaded.cell(1, 0).id, "7");
    EXPECT_EQ(loaded.number(1, col(bills::RoleBoxes)), Decimal(3));
    EXPECT_EQ(loaded.number(1, col(bills::RolePieces)), Decimal(32));
    EXPECT_EQ(loaded.number(1, col(bills::RoleLoosePieces)), Decimal(2));
    EXPECT_EQ(loaded.number(1, col(bills::RoleAmount)), Decimal(576));
    // saving it unchanged gives the stored values back
    const auto again = loaded.lineInputs(true, &error);
    for (const auto& [c, val] : again[0].columns) {
        if (c == "famount") {
            EXPECT_EQ(val.v.value<Decimal>(), Decimal(-576));
        }
    }
    EXPECT_EQ(again[0].entryId, 7);
}

TEST_F(LinesTest, QuantityCheckRowCommandsAndSameItem) {
    BillLines l(layout);
    l.acceptItem(1, item(2, "A01"), false);
    type(l, 1, bills::RoleQuantity, "5");
    l.acceptItem(3, item(2, "a01"), false);  // row 2 has no item: never reported
    l.setText(2, col(bills::RoleQuantity), "0");
    EXPECT_EQ(l.firstLineWithoutQuantity(), 3);
    EXPECT_EQ(BillLines::noQuantityText(3), QStringLiteral("第3行数量、箱、片、平方不能同时为空！"));
    ASSERT_TRUE(l.sameItem());
    EXPECT_EQ(*l.sameItem(), qMakePair(1, 3));
    EXPECT_EQ(BillLines::sameItemText("A01", 1, 3),
              QStringLiteral("代码为A01物料重复！\r\n行号：1 和 "
                             "3\r\n如果您不希望提示,可通过将编辑菜单中新增时录入相同物料选项除去!"));

    // codes that differ only in case name two records where an account set holds both: the lines that
    // carry one item are the pair, lines whose codes were never resolved go by their codes
    BillLines twins(layout);
    const int itemCol = col(bills::RoleItem);
    twins.cell(1, itemCol) = bills::LineCell{"ab-1", "ab-1", "15"};
    twins.cell(2, itemCol) = bills::LineCell{"AB-1", "AB-1", "16"};
    twins.cell(3, itemCol) = bills::LineCell{"ab-1", "ab-1", "15"};
    EXPECT_EQ(twins.sameItem(), std::make_optional(qMakePair(1, 3)));
    twins.cell(3, itemCol) = bills::LineCell{"X9", "X9", "17"};
    EXPECT_FALSE(twins.sameItem());
    twins.setText(4, itemCol, "x9");
    EXPECT_EQ(twins.sameItem(), std::make_optional(qMakePair(3, 4)));

    const int rows = l.rowCount();
    l.cell(1, 0).id = QStringLiteral("4");
    l.copyRow(1);
    EXPECT_EQ(l.rowCount(), rows + 1);
    EXPECT_EQ(l.text(1, col(bills::RoleItem)), "A01");
    EXPECT_TRUE(l.cell(1, 0).id.isEmpty());  // the copy is a new line
    EXPECT_EQ(l.cell(2, 0).id, "4");
    EXPECT_EQ(l.totals().value(col(bills::RoleQuantity)), Decimal(10));
    l.insertRow(1);
    EXPECT_FALSE(l.hasItem(1));
    EXPECT_EQ(l.itemRowCount(), 3);
    l.deleteRow(1);
    l.deleteRow(1);
    EXPECT_EQ(l.rowCount(), rows);
    EXPECT_EQ(l.cell(1, 0).id, "4");
}

// A line whose item was emptied keeps its figures, but the save leaves it out: so does every total, and
// after the save it goes, the lines after it moving up, so that what is left is what was stored.
TEST_F(LinesTest, ARowWhoseItemWasEmptiedNeitherCountsNorOutlastsTheSave) {
    BillLines l(layout);
    l.acceptItem(1, item(2, "02.001", 0, 0, "95"), true);
    type(l, 1, bills::RoleQuantity, "2");
    l.acceptItem(2, item(2, "02.002", 0, 0, "10"), true);
    type(l, 2, bills::RoleQuantity, "1");
    EXPECT_EQ(l.totals().value(col(bills::RoleAmount)), Decimal(200));
    const int rows = l.rowCount();

    // the item cell emptied and left, as the window leaves it
    l.cell(1, col(bills::RoleItem)) = bills::LineCell{};
    l.clearItemDependents(1, false);
    EXPECT_FALSE(l.isLine(1));
    EXPECT_EQ(l.number(1, col(bills::RoleAmount)), Decimal(190));
    EXPECT_EQ(l.totals().value(col(bills::RoleAmount)), Decimal(10));
    EXPECT_EQ(l.totals().value(col(bills::RoleQuantity)), Decimal(1));
    QString error;
    const QList<bills::BillLineInput> saved = l.lineInputs(false, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(saved.size(), 1);

    l.dropRowsWithoutItem();
    EXPECT_EQ(l.rowCount(), rows);
    EXPECT_EQ(l.lastDataRow(), 1);
    EXPECT_EQ(l.text(1, col(bills::RoleItem)), QStringLiteral("02.002"));
    EXPECT_EQ(l.number(1, col(bills::RoleAmount)), Decimal(10));
    EXPECT_EQ(l.totals().value(col(bills::RoleAmount)), Decimal(10));
}

TEST_F(LinesTest, UnresolvedLookUpCellIsRefusedNotStoredAsZero) {
    BillLines l(layout);
    l.acceptItem(1, item(2, "02.001"), false);
    type(l, 1, bills::RoleQuantity, "1");
    l.setText(1, layout.fieldColumn("fstockplaceid"), "ZZ");
    QString error;
    int row = 0;
    EXPECT_TRUE(l.lineInputs(false, &error, &row).isEmpty());
    EXPECT_EQ(error, QStringLiteral("第1行库位录入错误!"));
    EXPECT_EQ(row, 1);
}

// An amount or price that would not fit is never computed as 0 or left stale for the save: typing
// what would make one is told apart beforehand, and a line that overflowed is refused by the save.
TEST_F(LinesTest, AComputedFigureThatDoesNotFitRefusesTheLine) {
    BillLines l(layout);
    l.acceptItem(1, item(2, "02.001", 0, 0, "1000000000"), true);
    type(l, 1, bills::RoleQuantity, "4");
    ASSERT_EQ(l.number(1, col(bills::RoleAmount)), Decimal(int64_t(4000000000LL)));
    EXPECT_FALSE(l.overflows(1));
    EXPECT_TRUE(l.changeOverflows(1, col(bills::RoleQuantity), "1000000000"));
    EXPECT_FALSE(l.changeOverflows(1, col(bills::RoleQuantity), "999"));
    EXPECT_EQ(l.text(1, col(bills::RoleQuantity)), "4");  // the trials changed nothing
    EXPECT_EQ(l.number(1, col(bills::RoleAmount)), Decimal(int64_t(4000000000LL)));
    // a typed amount over a tiny quantity gives a price that does not fit
    type(l, 1, bills::RoleQuantity, "0.000001");
    EXPECT_FALSE(l.overflows(1));
    EXPECT_TRUE(l.changeOverflows(1, col(bills::RoleAmount), "999999999999"));
    EXPECT_FALSE(l.changeOverflows(1, col(bills::RoleAmount), "1"));
    QString error;
    int row = 0;
    EXPECT_EQ(l.lineInputs(false, &error, &row).size(), 1);

    type(l, 1, bills::RoleQuantity, "1000000000");
    EXPECT_TRUE(l.overflows(1));
    EXPECT_TRUE(l.lineInputs(false, &error, &row).isEmpty());
    EXPECT_EQ(error, QStringLiteral("第1行") + Decimal::overflowText());
    EXPECT_EQ(row, 1);
    // a quantity that fits again clears it
    type(l, 1, bills::RoleQuantity, "2");
    EXPECT_FALSE(l.overflows(1));
    EXPECT_EQ(l.number(1, col(bills::RoleAmount)), Decimal(int64_t(2000000000LL)));
}

// The figures are held to the engine the bill is stored on: on SQLite a quantity whose amount with tax
// passes 9 whole digits is told apart beforehand and a line that took it is refused in the engine's
// text, while PostgreSQL takes what fits 12.
TEST_F(LinesTest, ComputedFiguresAreHeldToWhatTheEngineStores) {
    const bool pg = kvtest::onPostgres();
    const BillLayout issue = BillLayout::load(db, bills::kSalesIssue, 1, true);
    auto at = [&](int role) { return issue.roleColumn(role); };
    ASSERT_GT(at(bills::RoleTaxAmount), 0);
    BillLines l(issue, 20, bills::billKind(bills::kSalesIssue));
    l.setEngine(db.engine());
    l.acceptItem(1, item(2, "02.001"), false);
    auto enter = [&](int role, const QString& text) {
        l.setText(1, at(role), text);
        l.cellChanged(1, at(role));
    };
    enter(bills::RoleTaxRate, "13");
    enter(bills::RoleUnitPrice, "90000000");
    ASSERT_EQ(l.number(1, at(bills::RoleTaxPrice)), Decimal(101700000));
    EXPECT_FALSE(l.overflows(1));
    // 10 make an amount of 900,000,000 and an amount with tax of 1,017,000,000
    EXPECT_EQ(l.changeOverflows(1, at(bills::RoleQuantity), "10"), !pg);
    EXPECT_FALSE(l.changeOverflows(1, at(bills::RoleQuantity), "9"));
    EXPECT_TRUE(l.changeOverflows(1, at(bills::RoleQuantity), "10000"));
    EXPECT_TRUE(l.text(1, at(bills::RoleQuantity)).isEmpty());  // the trials changed nothing

    enter(bills::RoleQuantity, "10");
    EXPECT_EQ(l.overflows(1), !pg);
    QString error;
    const QList<bills::BillLineInput> lines = l.lineInputs(false, &error);
    if (pg) {
        EXPECT_EQ(lines.size(), 1) << error.toStdString();
        EXPECT_EQ(l.number(1, at(bills::RoleTaxAmount)), Decimal(1017000000));
    } else {
        EXPECT_TRUE(lines.isEmpty());
        EXPECT_EQ(error, QStringLiteral("第1行") + kv::embeddedOverflowText());
    }
}

TEST_F(LinesTest, FormulasFindColumnsByRoleBeyondTheLetterZ) {
    BillLayout wide;
    wide.columns.resize(30);
    for (int i = 0; i < 30; ++i) {
        wide.columns[i].col = i + 1;
        wide.columns[i].type = 2;
    }
    auto role = [&](int c, int r, bool insert = true) {
        wide.columns[c - 1].role = r;
        wide.columns[c - 1].isInsert = insert;
        wide.columns[c - 1].fieldName = QStringLiteral("f%1").arg(c);
        wide.setRole(r, c);
    };
    role(1, bills::RoleItem);
    wide.columns[0].colId = 3;
    role(26, bills::RoleBoxes);
    role(27, bills::RoleLoosePieces);
    role(28, bills::RolePieces);
    role(29, bills::RoleArea);
    role(30, bills::RoleUnitPrice);
    role(25, bills::RoleAmount);
    wide.columns[3].formula = QStringLiteral("{role:13}+AC#");  // by role and by letter
    role(4, 99);
    BillLines l(wide);
    l.acceptItem(1, item(1, "X", 10, 0.36), false);
    l.setText(1, 26, "3");
    l.setText(1, 27, "2");
    l.setText(1, 30, "50");
    l.cellChanged(1, 30);
    EXPECT_EQ(l.number(1, 28), Decimal(32));
    EXPECT_EQ(l.number(1, 29), Decimal::parse("11.52"));
    EXPECT_EQ(l.number(1, 25), Decimal(576));
    EXPECT_EQ(l.number(1, 4), Decimal::parse("23.04"));
    EXPECT_EQ(BillLayout::letters(34), "AH");
}

TEST(HeaderTest, LookUpWithoutRecordStopsTheSaveAndPlainFieldsKeepTheirText) {
    bills::HeaderFieldDef supplier;
    supplier.index = 1;
    supplier.caption = QStringLiteral("供应商：");
    supplier.fieldName = QStringLiteral("fsupplyid");
    supplier.fieldType = 1;
    supplier.itemClassId = 2;
    bills::HeaderFieldDef note;
    note.index = 2;
    note.fieldName = QStringLiteral("fnote");
    note.canNull = true;
    bills::BillHeaderInput h;
    int bad = -1;
    EXPECT_FALSE(bills::buildHeaderInput({{supplier, "99", ""}, {note, "x", ""}}, QDate(2026, 1, 2), false,
                                         "", &h, &bad));
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(bills::captionMessage(supplier.caption, QStringLiteral("输入不正确")),
              QStringLiteral("供应商输入不正确"));
    EXPECT_EQ(bills::captionMessage(QString(), QStringLiteral("不能为空")), QStringLiteral("不能为空"));
    ASSERT_TRUE(bills::buildHeaderInput({{supplier, "江苏", bills::makeStored(30, "01")}, {note, " x ", ""}},
                                        QDate(2026, 1, 2), true, "", &h, &bad));
    EXPECT_TRUE(h.red);
    EXPECT_EQ(h.fields[0].second.v.toLongLong(), 30);
    EXPECT_EQ(h.fields[1].second.v.toString(), " x ");
    // an emptied look-up is stored as no record
    ASSERT_TRUE(bills::buildHeaderInput({{supplier, "", ""}}, QDate(2026, 1, 2), false, "", &h, &bad));
    EXPECT_EQ(h.fields[0].second.v.toLongLong(), 0);
    EXPECT_EQ(bills::firstEmptyRequired({{note, "", ""}, {supplier, "  ", ""}}), 1);
}

}  // namespace
