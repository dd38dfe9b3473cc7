/*
 * Checks the three purchase summaries (receipts, orders, suppliers) at three depths: the rows a
 * query returns, the windows that show, drill into, print and export them, and the function that
 * lays sums out as grid rows. The window tests either call a library entry method, whose modal
 * criteria window is answered by a handler set beforehand, or build the criteria window directly
 * and run it. The expected figures all come from the same few bills of the fixture, so a change to
 * those bills shifts numbers throughout. Message boxes are recorded and compared as text, which is
 * why several tests clear the record between steps.
 */
#include "reports/rawmaterial/purchasesummary.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "common/msgbox.h"
#include "common/stock/stockbalance.h"
#include "reportengine/designer.h"
#include "reportengine/templatestore.h"
#include "reports/rawmaterial/clsyclreport.h"
#include "reports/rawmaterial/rawsummaries.h"
#include "reports/testsupport/rawmaterialfixture.h"
#include "reports/testsupport/reportrows.h"
#include "reports/testsupport/reportwindowtest.h"

using namespace yclreport;
using namespace yclreport::purchasecol;
using reportframe::CodeRange;
using reportframe::Criteria;
using reportframe::Criterion;
using reportframe::ReportDef;
using reportframe::ReportFindWindow;
using reportframe::ReportResultWindow;
using namespace reporttest;

namespace {

// Picks which of the three report records a helper works on, so that one table of cases can cover
// them all.
enum class Record { Receipts, Orders, Suppliers };

// The supplier record is returned after the switch, so every path ends in a return while the
// switch still names each enumerator.
ReportDef recordOf(Record r) {
    const Figures f{0, 2};
    switch (r) {
        case Record::Receipts:
            return purchaseReceiptReport(f);
        case Record::Orders:
            return purchaseOrderReport(f);
        case Record::Suppliers:
            break;
    }
    return supplierPurchaseReport(f);
}

}  // namespace

// The expectations rest on three receipts. CG1 (January, S01) brings 100 of R1 for 500 and 50 of
// R2 for 100; CG2 (February, S01) 40 of R1 for 240; CG3 (February, S02) 10 of R2 for 20. CG3 is
// not audited, so it drops out of the runs with status 1.
class PurchaseSummaryTest : public RawMaterialFixture {
protected:
    // The rows of a record's run as the grid gets them (zeros blanked), each as its columns 1 to the
    // last shown one joined by "/".
    QStringList rows(Record rec, int fromMonth, int toMonth, bool itemOnly = false, int status = 10,
                     const CodeRange& items = {}, const CodeRange& suppliers = {}) {
        // Goes through the record's own query without a window; the status defaults to 10, which
        // takes every state, while 1 takes audited bills only.
        const ReportDef d = recordOf(rec);
        Criteria c;
        c.dateFrom = QDate(2024, fromMonth, 1);
        // The criteria carry the first day of each month, yet the last month counts in full:
        // January to February reaches 2024-02-29.
        c.dateTo = QDate(2024, toMonth, 1);
        c.setCheck(Criterion::ItemOnly, itemOnly);
        c.status = status;
        c.setRange(Criterion::Item, items);
        c.setRange(Criterion::Supplier, suppliers);
        const QList<reportframe::ReportRow> out = finishedRun(db, d, c).rows;
        // The order summary has one more shown column, the received quantity. As the slice starts
        // at column 1, the index of the last column is also the number of cells to take.
        const int last = rec == Record::Orders ? kInQty : kAmount;
        QStringList lines;
        for (const reportframe::ReportRow& r : out) lines << r.cells.mid(1, last).join(u'/');
        return lines;
    }
    static void setMonths(ReportFindWindow* f, int from, int to) {
        setDates(f, QDate(2024, from, 1), QDate(2024, to, 1));
    }
    // Builds the criteria window of a record, fills it in and runs it, handing back the criteria
    // window; the rows are in its resultWindow(). The caller ends with close().
    ReportFindWindow* window(Record rec, int from, int to, bool itemOnly = false) {
        ReportFindWindow* f = rec == Record::Receipts ? makePurchaseReceiptWindow(rawEnv(true), nullptr)
                              : rec == Record::Orders ? makePurchaseOrderWindow(rawEnv(true), nullptr)
                                                      : makeSupplierPurchaseWindow(rawEnv(true), nullptr);
        setMonths(f, from, to);
        // The check may be absent, as the supplier summary has no grouping per raw material, so it
        // is set only where the panel has one.
        if (QCheckBox* c = f->panel()->check(Criterion::ItemOnly)) c->setChecked(itemOnly);
        EXPECT_TRUE(showRun(f));
        return f;
    }
    // Drill windows go first, then the criteria window they were reached from.
    void close(ReportFindWindow* f) {
        closeDrills();
        closeShown(f);
    }
    // The drill of a summary row: its detail window, or nothing.
    static ReportResultWindow* drillAt(ReportResultWindow* w, int row) {
        // Detail windows of an earlier drill are closed first, so that a count of one can only
        // mean this row opened it. A pointer from an earlier call must therefore not be used after
        // the next one.
        closeDrills();
        drillCell(w, row, kNumber);
        const QList<ReportResultWindow*> d = drillWindows();
        // Null stands for a row that opens nothing, which is how the tests check subtotal and
        // total rows.
        return d.size() == 1 ? d[0] : nullptr;
    }
    // The bills of a detail window's lines, and its total row: received quantity/amount, issued
    // quantity/amount.
    static QList<qint64> billsOf(ReportResultWindow* d) {
        QList<qint64> out;
        // The last row is the total and has no bill, so the loop stops one short of it; an empty
        // model gives an empty list. A bill appears once per line, not once per bill.
        for (int r = 0; r + 1 < d->model()->rowCount(); ++r) out << d->model()->stored(r, 0).toLongLong();
        return out;
    }
    // Columns 9 to 15 are the received quantity, price and amount, the issued side's unit, then
    // its quantity, price and amount. A total of "140/5.29/740////" thus has nothing issued.
    static QString totalOf(ReportResultWindow* d) { return cells(*d, d->model()->rowCount() - 1, 9, 15); }

    // Records the message boxes shown during a test, so their texts can be compared; clear()
    // starts a new record.
    kv::MsgBoxScript box;
};

// The criteria windows of the raw-material summaries read their month pickers by "起始日期:" and
// "截止日期:", and their code ranges by "至:".
TEST_F(PurchaseSummaryTest, CriteriaWindowsNameTheirMonths) {
    using Make = ReportFindWindow* (*)(const reportframe::ReportEnv&, QWidget*);
    for (Make make : {Make(makePurchaseReceiptWindow), Make(makePurchaseOrderWindow),
                      Make(makeSupplierPurchaseWindow), Make(makeRequisitionSummaryWindow)}) {
        ReportFindWindow* f = make(rawEnv(), nullptr);
        SCOPED_TRACE(f->objectName().toStdString());
        EXPECT_EQ(labelBefore(f->panel()->date(0)), QStringLiteral("起始日期:"));
        EXPECT_EQ(labelBefore(f->panel()->date(1)), QStringLiteral("截止日期:"));
        EXPECT_EQ(labelBefore(f->panel()->codeRange(Criterion::Item)->box(1)), QStringLiteral("至:"));
        EXPECT_EQ(f->findChild<QPushButton*>(QStringLiteral("cmdClearSeek")), nullptr);
        // Each window is unloaded and its pending deletion carried out before the next is made, so
        // no two of them exist at once.
        f->unload();
        flushDeletes();
    }
}

// One query body in its three records: source, grouping, state, months and code ranges (compared as
// text, the codes bound as they are typed).
TEST_F(PurchaseSummaryTest, OneBodyThreeRecords) {
    // The cases are filled in by position, so the order of these fields matters. Each range holds
    // its first and last code, and an empty bound leaves that side open: {"R2", ""} starts at R2
    // and {"", "S01"} ends with S01.
    struct Case {
        const char* name;
        Record rec;
        int from, to;
        bool itemOnly;
        int status;
        CodeRange items, suppliers;
        QStringList expected;
    };
    // As text, S01' sorts after S01 and before S02, so a range starting there leaves only the
    // receipt of S02. The quote would break the statement if the code were pasted into it instead
    // of bound.
    const QString quote = QStringLiteral("S01'");
    // Prices are amount ÷ quantity of the whole group: R1 over both months is 740 ÷ 140 = 5.29.
    // Only the supplier summary prices its total, 860 ÷ 200 = 4.3. "R_" sorts after R1 and R2, and
    // "S%" before S01, so as plain text they match nothing, though as patterns they would; a run
    // without rows has no total either. The order falls in January, so February alone finds none
    // although R1 was received then.
    const QList<Case> cases{
        {"receipts Feb, all",
         Record::Receipts,
         2,
         2,
         false,
         10,
         {},
         {},
         {"供应商甲/R1/胶水/25kg/千克/40/6/240", "供应商乙/R2/牛皮纸/A4/张/10/2/20", "合计/////50//260"}},
        {"receipts Feb, audited",
         Record::Receipts,
         2,
         2,
         false,
         1,
         {},
         {},
         {"供应商甲/R1/胶水/25kg/千克/40/6/240", "合计/////40//240"}},
        {"receipts Feb, per raw material",
         Record::Receipts,
         2,
         2,
         true,
         10,
         {},
         {},
         {"/R1/胶水/25kg/千克/40/6/240", "/R2/牛皮纸/A4/张/10/2/20", "/合计////50//260"}},
        {"receipts Jan-Feb",
         Record::Receipts,
         1,
         2,
         false,
         10,
         {},
         {},
         {"供应商甲/R1/胶水/25kg/千克/140/5.29/740", "供应商甲/R2/牛皮纸/A4/张/50/2/100",
          "供应商乙/R2/牛皮纸/A4/张/10/2/20", "合计/////200//860"}},
        {"receipts per raw material of supplier S02",
         Record::Receipts,
         1,
         2,
         true,
         10,
         {},
         {"S02", "S02"},
         {"/R2/牛皮纸/A4/张/10/2/20", "/合计////10//20"}},
        {"receipts up to R2 and S01",
         Record::Receipts,
         1,
         2,
         false,
         10,
         {"R2", ""},
         {"", "S01"},
         {"供应商甲/R2/牛皮纸/A4/张/50/2/100", "合计/////50//100"}},
        {"a quote in a code is a character",
         Record::Receipts,
         1,
         2,
         false,
         10,
         {},
         {quote, ""},
         {"供应商乙/R2/牛皮纸/A4/张/10/2/20", "合计/////10//20"}},
        {"underscore and percent are characters",
         Record::Receipts,
         1,
         2,
         false,
         10,
         {"R_", ""},
         {"", "S%"},
         {}},
        {"orders Jan-Feb",
         Record::Orders,
         1,
         2,
         false,
         10,
         {},
         {},
         {"供应商甲/R1/胶水/25kg/千克/200/6/1200/40", "合计/////200//1200/40"}},
        {"orders per raw material",
         Record::Orders,
         1,
         2,
         true,
         1,
         {},
         {},
         {"/R1/胶水/25kg/千克/200/6/1200/40", "/合计////200//1200/40"}},
        {"orders by their own date", Record::Orders, 2, 2, false, 10, {}, {}, {}},
        {"suppliers Jan-Feb",
         Record::Suppliers,
         1,
         2,
         false,
         10,
         {},
         {},
         {"供应商甲/R1/胶水/25kg/千克/140/5.29/740", "/R2/牛皮纸/A4/张/50/2/100",
          "供应商甲(小计)/////190/4.42/840", "供应商乙/R2/牛皮纸/A4/张/10/2/20", "供应商乙(小计)/////10/2/20",
          "合计/////200/4.3/860"}},
        {"suppliers Jan-Feb, audited",
         Record::Suppliers,
         1,
         2,
         false,
         1,
         {},
         {},
         {"供应商甲/R1/胶水/25kg/千克/140/5.29/740", "/R2/牛皮纸/A4/张/50/2/100",
          "供应商甲(小计)/////190/4.42/840", "合计/////190/4.42/840"}},
        // the supplier summary has no per-item grouping
        {"suppliers ignore the per-item check",
         Record::Suppliers,
         2,
         2,
         true,
         1,
         {},
         {},
         {"供应商甲/R1/胶水/25kg/千克/40/6/240", "供应商甲(小计)/////40/6/240", "合计/////40/6/240"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rows(c.rec, c.from, c.to, c.itemOnly, c.status, c.items, c.suppliers), c.expected)
            << c.name;
}

// Void orders never count, unaudited ones only with 全部; a received quantity of 0 is blank.
TEST_F(PurchaseSummaryTest, OrdersByState) {
    // Stays unaudited, so it counts with status 10 and not with status 1.
    const qint64 po2 = saveRaw(11, QDate(2024, 2, 12), {{QStringLiteral("fsupplyid"), kv::Value(s02)}},
                               {{r2, "30", "2", "60"}});
    const qint64 po3 = saveRaw(11, QDate(2024, 2, 15), {{QStringLiteral("fsupplyid"), kv::Value(s01)}},
                               {{r1, "10", "6", "60"}});
    // Voided after saving: had it counted, a row of 10 for 60 of R1 under S01 would appear below.
    run(11, bills::BillOp::Void, po3);
    ASSERT_NE(po2, 0);
    EXPECT_EQ(rows(Record::Orders, 2, 2),
              (QStringList{"供应商乙/R2/牛皮纸/A4/张/30/2/60/", "合计/////30//60/"}));
    // With no order left, the total row is missing too.
    EXPECT_EQ(rows(Record::Orders, 2, 2, false, 1), QStringList{});
}

// Quantities are in the raw material's own unit: a receipt line in tonnes counts as kilograms, and a
// unit without a factor refuses the run with its name.
TEST_F(PurchaseSummaryTest, QuantitiesInTheItemsUnit) {
    // One of this unit is 1000 of the base unit, here kilograms.
    db.exec(
        "INSERT INTO tblMeasureUnit (fitemid, fNumber, fName, fXS, fisDefault) VALUES (903, '03', '吨', "
        "1000, 0)");
    const qint64 cg4 =
        saveRaw(2, QDate(2024, 2, 27),
                {{QStringLiteral("fstockid1"), kv::Value(w1)}, {QStringLiteral("fsupplyid"), kv::Value(s01)}},
                {{r1, "0.5", "6000", "3000"}});
    // Only the unit of the stored line changes, its quantity and amount stay. The 0.5 now counts
    // as 500 kg, so R1 comes to 40 + 500 = 540 for 240 + 3000 = 3240, which is still 6 each.
    db.exec("UPDATE icstockbillentry SET funitid = 903 WHERE finterid = ?", {cg4});
    EXPECT_EQ(
        rows(Record::Receipts, 2, 2, true),
        (QStringList{"/R1/胶水/25kg/千克/540/6/3240", "/R2/牛皮纸/A4/张/10/2/20", "/合计////550//3260"}));
    // A factor of 0 counts as no factor at all.
    db.exec("UPDATE tblMeasureUnit SET fXS = 0 WHERE fitemid = 903");
    Criteria c;
    c.dateFrom = c.dateTo = QDate(2024, 2, 1);
    reportframe::CancelFlag cancel{false};
    try {
        // The query is called directly so that its exception reaches this test.
        recordOf(Record::Receipts).query(db, c, cancel);
        ADD_FAILURE() << "no refusal";
    } catch (const kv::DbError& e) {
        EXPECT_EQ(e.text(), kv::UnitFactors::missingFactorText(QStringLiteral("R1"), QStringLiteral("吨")));
    }
}

// report3 (R05) opens 采购入库汇总表: a start after the end is refused; OK shows template 6 with its
// heading; a row's drill lists the purchase receipts that make it, summing to it; the total opens
// nothing; per raw material the same window prints with template 7 and hides the supplier.
TEST_F(PurchaseSummaryTest, ReceiptSummaryThroughTheEntryMethod) {
    userWith({QStringLiteral("R05")});
    clsReport lib(&db);
    QStringList refusals;
    // The handler has to be in place before report3 is called, since that call does not return
    // until the modal window is done.
    whenModal(QStringLiteral("frmFind3"), [this, &refusals](QWidget* w) {
        auto* f = qobject_cast<ReportFindWindow*>(w);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("采购入库汇总表"));
        setMonths(f, 3, 2);
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmdXPOK")), Qt::LeftButton);
        // The texts are copied here, between the two clicks, so that they belong to the refused
        // run alone; the window must still be open for the second try.
        refusals = box.texts();
        EXPECT_TRUE(w->isVisible());
        setMonths(f, 1, 2);
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmdXPOK")), Qt::LeftButton);
    });
    // The entry method returns false even when the run succeeds, so success is judged by the
    // result window that is visible afterwards.
    EXPECT_FALSE(lib.report3(QString::fromLatin1(kSummaryCode)));
    EXPECT_EQ(refusals, QStringList{QStringLiteral("起始日期应小于或等于截止日期!")});
    ReportResultWindow* w = visibleWindow<ReportResultWindow>(QStringLiteral("frmResult3"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("入库汇总表"));
    EXPECT_EQ(w->context().reportId, 6);
    EXPECT_EQ(w->printRequest().templateTable, kvreport::TemplateTable::ReportYCL);
    EXPECT_EQ(w->printRequest().title, QStringLiteral("采购入库汇总表"));
    EXPECT_EQ(w->def().widthKey, QStringLiteral("RfrmResult3YCL"));
    EXPECT_EQ(w->def().lockKey, QStringLiteral("ReportA711"));
    EXPECT_EQ(w->headingLine()->text(),
              QStringLiteral("起始日期：2024-01 截止日期：2024-02\r\n物料代码: 全部  供应商代码: 全部"));
    // Three groups of supplier and raw material, then the total.
    ASSERT_EQ(w->model()->rowCount(), 4);
    // The hidden first column holds the days the row covers, whole months, and the detail's
    // heading below shows the same days.
    EXPECT_EQ(w->model()->stored(0, kDates), QStringLiteral("2024-01-01,2024-02-29"));
    EXPECT_TRUE(w->grid()->isColumnHidden(kDates));
    EXPECT_FALSE(w->grid()->isColumnHidden(kSupplier));

    // S01 R1: CG1 and CG2, 140 / 740 as on the row; S01 R2: CG1 alone (CG3 is S02's)
    ReportResultWindow* d = drillAt(w, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(billsOf(d), (QList<qint64>{cg1, cg2}));
    EXPECT_EQ(totalOf(d), QStringLiteral("140/5.29/740////"));
    // the drill's heading names its item and the row's months, not the summary's 全部
    EXPECT_EQ(d->headingLine()->text(),
              QStringLiteral("起始日期: 2024-01-01  截止日期: 2024-02-29 物料代码:") +
                  w->model()->stored(0, kNumber).trimmed() + QStringLiteral("--") +
                  w->model()->stored(0, kNumber).trimmed() + QStringLiteral("\r\n 仓库代码： 全部"));
    d = drillAt(w, 1);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(billsOf(d), QList<qint64>{cg1});
    EXPECT_EQ(totalOf(d), QStringLiteral("50/2/100////"));
    EXPECT_EQ(drillAt(w, 3), nullptr);
    // Enter on a row drills too
    closeDrills();
    w->grid()->setCurrentIndex(w->model()->index(2, kNumber));
    QTest::keyClick(w->grid(), Qt::Key_Return);
    ASSERT_EQ(drillWindows().size(), 1);
    EXPECT_EQ(billsOf(drillWindows()[0]), QList<qint64>{cg3});

    // per raw material of supplier S02, audited: nothing; all: R2 with CG3 alone
    auto* f = qobject_cast<ReportFindWindow*>(w->parentWidget());
    ASSERT_NE(f, nullptr);
    f->panel()->check(Criterion::ItemOnly)->setChecked(true);
    f->panel()->codeRange(Criterion::Supplier)->setRange({QStringLiteral("S02"), QStringLiteral("S02")});
    ASSERT_TRUE(f->runQuery());
    // The second run fills the same window and switches its template from 6 to 7, so the id must
    // be read after a run, not kept from before.
    EXPECT_EQ(w->context().reportId, 7);
    EXPECT_TRUE(w->grid()->isColumnHidden(kSupplier));
    ASSERT_EQ(w->model()->rowCount(), 2);
    // With the supplier column hidden, the total's label moves to the item code column, where it
    // can be seen.
    EXPECT_EQ(w->model()->stored(1, kNumber), QStringLiteral("合计"));
    d = drillAt(w, 0);
    ASSERT_NE(d, nullptr);
    // R2 was also bought from S01 in CG1, so CG3 alone shows that the supplier range is handed on
    // to the detail.
    EXPECT_EQ(billsOf(d), QList<qint64>{cg3});
    EXPECT_EQ(totalOf(d), QStringLiteral("10/2/20////"));
    EXPECT_EQ(drillAt(w, 1), nullptr);
    close(f);
}

// Without its right report3 and report1 refuse (R05), report6 too (R07); each opens nothing.
TEST_F(PurchaseSummaryTest, EntryMethodsNeedTheirRights) {
    // The user holds R07 but not R05, so report3 and report1 are refused while report6 is let
    // through further down.
    userWith({QStringLiteral("R07")});
    clsReport lib(&db);
    EXPECT_FALSE(lib.report3(QString::fromLatin1(kSummaryCode)));
    EXPECT_FALSE(lib.report1(QString::fromLatin1(kSummaryCode)));
    EXPECT_EQ(box.texts(), (QStringList{kRefused, kRefused}));
    EXPECT_EQ(visibleWindow<ReportFindWindow>(QStringLiteral("frmFind3")), nullptr);
    // a wrong code: nothing at all
    box.clear();
    // A code that belongs to another entry gives false without a message, unlike a missing right,
    // which shows one.
    EXPECT_FALSE(lib.report6(QString::fromLatin1(kLedgerCode)));
    EXPECT_TRUE(box.texts().isEmpty());
    bool shown = false;
    // Closing the criteria window without running it ends report6; the flag proves that the window
    // was really shown, as the false result alone would not.
    whenModal(QStringLiteral("frmFind6"), [&shown](QWidget* w) {
        shown = w->windowTitle() == QStringLiteral("采购订单汇总表");
        w->close();
    });
    EXPECT_FALSE(lib.report6(QString::fromLatin1(kSummaryCode)));
    EXPECT_TRUE(shown);
    EXPECT_TRUE(clsReport::methodsWithWindows().contains(QStringLiteral("report1")));
    EXPECT_TRUE(clsReport::methodsWithWindows().contains(QStringLiteral("report3")));
    EXPECT_TRUE(clsReport::methodsWithWindows().contains(QStringLiteral("report6")));
}

// 采购订单汇总表: templates 9 and 10; the drill of R1 lists every movement of R1 in the row's months,
// the void requisition left out; the total row opens nothing in either grouping.
TEST_F(PurchaseSummaryTest, OrderSummaryAndItsDrill) {
    ReportFindWindow* f = window(Record::Orders, 1, 2);
    ReportResultWindow* w = f->resultWindow();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("采购订单汇总表"));
    EXPECT_EQ(w->context().reportId, 9);
    EXPECT_EQ(w->def().widthKey, QStringLiteral("RfrmResult6YCL"));
    ASSERT_EQ(w->model()->rowCount(), 2);
    ReportResultWindow* d = drillAt(w, 0);
    ASSERT_NE(d, nullptr);
    // The drill lists issues and transfers along with purchases. DB1 comes twice because it moves
    // 20 of R1 from one stock to another: one line receives them, the other issues them.
    EXPECT_EQ(billsOf(d), (QList<qint64>{cg1, ll1, cg2, db1, db1, ll2}));
    QStringList lines;
    for (int r = 0; r < 6; ++r) lines << cells(*d, r, 9, 15);
    EXPECT_EQ(lines, (QStringList{"100/5/500////", "///千克/30/5/150", "40/6/240////", "20/5/100////",
                                  "///千克/20/5/100", "///千克/50/5/250"}));
    // Received 100 + 40 + 20 = 160 for 840, so 5.25; issued 30 + 20 + 50 = 100 for 500, so 5.
    EXPECT_EQ(totalOf(d), QStringLiteral("160/5.25/840//100/5/500"));
    EXPECT_EQ(drillAt(w, 1), nullptr);
    closeDrills();
    const QString pdf = scratch(QStringLiteral("orders.pdf"));
    ASSERT_TRUE(w->printToPdf(pdf));
    const QString text = pdfText(pdf);
    // Print groups the thousands, "1,200", where the grid cell reads 1200.
    for (const char* t :
         {"采购订单汇总表", "起始日期: 2024-01", "供应商代码: 全部", "入库数", "1,200", "管理员"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t << "\n" << text.toStdString();

    f->panel()->check(Criterion::ItemOnly)->setChecked(true);
    ASSERT_TRUE(f->runQuery());
    EXPECT_EQ(w->context().reportId, 10);
    EXPECT_TRUE(w->grid()->isColumnHidden(kSupplier));
    EXPECT_EQ(cells(*w, 1, 1, 9), QStringLiteral("/合计////200//1200/40"));
    EXPECT_EQ(drillAt(w, 1), nullptr);
    ASSERT_NE(drillAt(w, 0), nullptr);
    close(f);
}

// 供应商采购汇总表 prints and designs template 12 of tblReportPrintYCL (W06), with its criteria and
// user; 小计 and 合计 open nothing, an item row every movement of its item.
TEST_F(PurchaseSummaryTest, SupplierSummaryPrintsWithTemplate12) {
    ReportFindWindow* f = window(Record::Suppliers, 1, 2);
    ReportResultWindow* w = f->resultWindow();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("供应商采购汇总表"));
    EXPECT_EQ(w->context().reportId, 12);
    EXPECT_EQ(w->def().widthKey, QStringLiteral("RfrmResult1"));
    EXPECT_EQ(w->printRequest().templateTable, kvreport::TemplateTable::ReportYCL);
    // Two item rows and a subtotal for S01, one item row and a subtotal for S02, then the total;
    // rows 2 and 5 are thus a subtotal and the total.
    ASSERT_EQ(w->model()->rowCount(), 6);
    EXPECT_EQ(drillAt(w, 2), nullptr);
    EXPECT_EQ(drillAt(w, 5), nullptr);
    ReportResultWindow* d = drillAt(w, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(billsOf(d), (QList<qint64>{cg1, ll1, cg2, db1, db1, ll2}));
    closeDrills();

    const QString pdf = scratch(QStringLiteral("suppliers.pdf"));
    ASSERT_TRUE(w->printToPdf(pdf));
    const QString text = pdfText(pdf);
    for (const char* t : {"供应商采购汇总表", "起始日期: 2024-01", "截止日期: 2024-02", "货品代码: 全部",
                          "供应商代码: 全部", "供应商甲(小计)", "4.42", "合计", "管理员"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t << "\n" << text.toStdString();

    // Template 100 of the other template table is read before designing and compared afterwards,
    // to prove that the design is stored only in the raw-material table. If there is none, both
    // reads are empty and still equal.
    const std::optional<QByteArray> before =
        kvreport::TemplateStore(db, kvreport::TemplateTable::Report).content(100);
    // Set before designTemplate(), which opens the designer modally; the handler stores a template
    // with a recognisable mark and closes the designer.
    whenModal(QStringLiteral("frmUserDesignB"), [](QWidget* dw) {
        auto* designer = storeMarkedTemplate(dw, QStringLiteral("供应商模板标记"));
        designer->close();
    });
    EXPECT_TRUE(w->designTemplate());
    // A missing template becomes an empty text, so the check for the mark fails instead of the
    // read.
    const QByteArray stored =
        kvreport::TemplateStore(db, kvreport::TemplateTable::ReportYCL).content(12).value_or(QByteArray());
    EXPECT_TRUE(QString::fromUtf8(stored).contains(QStringLiteral("供应商模板标记")));
    EXPECT_EQ(kvreport::TemplateStore(db, kvreport::TemplateTable::Report).content(100), before);

    // W05 is not the right this report's design asks for, so the same window that could be
    // designed a moment ago now refuses.
    userWith({QStringLiteral("W05")});
    box.clear();
    EXPECT_FALSE(w->designTemplate());
    EXPECT_EQ(box.texts(), QStringList{kRefused});
    close(f);
}

// Each window prints with its own report id and criteria, whatever another window ran after it.
TEST_F(PurchaseSummaryTest, WindowsKeepTheirOwnRun) {
    ReportFindWindow* receipts = window(Record::Receipts, 2, 2, true);
    ReportFindWindow* orders = window(Record::Orders, 1, 2);
    // Read only after the order window has run, so any state shared by the two would show up here
    // as the other's id or months.
    const reportframe::PrintRequest r = receipts->resultWindow()->printRequest();
    EXPECT_EQ(r.reportId, 7);
    EXPECT_EQ(r.headings.mid(0, 2), (QStringList{"2024-02", "2024-02"}));
    EXPECT_EQ(orders->resultWindow()->printRequest().reportId, 9);
    EXPECT_EQ(orders->resultWindow()->printRequest().headings.value(0), QStringLiteral("2024-01"));
    const QString pdf = scratch(QStringLiteral("receipts.pdf"));
    ASSERT_TRUE(receipts->resultWindow()->printToPdf(pdf));
    const QString text = pdfText(pdf);
    for (const char* t : {"采购入库汇总表", "起始日期: 2024-02", "物料代码: 全部", "牛皮纸", "管理员"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t;
    close(orders);
    close(receipts);
}

// The frame's commands: 设置锁定列 asks "请输入锁定列数(整型)" and takes whole numbers halves to even; an
// export says whether it worked; a cancelled look-up keeps the box; no database: "数据库连接失败!".
TEST_F(PurchaseSummaryTest, CommandsOfTheResultWindow) {
    ReportFindWindow* f = window(Record::Receipts, 1, 2);
    ReportResultWindow* w = f->resultWindow();
    QString prompt;
    // 2.5 lies exactly between two whole numbers and goes to the even one, 2; rounding halves up
    // would give 3.
    answerAsked(w, QStringLiteral("2.5"), &prompt);
    EXPECT_TRUE(w->lockColumns());
    EXPECT_EQ(prompt, QStringLiteral("请输入锁定列数(整型)"));
    EXPECT_EQ(w->lockedColumns(), 2);

    EXPECT_TRUE(exportTo(w, QStringLiteral("receipts.xlsx")));
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("导出成功!")});
    box.clear();
    // The folder does not exist, so the file cannot be written; the export must return false and
    // show one message other than the success text.
    w->chooseSaveFile = [this](const QString&) { return scratch(QStringLiteral("no/such/dir/x.xlsx")); };
    EXPECT_FALSE(w->exportToExcel());
    ASSERT_EQ(box.texts().size(), 1);
    EXPECT_NE(box.texts()[0], QStringLiteral("导出成功!"));

    reportframe::CodeRangeBox* items = f->panel()->codeRange(Criterion::Item);
    items->box(0)->setText(QStringLiteral("R1"));
    // An empty pick stands for a look-up the user cancels; the box must keep R1 and only change
    // once a code is picked.
    picked.reset();
    EXPECT_FALSE(items->lookUp(0));
    EXPECT_EQ(items->box(0)->text(), QStringLiteral("R1"));
    picked = QStringLiteral("R2");
    EXPECT_TRUE(items->lookUp(0));
    EXPECT_EQ(items->box(0)->text(), QStringLiteral("R2"));
    close(f);

    box.clear();
    reportframe::ReportEnv e = rawEnv(true);
    // The window gets no database from its environment, and the connection string set below points
    // into a folder that does not exist, so no connection can be opened.
    e.db = nullptr;
    ReportResultWindow none(e, purchaseReceiptReport(Figures{}));
    kv::setConnectionString(QStringLiteral("sqlite:") + scratch(QStringLiteral("missing/none.kv")));
    EXPECT_FALSE(none.designTemplate());
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("数据库连接失败!")});
}

// A group whose quantity sums to 0 has no price and a blank quantity, its amount still shown; prices
// round halves to even (17 ÷ 8 = 2.125); the subtotal follows its supplier's code, a group without a supplier
// closing its own.
TEST(PurchaseGridRows, ZeroQuantitiesAndSuppliersWithoutCode) {
    // Quantity and amount come as text and are parsed as decimals, so the expected prices rest on
    // exact values.
    auto sum = [](const char* supplier, const char* name, const char* item, const char* qty,
                  const char* amount) {
        PurchaseSum s;
        s.supplierNumber = QString::fromUtf8(supplier);
        s.supplierName = QString::fromUtf8(name);
        s.itemNumber = QString::fromUtf8(item);
        s.unit = QStringLiteral("千克");
        s.qty = kv::Decimal::parse(QString::fromLatin1(qty));
        s.amount = kv::Decimal::parse(QString::fromLatin1(amount));
        return s;
    };
    // The sums arrive ordered by supplier code, the empty code first, so each supplier's rows
    // stand together and its subtotal can follow them.
    const std::vector<PurchaseSum> sums{sum("", "", "R1", "3", "10"), sum("S01", "供应商甲", "R1", "5", "-5"),
                                        sum("S01", "供应商甲", "R2", "0", "12")};
    // Each row becomes supplier and item code, a bar, then quantity, price and amount.
    auto lines = [&](const PurchaseLayout& l, bool perSupplier) {
        QStringList out;
        for (const reportframe::ReportRow& r :
             purchaseGridRows(sums, l, perSupplier, QDate(2024, 2, 1), QDate(2024, 2, 29), 2))
            out << r.cells.mid(1, 2).join(u'/') + u'|' + r.cells.mid(kQty, 3).join(u'/');
        return out;
    };
    // The second layout flag brings subtotals, a price on the total and the supplier's name on its
    // first row only. S01 sums to 5 + 0 = 5 and -5 + 12 = 7, priced 1.4; the total 17 ÷ 8 = 2.125
    // becomes 2.12.
    EXPECT_EQ(lines({false, true}, true),
              (QStringList{"/R1|3/3.33/10", "(小计)/|3/3.33/10", "供应商甲/R1|5/-1/-5", "/R2|//12",
                           "供应商甲(小计)/|5/1.4/7", "合计/|8/2.12/17"}));
    // Without that flag the supplier's name is repeated on each row, and the total has no price.
    EXPECT_EQ(lines({false, false}, true),
              (QStringList{"/R1|3/3.33/10", "供应商甲/R1|5/-1/-5", "供应商甲/R2|//12", "合计/|8//17"}));
    // No sums give no rows, not a total of zero.
    EXPECT_TRUE(
        purchaseGridRows({}, {true, false}, false, QDate(2024, 2, 1), QDate(2024, 2, 29), 2).isEmpty());
}
