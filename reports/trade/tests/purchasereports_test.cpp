/*
 * Runs the purchase reports against the fixture's database and compares their cells, as text, with
 * hand-computed figures. The data tests go through rows(), which builds a report definition, runs
 * it without a criteria window and hands the rows to shown() for comparison. The window tests fill
 * in a find window, run it and read the result window it owns, then unload it and flush the
 * pending deletes. Several tests save or alter bills midway, so their later expectations depend on
 * the earlier statements and can't be reordered.
 */
#include "reports/trade/purchasereports.h"

#include <QDateEdit>
#include <QDialog>

#include "common/msgbox.h"
#include "reports/frame/resultwindow.h"
#include "reports/testsupport/reportrows.h"
#include "reports/testsupport/reportwindowtest.h"
#include "reports/trade/tests/profilefixture.h"
#include "reports/trade/tradeentry.h"

using namespace tradereport;
using reportframe::Criteria;
using reportframe::Criterion;
using reportframe::ReportRow;
using reportframe::RowKind;
using reporttest::cellsOf;

class PurchaseReportTest : public reporttest::ProfileFixture {
protected:
    QList<ReportRow> rows(PurchaseReport r, const Criteria& c) {
        const reportframe::ReportDef def = purchaseReport(db, r, 2);
        return reporttest::finishedRun(db, def, c).rows;
    }
    // Both bounds are inclusive, and a blank cell leaves nothing between its bars. Callers start
    // at column 1 because column 0 carries an id, not a printed value.
    static QStringList shown(const QList<ReportRow>& rows, int from, int to) {
        QStringList s;
        for (const ReportRow& r : rows) s << cellsOf(r, from, to);
        return s;
    }
    // Collects the message texts shown during a test. Clear it before the step under test, since
    // texts() is compared as a whole list.
    kv::MsgBoxScript box;
};

// 采购订单汇总表: per supplier, product and colour, the supplier blank while it repeats, the price as
// amount ÷ weight, a subtotal of every summed column after the supplier, the total over the data rows.
TEST_F(PurchaseReportTest, OrderSummaryPerSupplierAndProduct) {
    const QList<ReportRow> r = rows(PurchaseReport::OrderSummary, days({2024, 2, 1}, {2024, 2, 29}));
    // The prices are 14400 ÷ 800 = 18 and 1800 ÷ 90 = 20. The subtotal and the total leave the
    // price blank, and the total is 16200, not 32400, because subtotal rows are not added in
    // again.
    EXPECT_EQ(shown(r, 1, 10), (QStringList{"供应商甲|B1|φ178|铝棒|||18|0|800|14400",
                                            "|P2|XC-02|型材乙|1.4|银白|20|30|90|1800",
                                            "供应商甲(小计)|||||||30|890|16200", "合计|||||||30|890|16200"}));
    ASSERT_EQ(r.size(), 4);
    EXPECT_EQ(r[2].kind, RowKind::Subtotal);
    EXPECT_EQ(r[3].kind, RowKind::Total);
    EXPECT_EQ(r[0].cells[0], QString::number(b1));

    // colour K1: P2 alone
    Criteria c = days({2024, 2, 1}, {2024, 2, 29});
    c.setRange(Criterion::Colour, {QStringLiteral("K1"), QStringLiteral("K1")});
    // B1 has no colour and drops out. The two blanks are the subtotal and the total, which carry
    // no product code.
    EXPECT_EQ(shown(rows(PurchaseReport::OrderSummary, c), 2, 2), (QStringList{"P2", "", ""}));
    // salesman and supplier ranges
    c = days({2024, 2, 1}, {2024, 2, 29});
    // An empty bound leaves that side of the range open. With no data row there is no total row
    // either, so isEmpty() is the right check.
    c.setRange(Criterion::Salesman, {QStringLiteral("E02"), QString()});
    EXPECT_TRUE(rows(PurchaseReport::OrderSummary, c).isEmpty());
    c = days({2024, 2, 1}, {2024, 2, 29});
    // S01 sorts after S0 but is still admitted, because an upper bound also lets in codes that
    // contain it; all four rows stay.
    c.setRange(Criterion::Supplier, {QString(), QStringLiteral("S0")});
    EXPECT_TRUE(rows(PurchaseReport::OrderSummary, c).size() == 4);
    // The range ends on 02-04, one day before the order's date.
    EXPECT_TRUE(rows(PurchaseReport::OrderSummary, days({2024, 1, 1}, {2024, 2, 4})).isEmpty());
}

// 采购订单明细表: one row per order line with what receipts took of it (CG2 took 500 of B1).
TEST_F(PurchaseReportTest, OrderDetailPerLine) {
    const QString no = db.scalar("SELECT fbillno FROM icorderbill WHERE finterid = ?", {po1}).toString();
    const QList<ReportRow> r = rows(PurchaseReport::OrderDetail, days({2024, 2, 1}, {2024, 2, 29}));
    // Unlike in the summary, the supplier is repeated on the second line, and the subtotal's label
    // stands in the first column, not the supplier's. The received figure in the last column is
    // not summed, so it is blank in both closing rows.
    EXPECT_EQ(shown(r, 1, 13),
              (QStringList{
                  QStringLiteral("%1|2024-02-05|供应商甲|B1|φ178|铝棒|||18|0|800|14400|500").arg(no),
                  QStringLiteral("%1|2024-02-05|供应商甲|P2|XC-02|型材乙|1.4|银白|20|30|90|1800|0").arg(no),
                  "供应商甲(小计)|||||||||30|890|16200|", "合计|||||||||30|890|16200|"}));
}

// 产品采购统计: per product, no subtotal.
TEST_F(PurchaseReportTest, ProductStatisticsWithoutSubtotals) {
    const QList<ReportRow> r = rows(PurchaseReport::ProductStats, days({2024, 2, 1}, {2024, 2, 29}));
    EXPECT_EQ(shown(r, 1, 7), (QStringList{"B1|φ178|铝棒||0|800|14400", "P2|XC-02|型材乙|1.4|30|90|1800",
                                           "合计||||30|890|16200"}));
}

// Each supplier's run ends in its subtotal; an order without a supplier forms a group of its own.
TEST_F(PurchaseReportTest, EverySupplierRunGetsItsSubtotal) {
    using V = kv::Value;
    const int s02 =
        kv::basedata::BaseDataStore(db).addDetail(2, QStringLiteral("S02"), QStringLiteral("供应商乙"));
    audited(11, {2024, 2, 6}, {{QStringLiteral("fsupplyid"), V(s02)}}, {profileLine(p1, "5", "12.5", "250")});
    const qint64 none = audited(11, {2024, 2, 7}, {{QStringLiteral("fsupplyid"), V(s02)}},
                                {profileLine(p1, "1", "2.5", "50")});
    // Supplier 0 matches no supplier record, yet the order must still be reported. If it were
    // dropped, the total below would be 35|902.5|16450.
    db.exec("UPDATE icorderbill SET fsupplyid = 0 WHERE finterid = ?", {none});
    const QList<ReportRow> r = rows(PurchaseReport::OrderSummary, days({2024, 2, 1}, {2024, 2, 29}));
    // The group without a supplier comes first. Its blank name looks like a repeated one, so only
    // its own (小计) row sets it apart.
    EXPECT_EQ(shown(r, 1, 2), (QStringList{"|P1", "(小计)|", "供应商甲|B1", "|P2", "供应商甲(小计)|",
                                           "供应商乙|P1", "供应商乙(小计)|", "合计|"}));
    // 30 + 5 + 1 = 36, 890 + 12.5 + 2.5 = 905 and 16200 + 250 + 50 = 16500.
    EXPECT_EQ(cellsOf(r.last(), 8, 10), QStringLiteral("36|905|16500"));
    EXPECT_EQ(cellsOf(r[1], 8, 10), QStringLiteral("1|2.5|50"));
}

// 采购汇总表: per supplier and product over the receipts, the price as amount ÷ weight, the total's
// price empty; raw materials weigh their quantity in the item's unit.
TEST_F(PurchaseReportTest, ReceiptSummaryPerSupplierAndProduct) {
    QList<ReportRow> r = rows(PurchaseReport::ReceiptSummary, days({2024, 1, 1}, {2024, 2, 29}));
    EXPECT_EQ(shown(r, 1, 8), (QStringList{"供应商甲|B1|φ178|铝棒||1500|18|27000",
                                           "|P2|XC-02|型材乙|1.4|60|20|1200", "合计|||||1560||28200"}));
    // 0.25 tonnes count as 250 kg, so the price is 4500 ÷ 250 = 18. The updates below find this
    // receipt by the highest finterid, so no other receipt may be saved before them.
    billetsInTonnes(2, {2024, 2, 25}, "0.25", "4500");
    r = rows(PurchaseReport::ReceiptSummary, days({2024, 2, 25}, {2024, 2, 25}));
    EXPECT_EQ(shown(r, 1, 8), (QStringList{"供应商甲|B1|φ178|铝棒||250|18|4500", "合计|||||250||4500"}));
    // an amount with tax counts where the line keeps one; a void receipt never counts
    db.exec(
        "UPDATE icstockbillentry SET famountTax = 5265 WHERE finterid = (SELECT max(finterid) FROM "
        "icstockbill WHERE ftrantype = 2)");
    r = rows(PurchaseReport::ReceiptSummary, days({2024, 2, 25}, {2024, 2, 25}));
    // The amount with tax replaces 4500 in the price as well: 5265 ÷ 250 = 21.06.
    EXPECT_EQ(cellsOf(r[0], 6, 8), QStringLiteral("250|21.06|5265"));
    db.exec(
        "UPDATE icstockbill SET fcancellation = 1 WHERE finterid = (SELECT max(finterid) FROM "
        "icstockbill WHERE ftrantype = 2)");
    EXPECT_TRUE(rows(PurchaseReport::ReceiptSummary, days({2024, 2, 25}, {2024, 2, 25})).isEmpty());
    // 审核 leaves out the unaudited
    using V = kv::Value;
    saveLines(2, {2024, 2, 26}, {{QStringLiteral("fstockid1"), V(w1)}, {QStringLiteral("fsupplyid"), V(s01)}},
              {billetLine("10", "180")});
    // An unaudited receipt counts by default, giving one data row and the total; the extra
    // argument 1 on the next call turns on 审核.
    EXPECT_EQ(rows(PurchaseReport::ReceiptSummary, days({2024, 2, 26}, {2024, 2, 26})).size(), 2);
    EXPECT_TRUE(rows(PurchaseReport::ReceiptSummary, days({2024, 2, 26}, {2024, 2, 26}, 1)).isEmpty());
}

// Each report prints its criteria in the heading and exports; a start after the end is refused.
TEST_F(PurchaseReportTest, EachReportPrintsItsCriteria) {
    struct Case {
        PurchaseReport report;
        QStringList texts;
    };
    const QList<Case> cases{
        {PurchaseReport::OrderSummary,
         {"采购订单汇总表", "大于等于S01", "2024-02-01 至 2024-02-29", "供应商甲(小计)"}},
        {PurchaseReport::OrderDetail,
         {"采购订单明细表", "大于等于S01", "2024-02-01 至 2024-02-29", "入库数"}},
        {PurchaseReport::ProductStats, {"产品采购统计", "大于等于S01", "2024-02-01 至 2024-02-29", "16,200"}},
        {PurchaseReport::ReceiptSummary, {"采购汇总表", "大于等于S01", "2024-02-01 至 2024-02-29", "9,000"}},
    };
    for (const Case& k : cases) {
        reportframe::ReportFindWindow* f = makePurchaseWindow(reportEnv(), k.report);
        reporttest::setDates(f, {2024, 2, 1}, {2024, 2, 29});
        f->panel()->codeRange(Criterion::Supplier)->setRange({QStringLiteral("S01"), QString()});
        // A failed run must end the test here, as the result window is used right after; the last
        // message explains the failure.
        ASSERT_TRUE(reporttest::showRun(f)) << box.last().toStdString();
        reportframe::ReportResultWindow* w = f->resultWindow();
        EXPECT_EQ(w->context().reportId, purchaseReportId(k.report));
        expectPrintsAndExports(w, k.texts, box);

        f->panel()->date(0)->setDate({2024, 3, 1});
        box.clear();
        EXPECT_FALSE(f->runQuery());
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("起始日期应小于或等于截止日期!")});
        // The refused query leaves the rows of the previous run in the grid.
        EXPECT_GT(w->model()->rowCount(), 1);
        f->unload();
        reporttest::flushDeletes();
    }
}

// 采购汇总表 reads the second bound of each of its three ranges by "至:".
TEST_F(PurchaseReportTest, ReceiptSummaryWritesItsRangeWord) {
    reportframe::ReportFindWindow* f = makePurchaseWindow(reportEnv(), PurchaseReport::ReceiptSummary);
    reportframe::CriteriaPanel* p = f->panel();
    // The captions are compared to the character: some end in a full-width colon, 至: in an ASCII
    // one and 供应商代码 in none.
    EXPECT_EQ(reporttest::labelBefore(p->codeRange(Criterion::Item)->box(0)), QStringLiteral("产品代码："));
    EXPECT_EQ(reporttest::labelBefore(p->codeRange(Criterion::Item)->box(1)), QStringLiteral("至:"));
    EXPECT_EQ(reporttest::labelBefore(p->codeRange(Criterion::Supplier)->box(0)),
              QStringLiteral("供应商代码"));
    EXPECT_EQ(reporttest::labelBefore(p->codeRange(Criterion::Supplier)->box(1)), QStringLiteral("至:"));
    EXPECT_EQ(reporttest::labelBefore(p->date(0)), QStringLiteral("日期："));
    EXPECT_EQ(reporttest::labelBefore(p->date(1)), QStringLiteral("至:"));
    f->unload();
    reporttest::flushDeletes();
}

// order1, order2, order4 need R07 and take no code; find5 its code and R05.
TEST_F(PurchaseReportTest, EntryMethodsCheckTheirRights) {
    plainUser();
    clsReport lib(&db);
    for (const char* m : {"order1", "order2", "order4"}) {
        box.clear();
        EXPECT_FALSE(lib.call(QString::fromLatin1(m), QString()));
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("您无此权限！请与系统管理员联系")}) << m;
    }
    const QString code = QString::fromLatin1(vusk::access::kAccountReport);
    box.clear();
    // The code is checked before the right, so a wrong code fails without any message. The added x
    // keeps it wrong even if lower-casing changes nothing.
    EXPECT_FALSE(lib.find5(code.toLower() + QStringLiteral("x")));
    EXPECT_TRUE(box.texts().isEmpty());
    EXPECT_FALSE(lib.find5(code));
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("您无此权限！请与系统管理员联系")});
    // lib already exists at this point, so the rights have to be looked up at the call, not when
    // it is constructed.
    grant("R05");
    grant("R07");
    box.clear();
    QStringList opened;
    for (const char* w : {"frmFind5", "frmOrderFind1", "frmOrderFind2", "frmOrderFind4"}) {
        const QString name = QString::fromLatin1(w);
        // Register the handler before the call: a modal dialog blocks until it is closed, and
        // reject() is what lets the call return.
        reporttest::whenModal(name, [&opened, name](QWidget* d) {
            opened << name;
            qobject_cast<QDialog*>(d)->reject();
        });
        // find5 needs its code and is called directly; for the others the window's last digit
        // gives the method, so frmOrderFind2 leads to order2.
        if (name == QStringLiteral("frmFind5"))
            lib.find5(code);
        else
            lib.call(QStringLiteral("order") + name.right(1), QString());
    }
    EXPECT_EQ(opened, (QStringList{"frmFind5", "frmOrderFind1", "frmOrderFind2", "frmOrderFind4"}));
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
    for (const char* m : {"order1", "order2", "order4", "find5"})
        EXPECT_TRUE(clsReport::methodsWithWindows().contains(QString::fromLatin1(m))) << m;
}
