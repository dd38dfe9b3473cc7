#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolBar>

#include "bills/framework/billutil.h"
#include "bills/framework/window/headedit.h"
#include "bills/framework/window/viewer/billviewer.h"
#include "common/inifile.h"
#include "common/msgbox.h"
#include "reportengine/designer.h"
#include "reportengine/templatestore.h"
#include "reports/rawmaterial/clsyclreport.h"
#include "reports/rawmaterial/rawbalance.h"
#include "reports/rawmaterial/rawcurrentstock.h"
#include "reports/rawmaterial/rawdetail.h"
#include "reports/rawmaterial/rawledger.h"
#include "reports/testsupport/rawmaterialfixture.h"
#include "reports/testsupport/reportwindowtest.h"
#include "ui/twips.h"

using reportframe::Criterion;

using namespace yclreport;
using reportframe::ReportFindWindow;
using reportframe::ReportResultWindow;
using namespace reporttest;

class RawWindowTest : public reporttest::RawMaterialFixture {
protected:
    ReportFindWindow* stockWindow() {
        ReportFindWindow* f = makeRawCurrentStockWindow(rawEnv(true), nullptr);
        f->panel()->clearCriteria();
        EXPECT_TRUE(showRun(f));
        return f;
    }
    ReportFindWindow* ledgerWindow(const QDate& from, const QDate& to) {
        ReportFindWindow* f = makeRawLedgerWindow(rawEnv(true), nullptr);
        setDates(f, from, to);
        return f;
    }
    kv::MsgBoxScript box;
};

// The methods keep their interface order; each compares its code before anything else, then checks
// its right.
TEST_F(RawWindowTest, EntryMethodsCheckCodeThenRight) {
    EXPECT_EQ(
        clsReport::methods(),
        (QStringList{"inOutDaily", "inOutDateReport", "inOutSum", "goodsInOutSum", "goodsBillInOutSum",
                     "goodsNotice", "goodsNotice2", "goodsInOutDetail", "inOutSumDate", "goodsDetailByItem",
                     "report1", "report3", "report5", "report7", "report9", "report6", "timeStockYCL"}));
    userWith({});
    clsReport lib(&db);
    // another method's code, a wrongly cased one: nothing at all
    EXPECT_FALSE(lib.goodsInOutDetail(QString::fromLatin1(kLedgerCode)));
    EXPECT_FALSE(lib.report3(QString::fromLatin1(kBillSumCode)));
    EXPECT_FALSE(lib.goodsDetailByItem(QString::fromLatin1(kLedgerCode).toLower()));
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
    // the right code without the right: the refusal and no window
    EXPECT_FALSE(lib.goodsDetailByItem(QString::fromLatin1(kLedgerCode)));
    EXPECT_FALSE(lib.timeStockYCL());
    // the stock library's reports it shares check their rights there
    EXPECT_FALSE(lib.goodsInOutSum());
    EXPECT_EQ(box.texts(), (QStringList{kRefused, kRefused, kRefused}));
    EXPECT_EQ(visibleWindow<ReportFindWindow>(QStringLiteral("frmGoodsDetailByItemFind")), nullptr);
    // inOutSumDate keeps the animation path of a matching code only
    EXPECT_FALSE(lib.inOutSumDate(QStringLiteral("/x/book.avi"), QStringLiteral("bad")));
    EXPECT_EQ(lib.animationPath(), QString());
    box.clear();
    EXPECT_FALSE(lib.inOutSumDate(QStringLiteral("/x/book.avi"), QString::fromLatin1(kBalanceCode)));
    EXPECT_EQ(lib.animationPath(), QStringLiteral("/x/book.avi"));
    EXPECT_EQ(box.texts(), QStringList{kRefused});
}

// timeStockYCL (R08) opens the criteria window; OK shows report 11, the 台账 of a row opens its
// ledger for a user who also holds the ledger's right (R04), and the user's conditions are kept
// under key and list 3001.
TEST_F(RawWindowTest, CurrentStockThroughTheEntryMethod) {
    userWith({QStringLiteral("R08")});
    clsReport lib(&db);
    lib.env().pick = [](int, bool) { return std::optional<QString>(); };
    whenModal(QStringLiteral("frmTimeStockFindYCL"), [](QWidget* w) {
        auto* f = qobject_cast<ReportFindWindow*>(w);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("原材料即时库存查询"));
        f->panel()->grid()->clearCriteria();
        typeCriterion(f, 1, 1, QStringLiteral("等于"), QStringLiteral("R1"));  // 物料代码
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmdXPOK")), Qt::LeftButton);
    });
    EXPECT_FALSE(lib.timeStockYCL());
    ReportResultWindow* w = visibleWindow<ReportResultWindow>(QStringLiteral("frmTimeStockResultYCL"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->context().reportId, 11);
    EXPECT_EQ(w->printRequest().templateTable, kvreport::TemplateTable::ReportYCL);
    // captioned as the finished goods' window, printed under its own title
    EXPECT_EQ(w->windowTitle(), QStringLiteral("即时库存"));
    EXPECT_EQ(w->printRequest().title, QStringLiteral("原材料即时库存"));
    ASSERT_EQ(w->model()->rowCount(), 3);
    EXPECT_EQ(cells(*w, 2, 9, 11), QStringLiteral("60//340"));
    QStringList keys;
    for (QAction* a : w->toolbar()->actions())
        if (!a->isSeparator()) keys << a->objectName();
    EXPECT_EQ(keys, (QStringList{"Refresh", "Filter", "Desk", "Preview", "Print", "Exit"}));

    // 台账 on the 15th of March: the row's item from the 15th of February, every warehouse; without
    // the ledger's right it is refused
    rawLedgerToday() = [] { return QDate(2024, 3, 15); };
    QList<int> widths(17, 900);
    widths[16] = 3000;
    bills::ColumnWidthStore(db).store(QStringLiteral("RfrmGoodsDetailByItemResultYCL"), widths, 1);
    w->grid()->setCurrentIndex(w->model()->index(1, 3));
    box.clear();
    w->action(QStringLiteral("Desk"))->trigger();
    EXPECT_EQ(box.texts(), QStringList{kRefused});
    EXPECT_EQ(w->findChild<ReportResultWindow*>(QStringLiteral("frmGoodsDetailByItemResultA")), nullptr);
    grantRight(db, QStringLiteral("R04"));
    box.clear();
    w->action(QStringLiteral("Desk"))->trigger();
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
    auto* l = w->findChild<ReportResultWindow*>(QStringLiteral("frmGoodsDetailByItemResultA"));
    ASSERT_NE(l, nullptr);
    EXPECT_TRUE(l->isVisible());
    ASSERT_EQ(l->model()->rowCount(), 2);
    EXPECT_EQ(l->model()->stored(0, 2), QStringLiteral("2024-02-15"));
    EXPECT_EQ(cells(*l, 0, 13, 15), QStringLiteral("60/5.67/340"));
    EXPECT_EQ(cells(*l, 1, 7, 15), QStringLiteral("//////60/5.67/340"));
    EXPECT_EQ(l->subHeadingLine()->text(), QStringLiteral("物料代码：R1，物料名称：胶水，规格型号：25kg"));
    // it opens with the ledger window's user widths
    EXPECT_EQ(l->grid()->columnWidth(16), 3000 / kvui::kTwipsPerPixel);
    // the total row opens nothing; the ledger beside current stock keeps no widths of its own
    l->close();
    flushDeletes();
    w->grid()->setCurrentIndex(w->model()->index(2, 3));
    w->action(QStringLiteral("Desk"))->trigger();
    EXPECT_EQ(w->findChild<ReportResultWindow*>(QStringLiteral("frmGoodsDetailByItemResultA")), nullptr);
    EXPECT_EQ(
        db.scalar("SELECT count(*) FROM t_QT_tableInfo WHERE ftablename = 'RfrmGoodsDetailByItemResultAYCL' "
                  "AND ftype = 1")
            .toInt(),
        0);
    rawLedgerToday() = [] { return QDate::currentDate(); };

    w->close();
    flushDeletes();
    EXPECT_EQ(
        db.scalar(
              "SELECT f7col FROM tblprojectEntry WHERE finterid = 5002 AND ftype = '3001' AND fline = '1'")
            .toString(),
        QStringLiteral("R1"));
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
}

// The printed raw-material current stock reads as the grid: a quantity of whole units prints whole,
// not with the template's two decimals; the page as well.
TEST_F(RawWindowTest, CurrentStockPrintsWhatTheGridShows) {
    ReportFindWindow* f = stockWindow();
    ReportResultWindow* w = f->resultWindow();
    ASSERT_GT(w->model()->rowCount(), 0);
    EXPECT_GT(expectPrintedAsShown(db, *w), 0);
    const QString pdf = scratch(QStringLiteral("rawshown.pdf"));
    ASSERT_TRUE(w->printToPdf(pdf));
    const QString text = pdfText(pdf);
    for (int r = 0; r < w->model()->rowCount(); ++r)
        for (int c = 0; c < w->model()->columnCount(); ++c) {
            const QString shown = w->model()->shown(r, c);
            if (!w->grid()->isColumnHidden(c) && !w->model()->format(c).isEmpty() && !shown.isEmpty()) {
                EXPECT_TRUE(text.contains(shown)) << shown.toStdString() << "\n" << text.toStdString();
            }
        }
    closeShown(f);
}

// The last conditions are kept per user and list: two users and the finished-goods list (3000) of
// the same user keep their rows side by side.
TEST_F(RawWindowTest, LastConditionsPerUserAndList) {
    auto keep = [&](int user, int list, const char* value) {
        bills::CriteriaRow r;
        r.at(2) = QStringLiteral("物料代码");
        r.at(3) = QStringLiteral("fItemIdNumber");
        r.at(5) = QStringLiteral("等于");
        r.at(7) = QString::fromLatin1(value);
        reportframe::LastCriteriaStore(db, user, list).save({r});
    };
    keep(1, 3000, "A1");
    keep(2, 3001, "R2");
    keep(1, 3001, "R1");
    // the window of user 1 restores its own rows and saves them back without touching the others
    ReportFindWindow* f = makeRawCurrentStockWindow(rawEnv(true), nullptr);
    EXPECT_EQ(f->panel()->grid()->rows().value(0).at(7), QStringLiteral("R1"));
    f->panel()->grid()->setValue(1, QStringLiteral("R2"));
    f->unload();
    flushDeletes();
    auto kept = [&](int user, int list) {
        const QList<bills::CriteriaRow> rows = reportframe::LastCriteriaStore(db, user, list).load();
        return rows.isEmpty() ? QString() : rows[0].at(7);
    };
    EXPECT_EQ(kept(1, 3001), QStringLiteral("R2"));
    EXPECT_EQ(kept(1, 3000), QStringLiteral("A1"));
    EXPECT_EQ(kept(2, 3001), QStringLiteral("R2"));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblprojectEntry WHERE finterid = 5001").toInt(), 2);
}

// The ledger window: months compared as months, the pages of the list with their buttons, the jump
// to a raw material outside it, the frozen columns and the export.
TEST_F(RawWindowTest, LedgerWindowPagesAndRefuses) {
    ReportFindWindow* f = ledgerWindow(QDate(2024, 3, 1), QDate(2024, 2, 29));
    EXPECT_FALSE(f->runQuery());
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("起始日期应小于或等于截止日期!")});
    box.clear();
    // the same month, the start's day after the end's: one month
    setDates(f, QDate(2024, 2, 20), QDate(2024, 2, 10));
    ASSERT_TRUE(showRun(f));
    ReportResultWindow* w = f->resultWindow();
    EXPECT_EQ(w->context().reportId, 5);
    EXPECT_EQ(w->headingLine()->text(), QStringLiteral("仓库代码: 全部\r\n"));
    auto enabled = [w] {
        QString s;
        for (const char* k : {"First", "Back", "Next", "End"})
            s += w->action(QString::fromLatin1(k))->isEnabled() ? u'1' : u'0';
        return s;
    };
    EXPECT_EQ(enabled(), QStringLiteral("0011"));
    EXPECT_EQ(w->model()->rowCount(), 6);
    w->action(QStringLiteral("Next"))->trigger();
    EXPECT_EQ(enabled(), QStringLiteral("1100"));
    EXPECT_EQ(w->subHeadingLine()->text(), QStringLiteral("物料代码：R2，物料名称：牛皮纸，规格型号：A4"));
    EXPECT_EQ(cells(*w, 3, 13, 15), QStringLiteral("60/2.33/140"));
    w->action(QStringLiteral("First"))->trigger();
    EXPECT_EQ(enabled(), QStringLiteral("0011"));

    // 跳转 to an item of the list, then to one outside it
    picked = QStringLiteral("R2");
    w->action(QStringLiteral("Skip"))->trigger();
    EXPECT_EQ(w->context().pageIndex, 1);
    const int floor = kv::basedata::BaseDataStore(db).addDetail(
        3, QStringLiteral("A1"), QStringLiteral("地板"), {{QStringLiteral("ftype"), 1}});
    ASSERT_GT(floor, 0);
    picked = QStringLiteral("A1");
    w->action(QStringLiteral("Skip"))->trigger();
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("当前货品不在选定的范围内!")});
    EXPECT_EQ(w->context().pageIndex, 1);

    // frozen columns, kept in this library's own section
    QString prompt;
    answerAsked(w, QStringLiteral("3"), &prompt);
    EXPECT_TRUE(w->lockColumns());
    EXPECT_EQ(prompt, QStringLiteral("请输入锁定列数(整型)"));
    box.clear();
    EXPECT_TRUE(exportTo(w, QStringLiteral("ledger.xlsx")));
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("导出成功!")});
    closeShown(f);
    const QString ini = reportframe::LibraryValues::read().settingsFile();
    EXPECT_EQ(kv::IniFile(ini).read(QStringLiteral("LockColsYCL"), QStringLiteral("ReportA100")),
              QStringLiteral("3"));
    EXPECT_EQ(kv::IniFile(ini).read(QStringLiteral("LockCols"), QStringLiteral("ReportA100")), QString());

    // no raw material in the range: the criteria window stays
    ReportFindWindow* g = ledgerWindow(QDate(2024, 2, 1), QDate(2024, 2, 1));
    g->panel()->codeRange(Criterion::Item)->setRange({QStringLiteral("X"), QString()});
    box.clear();
    EXPECT_FALSE(g->runQuery());
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("没有符合条件的数据!")});
    g->unload();
    flushDeletes();
}

// CG2's line opens the purchase receipt read-only without 审核; a removed bill says so.
TEST_F(RawWindowTest, LedgerLineOpensItsBill) {
    ReportFindWindow* f = ledgerWindow(QDate(2024, 2, 1), QDate(2024, 2, 1));
    ASSERT_TRUE(showRun(f));
    ReportResultWindow* w = f->resultWindow();
    QStringList seen;
    whenModal(QStringLiteral("frmMainBill1"), [&seen](QWidget* d) {
        auto* v = qobject_cast<bills::BillViewer*>(d);
        seen << v->billNoField()->text()
             << (v->toolbarAction(QStringLiteral("Check")) ? QStringLiteral("审核") : QStringLiteral("-"));
        v->close();
    });
    const QModelIndex cg2Row = w->model()->index(1, 2);
    w->grid()->setCurrentIndex(cg2Row);
    emit w->grid()->doubleClicked(cg2Row);
    const QString no = db.scalar("SELECT fbillno FROM icstockbill WHERE finterid = ?", {cg2}).toString();
    EXPECT_EQ(seen, (QStringList{no, QStringLiteral("-")}));
    // the opening and total rows open nothing
    drillCell(w, 0, 2);
    drillCell(w, 5, 2);
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();

    removeBill(ll2);
    whenModal(QStringLiteral("frmMainBill1"), [](QWidget* d) { d->close(); });
    drillCell(w, 4, 2);
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("数据读取错误!")});
    closeShown(f);
}

// goodsInOutDetail (R02) opens the criteria window: a start after the end is refused and the window
// stays; OK shows report 2 with its heading and totals, a line opens its bill, and Ctrl+X closes it.
TEST_F(RawWindowTest, MovementDetailThroughTheEntryMethod) {
    userWith({QStringLiteral("R02")});
    clsReport lib(&db);
    QStringList refusals;
    whenModal(QStringLiteral("frmGoodsInOutDetailFind"), [this, &refusals](QWidget* w) {
        auto* f = qobject_cast<ReportFindWindow*>(w);
        EXPECT_EQ(f->panel()->date(0)->date(),
                  QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1));
        setDates(f, QDate(2024, 3, 1), QDate(2024, 2, 29));
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmdXPOK")), Qt::LeftButton);
        refusals = box.texts();
        EXPECT_TRUE(w->isVisible());
        setDates(f, QDate(2024, 2, 1), QDate(2024, 2, 29));
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmdXPOK")), Qt::LeftButton);
    });
    EXPECT_FALSE(lib.goodsInOutDetail(QString::fromLatin1(kDetailCode)));
    EXPECT_EQ(refusals, QStringList{QStringLiteral("起始日期应小于或等于截止日期!")});
    ReportResultWindow* w = visibleWindow<ReportResultWindow>(QStringLiteral("frmGoodsInOutDetailResult"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->context().reportId, 2);
    EXPECT_EQ(w->printRequest().templateTable, kvreport::TemplateTable::ReportYCL);
    EXPECT_EQ(
        w->headingLine()->text(),
        QStringLiteral("起始日期: 2024-02-01  截止日期: 2024-02-29 物料代码: 全部\r\n 仓库代码： 全部"));
    ASSERT_EQ(w->model()->rowCount(), 7);
    EXPECT_EQ(cells(*w, 6, 8, 15), QStringLiteral("/70/5.43/380//70/5/350"));

    // CG2's line opens its bill; the total row opens nothing
    QStringList seen;
    whenModal(QStringLiteral("frmMainBill1"), [&seen](QWidget* d) {
        seen << qobject_cast<bills::BillViewer*>(d)->billNoField()->text();
        d->close();
    });
    w->grid()->setCurrentIndex(w->model()->index(0, 2));
    QTest::keyClick(w->grid(), Qt::Key_Return);
    EXPECT_EQ(w->findChild<QAction*>(QStringLiteral("MenuDrill"))->shortcut(),
              QKeySequence(Qt::CTRL | Qt::Key_S));
    drillCell(w, 6, 2);
    EXPECT_EQ(seen,
              QStringList{db.scalar("SELECT fbillno FROM icstockbill WHERE finterid = ?", {cg2}).toString()});

    QAction* exit = w->findChild<QAction*>(QStringLiteral("MenuExit"));
    EXPECT_EQ(exit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_X));
    exit->trigger();
    flushDeletes();
    EXPECT_EQ(visibleWindow<ReportResultWindow>(QStringLiteral("frmGoodsInOutDetailResult")), nullptr);
}

// inOutSumDate (R03) opens the criteria window; template 3 prints the dates in item 3; a row's drill
// lists exactly its lines and sums to it, per item and per warehouse; subtotal and total open nothing.
TEST_F(RawWindowTest, BalanceSummaryAndItsDrill) {
    userWith({QStringLiteral("R03")});
    clsReport lib(&db);
    bool perStock = false;
    auto run = [&] {
        whenModal(QStringLiteral("ItemInOutDateFind"), [&perStock](QWidget* w) {
            auto* f = qobject_cast<ReportFindWindow*>(w);
            setDates(f, QDate(2024, 2, 1), QDate(2024, 2, 29));
            f->panel()->check(Criterion::PerStock)->setChecked(perStock);
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmdXPOK")), Qt::LeftButton);
        });
        EXPECT_FALSE(lib.inOutSumDate(QString(), QString::fromLatin1(kBalanceCode)));
        return visibleWindow<ReportResultWindow>(QStringLiteral("ItemInOutDateResult"));
    };
    auto drillAt = [&](ReportResultWindow* w, int row) { return reporttest::drillAt(w, row, 3); };
    ReportResultWindow* w = run();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->context().reportId, 3);
    const reportframe::PrintRequest req = w->printRequest();
    EXPECT_EQ(req.templateTable, kvreport::TemplateTable::ReportYCL);
    const QString pdf = scratch(QStringLiteral("balance.pdf"));
    ASSERT_TRUE(w->printToPdf(pdf));
    // the extracted text has the colons in their narrow form
    const QString text = pdfText(pdf);
    for (const char* t :
         {"物料代码: 全部", "起始日期:2024-02-01 至 2024-02-29", "仓库代码: 全部", "胶水", "合计"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t;

    // R1: CG2, DB1 both sides, LL2; 收入 60 / 340, 发出 70 / 350 as on the row
    QList<ReportResultWindow*> d = drillAt(w, 0);
    ASSERT_EQ(d.size(), 1);
    ASSERT_EQ(d[0]->model()->rowCount(), 5);
    QList<qint64> bills;
    for (int r = 0; r < 4; ++r) bills << d[0]->model()->stored(r, 0).toLongLong();
    EXPECT_EQ(bills, (QList<qint64>{cg2, db1, db1, ll2}));
    QStringList total;
    for (int c : {9, 11, 13, 15}) total << d[0]->model()->stored(4, c);
    EXPECT_EQ(total, (QStringList{"60", "340", "70", "350"}));
    EXPECT_EQ(
        w->model()->stored(0, rawbalancecol::kIn) + u'/' + w->model()->stored(0, rawbalancecol::kIn + 2),
        QStringLiteral("60/340"));
    // the total row opens nothing
    EXPECT_TRUE(drillAt(w, 2).isEmpty());
    w->close();
    flushDeletes();

    // per warehouse: R1 at W2 lists DB1's receiving row alone; its subtotal opens nothing
    perStock = true;
    w = run();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->context().reportId, 4);
    d = drillAt(w, 1);
    ASSERT_EQ(d.size(), 1);
    ASSERT_EQ(d[0]->model()->rowCount(), 2);
    EXPECT_EQ(d[0]->model()->stored(0, 0).toLongLong(), db1);
    EXPECT_EQ(d[0]->model()->stored(0, 9), QStringLiteral("20"));
    EXPECT_TRUE(drillAt(w, 2).isEmpty());
    for (ReportResultWindow* x : drillWindows()) x->close();
    w->close();
    flushDeletes();
}

// The designer of a raw-material report stores into tblReportPrintYCL and needs W06; W05 is the
// right of the other table.
TEST_F(RawWindowTest, DesignNeedsW06AndLandsInItsTable) {
    ReportFindWindow* f = stockWindow();
    ReportResultWindow* w = f->resultWindow();
    QString title;
    whenModal(QStringLiteral("frmUserDesignB"), [&title](QWidget* d) {
        title = d->windowTitle();
        storeMarkedTemplate(d, QStringLiteral("新模板标记"))->close();
    });
    EXPECT_TRUE(w->designTemplate());
    EXPECT_EQ(title, QStringLiteral("单据打印模板设计器"));
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("保存成功!")});
    const QByteArray stored =
        kvreport::TemplateStore(db, kvreport::TemplateTable::ReportYCL).content(11).value_or(QByteArray());
    EXPECT_TRUE(QString::fromUtf8(stored).contains(QStringLiteral("新模板标记")));
    EXPECT_EQ(kvreport::TemplateStore(db, kvreport::TemplateTable::Report).content(11), std::nullopt);
    EXPECT_EQ(kvreport::TemplateStore(db, kvreport::TemplateTable::ReportYCL).fileName(11),
              QStringLiteral("即时库存.grf"));

    userWith({QStringLiteral("W05")});
    box.clear();
    EXPECT_FALSE(w->designTemplate());
    EXPECT_EQ(box.texts(), QStringList{kRefused});
    closeShown(f);
}

// The ledger beside current stock says so when its connection cannot be opened, and opens nothing.
TEST_F(RawWindowTest, LedgerFromStockSaysTheConnectionFailed) {
    reportframe::ReportEnv broken = rawEnv(true);
    broken.connect = []() -> kv::Database {
        throw kv::DbError(kv::DbErrorKind::Unreachable, QStringLiteral("could not connect to server"));
    };
    ReportResultWindow s(broken, rawCurrentStockReport(Figures{2, 2}));
    EXPECT_EQ(openRawItemLedger(s, r1), nullptr);
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("数据库连接失败!")});
}

// Printing: the current stock with template 11, the ledger with template 5 whose header takes the
// months, the item line and the warehouse range.
TEST_F(RawWindowTest, RecordsPrintWithTheirTemplates) {
    ReportFindWindow* s = stockWindow();
    const QString a = scratch(QStringLiteral("stock.pdf"));
    ASSERT_TRUE(s->resultWindow()->printToPdf(a));
    const QString ta = pdfText(a);
    for (const char* t : {"即时库存", "胶水", "480", "管理员"})
        EXPECT_TRUE(ta.contains(QString::fromUtf8(t))) << t;
    closeShown(s);

    ReportFindWindow* f = ledgerWindow(QDate(2024, 2, 1), QDate(2024, 2, 1));
    f->panel()->codeRange(Criterion::Stock)->setRange({QStringLiteral("01"), QStringLiteral("02")});
    ASSERT_TRUE(f->runQuery());
    const QString b = scratch(QStringLiteral("ledger.pdf"));
    ASSERT_TRUE(f->resultWindow()->printToPdf(b));
    const QString tb = pdfText(b);
    for (const char* t : {"库存台账", "起始日期: 2024-02", "物料代码:R1,物料名称:胶水", "01--02", "本期合计",
                          "5.67", "管理员"})
        EXPECT_TRUE(tb.contains(QString::fromUtf8(t))) << t << "\n" << tb.toStdString();
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
    closeShown(f);
}

// A failure while the raw materials are listed is shown, and the criteria window stays without a
// result.
TEST_F(RawWindowTest, ItemListFailureKeepsTheCriteriaWindow) {
    ReportFindWindow* f = ledgerWindow(QDate(2024, 2, 1), QDate(2024, 2, 1));
    f->panel()->check(Criterion::NoMovement)->setChecked(true);
    db.exec(db.pick(QStringLiteral("DROP VIEW vGoodsInOutDetail"),
                    QStringLiteral("DROP VIEW vGoodsInOutDetail CASCADE")));
    EXPECT_FALSE(f->runQuery());
    ASSERT_EQ(box.texts().size(), 1);
    EXPECT_FALSE(f->resultShown());
    EXPECT_TRUE(f->resultWindow()->context().pageKeys.isEmpty());
    f->unload();
    flushDeletes();
}

namespace {

// What the window's pixels hold over `child` (the backing store, as the offscreen screen grabs it)
// and the same area rendered afresh from the widgets as they stand.
std::pair<QImage, QImage> shownAndFresh(QWidget* window, QWidget* child) {
    const QRect area(child->mapTo(window, QPoint()), child->size());
    const QImage shown = window->screen()->grabWindow(window->winId()).toImage().copy(area);
    const QImage fresh = window->grab(area).toImage();
    return {shown.convertToFormat(QImage::Format_RGB32), fresh.convertToFormat(QImage::Format_RGB32)};
}

// Waits, within a bound, until the child's pixels on the screen are those it paints now: the windows have
// taken and painted everything posted, later on a busy machine. The checks that follow tell what did not.
void reachesTheScreen(QWidget* window, QWidget* child) {
    (void)QTest::qWaitFor(
        [&] {
            const auto [shown, fresh] = shownAndFresh(window, child);
            return shown == fresh;
        },
        10000);
}

// Types a start date into the window's focused box and leaves it with Enter.
void typeStart(QWidget* window, const char* digits) {
    QTest::keyClicks(window->focusWidget(), QString::fromLatin1(digits));
    QTest::keyClick(window->focusWidget(), Qt::Key_Return);
}

}  // namespace

// After 过滤 the result window shows the new criteria line, not just holds it: the pixels over the
// heading are those the heading paints now. The first run goes through the entry method (the
// criteria window modal), the second through 过滤 (the same window modeless).
TEST_F(RawWindowTest, FilteredHeadingReachesTheScreen) {
    userWith({QStringLiteral("R03")});
    clsReport lib(&db);
    whenModal(QStringLiteral("ItemInOutDateFind"), [](QWidget* w) {
        auto* f = qobject_cast<ReportFindWindow*>(w);
        f->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(f));
        f->panel()->date(0)->setFocus();
        typeStart(f, "20240201");
        QTest::keyClick(f->focusWidget(), Qt::Key_Q, Qt::AltModifier);
    });
    EXPECT_FALSE(lib.inOutSumDate(QString(), QString::fromLatin1(kBalanceCode)));
    ReportResultWindow* w = visibleWindow<ReportResultWindow>(QStringLiteral("ItemInOutDateResult"));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    QLabel* tip = w->headingLine();
    reachesTheScreen(w, tip);
    ASSERT_TRUE(tip->text().startsWith(QStringLiteral("起始日期: 2024-02-01 "))) << tip->text().toStdString();
    const auto [firstShown, firstFresh] = shownAndFresh(w, tip);
    EXPECT_TRUE(firstShown == firstFresh);

    auto* f = qobject_cast<ReportFindWindow*>(w->parentWidget());
    ASSERT_NE(f, nullptr);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    w->action(QStringLiteral("Filter"))->trigger();
    ASSERT_TRUE(f->isVisible());
    EXPECT_FALSE(f->isModal());
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([f] { return QApplication::activeWindow() == f; }));
    // back to the start date by the keyboard
    for (int i = 0; i < 12 && f->focusWidget() != f->panel()->date(0); ++i)
        QTest::keyClick(f->focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(f->focusWidget(), f->panel()->date(0));
    typeStart(f, "20240215");
    QTest::mouseClick(f->findChild<QPushButton*>(QStringLiteral("cmdXPOK")), Qt::LeftButton);
    reachesTheScreen(w, tip);
    ASSERT_FALSE(f->isVisible());
    ASSERT_TRUE(w->isVisible());
    ASSERT_TRUE(tip->text().startsWith(QStringLiteral("起始日期: 2024-02-15 "))) << tip->text().toStdString();
    const auto [shown, fresh] = shownAndFresh(w, tip);
    EXPECT_TRUE(fresh != firstFresh);  // the new heading paints otherwise than the first
    EXPECT_TRUE(shown == fresh) << "the window does not show the heading it holds";
    EXPECT_TRUE(shown != firstShown) << "the window still shows the heading of the first run";
    w->close();
    flushDeletes();
}
