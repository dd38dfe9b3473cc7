#include "common/rows.h"
#include "reports/frame/criteriapanel.h"
#include "reports/frame/reportprint.h"
#include "reports/rawmaterial/rawcurrentstock.h"
#include "reports/rawmaterial/rawledger.h"
#include "reports/testsupport/rawmaterialfixture.h"
#include "reports/testsupport/reportrows.h"

using namespace yclreport;
using reportframe::Criteria;
using reportframe::Criterion;
using reportframe::ReportResult;
using reportframe::ReportRow;

namespace {

// A row's cells `from` to `to`, joined by "/".
QString span(const ReportRow& r, int from, int to) { return reporttest::rowCells(r, from, to, u'/'); }

}  // namespace

class RawReportTest : public reporttest::RawMaterialFixture {
protected:
    QList<ReportRow> stockRows(int sort = 0) {
        Criteria c;
        c.queryFields = bills::loadQueryFields(db, 3001);
        c.sort = sort;
        const reportframe::ReportDef def = rawCurrentStockReport(Figures{2, 2});
        return reporttest::finishedRun(db, def, c).rows;
    }
    Criteria ledgerCriteria(const QDate& from, const QDate& to, const QString& stockFrom = {},
                            const QString& stockTo = {}) {
        Criteria c;
        c.dateFrom = from;
        c.dateTo = to;
        c.setRange(Criterion::Stock, {stockFrom, stockTo});
        return c;
    }
    ReportResult ledger(const Criteria& c) {
        reportframe::CancelFlag cancel{false};
        return rawLedgerReport(Figures{2, 2}).query(db, c, cancel);
    }
    ReportResult page(const Criteria& c, int item) {
        reportframe::CancelFlag cancel{false};
        return rawLedgerReport(Figures{2, 2}).pageQuery(db, c, QString::number(item), cancel);
    }
};

// Current stock of raw materials: the quantity in the item's unit, the price amount ÷ quantity
// halves to even, and the totals of quantity and amount.
TEST_F(RawReportTest, CurrentStockPerLine) {
    const QList<ReportRow> rows = stockRows();
    ASSERT_EQ(rows.size(), 4);
    // warehouse, item, unit/quantity/price/amount
    const QStringList expected{QStringLiteral("W1/R1/千克/40/6/240"), QStringLiteral("W2/R1/千克/20/5/100"),
                               QStringLiteral("W1/R2/张/60/2.33/140")};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rows[i].cells[1] + u'/' + rows[i].cells[3] + u'/' + span(rows[i], 8, 11), expected[i]) << i;
    EXPECT_EQ(rows[3].kind, reportframe::RowKind::Total);
    EXPECT_EQ(rows[3].cells[1], QStringLiteral("合计"));
    EXPECT_EQ(span(rows[3], 9, 11), QStringLiteral("120//480"));
    // by warehouse: R2 at W1 comes before R1 at W2
    const QList<ReportRow> byStock = stockRows(1);
    ASSERT_EQ(byStock.size(), 4);
    EXPECT_EQ(byStock[1].cells[3] + byStock[1].cells[1], QStringLiteral("R2W1"));
    EXPECT_EQ(byStock[2].cells[3] + byStock[2].cells[1], QStringLiteral("R1W2"));
}

// The ledger of R1 in February: the opening is January's closing; each line moves the running
// quantity and amount; prices are amount ÷ quantity to the price decimals, halves to even; the void
// requisition is not there.
TEST_F(RawReportTest, LedgerOfFebruary) {
    const ReportResult r = ledger(ledgerCriteria(QDate(2024, 2, 1), QDate(2024, 2, 1)));
    ASSERT_EQ(r.pageKeys, (QStringList{QString::number(r1), QString::number(r2)}));
    EXPECT_EQ(r.subHeading, QStringLiteral("物料代码：R1，物料名称：胶水，规格型号：25kg"));
    struct Case {
        qint64 bill;          // 0 on the opening and the totals
        const char* in;       // quantity/price/amount received
        const char* out;      // issued
        const char* balance;  // running
    };
    const Case cases[] = {
        {0, "//", "//", "70/5/350"},
        {cg2, "40/6/240", "//", "110/5.36/590"},
        {db1, "20/5/100", "//", "130/5.31/690"},
        {db1, "//", "20/5/100", "110/5.36/590"},
        {ll2, "//", "50/5/250", "60/5.67/340"},
        {0, "60/5.67/340", "70/5/350", "60/5.67/340"},
    };
    ASSERT_EQ(r.rows.size(), int(std::size(cases)));
    for (int i = 0; i < r.rows.size(); ++i) {
        const ReportRow& row = r.rows[i];
        EXPECT_EQ(row.cells[0], QString::number(cases[i].bill)) << i;
        EXPECT_EQ(row.cells[6], QStringLiteral("千克")) << i;
        EXPECT_EQ(span(row, 7, 9), QString::fromLatin1(cases[i].in)) << i;
        EXPECT_EQ(span(row, 10, 12), QString::fromLatin1(cases[i].out)) << i;
        EXPECT_EQ(span(row, 13, 15), QString::fromLatin1(cases[i].balance)) << i;
    }
    EXPECT_EQ(r.rows.first().kind, reportframe::RowKind::Subtotal);
    EXPECT_EQ(r.rows.last().kind, reportframe::RowKind::Total);
    EXPECT_EQ(r.rows[1].cells[4],
              db.scalar("SELECT fbillno FROM icstockbill WHERE finterid = ?", {cg2}).toString());
}

// The next page: R2 with the amount adjustment (amount only) and the unaudited receipt.
TEST_F(RawReportTest, LedgerPagesToTheNextItem) {
    const Criteria c = ledgerCriteria(QDate(2024, 2, 1), QDate(2024, 2, 1));
    const ReportResult r = page(c, r2);
    EXPECT_EQ(r.subHeading, QStringLiteral("物料代码：R2，物料名称：牛皮纸，规格型号：A4"));
    ASSERT_EQ(r.rows.size(), 4);
    EXPECT_EQ(span(r.rows[0], 13, 15), QStringLiteral("50/2/100"));
    EXPECT_EQ(span(r.rows[1], 7, 9), QStringLiteral("//20"));
    EXPECT_EQ(span(r.rows[1], 13, 15), QStringLiteral("50/2.4/120"));
    EXPECT_EQ(span(r.rows[2], 7, 9), QStringLiteral("10/2/20"));
    EXPECT_EQ(span(r.rows[2], 13, 15), QStringLiteral("60/2.33/140"));
    EXPECT_EQ(span(r.rows[3], 7, 9), QStringLiteral("10/4/40"));
}

// Warehouse 02 only: no opening there, the receiving side of the transfer.
TEST_F(RawReportTest, LedgerOfOneWarehouse) {
    const ReportResult r = ledger(
        ledgerCriteria(QDate(2024, 2, 1), QDate(2024, 2, 1), QStringLiteral("02"), QStringLiteral("02")));
    ASSERT_EQ(r.rows.size(), 3);
    EXPECT_EQ(span(r.rows[0], 13, 15), QStringLiteral("//"));
    EXPECT_EQ(r.rows[1].cells[0], QString::number(db1));
    EXPECT_EQ(span(r.rows[1], 7, 9), QStringLiteral("20/5/100"));
    EXPECT_EQ(span(r.rows[2], 13, 15), QStringLiteral("20/5/100"));
}

// Raw materials only, and no raw material in the code range says so.
TEST_F(RawReportTest, LedgerListsRawMaterialsOfTheRange) {
    kv::basedata::BaseDataStore(db).addDetail(3, QStringLiteral("A1"), QStringLiteral("地板"),
                                              {{QStringLiteral("ftype"), 1}});
    Criteria c = ledgerCriteria(QDate(2024, 2, 1), QDate(2024, 2, 1));
    EXPECT_EQ(ledger(c).pageKeys.size(), 2);
    c.setRange(Criterion::Item, {QStringLiteral("R2"), QString()});
    EXPECT_EQ(ledger(c).pageKeys, QStringList{QString::number(r2)});
    c.setRange(Criterion::Item, {QStringLiteral("X"), QString()});
    EXPECT_EQ(ledger(c).refusal, QStringLiteral("没有符合条件的数据!"));
    // an item whose movements are all before the range is left out with 本期未发生不显示
    c = ledgerCriteria(QDate(2024, 3, 1), QDate(2024, 3, 1));
    c.setCheck(Criterion::NoMovement, true);
    EXPECT_EQ(ledger(c).refusal, QStringLiteral("没有符合条件的数据!"));
}

// A line in another unit is counted in the item's unit by the units' factors.
TEST_F(RawReportTest, LedgerConvertsUnits) {
    db.exec(
        "INSERT INTO tblMeasureUnit (fitemid, fNumber, fName, fXS, fisDefault) VALUES (903, '03', '吨', "
        "1000, 0)");
    db.exec("UPDATE icstockbillentry SET funitid = 903, fqty2 = 0.05 WHERE finterid = ?", {ll2});
    const ReportResult r = ledger(ledgerCriteria(QDate(2024, 2, 1), QDate(2024, 2, 1)));
    ASSERT_EQ(r.rows.size(), 6);
    EXPECT_EQ(span(r.rows[4], 10, 12), QStringLiteral("50/5/250"));
}

// An item that is gone leaves an empty item line, which clears the window's.
TEST_F(RawReportTest, GoneItemClearsTheHeading) {
    const ReportResult r = page(ledgerCriteria(QDate(2024, 2, 1), QDate(2024, 2, 1)), 99999);
    EXPECT_FALSE(r.subHeading.isNull());
    EXPECT_TRUE(r.subHeading.isEmpty());
    EXPECT_EQ(r.rows[0].cells[6], QString());
}

// Each record prints from and designs into tblReportPrintYCL under its own id.
TEST_F(RawReportTest, RecordsPrintFromTheirTable) {
    const reportframe::ReportDef stock = rawCurrentStockReport(Figures{2, 2});
    const reportframe::ReportDef led = rawLedgerReport(Figures{2, 2});
    EXPECT_EQ(stock.reportId, 11);
    EXPECT_EQ(led.reportId, 5);
    EXPECT_EQ(stock.templateTable, kvreport::TemplateTable::ReportYCL);
    EXPECT_EQ(led.templateTable, kvreport::TemplateTable::ReportYCL);
    EXPECT_EQ(stock.widthKey, QStringLiteral("frmTimeStockResultYCL"));
    EXPECT_EQ(led.widthKey, QStringLiteral("RfrmGoodsDetailByItemResultYCL"));
    EXPECT_EQ(led.lockKey, QStringLiteral("ReportA100"));
    // the stock library's record of the same id reads tblReportPrint, which has no row 11
    QString error;
    auto report = reporttest::preparedTemplate(db, kvreport::TemplateTable::ReportYCL, 11, &error);
    ASSERT_NE(report, nullptr) << error.toStdString();
    EXPECT_EQ(report->fieldCount(), 11);
    report = reporttest::preparedTemplate(db, kvreport::TemplateTable::ReportYCL, 5, &error);
    ASSERT_NE(report, nullptr) << error.toStdString();
    EXPECT_EQ(report->fieldCount(), 15);
    EXPECT_EQ(reporttest::preparedTemplate(db, kvreport::TemplateTable::Report, 5, &error), nullptr);
    EXPECT_EQ(error, reportframe::noTemplateText(5));
}

// Every report id of the library has its template, one field per visible column of its report.
TEST_F(RawReportTest, EveryReportHasItsTemplate) {
    const std::pair<int, int> fields[] = {{1, 10}, {2, 15}, {3, 18}, {4, 19}, {5, 15}, {6, 8},
                                          {7, 7},  {8, 8},  {9, 9},  {10, 8}, {11, 11}};
    for (const auto& [id, count] : fields) {
        reportframe::PrintRequest req;
        req.reportId = id;
        req.templateTable = kvreport::TemplateTable::ReportYCL;
        QString error;
        const auto report = reportframe::prepareReport(db, req, &error);
        ASSERT_NE(report, nullptr) << id << error.toStdString();
        EXPECT_EQ(report->fieldCount(), count) << id;
        // the criteria go to header items 2 to 5 (2 to 4 for the balances); current stock has none
        EXPECT_GE(report->layout().reportHeader.items.size(), id == 11               ? 1
                                                              : (id == 3 || id == 4) ? 4
                                                                                     : 5)
            << id;
        EXPECT_GE(report->layout().reportFooter.items.size(), 2) << id;
    }
}

// Two months: each period has its opening, its lines and its totals; February opens with January's
// closing.
TEST_F(RawReportTest, LedgerPerPeriod) {
    const ReportResult r = ledger(ledgerCriteria(QDate(2024, 1, 1), QDate(2024, 2, 1)));
    ASSERT_EQ(r.rows.size(), 10);
    const QStringList expected{"2024-01-01 期初结存 //", "2024-01-08 采购入库单 100/5/500",
                               "2024-01-20 生产领料单 70/5/350", "2024-01-31 本期合计 70/5/350",
                               "2024-02-01 期初结存 70/5/350"};
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(r.rows[i].cells[2] + u' ' + r.rows[i].cells[3] + u' ' + span(r.rows[i], 13, 15),
                  expected[i])
            << i;
    EXPECT_EQ(span(r.rows[3], 7, 12), QStringLiteral("100/5/500/30/5/150"));
    EXPECT_EQ(span(r.rows[9], 7, 15), QStringLiteral("60/5.67/340/70/5/350/60/5.67/340"));
}
