#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <functional>
#include <memory>

#include "bills/framework/billview.h"
#include "bills/framework/window/headedit.h"
#include "bills/framework/window/viewer/billviewer.h"
#include "common/msgbox.h"
#include "reports/stock/clsreport.h"
#include "reports/stock/currentstock.h"
#include "reports/stock/detailreport.h"
#include "reports/stock/ledgerreport.h"
#include "reports/testsupport/reportwindowtest.h"
#include "reports/testsupport/stockreportfixture.h"

using reportframe::Criterion;

using namespace stockreport;
using reportframe::ReportFindWindow;
using reportframe::ReportResultWindow;

using namespace reporttest;

class MovementReportTest : public reporttest::StockReportFixture {
protected:
    // A detail row as "date caption item | in boxes/pieces/m²/price/amount | out ...".
    static QString detailRow(const ReportResultWindow& w, int r) {
        auto group = [&](int base) { return cells(w, r, base, base + 4); };
        return QStringList{w.model()->stored(r, 1), w.model()->stored(r, 3), w.model()->stored(r, 4),
                           group(8), group(13)}
            .join(u' ');
    }
    static QStringList detailRows(const ReportResultWindow& w) {
        QStringList out;
        for (int r = 0; r < w.model()->rowCount(); ++r) out << detailRow(w, r);
        return out;
    }

    // A ledger row as "caption | in | out | balance", each group boxes/pieces/m²/price/amount.
    static QString ledgerRow(const ReportResultWindow& w, int r) {
        auto group = [&](int base) { return cells(w, r, base, base + 4); };
        return QStringList{w.model()->stored(r, 3), group(6), group(11), group(16)}.join(
            QStringLiteral(" | "));
    }
    static QStringList ledgerRows(const ReportResultWindow& w) {
        QStringList out;
        for (int r = 0; r < w.model()->rowCount(); ++r) out << ledgerRow(w, r);
        return out;
    }

    ReportFindWindow* detailWindow() {
        return setDates(makeMovementDetailWindow(reportEnv(true), nullptr), QDate(2024, 2, 1),
                        QDate(2024, 2, 29));
    }
    ReportFindWindow* ledgerWindow(const QDate& from, const QDate& to) {
        return setDates(makeStockLedgerWindow(reportEnv(true), nullptr), from, to);
    }

    kv::MsgBoxScript box;
};

// 收发明细表 of February: every kind, every state, in date and kind order; the transfer on both sides,
// the void bill nowhere; the totals with the price over the summed m², halves to even.
TEST_F(MovementReportTest, DetailOfFebruary) {
    ReportFindWindow* f = detailWindow();
    ASSERT_TRUE(f->runQuery());
    ReportResultWindow* w = f->resultWindow();
    EXPECT_EQ(detailRows(*w), (QStringList{"2024-02-10 调拨单 A1 2/20/7.2/50/360 ////",
                                           "2024-02-10 调拨单 A1 //// 2/20/7.2/50/360",
                                           "2024-02-15 盘点单 A1 1/10/3.6/50/180 ////",
                                           "2024-02-18 完工入库单 A10 5/50/18/55/990 ////",
                                           "2024-02-20 销售出库单 A1 //// 2/20/7.2/50/360",
                                           "合计   8/80/28.8/53.12/1530 4/40/14.4/50/720"}));
    EXPECT_EQ(w->model()->stored(0, 0), QString::number(t1));
    EXPECT_EQ(w->model()->kind(5), reportframe::RowKind::Total);
    EXPECT_EQ(w->model()->shown(5, 12), QStringLiteral("1,530"));
    EXPECT_EQ(w->context().reportId, 63);
    EXPECT_EQ(w->headingLine()->text(), QStringLiteral("起始日期: 2024-02-01  截止日期: 2024-02-29 物料代码: "
                                                       "全部\r\n 仓库代码： 全部  库位代码： 全部"));

    // 审核: the unaudited sales issue drops out
    f->panel()->status()->setCurrentIndex(0);
    ASSERT_TRUE(f->runQuery());
    EXPECT_EQ(detailRows(*w).last(), QStringLiteral("合计   8/80/28.8/53.12/1530 2/20/7.2/50/360"));
    EXPECT_EQ(w->model()->rowCount(), 5);

    // only the transfer box: both sides of T1
    f->panel()->status()->setCurrentIndex(1);
    for (int kind : {1, 2, 3, 4, 5, 6, 7, 8}) f->panel()->kindBox(kind)->setChecked(false);
    ASSERT_TRUE(f->runQuery());
    EXPECT_EQ(w->model()->rowCount(), 3);
    EXPECT_EQ(w->model()->stored(0, 0), QString::number(t1));
    EXPECT_EQ(w->model()->stored(1, 0), QString::number(t1));

    // no box: the header rows only, no total, and the window is still shown
    f->panel()->kindBox(9)->setChecked(false);
    QTest::mouseClick(f->findChild<QPushButton*>(QStringLiteral("cmdXPOK")), Qt::LeftButton);
    EXPECT_EQ(w->model()->rowCount(), 0);
    EXPECT_TRUE(f->resultShown());
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
    closeFind(f);
}

// A long detail shows its first rows with the total of every row at once and reads the rest as the
// grid scrolls to it, or whole before printing and export: the same rows and total as one read.
TEST_F(MovementReportTest, DetailReadsTheRestOfALongResultOnDemand) {
    const Figures f{reportEnv(true).values.qtyDecimals, reportEnv(true).values.priceDecimals};
    reportframe::Criteria c;
    c.dateFrom = QDate(2024, 2, 1);
    c.dateTo = QDate(2024, 2, 29);
    c.kinds = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const reportframe::CancelFlag cancel{false};
    const reportframe::ReportResult whole = movementDetailRows(db, c, f, cancel, -1);
    ASSERT_EQ(whole.rows.size(), 6);
    EXPECT_FALSE(whole.more);
    const reportframe::ReportResult first = movementDetailRows(db, c, f, cancel, 2);
    ASSERT_EQ(first.rows.size(), 3);
    EXPECT_EQ(first.unread, 3);
    ASSERT_TRUE(first.more);
    EXPECT_EQ(first.rows[0].cells, whole.rows[0].cells);
    EXPECT_EQ(first.rows[2].kind, reportframe::RowKind::Total);
    EXPECT_EQ(first.rows[2].cells, whole.rows[5].cells);
    const QList<reportframe::ReportRow> page = first.more(db, 1, 2);
    ASSERT_EQ(page.size(), 2);
    EXPECT_EQ(page[0].cells, whole.rows[1].cells);
    EXPECT_EQ(page[1].cells, whole.rows[2].cells);
    EXPECT_EQ(first.more(db, 2, -1).size(), 3);

    ReportResultWindow all(reportEnv(true), movementDetailReport(f));
    all.setResult(whole);
    ReportResultWindow paged(reportEnv(true), movementDetailReport(f));
    paged.setResult(first);
    EXPECT_EQ(paged.model()->rowCount(), 3);
    EXPECT_TRUE(paged.model()->canFetchMore({}));
    paged.model()->fetchMore({});
    EXPECT_EQ(detailRows(paged), detailRows(all));
    EXPECT_FALSE(paged.model()->canFetchMore({}));

    ReportResultWindow exported(reportEnv(true), movementDetailReport(f));
    exported.setResult(first);
    EXPECT_EQ(exported.exportSheet().rows, all.exportSheet().rows);
    EXPECT_EQ(exported.printRequest().table.rows.size(), 6);
}

// The transfer's box reads its kind's caption in tblMaxBillNo, and the built-in 仓库调拨单 when the kind
// has none; its receiving lines read the caption, or 调拨单 without one.
TEST_F(MovementReportTest, TransferBoxWithAndWithoutItsKindsCaption) {
    struct Case {
        const char* what;
        const char* change;
        QString box, line;
    };
    const Case cases[] = {
        {"seeded", "UPDATE tblMaxBillNo SET fNewBillName = '调拨单' WHERE fTypeId = 9",
         QStringLiteral("调拨单"), QStringLiteral("调拨单")},
        {"own caption", "UPDATE tblMaxBillNo SET fNewBillName = '移库单' WHERE fTypeId = 9",
         QStringLiteral("移库单"), QStringLiteral("移库单")},
        {"empty caption", "UPDATE tblMaxBillNo SET fNewBillName = NULL WHERE fTypeId = 9",
         QStringLiteral("仓库调拨单"), QStringLiteral("调拨单")},
        {"no row", "DELETE FROM tblMaxBillNo WHERE fTypeId = 9", QStringLiteral("仓库调拨单"),
         QStringLiteral("调拨单")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db.exec(QString::fromUtf8(c.change));
        std::unique_ptr<ReportFindWindow> f(detailWindow());
        EXPECT_EQ(f->panel()->kindBox(9)->text(), c.box);
        for (int kind : {1, 2, 3, 4, 5, 6, 7, 8}) f->panel()->kindBox(kind)->setChecked(false);
        ASSERT_TRUE(f->runQuery());
        ReportResultWindow* w = f->resultWindow();
        ASSERT_EQ(w->model()->rowCount(), 3);  // T1's two sides and the total
        EXPECT_EQ(w->model()->stored(0, 3), c.line);
        EXPECT_EQ(w->model()->stored(1, 3), QStringLiteral("调拨单"));  // the issuing side has no row
    }
    EXPECT_TRUE(box.texts().isEmpty()) << box.last().toStdString();
}

// The kind boxes take their kinds' captions; code bounds take the codes that begin with them.
TEST_F(MovementReportTest, DetailCaptionsAndCodeRanges) {
    db.exec("UPDATE tblMaxBillNo SET fNewBillName = '成品入库' WHERE fTypeId = 1");
    ReportFindWindow* f = detailWindow();
    EXPECT_EQ(f->panel()->kindBox(1)->text(), QStringLiteral("成品入库"));
    EXPECT_EQ(f->panel()->kindBox(9)->text(), QStringLiteral("调拨单"));
    setRange(f->panel(), Criterion::Item, "A1", "A1");
    ASSERT_TRUE(f->runQuery());
    ReportResultWindow* w = f->resultWindow();
    EXPECT_EQ(w->model()->rowCount(), 6);  // A1 and A10
    EXPECT_EQ(w->model()->stored(3, 3), QStringLiteral("成品入库"));
    setRange(f->panel(), Criterion::Item, "", "");
    setRange(f->panel(), Criterion::Stock, "02", "");
    ASSERT_TRUE(f->runQuery());
    // at warehouse 02: T1 received, P1, X2
    EXPECT_EQ(w->model()->rowCount(), 4);
    EXPECT_EQ(w->model()->stored(3, 12), QStringLiteral("540"));
    EXPECT_EQ(w->model()->stored(3, 17), QStringLiteral("360"));
    closeFind(f);
}

// A double click on X2's row shows that sales issue read-only without 审核; Ctrl+S the same; the
// total row opens nothing; a removed bill says "数据读取错误!".
TEST_F(MovementReportTest, DetailDrillOpensTheBillReadOnly) {
    layOutSalesIssue(true);
    ReportFindWindow* f = detailWindow();
    ASSERT_TRUE(showRun(f));
    ReportResultWindow* w = f->resultWindow();
    QStringList seen;
    auto inspect = [&](QWidget* d) {
        auto* v = qobject_cast<bills::BillViewer*>(d);
        seen << v->windowTitle() << v->billNoField()->text() << v->headerField(1)->text()
             << QString::number(v->toolbar()->actions().size())
             << (v->toolbarAction(QStringLiteral("Check")) ? QStringLiteral("审核") : QStringLiteral("-"));
        v->close();
    };
    // a double click on the row, then Enter on it
    whenModal(QStringLiteral("frmMainBill1"), inspect);
    const QModelIndex x2Row = w->model()->index(4, 2);
    w->grid()->setCurrentIndex(x2Row);
    emit w->grid()->doubleClicked(x2Row);
    const QString x2No = db.scalar("SELECT fbillno FROM icstockbill WHERE finterid = ?", {x2}).toString();
    EXPECT_EQ(seen, (QStringList{"销售出库单查看", x2No, "客户甲", "1", "-"}));

    seen.clear();
    whenModal(QStringLiteral("frmMainBill1"), inspect);
    QTest::keyClick(w->grid(), Qt::Key_Return);
    EXPECT_EQ(seen.value(1), x2No);
    seen.clear();
    whenModal(QStringLiteral("frmMainBill1"), inspect);
    w->action(QStringLiteral("MenuDrill"))->trigger();
    EXPECT_EQ(w->action(QStringLiteral("MenuDrill"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(seen.value(1), x2No);

    // the total row: nothing opens
    drillCell(w, 5, 2);
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();

    // a bill removed since the report ran
    removeBill(x2);
    whenModal(QStringLiteral("frmMainBill1"), [](QWidget* d) { d->close(); });
    drillCell(w, 4, 2);
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("数据读取错误!")});
    closeFind(f);
}

// A summary row's drill opens a detail window of its own, without printing and 过滤; the criteria
// window's detail keeps its rows.
TEST_F(MovementReportTest, SummaryDrillOpensADetailWindowOfItsOwn) {
    ReportFindWindow* f = detailWindow();
    setRange(f->panel(), Criterion::Item, "A10", "A10");
    ASSERT_TRUE(f->runQuery());
    ReportResultWindow* w = f->resultWindow();
    DetailDrill d;
    d.from = QDate(2024, 2, 1);
    d.to = QDate(2024, 2, 29);
    d.itemNumber = QStringLiteral(" A1 ");
    d.prefixes = true;
    ReportResultWindow* begins = openDetailDrill(reportEnv(true), d, nullptr);
    ASSERT_NE(begins, nullptr);
    d.itemNumber = QStringLiteral("A1");
    d.prefixes = false;
    ReportResultWindow* equals = openDetailDrill(reportEnv(true), d, nullptr);
    ASSERT_NE(equals, nullptr);
    EXPECT_NE(begins, w);
    EXPECT_NE(begins, equals);
    EXPECT_EQ(begins->model()->rowCount(), 6);  // A1 and A10
    EXPECT_EQ(equals->model()->rowCount(), 5);  // A1 alone
    // the heading names the drill's rows, not the window it came from
    EXPECT_EQ(
        begins->headingLine()->text(),
        QStringLiteral("起始日期: 2024-02-01  截止日期: 2024-02-29 物料代码:A1--A1\r\n 仓库代码： 全部  "
                       "库位代码： 全部"));
    for (const char* name : {"Filter", "Preview", "Print", "MenuPreview", "MenuPrint", "MenuPrintModle"})
        EXPECT_FALSE(begins->action(QString::fromLatin1(name))->isVisible()) << name;
    EXPECT_TRUE(w->action(QStringLiteral("Filter"))->isVisible());
    EXPECT_EQ(w->model()->rowCount(), 2);  // G2 and its total, as the criteria window left them
    begins->close();
    equals->close();
    flushDeletes();
    closeFind(f);
}

// A movement row of the ledger opens its bill (Ctrl+R); the opening and totals rows open nothing.
TEST_F(MovementReportTest, LedgerRowsOpenTheirBills) {
    layOutSalesIssue(true);
    ReportFindWindow* f = ledgerWindow(QDate(2024, 2, 1), QDate(2024, 2, 1));
    setRange(f->panel(), Criterion::Item, "A1", "A1");
    ASSERT_TRUE(showRun(f));
    ReportResultWindow* w = f->resultWindow();
    QString title;
    whenModal(QStringLiteral("frmMainBill1"), [&title](QWidget* d) {
        title = d->windowTitle();
        d->close();
    });
    w->grid()->setCurrentIndex(w->model()->index(4, 3));
    w->action(QStringLiteral("MenuDrill"))->trigger();
    EXPECT_EQ(title, QStringLiteral("销售出库单查看"));
    EXPECT_EQ(w->action(QStringLiteral("MenuDrill"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    for (int row : {0, 5}) {
        drillCell(w, row, 3);
    }
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
    closeFind(f);
}

// 库存台账 of A1 in February: January's closing as the opening, the balance after each line, the
// totals with the boxes by the box rule and prices per m².
TEST_F(MovementReportTest, LedgerOfFebruary) {
    ReportFindWindow* f = ledgerWindow(QDate(2024, 2, 20), QDate(2024, 2, 3));
    setRange(f->panel(), Criterion::Item, "A1", "A1");
    ASSERT_TRUE(f->runQuery());
    ReportResultWindow* w = f->resultWindow();
    EXPECT_EQ(ledgerRows(*w), (QStringList{
                                  "期初结存 | //// | //// | 7/70/25.2/50/1260",
                                  "调拨单 | 2/20/7.2/50/360 | //// | 9/90/32.4/50/1620",
                                  "调拨单 | //// | 2/20/7.2/50/360 | 7/70/25.2/50/1260",
                                  "盘点单 | 1/10/3.6/50/180 | //// | 8/80/28.8/50/1440",
                                  "销售出库单 | //// | 2/20/7.2/50/360 | 6/60/21.6/50/1080",
                                  "本期合计 | 3/30/10.8/50/540 | 4/40/14.4/50/720 | 6/60/21.6/50/1080",
                              }));
    EXPECT_EQ(w->model()->stored(0, 2), QStringLiteral("2024-02-01"));
    EXPECT_EQ(w->model()->stored(5, 2), QStringLiteral("2024-02-29"));
    EXPECT_EQ(w->model()->stored(4, 0), QString::number(x2));
    EXPECT_EQ(w->subHeadingLine()->text(),
              QStringLiteral("物料代码：A1，物料名称：橡木地板，规格型号：1218*197*12"));
    EXPECT_EQ(w->headingLine()->text(), QStringLiteral("仓库代码: 全部\r\n库位代码: 全部"));
    EXPECT_EQ(w->context().reportId, 74);

    // from January: no opening, G1 and X1 first
    f->panel()->date(0)->setDate(QDate(2024, 1, 31));
    ASSERT_TRUE(f->runQuery());
    const QStringList rows = ledgerRows(*w);
    ASSERT_EQ(rows.size(), 8);
    EXPECT_EQ(rows[0], QStringLiteral("期初结存 | //// | //// | ////"));
    EXPECT_EQ(rows[1], QStringLiteral("完工入库单 | 10/100/36/50/1800 | //// | 10/100/36/50/1800"));
    EXPECT_EQ(rows[2], QStringLiteral("销售出库单 | //// | 3/30/10.8/50/540 | 7/70/25.2/50/1260"));
    EXPECT_EQ(rows[6], QStringLiteral("销售出库单 | //// | 2/20/7.2/50/360 | 6/60/21.6/50/1080"));
    EXPECT_EQ(rows[7],
              QStringLiteral("本期合计 | 13/130/46.8/50/2340 | 7/70/25.2/50/1260 | 6/60/21.6/50/1080"));

    // January's lines deleted by hand after the closing: February still opens with the stored 70
    db.exec("DELETE FROM icstockbillentry WHERE finterid IN (?, ?)", {g1, x1});
    f->panel()->date(0)->setDate(QDate(2024, 2, 1));
    ASSERT_TRUE(f->runQuery());
    EXPECT_EQ(ledgerRow(*w, 0), QStringLiteral("期初结存 | //// | //// | 7/70/25.2/50/1260"));
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
    closeFind(f);
}

// Paging through A to A2: the buttons follow the position; pages and 跳转 keep the criteria of
// the OK; a warehouse range; the refusals.
TEST_F(MovementReportTest, LedgerPagesThroughTheItems) {
    ReportFindWindow* f = ledgerWindow(QDate(2024, 2, 1), QDate(2024, 2, 1));
    setRange(f->panel(), Criterion::Item, "A", "A2");
    ASSERT_TRUE(f->runQuery());
    ReportResultWindow* w = f->resultWindow();
    auto enabled = [&] {
        QString s;
        for (const char* k : {"First", "Back", "Next", "End"})
            s += w->action(QString::fromLatin1(k))->isEnabled() ? u'1' : u'0';
        return s;
    };
    EXPECT_EQ(w->context().pageKeys, (QStringList{QString::number(a1), QString::number(a10)}));
    EXPECT_TRUE(w->subHeadingLine()->text().contains(QStringLiteral("A1，")));
    EXPECT_EQ(enabled(), QStringLiteral("0011"));

    // the pickers changed after the OK do not count
    f->panel()->date(0)->setDate(QDate(2024, 1, 1));
    w->action(QStringLiteral("Next"))->trigger();
    EXPECT_EQ(w->context().pageIndex, 1);
    EXPECT_EQ(enabled(), QStringLiteral("1100"));
    EXPECT_TRUE(w->subHeadingLine()->text().contains(QStringLiteral("A10，")));
    EXPECT_EQ(ledgerRows(*w), (QStringList{"期初结存 | //// | //// | ////",
                                           "完工入库单 | 5/50/18/55/990 | //// | 5/50/18/55/990",
                                           "本期合计 | 5/50/18/55/990 | //// | 5/50/18/55/990"}));
    w->action(QStringLiteral("First"))->trigger();
    EXPECT_EQ(w->context().pageIndex, 0);
    EXPECT_EQ(ledgerRows(*w).size(), 6);

    // 跳转: an item of the list, one outside it, and a cancelled pick
    picked = QStringLiteral("A10");
    w->action(QStringLiteral("Skip"))->trigger();
    EXPECT_EQ(w->context().pageIndex, 1);
    picked = QStringLiteral("W404");
    w->action(QStringLiteral("Skip"))->trigger();
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("当前货品不在选定的范围内!")});
    EXPECT_EQ(w->context().pageIndex, 1);
    box.clear();
    picked.reset();
    w->action(QStringLiteral("Skip"))->trigger();
    EXPECT_TRUE(box.texts().isEmpty());
    EXPECT_EQ(w->context().pageIndex, 1);

    // warehouse 02 alone
    setRange(f->panel(), Criterion::Item, "A1", "A1");
    setRange(f->panel(), Criterion::Stock, "02", "02");
    ASSERT_TRUE(f->runQuery());
    EXPECT_EQ(enabled(), QStringLiteral("0000"));
    EXPECT_EQ(
        ledgerRows(*w),
        (QStringList{"期初结存 | //// | //// | ////", "调拨单 | 2/20/7.2/50/360 | //// | 2/20/7.2/50/360",
                     "盘点单 | 1/10/3.6/50/180 | //// | 3/30/10.8/50/540",
                     "销售出库单 | //// | 2/20/7.2/50/360 | 1/10/3.6/50/180",
                     "本期合计 | 3/30/10.8/50/540 | 2/20/7.2/50/360 | 1/10/3.6/50/180"}));

    // the refusals leave the criteria window open
    f->panel()->date(0)->setDate(QDate(2024, 3, 1));
    EXPECT_FALSE(f->runQuery());
    EXPECT_EQ(box.last(), QStringLiteral("起始日期应小于或等于截止日期!"));
    f->panel()->date(0)->setDate(QDate(2024, 2, 1));
    setRange(f->panel(), Criterion::Item, "B", "");
    EXPECT_FALSE(f->runQuery());
    EXPECT_EQ(box.last(), QStringLiteral("没有符合条件的数据!"));
    closeFind(f);
}

// 本期未发生不显示 and 余额为零不显示 narrow the item list.
TEST_F(MovementReportTest, LedgerItemListChecks) {
    ReportFindWindow* f = ledgerWindow(QDate(2024, 1, 1), QDate(2024, 1, 1));
    ASSERT_TRUE(f->runQuery());
    ReportResultWindow* w = f->resultWindow();
    EXPECT_EQ(w->context().pageKeys.size(), 2);
    f->panel()->check(Criterion::NoMovement)->setChecked(true);
    ASSERT_TRUE(f->runQuery());
    EXPECT_EQ(w->context().pageKeys, QStringList{QString::number(a1)});  // A10 moved in February only
    f->panel()->check(Criterion::NoMovement)->setChecked(false);
    f->panel()->check(Criterion::ZeroBalance)->setChecked(true);
    ASSERT_TRUE(f->runQuery());
    EXPECT_EQ(w->context().pageKeys, QStringList{QString::number(a1)});  // A10 holds nothing at January's end
    closeFind(f);
}

// The template of each report prints its rows, its heading texts and the user.
TEST_F(MovementReportTest, TemplatesPrint) {
    ReportFindWindow* d = detailWindow();
    ASSERT_TRUE(d->runQuery());
    const QString a = scratch(QStringLiteral("detail.pdf"));
    ASSERT_TRUE(d->resultWindow()->printToPdf(a));
    const QString ta = pdfText(a);
    for (const char* s : {"收发明细表", "胡桃木地板", "合计", "2024-02-29", "管理员", "1,530"})
        EXPECT_TRUE(ta.contains(QString::fromUtf8(s))) << s;
    closeFind(d);

    ReportFindWindow* l = ledgerWindow(QDate(2024, 2, 1), QDate(2024, 2, 1));
    setRange(l->panel(), Criterion::Stock, "01", "02");
    ASSERT_TRUE(l->runQuery());
    const QString b = scratch(QStringLiteral("ledger.pdf"));
    ASSERT_TRUE(l->resultWindow()->printToPdf(b));
    const QString tb = pdfText(b);
    for (const char* s : {"库存台账", "物料代码:A1", "01--02", "本期合计", "1,260", "管理员"})
        EXPECT_TRUE(tb.contains(QString::fromUtf8(s))) << s;
    // the ledger's export
    EXPECT_TRUE(exportTo(l->resultWindow(), QStringLiteral("ledger.xlsx")));
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("导出成功!")});
    closeFind(l);
}

// 库存台账 of the current-stock window: the item of the row over the month that ends today, in
// every warehouse; a shorter month ends the range back on its last day.
TEST_F(MovementReportTest, LedgerFromCurrentStock) {
    installStockLedgerDrill();
    ledgerToday() = [] { return QDate(2024, 3, 15); };
    ReportFindWindow* stock = makeCurrentStockWindow(reportEnv(true), StockKind::Finished, 0, nullptr);
    stock->panel()->clearCriteria();
    ASSERT_TRUE(showRun(stock));
    ReportResultWindow* s = stock->resultWindow();
    // the row of A1 at warehouse 02
    int row = -1;
    for (int r = 0; r < s->model()->rowCount(); ++r)
        if (s->model()->stored(r, 3) == QLatin1String("A1") &&
            s->model()->stored(r, 1) == QLatin1String("W2"))
            row = r;
    ASSERT_GE(row, 0);
    s->grid()->setCurrentIndex(s->model()->index(row, 3));
    s->action(QStringLiteral("MenuDrill"))->trigger();
    auto* w = s->findChild<ReportResultWindow*>(QStringLiteral("frmGoodsDetailByItemResultA"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(ledgerRows(*w),
              (QStringList{"期初结存 | //// | //// | 7/70/25.2/50/1260",
                           "盘点单 | 1/10/3.6/50/180 | //// | 8/80/28.8/50/1440",
                           "销售出库单 | //// | 2/20/7.2/50/360 | 6/60/21.6/50/1080",
                           "本期合计 | 1/10/3.6/50/180 | 2/20/7.2/50/360 | 6/60/21.6/50/1080"}));
    EXPECT_EQ(w->model()->stored(0, 2), QStringLiteral("2024-02-15"));
    EXPECT_EQ(w->toolbar()->actions().size(), 1);
    EXPECT_EQ(w->action(QStringLiteral("MenuDrill"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));

    // asked again on the 31st: the same window, from the 29th of February
    ledgerToday() = [] { return QDate(2024, 3, 31); };
    s->action(QStringLiteral("MenuDrill"))->trigger();
    EXPECT_EQ(s->findChildren<ReportResultWindow*>(QStringLiteral("frmGoodsDetailByItemResultA")).size(), 1);
    EXPECT_EQ(w->model()->stored(0, 2), QStringLiteral("2024-02-29"));
    EXPECT_EQ(ledgerRows(*w), (QStringList{"期初结存 | //// | //// | 6/60/21.6/50/1080",
                                           "本期合计 | //// | //// | 6/60/21.6/50/1080"}));

    // the user's widths are not kept
    w->close();
    flushDeletes();
    EXPECT_EQ(
        db.scalar("SELECT count(*) FROM t_QT_tableInfo WHERE ftablename = 'RfrmGoodsDetailByItemResultA' AND "
                  "ftype = 1")
            .toInt(),
        0);
    ledgerToday() = [] { return QDate::currentDate(); };
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
    closeFind(stock);
}

// The ledger opened from current stock checks its own right: R07 shows the stock, R12 the ledger.
TEST_F(MovementReportTest, LedgerFromCurrentStockNeedsItsOwnRight) {
    installStockLedgerDrill();
    userWith({QStringLiteral("R07")});
    ReportFindWindow* stock = makeCurrentStockWindow(reportEnv(true), StockKind::Finished, 0, nullptr);
    stock->panel()->clearCriteria();
    ASSERT_TRUE(showRun(stock));
    ReportResultWindow* s = stock->resultWindow();
    ASSERT_GT(s->model()->rowCount(), 0);
    s->grid()->setCurrentIndex(s->model()->index(0, 3));
    auto ledger = [s] {
        return s->findChild<ReportResultWindow*>(QStringLiteral("frmGoodsDetailByItemResultA"));
    };

    s->action(QStringLiteral("MenuDrill"))->trigger();
    EXPECT_EQ(ledger(), nullptr);
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("您无此权限！请与系统管理员联系")});

    box.clear();
    grant("R12");
    s->action(QStringLiteral("MenuDrill"))->trigger();
    ASSERT_NE(ledger(), nullptr);
    EXPECT_TRUE(ledger()->isVisible());
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
    ledger()->close();
    flushDeletes();
    closeFind(stock);
}

// The posted boxes, prices and empty zeros of the ledger rows: the running boxes meet the totals row
// whatever the pieces per box, since a partial box is posted as typed.
TEST(LedgerRows, PostedBoxesPricesAndZeros) {
    using Row = kv::StockLedger::Row;
    std::vector<Row> rows(4);
    rows[0].type = Row::Opening;
    rows[0].opening = {kv::Decimal(1), kv::Decimal(0), kv::Decimal(7),
                       kv::Decimal::parse(QStringLiteral("0.3")), kv::Decimal(1)};
    rows[1].type = Row::Movement;
    rows[1].interId = 41;
    rows[1].out = {kv::Decimal(2), kv::Decimal(0), kv::Decimal(14), kv::Decimal(0), kv::Decimal(10)};
    rows[2].type = Row::Movement;
    rows[2].interId = 42;
    rows[2].in = {kv::Decimal(0), kv::Decimal(0), kv::Decimal(0), kv::Decimal::parse(QStringLiteral("0.5")),
                  kv::Decimal(0)};
    rows[3].type = Row::Totals;
    const QList<reportframe::ReportRow> g = stockreport::ledgerRows(rows, 7, 2);
    auto cells = [&](int r, int from) {
        QStringList s;
        for (int c = from; c < from + 5; ++c) s << g[r].cells[c];
        return s.join(u'/');
    };
    EXPECT_EQ(cells(0, 16), QStringLiteral("1/7/0.3/3.33/1"));  // 1 ÷ 0.3 = 3.333...
    EXPECT_EQ(cells(1, 11), QStringLiteral("2/14///10"));       // no m²: no price
    EXPECT_EQ(cells(1, 16), QStringLiteral("-1/-7/0.3/-30/-9"));
    EXPECT_EQ(cells(2, 6), QStringLiteral("//0.5//"));  // no amount: no price
    EXPECT_EQ(cells(3, 11), QStringLiteral("2/14///10"));
    EXPECT_EQ(cells(3, 16), QStringLiteral("-1/-7/0.8/-11.25/-9"));  // as posted: not floor(-7 ÷ 5)
    EXPECT_EQ(cells(3, 16).section(u'/', 0, 1), cells(2, 16).section(u'/', 0, 1));
    EXPECT_EQ(g[0].kind, reportframe::RowKind::Subtotal);
    EXPECT_EQ(g[1].cells[0], QStringLiteral("41"));
    EXPECT_EQ(g[3].kind, reportframe::RowKind::Total);
}

// The entry methods open the two criteria windows after their rights.
TEST_F(MovementReportTest, EntryMethodsCheckTheirRights) {
    userWith({});
    clsReport lib(&db);
    EXPECT_FALSE(lib.goodsInOutDetail(QString::fromLatin1(kDetailCode)));
    EXPECT_FALSE(lib.goodsDetailByItem(QString::fromLatin1(kLedgerCode)));
    EXPECT_EQ(box.texts(), (QStringList{QStringLiteral("您无此权限！请与系统管理员联系"),
                                        QStringLiteral("您无此权限！请与系统管理员联系")}));
    box.clear();
    kv::session().isAdmin = true;
    QStringList opened;
    for (const char* name : {"frmGoodsInOutDetailFind", "frmGoodsDetailByItemFind"})
        whenModal(QString::fromLatin1(name), [&opened](QWidget* w) {
            opened << w->objectName();
            w->close();
        });
    lib.goodsInOutDetail(QString::fromLatin1(kDetailCode));
    lib.goodsDetailByItem(QString::fromLatin1(kLedgerCode));
    flushDeletes();
    EXPECT_EQ(opened, (QStringList{"frmGoodsInOutDetailFind", "frmGoodsDetailByItemFind"}));
    EXPECT_TRUE(clsReport::methodsWithWindows().contains(QStringLiteral("goodsDetailByItem")));
}
