#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "bills/framework/billview.h"
#include "bills/framework/window/headedit.h"
#include "bills/framework/window/viewer/billviewer.h"
#include "common/msgbox.h"
#include "reports/frame/reportprint.h"
#include "reports/testsupport/reportusers.h"
#include "reports/testsupport/reportwindowtest.h"
#include "reports/trade/tests/tradefixture.h"
#include "reports/trade/tradeentry.h"
#include "reports/trade/tradereports.h"

using reportframe::Criterion;

using namespace tradereport;
using reportframe::ReportFindWindow;
using reportframe::ReportResultWindow;
using reporttest::drillCell;
using reporttest::flushDeletes;
using reporttest::visibleWindow;
using reporttest::whenModal;

namespace {

class TradeWindowTest : public reporttest::TradeFixture {
protected:
    // Types a code range and dates into a criteria window.
    static void criteria(ReportFindWindow* f, const QString& from, const QString& to, const QDate& d1 = {},
                         const QDate& d2 = {}) {
        f->panel()->codeRange(Criterion::Partner)->setRange({from, to});
        if (d1.isValid()) reporttest::setDates(f, d1, d2);
    }
    kv::MsgBoxScript box;
};

// order5 (客户应收款报表) opens its criteria window without a code; OK leaves the result open
// with 615's rows.
TEST_F(TradeWindowTest, Order5OpensTheBalancesWithoutACode) {
    clsReport lib(&db);
    whenModal(QStringLiteral("frmOrderFind5"), [](QWidget* w) {
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmdXPOK")), Qt::LeftButton);
    });
    EXPECT_FALSE(lib.call(QStringLiteral("order5"), QString()));
    auto* result = visibleWindow<ReportResultWindow>(QStringLiteral("frmOrderResult5"));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->context().reportId, 615);
    ASSERT_EQ(result->model()->rowCount(), 2);
    EXPECT_EQ(result->model()->shown(0, 1), QStringLiteral("客户甲"));
    EXPECT_EQ(result->model()->shown(0, 2), QStringLiteral("750"));
    EXPECT_EQ(result->model()->shown(1, 1), QStringLiteral("合计"));
    result->close();
    flushDeletes();
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
}

// A code range typed by keys, Enter after each box: the result's heading line names the range typed.
TEST_F(TradeWindowTest, BalancesHeadingShowsTheTypedCodeRange) {
    clsReport lib(&db);
    whenModal(QStringLiteral("frmOrderFind5"), [](QWidget* w) {
        auto* f = qobject_cast<ReportFindWindow*>(w);
        ASSERT_NE(f, nullptr);
        QLineEdit* from = f->panel()->codeRange(Criterion::Partner)->box(0);
        from->setFocus();
        QTest::keyClicks(from, QStringLiteral("C01"));
        QTest::keyClick(from, Qt::Key_Return);
        QLineEdit* to = f->panel()->codeRange(Criterion::Partner)->box(1);
        ASSERT_TRUE(to->hasFocus());
        QTest::keyClicks(to, QStringLiteral("C01"));
        QTest::keyClick(to, Qt::Key_Return);
    });
    EXPECT_FALSE(lib.call(QStringLiteral("order5"), QString()));
    auto* result = visibleWindow<ReportResultWindow>(QStringLiteral("frmOrderResult5"));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->headingLine()->text(), QStringLiteral("客户代码： C01--C01"));
    ASSERT_EQ(result->model()->rowCount(), 2);
    EXPECT_EQ(result->model()->shown(0, 1), QStringLiteral("客户甲"));
    result->close();
    flushDeletes();
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
}

// Code, then right: a wrong or wrongly cased code shows nothing; without R16 the refusal and no
// window; the methods of reports this build does not have open nothing.
TEST_F(TradeWindowTest, CodesAndRights) {
    plainUser();
    clsReport lib(&db);
    const QString code = QString::fromLatin1(vusk::access::kAccountReport);
    EXPECT_FALSE(lib.custWL(code.toUpper()));
    EXPECT_FALSE(lib.custWL(QString()));
    EXPECT_TRUE(box.texts().isEmpty());
    for (const char* m : {"custWL", "lbFind1", "suppWL", "custFind1", "suppFind1"}) {
        box.clear();
        EXPECT_FALSE(lib.call(QString::fromLatin1(m), code));
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("您无此权限！请与系统管理员联系")}) << m;
    }
    box.clear();
    EXPECT_FALSE(lib.order5());
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("您无此权限！请与系统管理员联系")});
    EXPECT_EQ(visibleWindow<ReportFindWindow>(QStringLiteral("frmLBFInd1")), nullptr);
    // with R16 the ledger's criteria window opens
    grant("R16");
    box.clear();
    bool opened = false;
    whenModal(QStringLiteral("frmLBFInd1"), [&](QWidget* w) {
        opened = true;
        qobject_cast<QDialog*>(w)->reject();
    });
    EXPECT_FALSE(lib.custWL(code));
    EXPECT_TRUE(opened);
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
    // 31 methods in the interface's order, the six of the menu among those with windows
    EXPECT_EQ(clsReport::methods().size(), 31);
    EXPECT_EQ(clsReport::methods().mid(35 - 7, 3), (QStringList{"timeStock1", "suppFind1", "custFind1"}));
    for (const char* m : {"order5", "custWL", "custFind1", "order6", "suppWL", "suppFind1"})
        EXPECT_TRUE(clsReport::methodsWithWindows().contains(QString::fromLatin1(m))) << m;
}

// 客户往来账 in its window: the rows of the run, a stock bill's row opens the bill read-only, a money
// bill's row and the total open nothing; each window prints its own criteria.
TEST_F(TradeWindowTest, LedgerWindowDrillsToStockBillsOnly) {
    layOutSalesIssue(false);
    ReportFindWindow* f = makeTradeWindow(reportEnv(), TradeReport::CustomerLedger);
    criteria(f, QString(), QString(), QDate(2024, 1, 1), QDate(2024, 2, 29));
    ASSERT_TRUE(reporttest::showRun(f));
    ReportResultWindow* w = f->resultWindow();
    ASSERT_EQ(w->model()->rowCount(), 11);
    EXPECT_EQ(w->model()->shown(3, ledgercol::kBalance), QStringLiteral("700"));
    EXPECT_EQ(w->model()->stored(3, ledgercol::kInterId).toLongLong(), xs3);

    QStringList seen;
    whenModal(QStringLiteral("frmMainBill1"), [&](QWidget* d) {
        auto* v = qobject_cast<bills::BillViewer*>(d);
        seen << v->windowTitle() << v->billNoField()->text()
             << (v->toolbarAction(QStringLiteral("Check")) ? QStringLiteral("审核") : QStringLiteral("-"));
        v->close();
    });
    const QModelIndex xs3Row = w->model()->index(3, ledgercol::kName);
    w->grid()->setCurrentIndex(xs3Row);
    emit w->grid()->doubleClicked(xs3Row);
    const QString no = db.scalar("SELECT fbillno FROM icstockbill WHERE finterid = ?", {xs3}).toString();
    EXPECT_EQ(seen, (QStringList{"销售出库单查看", no, "-"}));

    // SK1 (row 2), the opening (row 0), a subtotal (row 5) and the total (row 10): nothing opens
    for (int row : {2, 0, 5, 10}) {
        drillCell(w, row, ledgercol::kName);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << row;
    }
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();

    // a second window of the supplier ledger: each prints its own ids and criteria
    ReportFindWindow* g = makeTradeWindow(reportEnv(), TradeReport::SupplierLedger);
    criteria(g, QStringLiteral("S01"), QStringLiteral("S01"), QDate(2024, 2, 1), QDate(2024, 2, 29));
    ASSERT_TRUE(g->runQuery());
    const reportframe::PrintRequest first = w->printRequest();
    const reportframe::PrintRequest second = g->resultWindow()->printRequest();
    EXPECT_EQ(first.reportId, 601);
    EXPECT_EQ(second.reportId, 603);
    EXPECT_EQ(first.appended.value(2), QStringLiteral("2024-01-01"));
    EXPECT_EQ(first.appended.value(4), QStringLiteral("  全部"));
    EXPECT_EQ(second.headings.value(2), QStringLiteral("S01--S01"));
    EXPECT_EQ(first.title, QStringLiteral("客户往来账"));
    w->close();
    g->resultWindow()->close();
    flushDeletes();
}

// 客户应收款(时间段): the print carries the dates and the range on the template of 605, the export
// says "导出成功!", a failed rerun keeps the rows and the tip line of the last run.
TEST_F(TradeWindowTest, StatementPrintsExportsAndKeepsItsRowsOnAFailedRerun) {
    ReportFindWindow* f = makeTradeWindow(reportEnv(), TradeReport::CustomerStatement);
    criteria(f, QString(), QString(), QDate(2024, 2, 1), QDate(2024, 2, 29));
    ASSERT_TRUE(reporttest::showRun(f));
    ReportResultWindow* w = f->resultWindow();
    EXPECT_EQ(w->headingLine()->text(),
              QStringLiteral("起始日期: 2024-02-01  截止日期: 2024-02-29  客户代码： 全部"));
    ASSERT_EQ(w->model()->rowCount(), 3);
    const reportframe::PrintRequest req = w->printRequest();
    EXPECT_EQ(req.reportId, 605);
    EXPECT_EQ(req.headings.mid(0, 3), (QStringList{"2024-02-01", "2024-02-29", " 全部"}));
    const QString pdf = scratch(QStringLiteral("statement.pdf"));
    ASSERT_TRUE(w->printToPdf(pdf));
    const QString text = pdfText(pdf);
    for (const char* s : {"客户应收款时间段报表", "起始日期: 2024-02-01", "截止日期: 2024-02-29",
                          "客户代码:", "全部", "客户甲", "客户乙", "合计", "期初余额", "本期收款", "管理员"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();

    EXPECT_TRUE(exportTo(w, QStringLiteral("statement.xlsx")));
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("导出成功!")});

    // the moves cannot be read: the message, and the window keeps what it showed
    box.clear();
    db.exec("DROP VIEW vPartnerMove");
    criteria(f, QStringLiteral("C01"), QStringLiteral("C01"), QDate(2024, 2, 10), QDate(2024, 2, 29));
    EXPECT_FALSE(f->runQuery());
    EXPECT_EQ(box.texts().size(), 1);
    EXPECT_EQ(w->model()->rowCount(), 3);
    EXPECT_EQ(w->model()->shown(1, 3), QStringLiteral("客户乙"));
    EXPECT_EQ(w->headingLine()->text(),
              QStringLiteral("起始日期: 2024-02-01  截止日期: 2024-02-29  客户代码： 全部"));
    EXPECT_EQ(w->printRequest().headings.value(0), QStringLiteral("2024-02-01"));
    w->close();
    flushDeletes();
}

// The printed statement and ledger read as their grids, figure by figure, the total row's as well,
// and so on the printed page.
TEST_F(TradeWindowTest, StatementAndLedgerPrintWhatTheGridShows) {
    for (TradeReport r : {TradeReport::CustomerStatement, TradeReport::CustomerLedger}) {
        ReportFindWindow* f = makeTradeWindow(reportEnv(), r);
        criteria(f, QString(), QString(), QDate(2024, 1, 1), QDate(2024, 2, 29));
        ASSERT_TRUE(reporttest::showRun(f));
        ReportResultWindow* w = f->resultWindow();
        SCOPED_TRACE(w->windowTitle().toStdString());
        EXPECT_GT(reporttest::expectPrintedAsShown(db, *w), 0);
        const QString pdf = scratch(QStringLiteral("shown.pdf"));
        ASSERT_TRUE(w->printToPdf(pdf));
        const QString text = pdfText(pdf);
        const int last = w->model()->rowCount() - 1;
        for (int c = 0; c < w->model()->columnCount(); ++c) {
            const QString total = w->model()->shown(last, c);
            if (!w->grid()->isColumnHidden(c) && !w->model()->format(c).isEmpty() && !total.isEmpty()) {
                EXPECT_TRUE(text.contains(total)) << total.toStdString() << "\n" << text.toStdString();
            }
        }
        w->close();
        flushDeletes();
    }
}

// The statement and the ledger lay out the columns of their result lists: renamed, left out and
// reordered there, so in the window; the total adds up the flagged columns only.
TEST_F(TradeWindowTest, StatementAndLedgerShowTheirConfiguredColumns) {
    db.exec("DELETE FROM tblFindInfoEntry WHERE ftypeid IN (601, 605)");
    db.exec(
        "INSERT INTO tblFindInfoEntry (ftypeid, fEntryid, fFieldName, fTitleName, fAlign, fDataFormat, "
        "fIsShow, fIsSum, fIsMerge, fIsDefault, fWidth) VALUES "
        "(605, 1, 'fcustidname', '客户名称', '1', '', 1, 0, 0, 1, 0), "
        "(605, 2, 'famount4', '余额合计', '7', '#,###.##', 1, 1, 0, 1, 0), "
        "(605, 3, 'famount3', '收款', '7', '#,###.##', 1, 0, 0, 1, 0), "
        "(601, 1, 'fcustidname', '客户', '1', '', 1, 0, 0, 1, 0), "
        "(601, 2, 'fbalance', '结余', '7', '#,###.##', 1, 1, 0, 1, 0), "
        "(601, 3, 'fexp', '说明', '1', '', 1, 0, 0, 1, 0), "
        "(601, 4, 'fincrease', '增加', '7', '#,###.##', 1, 1, 0, 1, 0)");
    auto headers = [](ReportResultWindow* w) {
        QStringList h;
        for (int c = 3; c < w->model()->columnCount(); ++c)
            h << w->model()->headerData(c, Qt::Horizontal).toString();
        return h;
    };
    auto rowText = [](ReportResultWindow* w, int row) {
        QStringList cells;
        for (int c = 3; c < w->model()->columnCount(); ++c) cells << w->model()->stored(row, c);
        return cells.join(u'|');
    };

    ReportFindWindow* f = makeTradeWindow(reportEnv(), TradeReport::CustomerStatement);
    criteria(f, QString(), QString(), QDate(2024, 2, 1), QDate(2024, 2, 29));
    ASSERT_TRUE(reporttest::showRun(f));
    ReportResultWindow* w = f->resultWindow();
    EXPECT_EQ(headers(w), (QStringList{"客户名称", "余额合计", "收款"}));
    ASSERT_EQ(w->model()->rowCount(), 3);
    EXPECT_EQ(rowText(w, 0), QStringLiteral("客户甲|750|-50"));
    EXPECT_EQ(rowText(w, 1), QStringLiteral("客户乙|0|450"));
    EXPECT_EQ(w->model()->stored(2, 3), QStringLiteral("合计"));
    EXPECT_EQ(kv::Decimal::parse(w->model()->stored(2, 4)).toString(), QStringLiteral("750"));
    EXPECT_EQ(w->model()->stored(2, 5), QString());

    ReportFindWindow* g = makeTradeWindow(reportEnv(), TradeReport::CustomerLedger);
    criteria(g, QString(), QString(), QDate(2024, 1, 1), QDate(2024, 2, 29));
    ASSERT_TRUE(reporttest::showRun(g));
    ReportResultWindow* l = g->resultWindow();
    EXPECT_EQ(headers(l), (QStringList{"客户", "结余", "说明", "增加"}));
    ASSERT_EQ(l->model()->rowCount(), 11);
    EXPECT_EQ(rowText(l, 0), QStringLiteral("客户甲|1000|期初余额|"));
    EXPECT_EQ(rowText(l, 1), QStringLiteral("客户甲|1300|销售出库单|300"));
    EXPECT_EQ(rowText(l, 5), QStringLiteral("客户甲(小计)|750||500"));
    EXPECT_EQ(rowText(l, 10), QStringLiteral("合计|750||950"));
    // the hidden leading cells still carry the bill, so the drill keeps working
    EXPECT_EQ(l->model()->stored(3, ledgercol::kInterId).toLongLong(), xs3);
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
    w->close();
    l->close();
    flushDeletes();
}

// The balances: the line above the grid names the code range typed.
TEST_F(TradeWindowTest, BalancesHeadingLineNamesTheCodeRange) {
    const struct {
        TradeReport report;
        const char* from;
        const char* to;
        const char* line;
    } cases[] = {
        {TradeReport::CustomerBalances, "C01", "C01", "客户代码： C01--C01"},
        {TradeReport::CustomerBalances, "", "", "客户代码：  全部"},
        {TradeReport::SupplierBalances, "S01", "", "供应商代码：  大于等于S01"},
    };
    for (const auto& c : cases) {
        ReportFindWindow* f = makeTradeWindow(reportEnv(), c.report);
        criteria(f, QString::fromUtf8(c.from), QString::fromUtf8(c.to));
        ASSERT_TRUE(reporttest::showRun(f)) << c.line;
        EXPECT_EQ(f->resultWindow()->headingLine()->text(), QString::fromUtf8(c.line));
        f->resultWindow()->close();
        flushDeletes();
    }
}

// Without a database the print stops with "数据库连接失败!".
TEST_F(TradeWindowTest, NoDatabase) {
    reportframe::ReportEnv e = reportEnv();
    e.db = nullptr;
    ReportResultWindow w(e, tradeReport(db, TradeReport::CustomerBalances));
    kv::setConnectionString(QStringLiteral("sqlite:") + scratch(QStringLiteral("missing/none.kv")));
    EXPECT_FALSE(w.printToPdf(scratch(QStringLiteral("x.pdf"))));
    EXPECT_EQ(box.last(), QStringLiteral("数据库连接失败!"));
}

// The dated reports open on the first of the month to today; the balances ask for codes only.
TEST_F(TradeWindowTest, CriteriaWindowsOpenOnThisMonth) {
    const QDate today = QDate::currentDate();
    for (TradeReport r : {TradeReport::CustomerStatement, TradeReport::SupplierStatement,
                          TradeReport::CustomerLedger, TradeReport::SupplierLedger}) {
        std::unique_ptr<ReportFindWindow> f(makeTradeWindow(reportEnv(), r));
        ASSERT_NE(f->panel()->date(0), nullptr);
        EXPECT_EQ(f->panel()->date(0)->date(), QDate(today.year(), today.month(), 1));
        EXPECT_EQ(f->panel()->date(1)->date(), today);
        EXPECT_NE(f->panel()->codeRange(Criterion::Partner), nullptr);
    }
    std::unique_ptr<ReportFindWindow> f(makeTradeWindow(reportEnv(), TradeReport::SupplierBalances));
    EXPECT_EQ(f->panel()->date(0), nullptr);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("供应商应付款"));
}

// The statement and ledger windows, whose criteria are boxes, show 确定 and 取消 and nothing that
// would clear a grid they do not have.
TEST_F(TradeWindowTest, CriteriaWindowsShowOkAndCloseOnly) {
    for (TradeReport r : {TradeReport::CustomerStatement, TradeReport::SupplierStatement,
                          TradeReport::CustomerLedger, TradeReport::SupplierLedger}) {
        std::unique_ptr<ReportFindWindow> f(makeTradeWindow(reportEnv(), r));
        SCOPED_TRACE(f->objectName().toStdString());
        EXPECT_EQ(f->findChild<QPushButton*>(QStringLiteral("cmdClearSeek")), nullptr);
        EXPECT_EQ(reporttest::buttonTexts(f.get()),
                  (QStringList{QStringLiteral("确定(&Q)"), QStringLiteral("取消(&E)")}));
    }
}

}  // namespace

// The current-stock methods: code, then right (R07 profiles and raw profiles, R08 billets); with the
// right the criteria window of the report opens.
TEST_F(TradeWindowTest, StockMethodsCheckCodeAndRight) {
    plainUser();
    clsReport lib(&db);
    const QString stock = QString::fromLatin1(vusk::access::kTradeStock);
    const QString account = QString::fromLatin1(vusk::access::kAccountReport);
    EXPECT_FALSE(lib.timeStock(account));
    EXPECT_FALSE(lib.lbFind2(stock));
    EXPECT_TRUE(box.texts().isEmpty());
    for (const auto& [m, code] :
         {std::pair{"timeStock", stock}, {"timeStock1", stock}, {"scFind2", account}, {"lbFind2", account}}) {
        box.clear();
        EXPECT_FALSE(lib.call(QString::fromLatin1(m), code));
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("您无此权限！请与系统管理员联系")}) << m;
        EXPECT_TRUE(clsReport::methodsWithWindows().contains(QString::fromLatin1(m))) << m;
    }
    grant("R08");
    box.clear();
    QString caption;
    whenModal(QStringLiteral("frmLBFInd2"), [&](QWidget* w) {
        caption = w->windowTitle();
        qobject_cast<QDialog*>(w)->reject();
    });
    EXPECT_FALSE(lib.lbFind2(account));
    EXPECT_EQ(caption, QStringLiteral("铝棒即时库存"));
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
    flushDeletes();
}
