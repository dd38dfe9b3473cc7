/*
 * Runs the current stock report and its grouped sums against a small stock whose figures can be
 * worked out by hand. Criteria go through currentStockRows or stockGroupRows, mostly followed by
 * finishRows, and the resulting cells are joined into short strings and compared. Several tests
 * first write extra lines into tblTimeStock; the stock already there stays, so it counts in the
 * expected totals unless the criteria exclude it. Expected rows are addressed by position, which
 * makes the sort order part of what is checked.
 */
#include "reports/stock/currentstock.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "common/msgbox.h"
#include "reports/stock/clsreport.h"
#include "reports/testsupport/reportrows.h"
#include "reports/testsupport/stockreportfixture.h"

using namespace stockreport;
using reportframe::Criteria;
using reportframe::ReportRow;
using reportframe::RowKind;
using reporttest::criteriaRow;

namespace {

// The figure columns of a finished-goods row: boxes/pieces/m²/price/amount, as stored.
QString figures(const ReportRow& r) { return r.texts().mid(11, 5).join(u'/'); }
// Item code and warehouse, such as "A1 W1", enough to identify a stock line as long as it has no
// second batch in that warehouse.
QString where(const ReportRow& r) { return r.cells[3] + u' ' + r.cells[1]; }

}  // namespace

class CurrentStockTest : public reporttest::StockReportFixture {
protected:
    // The list number selects the query fields that criteria rows may name, so it has to match the
    // stock kind: 3000 goes with finished goods, 3001 with raw materials. Sort 0 orders by item
    // first, sort 1 by warehouse first.
    Criteria criteria(QList<bills::CriteriaRow> rows = {}, int sort = 0, int list = 3000) {
        Criteria c;
        c.rows = std::move(rows);
        c.queryFields = bills::loadQueryFields(db, list);
        c.sort = sort;
        return c;
    }
    // Finishing needs the definition of the same kind and the same Figures as the query, because
    // it works on the columns by position. The result therefore includes the total row, and a test
    // expecting n stock lines asks for n + 1 rows.
    QList<ReportRow> rows(const Criteria& c, StockKind kind = StockKind::Finished) {
        reportframe::CancelFlag cancel{false};
        reportframe::ReportResult r = currentStockRows(db, kind, c, Figures{2, 2}, cancel);
        reportframe::finishRows(currentStockReport(kind, Figures{2, 2}), r.rows);
        return r.rows;
    }
};

// The posted bills give current stock per item and warehouse; the price is amount ÷ m².
TEST_F(CurrentStockTest, FiguresFollowThePostedBills) {
    const QList<ReportRow> byItem = rows(criteria());
    // Three stock lines and the total. An assertion rather than an expectation, since the indexes
    // below would run past a shorter list.
    ASSERT_EQ(byItem.size(), 4);
    EXPECT_EQ(where(byItem[0]), QStringLiteral("A1 W1"));
    EXPECT_EQ(figures(byItem[0]), QStringLiteral("5/50/18/50/900"));
    EXPECT_EQ(where(byItem[1]), QStringLiteral("A1 W2"));
    EXPECT_EQ(figures(byItem[1]), QStringLiteral("1/10/3.6/50/180"));
    EXPECT_EQ(where(byItem[2]), QStringLiteral("A10 W1"));
    // 990 ÷ 18 m² = 55, whereas both A1 lines come to 50 (900 ÷ 18 and 180 ÷ 3.6).
    EXPECT_EQ(figures(byItem[2]), QStringLiteral("5/50/18/55/990"));
    EXPECT_EQ(byItem[3].kind, RowKind::Total);
    EXPECT_EQ(byItem[3].cells[1], QStringLiteral("合计"));
    // Boxes, pieces, m² and amount are summed (900 + 180 + 990 = 2070); the price stays empty in
    // the total row.
    EXPECT_EQ(figures(byItem[3]), QStringLiteral("11/110/39.6//2070"));
    EXPECT_EQ(byItem[0].cells[0], QString::number(a1));
    // The item id is carried twice, in the first column and again right after the amount.
    EXPECT_EQ(byItem[0].cells[16], QString::number(a1));
    EXPECT_EQ(byItem[0].cells[4], QStringLiteral("橡木地板"));

    // By warehouse, A10 in W1 moves ahead of A1 in W2; the lines themselves are the same.
    const QList<ReportRow> byStock = rows(criteria({}, 1));
    ASSERT_EQ(byStock.size(), 4);
    EXPECT_EQ(where(byStock[0]), QStringLiteral("A1 W1"));
    EXPECT_EQ(where(byStock[1]), QStringLiteral("A10 W1"));
    EXPECT_EQ(where(byStock[2]), QStringLiteral("A1 W2"));
}

// Criteria rows become one bound condition; each case gives the rows it lists or its refusal.
TEST_F(CurrentStockTest, ConditionCases) {
    // An empty refusal means the condition must be accepted, and then an empty listed means that
    // no row at all comes back. An empty total is simply not compared.
    struct Case {
        const char* name;
        QList<bills::CriteriaRow> rows;
        QStringList listed;
        QString refusal;
        QString total;
    };
    // 包含 matches part of a code, so A1 also finds A10, while 等于 does not. The quote cases list
    // nothing because the value is bound and compared as plain text. In the case without a join
    // word, fqty above 100 would exclude A10 with its 5 boxes; A10 is still listed because that
    // second row is dropped. Error texts carry the number of the criteria row, counted from 1.
    const QList<Case> cases = {
        {"等于 A1",
         {criteriaRow("", "fItemIdNumber", "等于", "A1")},
         {"A1 W1", "A1 W2"},
         {},
         "6/60/21.6//1080"},
        {"包含 A1", {criteriaRow("", "fItemIdNumber", "包含", "A1")}, {"A1 W1", "A1 W2", "A10 W1"}, {}, {}},
        {"不包含 10", {criteriaRow("", "fItemIdNumber", "不包含", "10")}, {"A1 W1", "A1 W2"}, {}, {}},
        {"quote", {criteriaRow("", "fItemIdName", "等于", "橡木' OR '1'='1")}, {}, {}, {}},
        {"quote in like", {criteriaRow("", "fItemIdName", "包含", "'")}, {}, {}, {}},
        {"为空 ignores the value",
         {criteriaRow("", "fstockplaceidname", "为空", "x")},
         {"A1 W1", "A1 W2", "A10 W1"},
         {},
         {}},
        {"不为空", {criteriaRow("", "fstockplaceidname", "不为空", "")}, {}, {}, {}},
        {"warehouse code", {criteriaRow("", "fStockIdNumber", "等于", "02")}, {"A1 W2"}, {}, {}},
        {"boxes", {criteriaRow("", "fqty", "大于", "4")}, {"A1 W1", "A10 W1"}, {}, {}},
        {"empty number is 0", {criteriaRow("", "fqty", "大于", "")}, {"A1 W1", "A1 W2", "A10 W1"}, {}, {}},
        // compared, not stored: past what the embedded engine stores
        {"boxes below 1,000,000,000",
         {criteriaRow("", "fqty", "小于", "1000000000")},
         {"A1 W1", "A1 W2", "A10 W1"},
         {},
         {}},
        {"boxes above 1,000,000,000", {criteriaRow("", "fqty", "大于", "1000000000")}, {}, {}, {}},
        {"或",
         {criteriaRow("", "fItemIdNumber", "等于", "A10"), criteriaRow("或", "fStockIdNumber", "等于", "02")},
         {"A1 W2", "A10 W1"},
         {},
         {}},
        {"与",
         {criteriaRow("", "fItemIdNumber", "等于", "A1"), criteriaRow("与", "fStockIdNumber", "等于", "01")},
         {"A1 W1"},
         {},
         {}},
        {"row without join word counts not",
         {criteriaRow("", "fItemIdNumber", "等于", "A10"), criteriaRow("", "fqty", "大于", "100")},
         {"A10 W1"},
         {},
         {}},
        {"unknown field",
         {criteriaRow("", "fBogus", "等于", "x")},
         {},
         bills::ConditionBuilder::unknownFieldText(1, "fBogus"),
         {}},
        {"field of the other list",
         {criteriaRow("", "fQty2", "大于", "0")},
         {},
         bills::ConditionBuilder::unknownFieldText(1, "fQty2"),
         {}},
        {"word of another type",
         {criteriaRow("", "fqty", "包含", "1")},
         {},
         bills::ConditionBuilder::unknownWordText(1, "包含"),
         {}},
        {"not a number",
         {criteriaRow("", "fzs", "等于", "abc")},
         {},
         bills::ConditionBuilder::badNumberText(1, "abc"),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Criteria crit = criteria(c.rows);
        const bills::ConditionSql cond = stockCondition(crit);
        // A refusal has to show up twice with the same text: in the built condition, and as the
        // DbError thrown when the report is run with it.
        if (!c.refusal.isEmpty()) {
            EXPECT_FALSE(cond.ok);
            EXPECT_EQ(cond.error, c.refusal);
            reportframe::CancelFlag cancel{false};
            try {
                currentStockRows(db, StockKind::Finished, crit, Figures{2, 2}, cancel);
                ADD_FAILURE() << "refused criteria ran";
            } catch (const kv::DbError& e) {
                EXPECT_EQ(e.text(), c.refusal);
            }
            continue;
        }
        // A failure here leaves the whole test, not just this case, so the remaining cases do not
        // run.
        ASSERT_TRUE(cond.ok) << cond.error.toStdString();
        const QList<ReportRow> got = rows(crit);
        QStringList listed;
        for (const ReportRow& r : got)
            if (r.kind == RowKind::Data) listed << where(r);
        // Compared as a list, so the order counts as well as the content.
        EXPECT_EQ(listed, c.listed);
        // a total row only when a stock line was listed
        EXPECT_EQ(got.size(), c.listed.isEmpty() ? 0 : c.listed.size() + 1);
        // The last row is the total only when something was listed, so a case may give a total
        // only together with listed rows.
        if (!c.total.isEmpty()) {
            EXPECT_EQ(figures(got.last()), c.total);
        }
    }
}

// A stock line of 1 on 8 m² prices at 0.12 (half to even); a line without m² has no price, and
// its zero measures show empty.
TEST_F(CurrentStockTest, PricesOverSquareMetres) {
    // 1 ÷ 8 = 0.125, exactly halfway between two cents, which half to even takes down to 0.12;
    // rounding half up would give 0.13.
    db.exec(
        "INSERT INTO tblTimeStock (fstockid, fitemid, fbatchno, fqty, fzs, fweight, famount) "
        "VALUES (?, ?, 'B8', 0, 0, 8, 1)",
        {w2, a10});
    db.exec(
        "INSERT INTO tblTimeStock (fstockid, fitemid, fbatchno, fqty, fzs, fweight, famount) "
        "VALUES (?, ?, 'B0', 2, 20, 0, 5)",
        {w2, a10});
    // Both conditions are needed to isolate the two new lines: warehouse 02 also holds A1, and A10
    // also lies in W1.
    const QList<ReportRow> got = rows(criteria({criteriaRow("", "fStockIdNumber", "等于", "02"),
                                                criteriaRow("与", "fItemIdNumber", "等于", "A10")}));
    ASSERT_EQ(got.size(), 3);
    // B0 was inserted last but comes first: lines of one item and warehouse are ordered by batch.
    EXPECT_EQ(got[0].cells[7], QStringLiteral("B0"));
    EXPECT_EQ(figures(got[0]), QStringLiteral("2/20///5"));
    EXPECT_EQ(figures(got[1]), QStringLiteral("//8/0.12/1"));
    EXPECT_EQ(figures(got[2]), QStringLiteral("2/20/8//6"));
}

// The rows finish (zeros blanked, the total row) exactly as their texts alone would: negative, zero,
// and six-decimal figures, on both kinds.
TEST_F(CurrentStockTest, RowsFinishAsTheirTexts) {
    // N1 is negative throughout, with an amount so small that its price rounds to zero. N2 divides
    // a large amount by 0.000001 m², which exceeds what a Decimal holds. N3 has pieces but no m²,
    // hence no price.
    db.exec(
        "INSERT INTO tblTimeStock (fstockid, fitemid, fbatchno, fqty, fqty2, fzs, fweight, famount) "
        "VALUES (?, ?, 'N1', -3, -0.000001, -30, -10.123456, -0.000001), "
        "(?, ?, 'N2', 0, 0.5, 0, 0.000001, 123456789.654321), (?, ?, 'N3', 0, 0, 2, 0, 7)",
        {w2, a10, w2, a10, w1, a1});
    for (const auto& [kind, list] : {std::pair{StockKind::Finished, 3000}, {StockKind::RawMaterial, 3001}}) {
        reportframe::CancelFlag cancel{false};
        const reportframe::ReportDef def = currentStockReport(kind, Figures{2, 2});
        QList<ReportRow> kept = currentStockRows(db, kind, criteria({}, 0, list), Figures{2, 2}, cancel).rows;
        QList<ReportRow> texts;
        // The text copies must be taken before finishRows, which changes the rows in place;
        // afterwards both lists would start from finished cells.
        for (const ReportRow& r : kept) texts << ReportRow{r.texts(), r.kind};
        reportframe::finishRows(def, kept);
        reportframe::finishRows(def, texts);
        ASSERT_EQ(kept.size(), texts.size());
        for (qsizetype i = 0; i < kept.size(); ++i) EXPECT_EQ(kept[i].texts(), texts[i].cells) << i;
    }
    const QList<ReportRow> got = rows(criteria());
    // Six lines and the total. N3 sorts in among the A1 lines, which puts N1 and N2 at 4 and 5.
    ASSERT_EQ(got.size(), 7);
    EXPECT_EQ(figures(got[4]), QStringLiteral("-3/-30/-10.123456//-0.000001"));
    // The overflowing price appears as the text of Decimal's overflow value, and the row keeps its
    // other figures.
    EXPECT_EQ(figures(got[5]), QStringLiteral("//0.000001/") + kv::Decimal::overflow().toString() +
                                   QStringLiteral("/123456789.654321"));
    // The earlier stock is included: 11 − 3 = 8 boxes, 110 − 30 + 2 = 82 pieces, 39.6 − 10.123456
    // + 0.000001 = 29.476545 m².
    EXPECT_EQ(figures(got[6]), QStringLiteral("8/82/29.476545//123458866.65432"));
}

// Raw materials: the quantity in the item's unit, priced per unit, on list 3001.
TEST_F(CurrentStockTest, RawMaterialsArePricedPerUnit) {
    db.exec(
        "INSERT INTO tblMeasureUnit (fitemid, fNumber, fName, fXS, fisDefault) VALUES (901, '01', '千克', 1, "
        "1), "
        "(902, '02', '吨', 1000, 0)");
    kv::basedata::BaseDataStore store(db);
    const int glue =
        store.addDetail(3, QStringLiteral("R1"), QStringLiteral("胶水"),
                        {{QStringLiteral("ftype"), 2}, {QStringLiteral("fUnit"), QStringLiteral("千克")}});
    // The item is kept in 千克 while the stock line below is written in 吨, so the report has to
    // convert.
    db.exec("UPDATE ICItem SET fUnitId = 901 WHERE fitemid = ?", {glue});
    db.exec(
        "INSERT INTO tblTimeStock (fstockid, fitemid, funitid, fqty2, famount) VALUES (?, ?, 902, 0.008, 1)",
        {w1, glue});
    const QList<ReportRow> got = rows(criteria({}, 0, 3001), StockKind::RawMaterial);
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0].cells.mid(3, 1).join(QString()), QStringLiteral("R1"));
    // 0.008 吨 × 1000 = 8 千克, and 1 ÷ 8 = 0.125 rounds to 0.12. Raw materials have their own column
    // layout, with unit, quantity, price and amount starting at column 8, so figures() does not
    // fit here.
    EXPECT_EQ(got[0].texts().mid(8, 4).join(u'/'), QStringLiteral("千克/8/0.12/1"));
    EXPECT_EQ(got[1].texts().mid(8, 4).join(u'/'), QStringLiteral("/8//1"));
    // finished goods are not raw materials, and the other way round
    EXPECT_EQ(rows(criteria({criteriaRow("", "fItemIdNumber", "等于", "R1")})).size(), 0);
}

// Sums per warehouse and item (variants): pieces for finished goods, groups of 0 left out.
TEST_F(CurrentStockTest, SumsPerWarehouseAndItem) {
    // The two batches cancel in pieces (10 − 10) but leave an amount of 250. The group is dropped
    // on its pieces, and the 250 is missing from the total too, which stays at 2070.
    db.exec(
        "INSERT INTO tblTimeStock (fstockid, fitemid, fbatchno, fqty, fzs, fweight, famount) "
        "VALUES (?, ?, 'B1', 1, 10, 3.6, 200), (?, ?, 'B2', -1, -10, -3.6, 50)",
        {w2, a10, w2, a10});
    db.exec("UPDATE ICItem SET fMinQty = 20, fMaxQty = 55 WHERE fitemid = ?", {a1});
    reportframe::CancelFlag cancel{false};
    reportframe::ReportResult two =
        stockGroupRows(db, StockKind::Finished, 2, criteria(), Figures{2, 2}, cancel);
    reportframe::finishRows(stockGroupReport(StockKind::Finished, 2, Figures{2, 2}), two.rows);
    QStringList lines;
    for (const ReportRow& r : two.rows) lines << (r.cells.mid(1, 2) + r.cells.mid(6, 6)).join(u'|');
    // Prices here are per piece: 900 ÷ 50 = 18 and 990 ÷ 50 = 19.8. The limits 20 and 55 belong to
    // the item, so they repeat for both warehouses of A1 and stay empty for A10.
    EXPECT_EQ(lines, (QStringList{"W1|A1|50|片|18|900|20|55", "W2|A1|10|片|18|180|20|55",
                                  "W1|A10|50|片|19.8|990||", "合计||110|||2070||"}));
    // Variant 1 also splits by batch, so B1 and B2 are groups of 10 and −10 pieces and both stay.
    // These rows are not finished, so there is no total row to skip.
    reportframe::ReportResult one =
        stockGroupRows(db, StockKind::Finished, 1, criteria(), Figures{2, 2}, cancel);
    QStringList batches;
    for (const ReportRow& r : one.rows) batches << r.cells[2] + u'/' + r.cells[1] + u'/' + r.cells[5];
    EXPECT_EQ(batches, (QStringList{"A1/W1/", "A1/W2/", "A10/W1/", "A10/W2/B1", "A10/W2/B2"}));
}
