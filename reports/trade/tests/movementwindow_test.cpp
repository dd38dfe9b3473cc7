/*
 * Drives the criteria and result windows of the trade movement summaries and balance reports
 * through real widgets on a prepared account set, and checks what a user would see: captions, grid
 * rows, printed text and message boxes. Most tests build a criteria window, set its dates, call
 * runQuery() and then read the result window that it fills. Modal windows block their caller, so a
 * whenModal watcher has to be in place before the call that opens one; the watcher reads the
 * window and rejects it so that the call can return. Message texts gather in a script shared by
 * the whole test, so tests clear it where they compare exact lists.
 */
#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolBar>

#include "common/accesscodes.h"
#include "common/msgbox.h"
#include "reportengine/templatestore.h"
#include "reports/frame/reportprint.h"
#include "reports/testsupport/reportusers.h"
#include "reports/testsupport/reportwindowtest.h"
#include "reports/trade/movementreports.h"
#include "reports/trade/profilebalance.h"
#include "reports/trade/tests/movementfixture.h"
#include "reports/trade/tradeentry.h"

using reportframe::Criterion;

using namespace tradereport;
using reportframe::ReportFindWindow;
using reportframe::ReportResultWindow;
using reporttest::drillCell;
using reporttest::flushDeletes;
using reporttest::whenModal;

namespace {

// Keeps the helpers for drilling from a balance grid. The box member collects the message texts of
// one test, and detailSeen lets a test look at the detail window while it is still open.
class MovementWindowTest : public reporttest::MovementFixture {
protected:
    // The row of the grid whose code column holds `code`.
    static int rowOf(const ReportResultWindow* w, const QString& code) {
        // Compares the stored value of column 1 and returns the first match. A code that is not in
        // the grid gives -1, which makes an invalid model index and so leaves no current row to
        // drill from.
        for (int r = 0; r < w->model()->rowCount(); ++r)
            if (w->model()->stored(r, 1) == code) return r;
        return -1;
    }
    // Drills from row `row` and gives what the modal detail window showed: type, day, bill and the
    // received and issued pieces/weight of each row; empty when nothing opened.
    QStringList drillFrom(ReportResultWindow* w, int row, const QString& detail, bool viaKey = false) {
        QStringList seen;
        // Registered before the drill starts, since the drill does not come back until this
        // callback has rejected the detail window.
        whenModal(detail, [&](QWidget* d) {
            auto* dw = qobject_cast<ReportResultWindow*>(d);
            // The four figure columns are the last ones, so they are counted from the right:
            // received pieces and weight, then issued pieces and weight. Empty cells stay empty
            // between the slashes, so a receipt of 20 pieces and 50 in weight reads "20/50//" and
            // an issue of the same reads "//20/50".
            const int f = dw->model()->columnCount() - 4;
            for (int r = 0; r < dw->model()->rowCount(); ++r)
                seen << QStringList{dw->model()->stored(r, 2), dw->model()->stored(r, 3),
                                    dw->model()->stored(r, 4), reporttest::cells(*dw, r, f, f + 3)}
                            .join(u' ');
            // Must come before reject(), because the hook checks which actions are visible and
            // that needs the window on screen.
            detailSeen(dw);
            dw->reject();
        });
        w->grid()->setCurrentIndex(w->model()->index(row, 1));
        // The key path needs an active window, or the key press would not reach the shortcut; the
        // direct call has no such need.
        if (viaKey) {
            w->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(w));
            QTest::keyClick(w->grid(), Qt::Key_R, Qt::ControlModifier);
        } else
            w->drill();
        // a drill that opened nothing leaves the watcher waiting: let it go with the test
        return seen;
    }
    // Does nothing by default, so drillFrom can call it without a test for an empty function.
    std::function<void(ReportResultWindow*)> detailSeen = [](ReportResultWindow*) {};
    kv::MsgBoxScript box;
};

// Code, then right: R09 for the four summaries, R11 for the two balance reports; with the right
// the criteria window opens under its caption, dated from the first of the month to today.
TEST_F(MovementWindowTest, EntryMethodsCheckCodeAndRight) {
    plainUser();
    clsReport lib(&db);
    const QString account = QString::fromLatin1(vusk::access::kAccountReport);
    const QString inOut = QString::fromLatin1(vusk::access::kTradeInOut);
    // The codes are crossed here: each method gets the code that belongs to the other group. A
    // wrong code returns false silently, unlike a missing right, which shows a message.
    EXPECT_FALSE(lib.lbFind4(inOut));
    EXPECT_FALSE(lib.itemInOutReport(account));
    EXPECT_TRUE(box.texts().isEmpty());
    const struct {
        const char* method;
        QString code;
        const char* right;
        const char* window;
        const char* caption;
    } cases[] = {{"lbFind4", account, "R09", "frmLBFInd4", "铝棒出库汇总表"},
                 {"scFind4", account, "R09", "frmscFInd4", "素材出库汇总表"},
                 {"scFind3", account, "R09", "frmSCFInd3", "素材入库汇总表"},
                 {"xcfind1", account, "R09", "frmXCFind1", "型材收发汇总表"},
                 {"itemInOutReport", inOut, "R11", "frmItemInOutSum", "型材收发存报表"},
                 {"scItemInOutReport", inOut, "R11", "frmSCItemInOutSum", "素材收发存报表"}};
    for (const auto& c : cases) {
        box.clear();
        // Rights are taken away at the start of each case because the one granted in the case
        // before may be the same. The second case needs R09 just as the first does, and its
        // refusal would not happen if the grant were still there.
        revokeRights();
        EXPECT_FALSE(lib.call(QString::fromLatin1(c.method), c.code));
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("您无此权限！请与系统管理员联系")}) << c.method;
        EXPECT_TRUE(clsReport::methodsWithWindows().contains(QString::fromLatin1(c.method))) << c.method;
        grant(c.right);
        box.clear();
        QString caption;
        QDate first, last;
        // The dates are read inside the callback, while the criteria window is open, and handed
        // out through the captured locals.
        whenModal(QString::fromLatin1(c.window), [&](QWidget* w) {
            caption = w->windowTitle();
            auto* f = qobject_cast<ReportFindWindow*>(w);
            first = f->panel()->date(0)->date();
            last = f->panel()->date(1)->date();
            qobject_cast<QDialog*>(w)->reject();
        });
        // The result is false here as well, because the callback rejects the window. What tells
        // this pass from the refused one is the captured caption together with the empty message
        // list.
        EXPECT_FALSE(lib.call(QString::fromLatin1(c.method), c.code));
        EXPECT_EQ(caption, QString::fromUtf8(c.caption)) << c.method;
        const QDate today = QDate::currentDate();
        EXPECT_EQ(first, QDate(today.year(), today.month(), 1)) << c.method;
        EXPECT_EQ(last, today) << c.method;
        EXPECT_TRUE(box.texts().isEmpty()) << c.method << box.texts().join(u'|').toStdString();
        flushDeletes();
    }
}

// The receipt, issue and balance windows read their dates by "起始日期：" and "截止日期：" and their
// code range by "至:".
TEST_F(MovementWindowTest, BalanceWindowsNameTheirDates) {
    for (BalanceKind k : {BalanceKind::Profile, BalanceKind::RawProfile}) {
        std::unique_ptr<ReportFindWindow> f(makeBalanceWindow(reportEnv(), k, nullptr));
        SCOPED_TRACE(f->objectName().toStdString());
        EXPECT_EQ(reporttest::labelBefore(f->panel()->date(0)), QStringLiteral("起始日期："));
        EXPECT_EQ(reporttest::labelBefore(f->panel()->date(1)), QStringLiteral("截止日期："));
        // Box 0 holds the lower bound of the code range and box 1 the upper bound, each with its
        // own label.
        const reportframe::CodeRangeBox* items = f->panel()->codeRange(Criterion::Item);
        EXPECT_EQ(reporttest::labelBefore(items->box(0)), QStringLiteral("产品代码："));
        EXPECT_EQ(reporttest::labelBefore(items->box(1)), QStringLiteral("至:"));
    }
}

// A start after the end is refused and nothing runs, in every criteria window.
TEST_F(MovementWindowTest, StartAfterTheEndIsRefused) {
    // The windows are made without a parent, so this vector owns them and destroys them when the
    // test ends.
    std::vector<std::unique_ptr<ReportFindWindow>> windows;
    for (MovementSummary s : {MovementSummary::BilletOut, MovementSummary::RawOut, MovementSummary::RawIn,
                              MovementSummary::ProfileInOut})
        windows.emplace_back(makeMovementSummaryWindow(reportEnv(), s, nullptr));
    for (BalanceKind k : {BalanceKind::Profile, BalanceKind::RawProfile})
        windows.emplace_back(makeBalanceWindow(reportEnv(), k, nullptr));
    for (auto& f : windows) {
        // Cleared for each window, so the exact comparison below proves one message per refused
        // query and not a sum over the windows.
        box.clear();
        reporttest::setDates(f.get(), {2024, 2, 29}, {2024, 2, 1});
        EXPECT_FALSE(f->runQuery()) << f->objectName().toStdString();
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("起始日期应小于或等于截止日期!")});
        // Zero rows means that not even a total row was written.
        EXPECT_EQ(f->resultWindow()->model()->rowCount(), 0);
    }
}

// 铝棒出库汇总表: the criteria line, and the print carries the two ranges and the dates in header items
// 2 to 4 on template 618.
TEST_F(MovementWindowTest, SummaryShowsAndPrintsItsCriteria) {
    std::unique_ptr<ReportFindWindow> f(
        makeMovementSummaryWindow(reportEnv(), MovementSummary::BilletOut, nullptr));
    reporttest::setDates(f.get(), {2024, 1, 1}, {2024, 2, 29});
    // Only the lower bound is set, which is worded "大于等于D02"; the first range is left untouched
    // and is worded "全部".
    f->panel()->codeRange(Criterion::Second)->setRange({QStringLiteral("D02"), QString()});
    ASSERT_TRUE(f->runQuery());
    ReportResultWindow* w = f->resultWindow();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("铝棒出库汇总表"));
    EXPECT_EQ(w->headingLine()->text(),
              QStringLiteral("铝棒代码：  全部  部门代码:  大于等于D02  日期： 2024-01-01 至 2024-02-29"));
    ASSERT_EQ(w->model()->rowCount(), 2);
    EXPECT_EQ(reporttest::cells(*w, 0, 1, 5), QStringLiteral("B1/铝棒/二车间/200/3600"));
    const reportframe::PrintRequest req = w->printRequest();
    EXPECT_EQ(req.reportId, 618);
    // The leading blanks are part of the values: two before a range and one before the dates. The
    // criteria line above shows the same blanks after its labels.
    EXPECT_EQ(req.appended.value(2), QStringLiteral("  全部"));
    EXPECT_EQ(req.appended.value(3), QStringLiteral("  大于等于D02"));
    EXPECT_EQ(req.appended.value(4), QStringLiteral(" 2024-01-01 至 2024-02-29"));
    const QString pdf = scratch(QStringLiteral("lb.pdf"));
    ASSERT_TRUE(w->printToPdf(pdf));
    const QString text = pdfText(pdf);
    // Checks the text read back from the finished PDF, so it covers the template's output and not
    // just the request. It proves presence only, not position.
    for (const char* s :
         {"铝棒出库汇总表", "大于等于D02", "2024-01-01 至 2024-02-29", "二车间", "3600", "合计"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
}

// 型材收发存报表: the window's caption and criteria line; the print is titled 型材收发存报表 with the
// start date and the range (not the end date); the export says "导出成功!".
TEST_F(MovementWindowTest, BalancePrintsItsTitleStartDateAndRange) {
    std::unique_ptr<ReportFindWindow> f(makeBalanceWindow(reportEnv(), BalanceKind::Profile, nullptr));
    reporttest::setDates(f.get(), {2024, 2, 1}, {2024, 2, 29});
    ASSERT_TRUE(f->runQuery());
    ReportResultWindow* w = f->resultWindow();
    // The result window's title differs from both the criteria window's caption and the print
    // title, which are 型材收发存报表. The three have to be kept apart when one is changed.
    EXPECT_EQ(w->windowTitle(), QStringLiteral("仓库收发存报表"));
    EXPECT_EQ(w->headingLine()->text(),
              QStringLiteral("起始日期：2024-02-01 截止日期：2024-02-29  产品编码：  全部"));
    // P1, P2 and the total row.
    ASSERT_EQ(w->model()->rowCount(), 3);
    const reportframe::PrintRequest req = w->printRequest();
    EXPECT_EQ(req.reportId, 203);
    EXPECT_EQ(req.title, QStringLiteral("型材收发存报表"));
    const QString pdf = scratch(QStringLiteral("xc.pdf"));
    ASSERT_TRUE(w->printToPdf(pdf));
    const QString text = pdfText(pdf);
    for (const char* s : {"型材收发存报表", "起始日期: 2024-02-01", "全部", "P1", "型材甲", "合计", "管理员"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("2024-02-29"))) << text.toStdString();
    EXPECT_TRUE(exportTo(w, QStringLiteral("xc.xlsx")));
    // An exact list with one entry also shows that the query and the print before it raised no
    // message.
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("导出成功!")});
}

// The drill: nothing from the header or the total row; P1 opens 型材收发明细表 modally with its
// lines and total, printing from the toolbar only, under 203 with the balance window's dates even
// after another balance window ran other dates; the raw-profile window drills with Ctrl+R.
TEST_F(MovementWindowTest, DrillOpensTheDetailOfItsOwnRun) {
    // The order of the runs matters. This window runs February first and another of the same kind
    // runs January last, so a drill that took its dates from the latest run would print 2024-01-01
    // instead of 2024-02-01.
    std::unique_ptr<ReportFindWindow> xc(makeBalanceWindow(reportEnv(), BalanceKind::Profile, nullptr));
    reporttest::setDates(xc.get(), {2024, 2, 1}, {2024, 2, 29});
    ASSERT_TRUE(xc->runQuery());
    std::unique_ptr<ReportFindWindow> sc(makeBalanceWindow(reportEnv(), BalanceKind::RawProfile, nullptr));
    reporttest::setDates(sc.get(), {2024, 2, 1}, {2024, 2, 29});
    ASSERT_TRUE(sc->runQuery());
    // another run with other dates in between
    std::unique_ptr<ReportFindWindow> other(makeBalanceWindow(reportEnv(), BalanceKind::Profile, nullptr));
    reporttest::setDates(other.get(), {2024, 1, 1}, {2024, 1, 31});
    ASSERT_TRUE(other->runQuery());

    ReportResultWindow* w = xc->resultWindow();
    w->show();
    ASSERT_EQ(w->model()->rowCount(), 3);
    drillCell(w, 2, 1);  // the total row
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    QStringList menuShown, toolbarShown;
    QString printTitle, firstHeading, caption;
    int printId = 0;
    bool tipHidden = false;
    // Captures the locals above by reference and fills them during the drill; the checks follow
    // once the modal window has closed.
    detailSeen = [&](ReportResultWindow* d) {
        caption = d->windowTitle();
        // An action that is absent and one that is hidden count the same here. Names starting with
        // "Menu" go to the menu list, the others to the toolbar list.
        for (const char* a :
             {"MenuPreview", "MenuPrint", "MenuPrintModle", "MenuExit", "Preview", "Print", "Filter"})
            if (d->action(QString::fromLatin1(a)) && d->action(QString::fromLatin1(a))->isVisible())
                (QByteArray(a).startsWith("Menu") ? menuShown : toolbarShown) << QString::fromLatin1(a);
        const reportframe::PrintRequest req = d->printRequest();
        printTitle = req.title;
        printId = req.reportId;
        firstHeading = req.appended.value(2);
        tipHidden = d->headingLine()->isHidden();
    };
    const QStringList lines = drillFrom(w, rowOf(w, QStringLiteral("P1")), QStringLiteral("frmXCDetail"));
    // Three bills and the total. P1 opens February with 70/175, receives 20/50 and issues 30/75,
    // of which 20/50 is the other issue and 10/25 the sales issue, so it would close at 60/150.
    ASSERT_EQ(lines.size(), 4);
    // Only the start and the end of the line are compared, which leaves the bill number between
    // them open.
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("其它入库 2024-02-03 "))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" 20/50//"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("其它出库 2024-02-03 "))) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" //20/50"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("销售出库 2024-02-10 "))) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral(" 20/50/30/75"))) << lines[3].toStdString();
    EXPECT_EQ(caption, QStringLiteral("型材收发明细表"));
    EXPECT_EQ(menuShown, QStringList{QStringLiteral("MenuExit")});
    EXPECT_EQ(toolbarShown, (QStringList{QStringLiteral("Preview"), QStringLiteral("Print")}));
    EXPECT_EQ(printTitle, QStringLiteral("型材收发明细表"));
    EXPECT_EQ(printId, 203);
    EXPECT_EQ(firstHeading, QStringLiteral(" 2024-02-01"));
    EXPECT_TRUE(tipHidden);

    // Put back to doing nothing before the second drill, which would otherwise append its actions
    // to the lists and overwrite the captured values.
    detailSeen = [](ReportResultWindow*) {};
    ReportResultWindow* s = sc->resultWindow();
    s->show();
    // the profile window's drill has no key, the raw-profile window's Ctrl+R
    EXPECT_TRUE(w->action(QStringLiteral("MenuDrill"))->shortcut().isEmpty());
    EXPECT_EQ(w->action(QStringLiteral("MenuDrill"))->text(), QStringLiteral("关联报表查看"));
    EXPECT_EQ(s->action(QStringLiteral("MenuDrill"))->text(), QStringLiteral("查看关联报表"));
    const QStringList raw = drillFrom(s, rowOf(s, QStringLiteral("P2")), QStringLiteral("frmSCDetail"), true);
    ASSERT_EQ(raw.size(), 4);
    EXPECT_TRUE(raw[0].startsWith(QStringLiteral("入库单 2024-02-06 "))) << raw[0].toStdString();
    EXPECT_TRUE(raw[3].endsWith(QStringLiteral(" 40/120/20/60"))) << raw[3].toStdString();
    flushDeletes();
}

// A drill whose lines cannot be read shows the error and opens no detail window.
TEST_F(MovementWindowTest, AFailedDrillOpensNothing) {
    std::unique_ptr<ReportFindWindow> f(makeBalanceWindow(reportEnv(), BalanceKind::Profile, nullptr));
    reporttest::setDates(f.get(), {2024, 2, 1}, {2024, 2, 29});
    ASSERT_TRUE(f->runQuery());
    ReportResultWindow* w = f->resultWindow();
    // Dropped after the query has filled the grid, so P1 is still there to drill from and only the
    // reading of its detail lines fails.
    db.exec("DROP VIEW vGXCProductOut");
    bool opened = false;
    // The watcher is not expected to fire, so the test owns its timer. Being declared after
    // opened, it is destroyed first and cannot touch that variable once it is gone. If a window
    // did open, the rejection keeps the test from hanging.
    const std::unique_ptr<QTimer> watch(whenModal(QStringLiteral("frmXCDetail"), [&](QWidget* d) {
        opened = true;
        qobject_cast<QDialog*>(d)->reject();
    }));
    w->grid()->setCurrentIndex(w->model()->index(rowOf(w, QStringLiteral("P1")), 1));
    w->drill();
    EXPECT_FALSE(opened);
    EXPECT_EQ(box.texts().size(), 1);
    // Also rules out a detail window that was created as a child but never shown.
    EXPECT_EQ(w->findChild<ReportResultWindow*>(QStringLiteral("frmXCDetail")), nullptr);
}

// The code boxes look codes up in the classes of the profile edition; a cancelled look-up keeps
// what the box held.
TEST_F(MovementWindowTest, LookUpsAndACancelledPick) {
    QList<int> asked;
    std::optional<QString> answer;
    reportframe::ReportEnv e = reportEnv();
    // Stands in for the look-up dialog: it notes the class asked for and returns the current
    // answer. Since answer is captured by reference, changing it between look-ups changes what the
    // next one yields; an empty optional means the user cancelled.
    e.pick = [&](int classId, bool) {
        asked << classId;
        return answer;
    };
    // The first range looks in class 3 in all four summaries. The second looks in class 5, except
    // for ProfileInOut, where it is 11.
    const struct {
        MovementSummary s;
        int first, second;
    } cases[] = {{MovementSummary::BilletOut, 3, 5},
                 {MovementSummary::RawOut, 3, 5},
                 {MovementSummary::RawIn, 3, 5},
                 {MovementSummary::ProfileInOut, 3, 11}};
    for (const auto& c : cases) {
        std::unique_ptr<ReportFindWindow> f(makeMovementSummaryWindow(e, c.s, nullptr));
        reportframe::CodeRangeBox* first = f->panel()->codeRange(Criterion::First);
        reportframe::CodeRangeBox* second = f->panel()->codeRange(Criterion::Second);
        EXPECT_EQ(first->classId(), c.first);
        EXPECT_EQ(second->classId(), c.second);
        second->box(1)->setText(QStringLiteral("D02"));
        answer.reset();
        EXPECT_FALSE(second->lookUp(1));
        EXPECT_EQ(second->box(1)->text(), QStringLiteral("D02"));
        // An accepted pick returns true and its code is written into the box that asked, here the
        // lower bound.
        answer = QStringLiteral("P2");
        EXPECT_TRUE(first->lookUp(0));
        EXPECT_EQ(first->box(0)->text(), QStringLiteral("P2"));
    }
    std::unique_ptr<ReportFindWindow> b(makeBalanceWindow(e, BalanceKind::RawProfile, nullptr));
    b->panel()->codeRange(Criterion::Item)->box(0)->setText(QStringLiteral("P1"));
    answer.reset();
    EXPECT_FALSE(b->panel()->codeRange(Criterion::Item)->lookUp(0));
    EXPECT_EQ(b->panel()->codeRange(Criterion::Item)->box(0)->text(), QStringLiteral("P1"));
    // The cancelled look-up still reached the picker, with class 3 for the balance window's item
    // range.
    EXPECT_EQ(asked.last(), 3);
}

// A template the engine cannot read stops the print with the message: nothing stale is printed.
TEST_F(MovementWindowTest, ABrokenTemplateStopsThePrint) {
    std::unique_ptr<ReportFindWindow> f(makeBalanceWindow(reportEnv(), BalanceKind::RawProfile, nullptr));
    reporttest::setDates(f.get(), {2024, 2, 1}, {2024, 2, 29});
    ASSERT_TRUE(f->runQuery());
    // Written after the query ran, so the rows are ready and only the print can fail. The
    // raw-profile balance prints under 610, while the profile balance uses 203.
    kvreport::TemplateStore(db, kvreport::TemplateTable::Report).store(610, QByteArray("{not a template"));
    const QString pdf = scratch(QStringLiteral("broken.pdf"));
    EXPECT_FALSE(f->resultWindow()->printToPdf(pdf));
    EXPECT_TRUE(box.last().startsWith(QStringLiteral("报表(编号610)的打印模板格式不正确")))
        << box.last().toStdString();
    // The failure must come before the output file is created, not leave an empty or partial one
    // behind.
    EXPECT_FALSE(QFile::exists(pdf));
}

// Without a database the print stops with "数据库连接失败!".
TEST_F(MovementWindowTest, NoDatabase) {
    reportframe::ReportEnv e = reportEnv();
    e.db = nullptr;
    // Built directly from the report definition, with no criteria window and no query, because the
    // print has to stop before rows matter.
    ReportResultWindow w(e, balanceReport(BalanceKind::Profile));
    // SQLite can create a missing database file but not a missing directory, so a path below a
    // folder that is not there makes a connection attempt fail.
    kv::setConnectionString(QStringLiteral("sqlite:") + scratch(QStringLiteral("missing/none.kv")));
    EXPECT_FALSE(w.printToPdf(scratch(QStringLiteral("x.pdf"))));
    EXPECT_EQ(box.last(), QStringLiteral("数据库连接失败!"));
}

}  // namespace
