/*
 * Tests the die reports against the three dies of DieFixture: usage (206), requisitions (207), the
 * register (600) and the detail of one die. Most sections call the query function first,
 * flattening its rows to strings, and then drive the windows through criteria, run, refresh, print
 * and export. Later tests cover access codes and rights, headings kept per window, a missing
 * database and the demo account set. Windows made with new are closed or unloaded and then flushed
 * with flushDeletes(), which also has to happen before settings written by a closing window are
 * read back.
 */
#include "reports/trade/diereports.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "common/inifile.h"
#include "common/msgbox.h"
#include "reports/frame/reportgrid.h"
#include "reports/frame/reportprint.h"
#include "reports/testsupport/reportusers.h"
#include "reports/testsupport/reportwindowtest.h"
#include "reports/trade/tests/diefixture.h"
#include "reports/trade/tradeentry.h"

using reportframe::Criterion;

using namespace tradereport;
using reportframe::CodeRange;
using reportframe::ReportFindWindow;
using reportframe::ReportResultWindow;
using reportframe::ReportRow;
using reportframe::RowKind;
using reporttest::drillCell;
using reporttest::flushDeletes;
using reporttest::whenModal;

namespace {

// Adds a flattened view of the usage rows and a message recorder to the die data; each test starts
// from a freshly built fixture, so changes to the tables do not carry over.
class DieReportTest : public reporttest::DieFixture {
protected:
    // The usage rows as the window shows them: code team length/weight/mounted/nitriding/scrapped/reason.
    QStringList usage(const QDate& from, const QDate& to, const CodeRange& teams = {}) {
        // Takes the path of the window without opening one: query, grid rows, then finishRows,
        // which works from the report record. Cell 0 is hidden, cell 1 holds the team and cell 2
        // the die code; a total row carries 合计 in cell 1 instead.
        QList<ReportRow> rows = dieUsageGridRows(modleUseInfo(db, from, to, teams));
        reportframe::finishRows(dieUsageReport(), rows);
        QStringList out;
        for (const ReportRow& r : rows)
            out << (r.kind == RowKind::Total ? r.cells[1] : r.cells[2] + u' ' + r.cells[1]) + u' ' +
                       r.cells.mid(5, 6).join(u'/');
        return out;
    }

    // Records message box texts for the whole test. It accumulates, so tests clear it before a
    // step whose messages they compare in full.
    kv::MsgBoxScript box;
};

// ---- die usage ----

TEST_F(DieReportTest, UsagePerDieAndTeamWithTheTotal) {
    // M1 adds its two February mountings, 1200 + 800 m and 300 + 200 kg, and has two nitridings;
    // M3 adds 100/30. M2 was mounted in January only and has no row.
    EXPECT_EQ(usage({2024, 2, 1}, {2024, 2, 29}),
              (QStringList{"M1 一车间 2000/500/2/2/否/", "M3 一车间 100/30/1//是/模孔磨损",
                           "合计 2100/530/3/2//"}));
    // the department range D02 to D02: no row, no total
    EXPECT_EQ(usage({2024, 2, 1}, {2024, 2, 29}, {"D02", "D02"}), QStringList());
    // A die without nitriding shows an empty cell, not 0, and so does the total when nothing was
    // nitrided.
    EXPECT_EQ(usage({2024, 1, 1}, {2024, 1, 31}),
              (QStringList{"M2 二车间 500/150/1//否/", "合计 500/150/1///"}));
}

// Sums per die and team over the mountings within the dates, both days included; nitriding counts the
// die's records of the range whichever team used it.
TEST_F(DieReportTest, UsageSumsAtTheDateEdges) {
    struct Case {
        QDate from, to;
        QStringList rows;
    };
    // Mountings decide whether a row exists. From 02-06 to 02-19 both mountings of M1 fall
    // outside, so its nitriding of 02-10 brings no row and does not reach the total; the nitriding
    // of 02-25 alone likewise leaves the fifth range empty. From 02-05 to 02-20 only the one of
    // 02-10 counts.
    const QList<Case> cases{
        {{2024, 2, 5}, {2024, 2, 5}, {"M1 一车间 1200/300/1//否/", "合计 1200/300/1///"}},
        {{2024, 2, 5},
         {2024, 2, 20},
         {"M1 一车间 2000/500/2/1/否/", "M3 一车间 100/30/1//是/模孔磨损", "合计 2100/530/3/1//"}},
        {{2024, 2, 6}, {2024, 2, 19}, {"M3 一车间 100/30/1//是/模孔磨损", "合计 100/30/1///"}},
        {{2024, 2, 21}, {2024, 2, 29}, {}},
        {{2024, 1, 15}, {2024, 1, 15}, {"M2 二车间 500/150/1//否/", "合计 500/150/1///"}},
        {{2024, 1, 16}, {2024, 2, 4}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(usage(c.from, c.to), c.rows)
            << c.from.toString().toStdString() << ".." << c.to.toString().toStdString();

    // M1 used by a second team: a row each, each with the die's nitriding; the total counts it once
    use(m1, d02, {2024, 2, 29}, "50.5", "10.25");
    // The total is 2000 + 50.5 + 100 = 2150.5 m and 500 + 10.25 + 30 = 540.25 kg over 2 + 1 + 1
    // mountings. Adding up the nitriding cells would give 4; the expected 2 counts the nitridings
    // of M1 once.
    EXPECT_EQ(usage({2024, 2, 1}, {2024, 2, 29}),
              (QStringList{"M1 一车间 2000/500/2/2/否/", "M1 二车间 50.5/10.25/1/2/否/",
                           "M3 一车间 100/30/1//是/模孔磨损", "合计 2150.5/540.25/4/2//"}));
}

// Team bounds admit the codes beyond them and those beginning with them; codes are values: "%", "_"
// and quotes match themselves.
TEST_F(DieReportTest, UsageTeamBoundsBeginWithTheCode) {
    // Gives D02 a mounting in February; without it no case below could tell D02 apart from a team
    // that is filtered out.
    use(m2, d02, {2024, 2, 12}, "10", "2");
    struct Case {
        CodeRange teams;
        QStringList codes;
    };
    // "D0" as upper bound sorts before D01 and D02, yet both pass because they begin with it.
    // Blanks around a bound are dropped. "D%" and "D_" would match both teams if taken as
    // patterns; as plain text they admit none.
    const QList<Case> cases{
        {{"", ""}, {"M1 一车间", "M2 二车间", "M3 一车间"}},
        {{"D02", ""}, {"M2 二车间"}},
        {{"", "D01"}, {"M1 一车间", "M3 一车间"}},
        {{"", "D0"}, {"M1 一车间", "M2 二车间", "M3 一车间"}},  // beginning with D0
        {{" D02 ", " D02 "}, {"M2 二车间"}},
        {{"", "D%"}, {}},
        {{"D_", ""}, {}},
        {{"", "D0' OR '1'='1"}, {}},
    };
    for (const Case& c : cases) {
        QStringList got;
        for (const DieUsageRow& r : modleUseInfo(db, {2024, 2, 1}, {2024, 2, 29}, c.teams))
            got << r.number + u' ' + r.team;
        // The bounds are printed with a failure, since the cases share one assertion and could not
        // be told apart otherwise.
        EXPECT_EQ(got, c.codes) << c.teams.from.toStdString() << ".." << c.teams.to.toStdString();
    }
}

// The window: criteria line, a start after the end refused before anything runs, 刷新 twice gives the
// same rows, printing with its own headings and the export.
TEST_F(DieReportTest, UsageWindowRefreshesPrintsAndExports) {
    // The criteria window owns the run: showRun executes it and the result window is then fetched
    // from it, so w must not be used once the windows have been closed and flushed.
    ReportFindWindow* f = makeDieUsageWindow(reportEnv());
    EXPECT_EQ(f->objectName(), QStringLiteral("frmReportFind4"));
    reporttest::setDates(f, {2024, 2, 1}, {2024, 2, 29});
    ASSERT_TRUE(reporttest::showRun(f));
    ReportResultWindow* w = f->resultWindow();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("模具使用情况表"));
    EXPECT_EQ(w->context().reportId, 206);
    EXPECT_EQ(w->headingLine()->text(),
              QStringLiteral("起始日期：2024-02-01 截止日期：2024-02-29\n部门代码: 全部"));
    EXPECT_TRUE(w->grid()->isColumnHidden(0));
    // The model's shown text carries the thousands separator, while the cells compared in usage()
    // are plain: 2,000 here, 2000 there.
    EXPECT_EQ(w->model()->shown(0, 5), QStringLiteral("2,000"));
    // Taken from column 1, past the hidden one. These rows are the reference for both refreshes
    // and for the refused run further down.
    const QStringList first = reporttest::gridRows(*w, 1, 10);
    ASSERT_EQ(first.size(), 3);
    w->action(QStringLiteral("Refresh"))->trigger();
    w->action(QStringLiteral("Refresh"))->trigger();
    EXPECT_EQ(reporttest::gridRows(*w, 1, 10), first);

    // a start after the end: the message, nothing runs and the rows stay
    f->panel()->date(0)->setDate({2024, 3, 1});
    // Cleared so that the comparison below sees the message of the refused run and nothing
    // earlier.
    box.clear();
    EXPECT_FALSE(f->runQuery());
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("起始日期应小于或等于截止日期!")});
    EXPECT_EQ(reporttest::gridRows(*w, 1, 10), first);
    // Puts the valid start back before printing, whose text is expected to name 2024-02-01.
    f->panel()->date(0)->setDate({2024, 2, 1});

    const QString pdf = scratch(QStringLiteral("usage.pdf"));
    box.clear();
    ASSERT_TRUE(w->printToPdf(pdf)) << box.last().toStdString();
    const QString text = pdfText(pdf);
    // The printed headings have their own wording: an ASCII colon and a blank follow the label,
    // where the line in the window uses a full-width colon. The total 2,100 shows that numbers are
    // formatted on paper too.
    for (const char* s :
         {"模具使用情况表", "起始日期: 2024-02-01", "截止日期: 2024-02-29", "部门代码:", "全部", "使用班组",
          "一车间", "M1", "模孔磨损", "2,100", "合计", "制表人:", "管理员"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
    EXPECT_TRUE(exportTo(w, QStringLiteral("usage.xlsx")));
    // The recorder was last cleared before the print, so this one text also proves that printing
    // raised no message.
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("导出成功!")});
    w->close();
    flushDeletes();
}

// ---- dies taken out ----

TEST_F(DieReportTest, RequisitionsOfDiesStillOutOrAll) {
    // Flattens a requisition to code, department, day taken and day returned, leaving the last
    // part empty when there is no valid return day.
    auto rows = [&](const CodeRange& dies, const CodeRange& depts, bool onlyOut) {
        QStringList out;
        for (const DieRequisitionRow& r : dieRequisitions(db, dies, depts, onlyOut))
            out << QStringList{r.number, r.department, r.taken.toString(Qt::ISODate),
                               r.returned.isValid() ? r.returned.toString(Qt::ISODate) : QString()}
                       .join(u'|');
        return out;
    };
    // M1 is the one die without a return day, so it alone remains when only dies still out are
    // asked for.
    EXPECT_EQ(rows({}, {}, true), QStringList{"M1|一车间|2024-02-01|"});
    EXPECT_EQ(rows({}, {}, false), (QStringList{"M1|一车间|2024-02-01|", "M2|二车间|2024-01-10|2024-01-25",
                                                "M3|一车间|2024-01-05|2024-02-09"}));
    struct Case {
        CodeRange dies, depts;
        QStringList codes;
    };
    // a bound admits the codes beyond it and those containing it
    const QList<Case> cases{
        {{"M2", ""}, {}, {"M2", "M3"}}, {{"", "M2"}, {}, {"M1", "M2"}},      {{"N", "N"}, {}, {}},
        {{"", "1"}, {}, {"M1"}},  // below "1" none, containing "1" M1
        {{}, {"D02", ""}, {"M2"}},      {{}, {"", "0"}, {"M1", "M2", "M3"}}, {{"", "M%"}, {}, {}},
        {{"M_", ""}, {}, {}},           {{"", "M' OR '1'='1"}, {}, {}},
    };
    // All dies are asked for here, not just those out, so a case fails only through its ranges.
    // Unlike the team bounds of the usage report, a bound here also admits codes that contain it
    // in the middle: department bound "0" admits D01 and D02.
    for (const Case& c : cases) {
        QStringList got;
        for (const DieRequisitionRow& r : dieRequisitions(db, c.dies, c.depts, false)) got << r.number;
        EXPECT_EQ(got, c.codes) << c.dies.from.toStdString() << ".." << c.dies.to.toStdString();
    }
    // a locked die is left out; a return day in 1900 counts as none
    kv::basedata::BaseDataStore(db).setLocked(m2, true);
    // M3 was returned on 02-09 until this line. With the day set to 1900-01-01 its row must end
    // with an empty return day, while M2, locked just before, disappears altogether.
    db.exec("UPDATE icitem2 SET fBackDate = ? WHERE fitemid = ?", {QDate(1900, 1, 1), m3});
    EXPECT_EQ(rows({}, {}, false), (QStringList{"M1|一车间|2024-02-01|", "M3|一车间|2024-01-05|"}));
}

// The first run uses the defaults, unreturned dies and open ranges, and finds M1 alone. The second
// lifts the tick and sets a die range, and its rows appear in the same result window.
TEST_F(DieReportTest, RequisitionWindowShowsItsRangesAndPrints) {
    ReportFindWindow* f = makeDieRequisitionWindow(reportEnv());
    EXPECT_TRUE(f->panel()->check(Criterion::UnreturnedOnly)->isChecked());
    EXPECT_EQ(f->panel()->codeRange(Criterion::Die)->classId(), 15);
    ASSERT_TRUE(reporttest::showRun(f));
    ReportResultWindow* w = f->resultWindow();
    EXPECT_EQ(w->context().reportId, 207);
    EXPECT_EQ(w->headingLine()->text(), QStringLiteral("模具编码：  全部  部门代码:  全部"));
    EXPECT_TRUE(w->grid()->isColumnHidden(0));
    // The leading slash is the empty hidden cell 0 and the trailing one the missing return day of
    // M1.
    EXPECT_EQ(reporttest::gridRows(*w, 0, 6), QStringList{"/M1/窗框模/Φ250/一车间/2024-02-01/"});

    f->panel()->check(Criterion::UnreturnedOnly)->setChecked(false);
    // M9 does not exist: a bound need not be a code in the base data, it only has to sort.
    f->panel()->codeRange(Criterion::Die)->setRange({"M1", "M9"});
    ASSERT_TRUE(f->runQuery());
    EXPECT_EQ(reporttest::gridRows(*w, 1, 1), (QStringList{"M1", "M2", "M3"}));
    // Row 1 is M2, and column 6 holds its return day.
    EXPECT_EQ(reporttest::cells(*w, 1, 6, 6), QStringLiteral("2024-01-25"));
    EXPECT_EQ(w->headingLine()->text(), QStringLiteral("模具编码： M1--M9  部门代码:  全部"));
    const QString pdf = scratch(QStringLiteral("taken.pdf"));
    ASSERT_TRUE(w->printToPdf(pdf)) << box.last().toStdString();
    const QString text = pdfText(pdf);
    // The paper says 模具代码 where the heading line in the window says 模具编码; the two texts are
    // separate and have to be changed separately.
    for (const char* s : {"模具领用表", "模具代码: M1--M9", "部门代码:", "领用部门", "二车间", "2024-01-25",
                          "制表人:", "管理员"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
    w->close();
    flushDeletes();
}

// The die requisition and register windows caption their buttons 确定 and 取消, without keys of their
// own: 确定 is the button Enter presses and runs the query, Escape closes the window.
TEST_F(DieReportTest, RequisitionAndRegisterButtonsReadOkAndCancel) {
    using Make = ReportFindWindow* (*)(const reportframe::ReportEnv&, QWidget*);
    // The casts give both makers one pointer type for the loop. Default arguments do not survive a
    // call through a pointer, which is why the parent is passed explicitly.
    for (const Make make : {Make(makeDieRequisitionWindow), Make(makeDieRegisterWindow)}) {
        ReportFindWindow* f = make(reportEnv(), nullptr);
        SCOPED_TRACE(f->objectName().toStdString());
        auto* ok = f->findChild<QPushButton*>(QStringLiteral("cmdXPOK"));
        auto* close = f->findChild<QPushButton*>(QStringLiteral("cmdXPClose"));
        ASSERT_TRUE(ok && close);
        EXPECT_EQ(ok->text(), QStringLiteral("确定"));
        EXPECT_EQ(close->text(), QStringLiteral("取消"));
        EXPECT_TRUE(ok->isDefault());
        f->show();
        QApplication::setActiveWindow(f);
        // Focus and key handling depend on the window being active, so the test waits for it
        // before sending keys.
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        ok->setFocus();
        QTest::keyClick(ok, Qt::Key_Return);
        ASSERT_TRUE(f->resultShown());
        reporttest::closeShown(f);

        // A second window is made for Escape because the first one was closed together with its
        // result.
        f = make(reportEnv(), nullptr);
        f->show();
        QApplication::setActiveWindow(f);
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        // Sent to the focused widget, as a real key press would be. It has to travel from there up
        // to the dialog, so a field that swallowed Escape would fail the next line.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(f->isVisible());
        // Escape is only checked to hide the window; unload() and the flush dispose of it before
        // the next round.
        f->unload();
        flushDeletes();
    }
    EXPECT_TRUE(box.texts().isEmpty()) << box.last().toStdString();
}

// ---- the die register ----

// The status list: -2, then one value per ticked box in box order.
TEST_F(DieReportTest, StatusListOfTheTickedBoxes) {
    struct Case {
        QList<Criterion> ticked;
        QList<int> statuses;
    };
    // The last case gives the value of each box in box order: 7, 1, 3, 4, 5, -1, 0, 6, 2. The
    // order of ticking does not matter: Stored before Made still yields 7, then 2. With nothing
    // ticked the list is -2 alone, so it is not empty.
    const QList<Case> cases{
        {{}, {-2}},
        {{Criterion::DieMade, Criterion::DieTrial, Criterion::DieReturned, Criterion::DieOut,
          Criterion::DieRequested, Criterion::DieReceived, Criterion::DieStored},
         {-2, 7, 1, 3, 4, 0, 6, 2}},
        {{Criterion::DieScrapped}, {-2, 5}},
        {{Criterion::DieRepaired}, {-2, -1}},
        {{Criterion::DieStored, Criterion::DieMade}, {-2, 7, 2}},
        {{Criterion::DieMade, Criterion::DieTrial, Criterion::DieReturned, Criterion::DieOut,
          Criterion::DieScrapped, Criterion::DieRepaired, Criterion::DieRequested, Criterion::DieReceived,
          Criterion::DieStored},
         {-2, 7, 1, 3, 4, 5, -1, 0, 6, 2}},
    };
    for (const Case& c : cases) {
        reportframe::Criteria checks;
        // Sets each box explicitly, the unticked ones to false, so that the result depends on this
        // case alone.
        for (const DieStatusBox& b : dieStatusBoxes()) checks.setCheck(b.key, c.ticked.contains(b.key));
        EXPECT_EQ(dieStatusList(checks), c.statuses) << c.ticked.size();
    }
}

// The eleven configured columns follow three id cells, which is why the rows are cut with mid(3).
// Columns 0 and 1, the product's code and name, are merged: they are blank on a row whose product
// equals that of the row before.
TEST_F(DieReportTest, RegisterByProductWithItsCellsOncePerProduct) {
    const reportframe::ConfiguredColumns cols = dieRegisterColumns(db);
    ASSERT_EQ(cols.columns.size(), 11);
    EXPECT_EQ(cols.merged, (QList<int>{0, 1}));
    // Replaces the statuses of a base set of ranges, so the same helper serves the status cases
    // and the range cases.
    auto rows = [&](const QList<int>& statuses, const DieRegisterCriteria& base = {}) {
        DieRegisterCriteria c = base;
        c.statuses = statuses;
        QStringList out;
        for (const ReportRow& r : mjList(db, cols, c))
            out << (r.kind == RowKind::Total ? QStringLiteral("total ") + r.cells.mid(3).join(u'|')
                                             : r.cells.mid(3).join(u'|'));
        return out;
    };
    // The seven boxes ticked by default. The value 5 is absent, so M3, which is scrapped, stays
    // out until the next list adds it.
    const QList<int> defaults{-2, 7, 1, 3, 4, 0, 6, 2};
    EXPECT_EQ(rows(defaults), (QStringList{"P1|型材甲|M1|窗框模|Φ250|出库|一车间|2024-02-01||供应商甲|A区",
                                           "P2|型材乙|M2|门框模|Φ300|归还入库|二车间|2024-01-10|2024-01-25||",
                                           "total 合计||||||||||"}));
    // M3 follows M1 under the same product P1, so its first two cells are empty; P2 starts a new
    // product and shows them again.
    EXPECT_EQ(rows({-2, 7, 1, 3, 4, 5, 0, 6, 2}),
              (QStringList{"P1|型材甲|M1|窗框模|Φ250|出库|一车间|2024-02-01||供应商甲|A区",
                           "||M3|窗框旧模|Φ250|报废|一车间|2024-01-05|2024-02-09||",
                           "P2|型材乙|M2|门框模|Φ300|归还入库|二车间|2024-01-10|2024-01-25||",
                           "total 合计||||||||||"}));
    // The leading -2 matches none of the dies, so with no box ticked there is neither a row nor a
    // total.
    EXPECT_EQ(rows({-2}), QStringList());
    // the die id and the product stay in the hidden cells of every row
    const QList<ReportRow> r = mjList(db, cols, {{}, {}, {}, {}, {}, {-2, 5, 4}});
    // M1, M3 and the total. M3 is the telling row: its visible product cells are blank, so code
    // that needs the product of a row has to take it from the hidden cells.
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[1].cells.mid(0, 3),
              (QStringList{QString::number(m3), QString::number(p1), QString::number(p1)}));

    // the five ranges, each containing its bound; a return day of 1900-01-01 is empty
    db.exec("UPDATE icitem2 SET fBackDate = ? WHERE fitemid = ?", {QDate(1900, 1, 1), m2});
    // Adds 5 and -1 to the defaults so that the status excludes none of the three dies and the
    // counts below come from the ranges alone.
    const QList<int> all{-2, 7, 1, 3, 4, 5, -1, 0, 6, 2};
    struct Case {
        DieRegisterCriteria c;
        int dies;
    };
    // Each criteria object sets one range. A die without a location or maker fails a bound on it
    // even when only the upper one is set: M1 alone has both, hence one die for byPlace and
    // byMaker. Department up to D01 leaves M1 and M3, die from M2 leaves M2 and M3.
    DieRegisterCriteria byProduct;
    byProduct.products = {"P2", "P2"};
    DieRegisterCriteria byPlace;
    byPlace.places = {"A0", ""};
    DieRegisterCriteria byMaker;
    byMaker.makers = {"", "S01"};
    DieRegisterCriteria byDept;
    byDept.departments = {"", "D01"};
    DieRegisterCriteria byDie;
    byDie.dies = {"M2", ""};
    DieRegisterCriteria literal;
    literal.dies = {"M_", ""};
    for (const auto& [c, dies] :
         {std::pair{byProduct, 1}, {byPlace, 1}, {byMaker, 1}, {byDept, 2}, {byDie, 2}, {literal, 0}}) {
        const QStringList got = rows(all, c);
        // A result with rows has one more for the total, and an empty result has no total, hence
        // the two forms of the expected size.
        EXPECT_EQ(got.size(), dies == 0 ? 0 : dies + 1) << got.join(u'\n').toStdString();
    }
    EXPECT_EQ(rows(all, byProduct).first(),
              QStringLiteral("P2|型材乙|M2|门框模|Φ300|归还入库|二车间|2024-01-10|||"));
}

// Totals go to the columns the result list flags, whatever their entry numbers, and 合计 to the first
// column that is not summed.
TEST_F(DieReportTest, RegisterTotalsFollowTheFlags) {
    // Replaces the stored column list with one whose entry numbers have gaps and whose first
    // column is summed, so neither position nor number can stand in for the flag.
    db.exec("DELETE FROM tblFindInfoEntry WHERE ftypeid = 600");
    db.exec(
        "INSERT INTO tblFindInfoEntry (ftypeid, fEntryid, fFieldName, fTitleName, fAlign, fDataFormat, "
        "fIsShow, "
        "fIsSum, fIsMerge, fIsDefault, fWidth) VALUES (600, 3, 'fStatus', '状态值', '7', '', 1, 1, 0, 1, 0), "
        "(600, 7, 'fNumber', '模具代码', '1', '', 1, 0, 0, 1, 0), "
        "(600, 9, 'fLYStatus', '领用', '7', '', 1, 1, 0, 1, 0)");
    const reportframe::ConfiguredColumns cols = dieRegisterColumns(db);
    // Statuses 4, 3 and 5 of the three dies add up to 12 and the taken-out flag to 1, set for M1
    // only. As the first column is summed, 合计 moves to the second.
    const QList<ReportRow> r = mjList(db, cols, {{}, {}, {}, {}, {}, {-2, 3, 4, 5}});
    ASSERT_EQ(r.size(), 4);
    EXPECT_EQ(r[3].kind, RowKind::Total);
    EXPECT_EQ(r[3].cells.mid(3), (QStringList{"12", "合计", "1"}));
}

// The window: boxes from the settings (written back when the window goes), the rows, the detail of a
// die on a double click and nothing on the total.
TEST_F(DieReportTest, RegisterWindowKeepsItsBoxesAndOpensTheDetail) {
    // Remembers the path of the settings file so that it can be read directly, apart from the
    // window, before and after the change.
    const QString file = reportEnv().values.settingsFile();
    ReportFindWindow* f = makeDieRegisterWindow(reportEnv());
    for (const DieStatusBox& b : dieStatusBoxes())
        EXPECT_EQ(f->panel()->check(b.key)->isChecked(), b.ticked) << reportframe::keyOf(b.key).toStdString();
    EXPECT_EQ(dieRegisterCriteria(f->panel()->criteria()).statuses, (QList<int>{-2, 7, 1, 3, 4, 0, 6, 2}));
    // Read before any run. MJReport05 belongs to the scrapped box and MJReport01 to the made box,
    // as the swapped values after closing show.
    EXPECT_EQ(kv::IniFile(file).read(QStringLiteral("Kvostrel"), QStringLiteral("MJReport05")),
              QStringLiteral("0"));
    EXPECT_EQ(kv::IniFile(file).read(QStringLiteral("Kvostrel"), QStringLiteral("MJReport01")),
              QStringLiteral("1"));
    ASSERT_TRUE(reporttest::showRun(f));
    ReportResultWindow* w = f->resultWindow();
    EXPECT_EQ(w->context().reportId, 600);
    EXPECT_FALSE(w->headingLine()->isVisible());
    // Columns 3 and 5 are the product code and the die code, behind the three hidden ids.
    auto productAndDie = [&] {
        QStringList out;
        for (int r = 0; r < w->model()->rowCount(); ++r)
            out << w->model()->shown(r, 3) + u'/' + w->model()->shown(r, 5);
        return out;
    };
    EXPECT_EQ(productAndDie(), (QStringList{"P1/M1", "P2/M2", "合计/"}));
    for (int c = 0; c < 3; ++c) EXPECT_TRUE(w->grid()->isColumnHidden(c));

    // Only the first change affects the rows: no die has the status of the made or stored box, so
    // unticking them serves the settings check at the end.
    f->panel()->check(Criterion::DieScrapped)->setChecked(true);
    f->panel()->check(Criterion::DieMade)->setChecked(false);
    f->panel()->check(Criterion::DieStored)->setChecked(false);
    ASSERT_TRUE(f->runQuery());
    EXPECT_EQ(productAndDie(), (QStringList{"P1/M1", "/M3", "P2/M2", "合计/"}));

    // a double click on M1: two nitriding lines, no repair, one trial and P1's drawing
    int opened = 0;
    // Registered before the double click because the detail is modal: the click returns only once
    // the detail is closed, which the last line of the handler does.
    whenModal(QStringLiteral("frmMJDetail"), [&](QWidget* top) {
        auto* d = qobject_cast<DieDetailWindow*>(top);
        ASSERT_NE(d, nullptr);
        ++opened;
        EXPECT_EQ(d->windowTitle(), QStringLiteral("模具详细信息"));
        // A list with lines has a total row as well: two nitridings give 3 rows and one trial
        // gives 2. The repair list of M1 has no lines and therefore no total, so 0.
        EXPECT_EQ(d->grid(0)->reportModel()->rowCount(), 3);
        EXPECT_EQ(d->grid(1)->reportModel()->rowCount(), 0);
        EXPECT_EQ(d->grid(2)->reportModel()->rowCount(), 2);
        EXPECT_EQ(d->picture()->pixmap().size(), QSize(40, 30));
        d->findChild<QAction*>(QStringLiteral("Exit"))->trigger();
    });
    w->grid()->setCurrentIndex(w->model()->index(0, 3));
    // Emits the grid's signal directly instead of simulating the mouse. The current cell is set
    // first, so it and the clicked cell agree.
    emit w->grid()->doubleClicked(w->model()->index(0, 3));
    // The checks inside the handler count for nothing if it never ran; this makes sure it did.
    EXPECT_EQ(opened, 1);
    // the total row opens nothing
    drillCell(w, 3, 3);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // closing the result closes the criteria, which keeps its six boxes; the three others start ticked
    w->close();
    // The settings are written when the criteria window goes, so the pending deletes have to run
    // before the file is read.
    flushDeletes();
    EXPECT_EQ(kv::IniFile(file).read(QStringLiteral("Kvostrel"), QStringLiteral("MJReport05")),
              QStringLiteral("1"));
    EXPECT_EQ(kv::IniFile(file).read(QStringLiteral("Kvostrel"), QStringLiteral("MJReport01")),
              QStringLiteral("0"));
    // Scrapped and made come back as they were left. The stored box was unticked too but is not
    // among the saved ones, so it is ticked again.
    std::unique_ptr<ReportFindWindow> again(makeDieRegisterWindow(reportEnv()));
    EXPECT_TRUE(again->panel()->check(Criterion::DieScrapped)->isChecked());
    EXPECT_FALSE(again->panel()->check(Criterion::DieMade)->isChecked());
    EXPECT_TRUE(again->panel()->check(Criterion::DieStored)->isChecked());
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
}

// Runs with the default boxes, so M1 and M2 are printed. The expected words cover the title,
// column captions, cells of both products and the footer.
TEST_F(DieReportTest, RegisterPrintsAndExports) {
    ReportFindWindow* f = makeDieRegisterWindow(reportEnv());
    ASSERT_TRUE(reporttest::showRun(f));
    ReportResultWindow* w = f->resultWindow();
    const QString pdf = scratch(QStringLiteral("register.pdf"));
    ASSERT_TRUE(w->printToPdf(pdf)) << box.last().toStdString();
    const QString text = pdfText(pdf);
    for (const char* s :
         {"模具信息表", "产品代码", "模具厂", "型材甲", "M2", "归还入库", "供应商甲", "制表人:", "管理员"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
    EXPECT_TRUE(exportTo(w, QStringLiteral("register.xlsx")));
    EXPECT_EQ(box.last(), QStringLiteral("导出成功!"));
    w->close();
    flushDeletes();
}

// The look-ups ask the base data for the classes of the data model: dies 15, departments 5, products
// (items) 3, locations (storage places) 10, makers (suppliers) 2.
TEST_F(DieReportTest, LookUpsUseTheBaseDataClasses) {
    // Works on a copy of the environment whose look-up is replaced, so no selection window opens
    // and the class asked for can be recorded.
    reportframe::ReportEnv e = reportEnv();
    QList<int> asked;
    // Answers with a text that contains the class, so a wrong class shows up both in the recorded
    // list and in the field. It captures the list by reference, which therefore has to outlive the
    // window.
    e.pick = [&](int classId, bool) -> std::optional<QString> {
        asked << classId;
        return QStringLiteral("X%1").arg(classId);
    };
    std::unique_ptr<ReportFindWindow> f(makeDieRegisterWindow(e));
    QStringList got;
    for (const Criterion key :
         {Criterion::Die, Criterion::Dept, Criterion::Product, Criterion::Place, Criterion::Maker}) {
        reportframe::CodeRangeBox* r = f->panel()->codeRange(key);
        ASSERT_NE(r, nullptr) << reportframe::keyOf(key).toStdString();
        // F7 in the upper bound's field asks for a code, and the answer lands in that same field.
        QTest::keyClick(r->box(1), Qt::Key_F7);
        got << r->box(1)->text();
    }
    EXPECT_EQ(asked, (QList<int>{15, 5, 3, 10, 2}));
    EXPECT_EQ(got, (QStringList{"X15", "X5", "X3", "X10", "X2"}));
    std::unique_ptr<ReportFindWindow> u(makeDieUsageWindow(e));
    // The team range of the usage report takes its codes from the departments, class 5.
    EXPECT_EQ(u->panel()->codeRange(Criterion::Team)->classId(), 5);
}

// ---- the detail of one die ----

TEST_F(DieReportTest, DetailShowsBillsOnceWithTheirColours) {
    // Bill 10 has three lines and bill 11 one, all repairs of M1. The repair already in the
    // fixture belongs to M3 and must not appear.
    record(10, 1, 5, "WX2", {2024, 3, 1}, m1, 1, QStringLiteral("修模孔"));
    record(10, 2, 5, "WX2", {2024, 3, 1}, m1, 0, QStringLiteral("抛光"));
    record(10, 3, 5, "WX2", {2024, 3, 1}, m1, 1, QStringLiteral("试挤"));
    record(11, 1, 5, "WX3", {2024, 3, 5}, m1, 0, QStringLiteral("再修"));
    const DieRecordList list = dieRecords(db, 159, QStringLiteral("vMJ5"), m1);
    QStringList got;
    // Cell 2 keeps the bill number on each line, while the visible number and date behind it are
    // blank on the further lines of a bill. Department and remark are repeated as they are.
    for (const ReportRow& r : list.rows) got << r.cells.mid(2).join(u'|');
    EXPECT_EQ(got, (QStringList{"WX2|WX2|2024-03-01|一车间|修模孔", "WX2|||一车间|抛光", "WX2|||一车间|试挤",
                                "WX3|WX3|2024-03-05|一车间|再修", "|合计|||"}));
    // One flag per row: WX2 starts at row 0, WX3 at row 3, and the total counts as a start of its
    // own.
    EXPECT_EQ(list.billStarts, (QList<bool>{true, false, false, true, true}));
    EXPECT_FALSE(list.cut);

    DieDetailWindow w(reportEnv(), m1);
    EXPECT_EQ(w.tabs()->count(), 4);
    EXPECT_EQ(w.tabs()->tabText(0), QStringLiteral("氮化记录"));
    EXPECT_EQ(w.tabs()->tabText(3), QStringLiteral("图纸"));
    const auto* m = w.grid(1)->reportModel();
    ASSERT_EQ(m->rowCount(), 5);
    // The expected colours alternate from row to row, also within the three lines of WX2, and the
    // total has a colour of its own.
    auto colour = [&](int row) { return m->data(m->index(row, 3), Qt::BackgroundRole).value<QColor>(); };
    EXPECT_EQ(colour(0), QColor(255, 255, 240));
    EXPECT_EQ(colour(1), QColor(240, 255, 255));
    EXPECT_EQ(colour(2), QColor(255, 255, 240));
    EXPECT_EQ(colour(3), QColor(240, 255, 255));
    EXPECT_EQ(colour(4), QColor(232, 232, 150));
    for (int c = 0; c < 3; ++c) EXPECT_TRUE(w.grid(1)->isColumnHidden(c));
    EXPECT_EQ(m->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("单据编号"));
    EXPECT_TRUE(box.texts().isEmpty());

    // totals go to the flagged columns, whatever their entry numbers, 合计 to the first one not summed
    db.exec("DELETE FROM tblFindInfoEntry WHERE ftypeid = 159");
    // The first column is now a summed one. The states of the four lines are 1, 0, 1 and 0, so the
    // total shows 2 there and 合计 moves to the next column.
    db.exec(
        "INSERT INTO tblFindInfoEntry (ftypeid, fEntryid, fFieldName, fTitleName, fAlign, fDataFormat, "
        "fIsShow, "
        "fIsSum, fIsMerge, fIsDefault, fWidth) VALUES (159, 2, 'fstatus', '状态', '7', '', 1, 1, 0, 1, 0), "
        "(159, 5, 'fbillno', '单据编号', '1', '', 1, 0, 0, 1, 0)");
    EXPECT_EQ(dieRecords(db, 159, QStringLiteral("vMJ5"), m1).rows.last().cells.mid(3),
              (QStringList{"2", "合计"}));
}

// More lines than the window shows: the first ones in bill and line order, and a note that says so;
// a list that cannot be read is reported and the others still load.
TEST_F(DieReportTest, DetailSaysWhenItCutsTheLines) {
    // Creates 20001 nitridings of M2, one more than the window shows. The bill ids rise with the
    // number in the bill code, so ordering by id gives B1, B2, B3, while ordering by the code as
    // text would put B10 second.
    db.exec(
        "INSERT INTO tblMJRecord (finterid, fentryid, ftype, fbillno, fdate, fstatus, forderid, fitemid, "
        "fdeptid, "
        "fmemory) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20001) "
        "SELECT 100 + i, 1, 4, 'B' || i, ?, 0, 1, ?, 0, '' FROM n",
        {QDate(2024, 3, 1), m2});
    // A limit of 3 leaves three lines and the total, four rows in all. The flag tells this apart
    // from a die that has exactly three lines.
    const DieRecordList list = dieRecords(db, 158, QStringLiteral("vMJ4"), m2, 3);
    EXPECT_TRUE(list.cut);
    ASSERT_EQ(list.rows.size(), 4);
    EXPECT_EQ(list.rows[2].cells[2], QStringLiteral("B3"));

    // Takes away the view behind the trials, so that one of the lists fails while the nitriding
    // list still has to load.
    db.exec("DROP VIEW vMJ3");
    DieDetailWindow w(reportEnv(), m2);
    EXPECT_EQ(w.grid(0)->reportModel()->rowCount(), kDieDetailLimit + 1);
    // The last row is the total, so index kDieDetailLimit - 1 is the last line shown.
    EXPECT_EQ(w.grid(0)->reportModel()->stored(kDieDetailLimit - 1, 2), QStringLiteral("B20000"));
    // Asks isHidden() because the window is never shown: isVisible() would be false for either
    // note.
    EXPECT_FALSE(w.cutNote(0)->isHidden());
    EXPECT_EQ(w.cutNote(0)->text(), QStringLiteral("记录超过20000行，只显示了前20000行"));
    EXPECT_TRUE(w.cutNote(1)->isHidden());
    EXPECT_EQ(box.texts().size(), 1);  // the trials
    // The failed list leaves its grid without a model, so reportModel() is not used on it here.
    EXPECT_EQ(w.grid(2)->model(), nullptr);
    EXPECT_TRUE(w.picture()->pixmap().isNull());  // P2 has no drawing
}

// A drawing belongs to the product, not to the die: M2 makes P2, which has none, while M1 and M3
// both show that of P1.
TEST_F(DieReportTest, DrawingFromTheStoredBytes) {
    EXPECT_EQ(dieDrawing(db, m2), std::nullopt);
    // the later of two pictures
    db.exec("INSERT INTO ICItemPhoto (fItemId, fPhoto) VALUES (?, ?)", {p1, QVariant(drawing(20, 10))});
    // The fixture's picture is 40 × 30 and the new one 20 × 10, so the size alone tells which of
    // the two was taken.
    DieDetailWindow w(reportEnv(), m3);
    EXPECT_EQ(w.picture()->pixmap().size(), QSize(20, 10));
    // bytes that are no picture: the message, an empty picture
    db.exec("DELETE FROM ICItemPhoto");
    db.exec("INSERT INTO ICItemPhoto (fItemId, fPhoto) VALUES (?, ?)",
            {p1, QVariant(QByteArray("not a picture"))});
    box.clear();
    DieDetailWindow broken(reportEnv(), m1);
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("图纸不是可以显示的图片")});
    EXPECT_TRUE(broken.picture()->pixmap().isNull());
}

// ---- entry, rights and the windows' own contexts ----

TEST_F(DieReportTest, EntryMethodsCheckCodeAndRight) {
    plainUser();
    clsReport lib(&db);
    const QString dies = QString::fromLatin1(vusk::access::kTradeDies);
    const QString account = QString::fromLatin1(vusk::access::kAccountReport);
    // Each method expects a certain code: report4 the one for dies, mjReport2 the one for account
    // reports. With the wrong code the call ends without a message, even though this user lacks
    // the right as well, so the code is checked first.
    EXPECT_FALSE(lib.report4(account));
    EXPECT_FALSE(lib.mjReport2(dies));
    EXPECT_TRUE(box.texts().isEmpty());
    // Now the codes fit and the missing right is what stops each call, this time with a message.
    for (const auto& [m, code] :
         {std::pair{"report4", dies}, {"modleReport1", account}, {"mjReport2", account}}) {
        box.clear();
        EXPECT_FALSE(lib.call(QString::fromLatin1(m), code));
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("您无此权限！请与系统管理员联系")}) << m;
        EXPECT_TRUE(clsReport::methodsWithWindows().contains(QString::fromLatin1(m))) << m;
    }
    grant("R13");
    for (const auto& [m, code, window] : {std::tuple{"report4", dies, "frmReportFind4"},
                                          {"modleReport1", account, "frmMFind1"},
                                          {"mjReport2", account, "frmMFind2"}}) {
        box.clear();
        QString caption;
        // Copies the caption while the window exists and then dismisses it. A caption that stays
        // empty afterwards means that the window never opened.
        whenModal(QString::fromLatin1(window), [&](QWidget* w) {
            caption = w->windowTitle();
            qobject_cast<QDialog*>(w)->reject();
        });
        // Still false with the right granted, because the window was rejected; the open window and
        // the absent message are what differ from the refusal above.
        EXPECT_FALSE(lib.call(QString::fromLatin1(m), code));
        EXPECT_FALSE(caption.isEmpty()) << m;
        EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
        flushDeletes();
    }
}

// The detail checks the right when it opens: a right revoked meanwhile refuses it.
TEST_F(DieReportTest, DetailChecksTheRightWhenItOpens) {
    plainUser();
    grant("R13");
    ReportFindWindow* f = makeDieRegisterWindow(reportEnv());
    ASSERT_TRUE(reporttest::showRun(f));
    ReportResultWindow* w = f->resultWindow();
    // Revoked after the rows are on screen, so the right held at the start of the run cannot carry
    // the detail.
    revokeRights();
    // drill() acts on the current cell, so a die's row is selected first; on the total row nothing
    // would open and no message would come.
    w->grid()->setCurrentIndex(w->model()->index(0, 3));
    box.clear();
    w->drill();
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("您无此权限！请与系统管理员联系")});
    w->close();
    flushDeletes();
}

// Each window prints with its own report id and headings, whatever another die window ran since.
TEST_F(DieReportTest, EachWindowKeepsItsOwnHeadings) {
    ReportFindWindow* usageFind = makeDieUsageWindow(reportEnv());
    usageFind->panel()->date(0)->setDate({2024, 2, 1});
    usageFind->panel()->date(1)->setDate({2024, 2, 29});
    usageFind->panel()->codeRange(Criterion::Team)->setRange({"D01", ""});
    ASSERT_TRUE(usageFind->runQuery());
    // Run between the usage run and the reading of its print request: headings kept in a place
    // shared by both windows would now hold the values of this one.
    ReportFindWindow* takenFind = makeDieRequisitionWindow(reportEnv());
    takenFind->panel()->codeRange(Criterion::Die)->setRange({"M1", "M3"});
    ASSERT_TRUE(takenFind->runQuery());
    const reportframe::PrintRequest usage = usageFind->resultWindow()->printRequest();
    EXPECT_EQ(usage.reportId, 206);
    // A range with only a lower bound reads 大于等于 and the code, one with both bounds joins them
    // with two hyphens, and an open one reads 全部.
    EXPECT_EQ(usage.headings.mid(0, 3), (QStringList{"2024-02-01", "2024-02-29", " 大于等于D01"}));
    const reportframe::PrintRequest taken = takenFind->resultWindow()->printRequest();
    EXPECT_EQ(taken.reportId, 207);
    EXPECT_EQ(taken.appended.value(2), QStringLiteral(" M1--M3"));
    EXPECT_EQ(taken.appended.value(3), QStringLiteral("  全部"));
    // A refresh runs the usage query again and must rebuild the heading from this window's own
    // criteria.
    usageFind->resultWindow()->action(QStringLiteral("Refresh"))->trigger();
    EXPECT_EQ(usageFind->resultWindow()->printRequest().headings.value(2), QStringLiteral(" 大于等于D01"));
    usageFind->unload();
    takenFind->unload();
    flushDeletes();
}

// Without a database the print stops with "数据库连接失败!".
TEST_F(DieReportTest, NoDatabase) {
    reportframe::ReportEnv e = reportEnv();
    e.db = nullptr;
    ReportResultWindow w(e, dieUsageReport());
    // Names a file in a folder that does not exist, so a connection opened from this string fails
    // too and cannot take the place of the missing one.
    kv::setConnectionString(QStringLiteral("sqlite:") + scratch(QStringLiteral("missing/none.kv")));
    EXPECT_FALSE(w.printToPdf(scratch(QStringLiteral("x.pdf"))));
    EXPECT_EQ(box.last(), QStringLiteral("数据库连接失败!"));
}

// The demo account set carries three dies with their use and records; every stored drawing loads.
TEST_F(DieReportTest, DemoAccountSetHasDies) {
    // A separate account set made from the demo template; the fixture's own tables play no part.
    // It is declared before the database opened from it and so outlives that connection.
    kvtest::AccountSet demoSet(kv::AccountTemplate::Demo);
    kv::Database demo = demoSet.open();
    EXPECT_EQ(demo.scalar("SELECT count(*) FROM vMJ").toInt(), 3);
    // 222 is the die whose repairs are read below, so the highest number recorded for tblItem must
    // have reached it.
    EXPECT_GE(demo.scalar("SELECT fmaxnum FROM tblMaxNum WHERE ftablename = 'tblItem'").toInt(), 222);
    QStringList got;
    for (const DieUsageRow& r : modleUseInfo(demo, {2026, 1, 1}, {2026, 1, 31}, {}))
        got << r.number + u' ' + r.team + u' ' + r.length.toString() + u' ' + QString::number(r.nitrided);
    EXPECT_EQ(got, (QStringList{"MJ-001 生产部 2400 2", "MJ-001 仓储部 300 2", "MJ-002 仓储部 600 1",
                                "MJ-003 生产部 1400 0"}));
    EXPECT_EQ(dieRequisitions(demo, {}, {}, true).size(), 1u);
    // Two repair lines and the total.
    EXPECT_EQ(dieRecords(demo, 159, QStringLiteral("vMJ5"), 222).rows.size(), 3);
    // the drawing belongs to the first demo profile
    EXPECT_EQ(
        demo.scalar("SELECT count(*) FROM ICItemPhoto").toInt(),
        demo.scalar("SELECT count(*) FROM tblItem WHERE fNumber = '03.002' AND fitemclassid = 3").toInt());
    for (const QVariantList& r : demo.select("SELECT fPhoto FROM ICItemPhoto")) {
        QPixmap pix;
        EXPECT_TRUE(pix.loadFromData(r[0].toByteArray()));
    }
}

}  // namespace
