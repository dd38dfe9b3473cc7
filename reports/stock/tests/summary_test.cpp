#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <functional>

#include "common/inifile.h"
#include "common/msgbox.h"
#include "reports/stock/billsummary.h"
#include "reports/stock/clsreport.h"
#include "reports/stock/goodssummary.h"
#include "reports/stock/outputsummary.h"
#include "reports/stock/stocknotice.h"
#include "reports/stock/summarysupport.h"
#include "reports/testsupport/reportwindowtest.h"
#include "reports/testsupport/stockreportfixture.h"

using reportframe::Criterion;

using namespace stockreport;
using reportframe::ReportFindWindow;
using reportframe::ReportResultWindow;

using namespace reporttest;

namespace {

// A movement detail row as "bill number | in boxes/pieces/m²/price/amount | out ...".
QStringList detailRows(const ReportResultWindow& w) {
    QStringList out;
    for (int r = 0; r < w.model()->rowCount(); ++r)
        out << w.model()->stored(r, 2) + QStringLiteral(" | ") + cells(w, r, 8, 12) + QStringLiteral(" | ") +
                   cells(w, r, 13, 17);
    return out;
}

}  // namespace

class SummaryReportTest : public reporttest::StockReportFixture {
protected:
    void SetUp() override {
        StockReportFixture::SetUp();
        db.exec("UPDATE ICItem SET fMinQty = 20, fMaxQty = 55 WHERE fitemid = ?", {a1});
        db.exec("UPDATE ICItem SET fMinQty = 60, fMaxQty = 200 WHERE fitemid = ?", {a10});
    }

    // A bill written straight into the tables (what the summaries read), audited or not.
    using RawLine = TableLine;
    qint64 rawBill(int kind, const QDate& date, int dept, int status, const QList<RawLine>& lines) {
        QList<QList<bills::ColumnValue>> columns;
        for (const RawLine& l : lines) columns << tableColumns(l);
        return writeBill(kind, "RAW", date, status, {{QStringLiteral("fDeptId"), dept}}, columns);
    }
    // An item of the kind, pieces per box and own unit (tblMeasureUnit id) given.
    int rawItem(const char* code, int type, const char* perBox, int unit = 0) {
        kv::basedata::BaseDataStore store(db);
        const int id =
            store.addDetail(3, QString::fromLatin1(code), QStringLiteral("物料") + QString::fromLatin1(code),
                            {{QStringLiteral("ftype"), type},
                             {QStringLiteral("fzsper"), QString::fromLatin1(perBox)},
                             {QStringLiteral("fUnit"), QStringLiteral("千克")}});
        db.exec("UPDATE ICItem SET fUnitId = ? WHERE fitemid = ?", {unit, id});
        return id;
    }

    // The drill windows a summary window opened, newest last.
    static QList<ReportResultWindow*> drills(ReportResultWindow& w) {
        return w.findChildren<ReportResultWindow*>(QStringLiteral("frmGoodsInOutDetailResult"));
    }
    // Drills row `r` of a modeless summary; the detail's rows, after checking that their total row
    // equals the summary row (pieces, m² and amount from column `base`, received).
    QStringList drillRow(ReportResultWindow& w, int r, int base) {
        const qsizetype before = drills(w).size();
        w.grid()->setCurrentIndex(w.model()->index(r, 2));
        w.action(QStringLiteral("MenuDrill"))->trigger();
        const QList<ReportResultWindow*> now = drills(w);
        if (now.size() != before + 1) {
            ADD_FAILURE() << "no drill window";
            return {};
        }
        ReportResultWindow* d = now.last();
        const int last = d->model()->rowCount() - 1;
        EXPECT_EQ(d->model()->kind(last), reportframe::RowKind::Total);
        EXPECT_EQ(cells(*d, last, 9, 10) + u'/' + d->model()->stored(last, 12),
                  cells(w, r, base + 1, base + 2) + u'/' + w.model()->stored(r, base + 4))
            << "row " << r;
        const QStringList rows = detailRows(*d);
        d->close();
        flushDeletes();
        return rows;
    }

    kv::MsgBoxScript box;
};

// 收发单据汇总表 of February: per item what came in and went out as the movement lines place them,
// boxes by the box rule, the total's price over the summed m²; A1's drill lists the lines that make
// its row, modally, with the dates of the run.
TEST_F(SummaryReportTest, BillSummaryOfFebruary) {
    ReportResultWindow* w = makeBillSummaryWindow(reportEnv(), nullptr);
    auto* bar = w->findChild<BillSummaryBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(w->model()->rowCount(), 0);
    EXPECT_EQ(w->context().reportId, 62);
    bar->panel()->date(0)->setDate(QDate(2024, 2, 1));
    bar->panel()->date(1)->setDate(QDate(2024, 2, 29));
    QTest::mouseClick(bar->findChild<QPushButton*>(QStringLiteral("cmdXPOK")), Qt::LeftButton);
    ASSERT_EQ(w->model()->rowCount(), 3);
    auto line = [&](int r) {
        return w->model()->stored(r, 1) + u' ' + cells(*w, r, 4, 8) + QStringLiteral(" | ") +
               cells(*w, r, 9, 13);
    };
    EXPECT_EQ(line(0), QStringLiteral("A1 3/30/10.8/50/540 | 4/40/14.4/50/720"));
    EXPECT_EQ(line(1), QStringLiteral("A10 5/50/18/55/990 | ////"));
    EXPECT_EQ(line(2),
              QStringLiteral("合计 8/80/28.8/53.12/1530 | 4/40/14.4/50/720"));  // 1530 ÷ 28.8 = 53.125
    EXPECT_EQ(w->model()->kind(2), reportframe::RowKind::Total);
    // the format "#,###0.00" shows its two required decimals
    EXPECT_EQ(w->model()->shown(2, 8), QStringLiteral("1,530.00"));
    EXPECT_EQ(w->model()->shown(1, 8), QStringLiteral("990.00"));
    EXPECT_EQ(w->context().headings[0], QStringLiteral("2024-02-01"));
    EXPECT_EQ(w->context().headings[2], QStringLiteral(" 全部"));

    // the pickers changed after the run do not move the drill
    bar->panel()->date(0)->setDate(QDate(2024, 1, 1));
    QStringList seen;
    whenModal(QStringLiteral("frmGoodsInOutDetailResult"), [&](QWidget* d) {
        auto* detail = qobject_cast<ReportResultWindow*>(d);
        seen = detailRows(*detail);
        d->close();
    });
    w->grid()->setCurrentIndex(w->model()->index(0, 1));
    w->action(QStringLiteral("MenuDrill"))->trigger();
    const QString t1No = billNo(t1);
    EXPECT_EQ(seen,
              (QStringList{t1No + " | 2/20/7.2/50/360 | ////", t1No + " | //// | 2/20/7.2/50/360",
                           billNo(p1) + " | 1/10/3.6/50/180 | ////", billNo(x2) + " | //// | 2/20/7.2/50/360",
                           " | 3/30/10.8/50/540 | 4/40/14.4/50/720"}));
    // the total row opens nothing
    seen.clear();
    drillCell(w, 2, 1);
    EXPECT_TRUE(seen.isEmpty());

    // each bound of the range also takes the codes that begin with it; a quote matches itself
    setRange(bar->panel(), Criterion::Item, "A1", "A1");
    ASSERT_TRUE(bar->runQuery());
    EXPECT_EQ(w->model()->rowCount(), 3);  // January and February: A1, A10, 合计
    EXPECT_EQ(line(0), QStringLiteral("A1 13/130/46.8/50/2340 | 7/70/25.2/50/1260"));
    setRange(bar->panel(), Criterion::Item, "A10", "");
    ASSERT_TRUE(bar->runQuery());
    EXPECT_EQ(w->model()->stored(0, 1), QStringLiteral("A10"));
    EXPECT_EQ(w->model()->rowCount(), 2);
    setRange(bar->panel(), Criterion::Item, "A'1", "A'1");
    ASSERT_TRUE(bar->runQuery());
    EXPECT_EQ(w->model()->rowCount(), 0);
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
    w->close();
    flushDeletes();
}

// 班组产量汇总表 January to February: the team's items, its subtotal and the total; A1's drill lists
// G1 only; a month range backwards is refused and the drill keeps the months of the run.
TEST_F(SummaryReportTest, TeamOutputOfOneTeam) {
    ReportFindWindow* f =
        setDates(makeTeamOutputWindow(reportEnv(), nullptr), QDate(2024, 1, 1), QDate(2024, 2, 1));
    ASSERT_TRUE(f->runQuery());
    ReportResultWindow* w = f->resultWindow();
    auto line = [&](int r) {
        return w->model()->stored(r, 1) + u' ' + cells(*w, r, 2, 2) + u' ' + cells(*w, r, 5, 9);
    };
    ASSERT_EQ(w->model()->rowCount(), 4);
    EXPECT_EQ(line(0), QStringLiteral("一班 A1 10/100/36/50/1800"));
    EXPECT_EQ(line(1), QStringLiteral(" A10 5/50/18/55/990"));
    EXPECT_EQ(line(2), QStringLiteral("一班(小计)  15/150/54/51.67/2790"));  // 2790 ÷ 54 = 51.666...
    EXPECT_EQ(line(3), QStringLiteral("合计  15/150/54/51.67/2790"));
    EXPECT_EQ(w->model()->kind(2), reportframe::RowKind::Subtotal);
    EXPECT_EQ(w->model()->stored(0, 0), QStringLiteral("A1"));
    EXPECT_EQ(w->model()->stored(2, 0), QString());
    EXPECT_EQ(w->context().reportId, 100);
    EXPECT_EQ(w->headingLine()->text(),
              QStringLiteral("起始日期：2024-01 截止日期：2024-02\r\n物料代码: 全部  班组代码: 全部"));
    EXPECT_TRUE(w->grid()->isColumnHidden(0));
    EXPECT_TRUE(w->grid()->isColumnHidden(10));

    EXPECT_EQ(drillRow(*w, 0, 5),
              (QStringList{billNo(g1) + " | 10/100/36/50/1800 | ////", " | 10/100/36/50/1800 | ////"}));
    // a subtotal opens nothing
    drillCell(w, 2, 2);
    EXPECT_TRUE(drills(*w).isEmpty());

    // the end month before the start: refused, and the drill still reads January and February
    f->panel()->date(1)->setDate(QDate(2023, 12, 1));
    EXPECT_FALSE(f->runQuery());
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("起始日期应小于或等于截止日期!")});
    EXPECT_EQ(drillRow(*w, 0, 5).size(), 2);
    closeFind(f);
}

// Two teams and a receipt without one: each team's rows, its subtotal, "(无班组)" as a group of its
// own; the total sums the item rows once; every drill sums to its row; 审核 and the team codes.
TEST_F(SummaryReportTest, TeamOutputOfTwoTeams) {
    kv::basedata::BaseDataStore store(db);
    const int d02 = store.addDetail(5, QStringLiteral("D02"), QStringLiteral("二班"));
    const qint64 g3 = rawBill(1, QDate(2024, 2, 5), d02, 0, {{a1, "2", "20", "7.2", "360"}});
    const qint64 g4 = rawBill(1, QDate(2024, 2, 6), 0, 1, {{a10, "1", "10", "3.6", "200"}});
    // a void receipt and a raw material count nowhere
    db.exec("UPDATE icstockbill SET fcancellation = 1 WHERE finterid = ?",
            {rawBill(1, QDate(2024, 2, 7), d02, 1, {{a1, "9", "90", "9", "900"}})});
    rawBill(1, QDate(2024, 2, 8), d02, 1, {{rawItem("R1", 2, "0"), "0", "0", "0", "50", "5"}});

    ReportFindWindow* f =
        setDates(makeTeamOutputWindow(reportEnv(), nullptr), QDate(2024, 1, 1), QDate(2024, 2, 1));
    ASSERT_TRUE(f->runQuery());
    ReportResultWindow* w = f->resultWindow();
    auto rows = [&] {
        QStringList out;
        for (int r = 0; r < w->model()->rowCount(); ++r)
            out << w->model()->stored(r, 1) + u' ' + w->model()->stored(r, 2) + u' ' + cells(*w, r, 5, 9);
        return out;
    };
    EXPECT_EQ(rows(), (QStringList{"(无班组) A10 1/10/3.6/55.56/200", "(无班组)(小计)  1/10/3.6/55.56/200",
                                   "一班 A1 10/100/36/50/1800", " A10 5/50/18/55/990",
                                   "一班(小计)  15/150/54/51.67/2790", "二班 A1 2/20/7.2/50/360",
                                   "二班(小计)  2/20/7.2/50/360", "合计  18/180/64.8/51.7/3350"}));
    // each item row's drill: that team's lines of the item, summing to the row (the raw lines carry
    // no price of their own)
    EXPECT_EQ(drillRow(*w, 0, 5).first(), billNo(g4) + QStringLiteral(" | 1/10/3.6//200 | ////"));
    EXPECT_EQ(drillRow(*w, 2, 5).first(), billNo(g1) + QStringLiteral(" | 10/100/36/50/1800 | ////"));
    EXPECT_EQ(drillRow(*w, 3, 5).first(), billNo(g2) + QStringLiteral(" | 5/50/18/55/990 | ////"));
    EXPECT_EQ(drillRow(*w, 5, 5).first(), billNo(g3) + QStringLiteral(" | 2/20/7.2//360 | ////"));
    for (int r : {0, 2, 3, 5}) EXPECT_EQ(drillRow(*w, r, 5).size(), 2) << r;

    // 审核: the unaudited receipt of 二班 drops out, and so does the drill's line
    f->panel()->status()->setCurrentIndex(0);
    ASSERT_TRUE(f->runQuery());
    EXPECT_EQ(rows().last(), QStringLiteral("合计  16/160/57.6/51.91/2990"));
    EXPECT_EQ(rows().size(), 6);

    // the team codes: 二班 alone (all states)
    f->panel()->status()->setCurrentIndex(1);
    setRange(f->panel(), Criterion::Team, "D02", "D02");
    ASSERT_TRUE(f->runQuery());
    EXPECT_EQ(rows(), (QStringList{"二班 A1 2/20/7.2/50/360", "二班(小计)  2/20/7.2/50/360",
                                   "合计  2/20/7.2/50/360"}));
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
    closeFind(f);
}

// 入库汇总表 January to February: per item, the pieces and the price not totalled; the item code in
// column 0 drills into that item's receipts alone, of the run's state and team codes.
TEST_F(SummaryReportTest, ReceiptSummary) {
    kv::basedata::BaseDataStore store(db);
    const int d02 = store.addDetail(5, QStringLiteral("D02"), QStringLiteral("二班"));
    const qint64 g3 = rawBill(1, QDate(2024, 2, 5), d02, 0, {{a1, "2", "20", "7.2", "360"}});
    ReportFindWindow* f =
        setDates(makeReceiptSummaryWindow(reportEnv(), nullptr), QDate(2024, 1, 1), QDate(2024, 2, 1));
    f->panel()->status()->setCurrentIndex(0);  // 审核
    ASSERT_TRUE(f->runQuery());
    ReportResultWindow* w = f->resultWindow();
    ASSERT_EQ(w->model()->rowCount(), 3);
    EXPECT_EQ(cells(*w, 0, 0, 3) + u' ' + cells(*w, 0, 5, 9),
              QStringLiteral("A1/A1/橡木地板/1218*197*12 10/100/36/50/1800"));
    EXPECT_EQ(cells(*w, 1, 0, 1) + u' ' + cells(*w, 1, 5, 9), QStringLiteral("A10/A10 5/50/18/55/990"));
    EXPECT_EQ(cells(*w, 2, 0, 1) + u' ' + cells(*w, 2, 5, 9), QStringLiteral("合计/ 15//54//2790"));
    EXPECT_FALSE(w->grid()->isColumnHidden(0));
    EXPECT_TRUE(w->grid()->isColumnHidden(4));
    EXPECT_EQ(w->context().reportId, 110);
    // A1 drills into G1, neither G2 (A10) nor the unaudited G3
    EXPECT_EQ(drillRow(*w, 0, 5),
              (QStringList{billNo(g1) + " | 10/100/36/50/1800 | ////", " | 10/100/36/50/1800 | ////"}));
    // 全部 with 二班 alone: G3, and its drill
    f->panel()->status()->setCurrentIndex(1);
    setRange(f->panel(), Criterion::Team, "D02", "");
    ASSERT_TRUE(f->runQuery());
    ASSERT_EQ(w->model()->rowCount(), 2);
    EXPECT_EQ(drillRow(*w, 0, 5).first(), billNo(g3) + QStringLiteral(" | 2/20/7.2//360 | ////"));
    // the item codes are compared as they are: A1 to A1 leaves A10 out
    setRange(f->panel(), Criterion::Team, "", "");
    setRange(f->panel(), Criterion::Item, "A1", "A1");
    ASSERT_TRUE(f->runQuery());
    EXPECT_EQ(w->model()->rowCount(), 2);
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
    closeFind(f);
}

// A month names its period: with February running from January 26th, a receipt of January 27th
// belongs to February, in the rows and in the drill.
TEST_F(SummaryReportTest, MonthsNameTheirPeriods) {
    db.exec("UPDATE tblPeriod SET fEndDate = ? WHERE fYear = 2024 AND fPeriod = 1", {QDate(2024, 1, 25)});
    db.exec("UPDATE tblPeriod SET fStartDate = ? WHERE fYear = 2024 AND fPeriod = 2", {QDate(2024, 1, 26)});
    const qint64 g3 = rawBill(1, QDate(2024, 1, 27), d01, 1, {{a1, "1", "10", "3.6", "180"}});
    ReportFindWindow* f =
        setDates(makeReceiptSummaryWindow(reportEnv(), nullptr), QDate(2024, 2, 1), QDate(2024, 2, 1));
    ASSERT_TRUE(f->runQuery());
    ReportResultWindow* w = f->resultWindow();
    ASSERT_EQ(w->model()->rowCount(), 3);
    EXPECT_EQ(cells(*w, 0, 0, 0) + u' ' + cells(*w, 0, 5, 9), QStringLiteral("A1 1/10/3.6/50/180"));
    EXPECT_EQ(cells(*w, 1, 0, 0) + u' ' + cells(*w, 1, 5, 9), QStringLiteral("A10 5/50/18/55/990"));
    EXPECT_EQ(drillRow(*w, 0, 5).first(), billNo(g3) + QStringLiteral(" | 1/10/3.6//180 | ////"));
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
    closeFind(f);
}

// The boxes of a summed row, as a table through the receipt summary: the posted boxes summed, never
// whole boxes derived from the pieces (which would not meet current stock).
TEST_F(SummaryReportTest, PostedBoxesOfSummedLines) {
    const struct {
        const char* perBox;
        QList<std::pair<const char*, const char*>> lines;  // boxes, pieces
        const char* boxes;
        const char* pieces;
    } cases[] = {
        {"10", {{"0", "7"}, {"0", "8"}}, "", "15"},  // loose pieces: no box posted, none derived
        {"0", {{"2", "20"}, {"3", "30"}}, "5", "50"},
        {"10", {{"0", "-7"}}, "", "-7"},
        {"12", {{"9", "30"}}, "9", "30"},  // a partial box is posted as typed
        {"10", {{"1", "9.999999"}}, "1", "9.999999"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const int item = rawItem(QStringLiteral("B%1").arg(++n).toLatin1().constData(), 1, c.perBox);
        QList<RawLine> lines;
        for (const auto& [boxes, pieces] : c.lines) lines << RawLine{item, boxes, pieces};
        rawBill(1, QDate(2024, 2, 3), 0, 1, lines);
    }
    ReportFindWindow* f =
        setDates(makeReceiptSummaryWindow(reportEnv(), nullptr), QDate(2024, 2, 1), QDate(2024, 2, 1));
    setRange(f->panel(), Criterion::Item, "B", "B9");
    ASSERT_TRUE(f->runQuery());
    ReportResultWindow* w = f->resultWindow();
    ASSERT_EQ(w->model()->rowCount(), n + 1);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(cells(*w, i, 5, 6),
                  QString::fromLatin1(cases[i].boxes) + u'/' + QString::fromLatin1(cases[i].pieces))
            << "B" << i + 1;
    EXPECT_EQ(w->model()->stored(n, 5), QStringLiteral("15"));  // 0 + 5 + 0 + 9 + 1
    closeFind(f);
}

// 收发汇总表 of periods 1 and 2 in pieces: January's stored closing opens February, transfers on both
// sides, the void bill nowhere; a later period opens with the current one carried forward; the
// refusals.
TEST_F(SummaryReportTest, GoodsReceiptAndIssueSummary) {
    ReportFindWindow* f = makeGoodsSumWindow(reportEnv(), nullptr);
    reportframe::CriteriaPanel* p = f->panel();
    // the periods start at the current one (February, after January's closing)
    EXPECT_EQ(p->month(0)->value(), 2024);
    EXPECT_EQ(p->month(1)->value(), 2);
    p->month(1)->setValue(1);
    ASSERT_TRUE(f->runQuery());
    ReportResultWindow* w = f->resultWindow();
    auto rows = [&] {
        QStringList out;
        for (int r = 0; r < w->model()->rowCount(); ++r)
            out << cells(*w, r, 1, 3) + u' ' + cells(*w, r, 6, 7) + QStringLiteral(" | ") +
                       cells(*w, r, 8, 10) + QStringLiteral(" | ") + cells(*w, r, 11, 13) +
                       QStringLiteral(" | ") + cells(*w, r, 14, 16) + QStringLiteral(" | ") +
                       cells(*w, r, 17, 19);
        return out;
    };
    EXPECT_EQ(rows(), (QStringList{"2024/1/A1 W1/片 | // | 100/18.00/1800 | 30/18.00/540 | 70/18.00/1260",
                                   "2024/2/A1 W1/片 | 70/18.00/1260 | // | 20/18.00/360 | 50/18.00/900",
                                   "2024/2/A1 W2/片 | // | 30/18.00/540 | 20/18.00/360 | 10/18.00/180",
                                   "2024/2/A10 W1/片 | // | 50/19.80/990 | // | 50/19.80/990"}));
    EXPECT_EQ(w->context().reportId, 101);

    // March, after the current period: it opens with February's opening and movements
    const qint64 g5 = save(1, QDate(2024, 3, 5), {{QStringLiteral("fstockid1"), kv::Value(w1)}},
                           {a1, "1", "10", "3.6", "180"});
    ASSERT_GT(g5, 0);
    for (int i : {1, 3}) p->month(i)->setValue(3);
    ASSERT_TRUE(f->runQuery());
    EXPECT_EQ(rows(), (QStringList{"2024/3/A1 W1/片 | 50/18.00/900 | 10/18.00/180 | // | 60/18.00/1080",
                                   "2024/3/A1 W2/片 | 10/18.00/180 | // | // | 10/18.00/180",
                                   "2024/3/A10 W1/片 | 50/19.80/990 | // | // | 50/19.80/990"}));

    // the item range takes the codes that begin with its bounds
    setRange(p, Criterion::Item, "A10", "A10");
    ASSERT_TRUE(f->runQuery());
    EXPECT_EQ(w->model()->rowCount(), 1);
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();

    // period 2 to 1 of one year, and an empty period box
    p->month(1)->setValue(2);
    p->month(3)->setValue(1);
    EXPECT_FALSE(f->runQuery());
    ASSERT_EQ(box.shown().size(), 1);
    EXPECT_EQ(box.last(), QStringLiteral("请按从小到大的顺序输入！"));
    EXPECT_EQ(box.shown().last().icon, QMessageBox::Critical);
    p->month(3)->clear();
    EXPECT_FALSE(f->runQuery());
    EXPECT_EQ(box.last(), QStringLiteral("年份和期间必须是整数!"));
    EXPECT_EQ(w->model()->rowCount(), 1);  // the rows shown stay
    closeFind(f);
}

// An in-amount of 999,999,999,999.999999, the largest an account set holds (PostgreSQL holds 12 whole
// digits, SQLite 9), shows rounded to cents as a figure, and so do its closing and its price.
TEST_F(SummaryReportTest, TheLargestAmountShowsRoundedAsAFigure) {
    if (!kvtest::onPostgres()) GTEST_SKIP() << "SQLite stores 9 whole digits";
    const int big = rawItem("BIG", 1, "0");
    rawBill(bills::kFinishedReceipt, QDate(2024, 2, 3), 0, 1, {{big, "0", "1", "0", "999999999999.999999"}});
    ASSERT_EQ(
        kv::Decimal::fromVariant(db.scalar("SELECT famount FROM icstockbillentry WHERE fitemid = ?", {big}))
            .toString(),
        QStringLiteral("999999999999.999999"));
    ReportFindWindow* f = makeGoodsSumWindow(reportEnv(), nullptr);
    setRange(f->panel(), Criterion::Item, "BIG", "BIG");
    ASSERT_TRUE(f->runQuery());
    ReportResultWindow* w = f->resultWindow();
    ASSERT_EQ(w->model()->rowCount(), 1);
    // quantity, price and amount received and held at the end, as the grid shows them
    QStringList shown;
    for (int c : {11, 12, 13, 17, 18, 19}) shown << w->model()->shown(0, c);
    EXPECT_EQ(shown.join(u'/'), QStringLiteral("1/1,000,000,000,000/1,000,000,000,000.00/1/1,000,000,000,000/"
                                               "1,000,000,000,000.00"));
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
    closeFind(f);
}

// The one quantity of raw materials is their quantity in the item's own unit; a unit without a
// factor stops the report with the item and the unit. The code range is kept for the next opening.
TEST_F(SummaryReportTest, GoodsSummaryUnitsAndKeptRange) {
    db.exec(
        "INSERT INTO tblMeasureUnit (fitemid, fNumber, fName, fXS) VALUES (901, 'kg', '千克', 1), "
        "(902, 't', '吨', 1000), (903, 'x', '箱', 0)");
    const int r1 = rawItem("R1", 2, "0", 901);
    rawBill(7, QDate(2024, 2, 3), 0, 1,
            {{r1, "0", "0", "0", "300", "2", 902},
             {r1, "0", "0", "0", "50", "500", 901},
             {r1, "0", "0", "0", "10", "7", 0}});
    ReportFindWindow* f = makeGoodsSumWindow(reportEnv(), nullptr);
    setRange(f->panel(), Criterion::Item, "R", "R1");
    ASSERT_TRUE(f->runQuery());
    ReportResultWindow* w = f->resultWindow();
    ASSERT_EQ(w->model()->rowCount(), 1);
    EXPECT_EQ(cells(*w, 0, 3, 3) + u' ' + cells(*w, 0, 7, 7) + u' ' + cells(*w, 0, 11, 13),
              QStringLiteral("R1 千克 2507/0.14/360"));  // 2 t + 500 kg + 7 without a unit

    // an item without a default unit counts in the unit of factor 1: 2 t and 500 kg are not 502
    const int r2 = rawItem("R2", 2, "0");
    rawBill(7, QDate(2024, 2, 3), 0, 1,
            {{r2, "0", "0", "0", "200", "2", 902}, {r2, "0", "0", "0", "50", "500", 901}});
    setRange(f->panel(), Criterion::Item, "R2", "R2");
    ASSERT_TRUE(f->runQuery());
    ASSERT_EQ(w->model()->rowCount(), 1);
    EXPECT_EQ(cells(*w, 0, 3, 3) + u' ' + cells(*w, 0, 11, 11), QStringLiteral("R2 2500"));
    setRange(f->panel(), Criterion::Item, "R", "R1");

    rawBill(7, QDate(2024, 2, 4), 0, 1, {{r1, "0", "0", "0", "1", "1", 903}});
    EXPECT_FALSE(f->runQuery());
    EXPECT_EQ(box.texts(),
              QStringList{QStringLiteral("物料[R1]的计量单位[箱]没有换算系数,无法换算为默认计量单位!")});
    EXPECT_EQ(w->model()->rowCount(), 1);
    f->unload();
    flushDeletes();

    const kv::IniFile ini(reportEnv().values.settingsFile());
    EXPECT_EQ(ini.read(QStringLiteral("ReportA05"), QStringLiteral("R01")), QStringLiteral("R"));
    ReportFindWindow* again = makeGoodsSumWindow(reportEnv(), nullptr);
    EXPECT_EQ(again->panel()->codeRange(Criterion::Item)->range().to, QStringLiteral("R1"));
    again->unload();
    flushDeletes();
}

// 存货存量比较表: A1 at 60 above its 55, A10 at 50 below its 60; the state boxes choose the rows; the
// criteria window per item and per batch, and "只显示不足与超出物料".
TEST_F(SummaryReportTest, StockLevelComparison) {
    ReportFindWindow* f = makeNoticeWindow(reportEnv(), nullptr);
    ReportResultWindow* w = f->resultWindow();
    auto* bar = w->findChild<NoticeBar*>();
    ASSERT_NE(bar, nullptr);
    auto rows = [&] {
        QStringList out;
        for (int r = 0; r < w->model()->rowCount(); ++r)
            out << cells(*w, r, 1, 1) + u' ' + cells(*w, r, 4, 10);
        return out;
    };
    ASSERT_TRUE(bar->runQuery());
    EXPECT_EQ(rows(), (QStringList{"A1 /20/55/60/5//片", "A10 /60/200/50//10/片", "合计 ///110/5/10/"}));
    EXPECT_TRUE(w->grid()->isColumnHidden(4));
    EXPECT_EQ(w->context().reportId, 64);
    EXPECT_EQ(w->headingLine()->text(), QStringLiteral("货品代码: 全部"));
    auto tick = [&](bool s, bool e, bool n) {
        bar->panel()->check(Criterion::Short)->setChecked(s);
        bar->panel()->check(Criterion::Excess)->setChecked(e);
        bar->panel()->check(Criterion::Normal)->setChecked(n);
        EXPECT_TRUE(bar->runQuery());
        return rows();
    };
    EXPECT_EQ(tick(true, false, false), (QStringList{"A10 /60/200/50//10/片", "合计 ///50//10/"}));
    EXPECT_TRUE(tick(false, false, false).isEmpty());
    EXPECT_TRUE(tick(false, false, true).isEmpty());
    // at the maximum is normal
    db.exec("UPDATE ICItem SET fMaxQty = 60 WHERE fitemid = ?", {a1});
    EXPECT_EQ(tick(false, false, true), (QStringList{"A1 /20/60/60///片", "合计 ///60///"}));

    // the criteria window: per item (64, the stock totalled), per batch (65, the batch shown)
    setRange(f->panel(), Criterion::Item, "A1", "A1");
    ASSERT_TRUE(f->runQuery());
    EXPECT_EQ(rows(), (QStringList{"A1 /20/60/60///片", "A10 /60/200/50//10/片", "合计 ///110///"}));
    EXPECT_EQ(w->headingLine()->text(), QStringLiteral("货品代码:A1--A1"));
    f->panel()->check(Criterion::OnlyOff)->setChecked(true);
    ASSERT_TRUE(f->runQuery());
    EXPECT_EQ(rows(), (QStringList{"A10 /60/200/50//10/片", "合计 ///50///"}));
    f->panel()->check(Criterion::OnlyOff)->setChecked(false);
    f->panel()->check(Criterion::Batch)->setChecked(true);
    ASSERT_TRUE(f->runQuery());
    EXPECT_EQ(w->context().reportId, 65);
    EXPECT_FALSE(w->grid()->isColumnHidden(4));
    EXPECT_EQ(rows().size(), 3);
    f->unload();
    flushDeletes();
    const kv::IniFile ini(reportEnv().values.settingsFile());
    EXPECT_EQ(ini.read(QStringLiteral("ReportA02"), QStringLiteral("R03")), QStringLiteral("1"));
    EXPECT_EQ(ini.read(QStringLiteral("ReportA02"), QStringLiteral("R04")), QStringLiteral("0"));
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
}

// An item without stock is short by its minimum; a raw material's stock in another unit counts in the
// item's unit, and one without a factor stops the comparison by name.
TEST_F(SummaryReportTest, StockLevelsOfRawMaterials) {
    db.exec(
        "INSERT INTO tblMeasureUnit (fitemid, fNumber, fName, fXS) VALUES (901, 'kg', '千克', 1), "
        "(902, 't', '吨', 1000), (903, 'x', '箱', 0)");
    const int r1 = rawItem("R1", 2, "0", 901);
    const int r2 = rawItem("R2", 2, "0", 901);
    db.exec("UPDATE ICItem SET fMinQty = 3000, fMaxQty = 9000 WHERE fitemid = ?", {r1});
    db.exec("UPDATE ICItem SET fMinQty = 5 WHERE fitemid = ?", {r2});
    auto stockLine = [&](int item, const char* batch, int unit, const char* qty) {
        db.exec(
            "INSERT INTO tblTimeStock (fstockid, fitemid, fstockplaceid, fbatchno, fsb, fsf, fdj, funitid, "
            "fqty, "
            "fqty2, fzs, fweight, famount) VALUES (?, ?, 0, ?, 0, 0, 0, ?, 0, ?, 0, 0, 1)",
            {w1, item, QString::fromLatin1(batch), unit, kv::Decimal::parse(QString::fromLatin1(qty))});
    };
    stockLine(r1, "P1", 902, "2");
    stockLine(r1, "P2", 901, "500");
    ReportFindWindow* f = makeNoticeWindow(reportEnv(), nullptr);
    ReportResultWindow* w = f->resultWindow();
    auto* bar = w->findChild<NoticeBar*>();
    setRange(bar->panel(), Criterion::Item, "R", "R9");
    ASSERT_TRUE(bar->runQuery());
    auto rows = [&] {
        QStringList out;
        for (int r = 0; r < w->model()->rowCount(); ++r)
            out << cells(*w, r, 1, 1) + u' ' + cells(*w, r, 4, 10);
        return out;
    };
    EXPECT_EQ(rows(), (QStringList{"R1 /3000/9000/2500//500/千克", "R2 /5////5/千克", "合计 ///2500//505/"}));
    setRange(f->panel(), Criterion::Item, "R1", "R1");
    f->panel()->check(Criterion::Batch)->setChecked(true);
    ASSERT_TRUE(f->runQuery());
    EXPECT_EQ(rows(), (QStringList{"R1 P1/3000/9000/2000//1000/千克", "R1 P2/3000/9000/500//2500/千克",
                                   "合计 ///2500///"}));
    stockLine(r2, "", 903, "1");
    EXPECT_FALSE(bar->runQuery());
    EXPECT_EQ(box.texts(),
              QStringList{QStringLiteral("物料[R2]的计量单位[箱]没有换算系数,无法换算为默认计量单位!")});
    f->panel()->check(Criterion::Batch)->setChecked(false);
    f->unload();
    flushDeletes();
}

// The templates print their rows, their criteria and the user; 101 grid-prints; export.
TEST_F(SummaryReportTest, TemplatesPrint) {
    ReportResultWindow* bill = makeBillSummaryWindow(reportEnv(), nullptr);
    auto* bar = bill->findChild<BillSummaryBar*>();
    bar->panel()->date(0)->setDate(QDate(2024, 2, 1));
    bar->panel()->date(1)->setDate(QDate(2024, 2, 29));
    ASSERT_TRUE(bar->runQuery());
    expectAll(printedText(bill, QStringLiteral("62.pdf")),
              {"收发单据汇总表", "起始日期:", "2024-02-01", "截止日期:", "2024-02-29", "物料代码:", "全部",
               "胡桃木地板", "合计", "53.12", "1,530", "制表人:", "管理员"});
    bill->close();
    flushDeletes();

    ReportFindWindow* team =
        setDates(makeTeamOutputWindow(reportEnv(), nullptr), QDate(2024, 1, 1), QDate(2024, 2, 1));
    setRange(team->panel(), Criterion::Team, "D01", "D01");
    ASSERT_TRUE(team->runQuery());
    expectAll(
        printedText(team->resultWindow(), QStringLiteral("100.pdf")),
        {"部门产量汇总表", "2024-01", "2024-02", "班组代码:", "D01--D01", "一班(小计)", "2,790", "管理员"});
    EXPECT_TRUE(exportTo(team->resultWindow(), QStringLiteral("team.xlsx")));
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("导出成功!")});
    closeFind(team);

    ReportFindWindow* receipts =
        setDates(makeReceiptSummaryWindow(reportEnv(), nullptr), QDate(2024, 1, 1), QDate(2024, 2, 1));
    ASSERT_TRUE(receipts->runQuery());
    expectAll(printedText(receipts->resultWindow(), QStringLiteral("110.pdf")),
              {"入库汇总表", "2024-01", "物料代码:", "全部", "橡木地板", "合计", "2,790", "管理员"});
    closeFind(receipts);

    ReportFindWindow* notice = makeNoticeWindow(reportEnv(), nullptr);
    ASSERT_TRUE(notice->runQuery());
    expectAll(printedText(notice->resultWindow(), QStringLiteral("64.pdf")),
              {"存量比较表", "货品代码:", "全部", "胡桃木地板", "110", "管理员"});
    closeFind(notice);

    ReportFindWindow* goods = makeGoodsSumWindow(reportEnv(), nullptr);
    ASSERT_TRUE(goods->runQuery());
    expectAll(printedText(goods->resultWindow(), QStringLiteral("101.pdf")),
              {"存货收发汇总表", "期初结存", "胡桃木地板", "1,260"});
    closeFind(goods);
}

// The entry methods check their codes and rights, then open their windows: the bill summary and
// the comparison modally with their own criteria, the others through their criteria windows; the
// per-batch comparison runs at once.
TEST_F(SummaryReportTest, EntryMethodsOpenTheirWindows) {
    userWith({});
    clsReport lib(&db);
    // a user without R09, R13, R05, R11 and R07: every entry method refuses and nothing opens
    QStringList refusedButOpened;
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [&refusedButOpened] {
        if (QWidget* m = QApplication::activeModalWidget()) {
            refusedButOpened << m->objectName();
            m->close();
        }
    });
    guard.start(10);
    EXPECT_FALSE(lib.goodsBillInOutSum(QString::fromLatin1(kBillSumCode)));
    EXPECT_FALSE(lib.report1(QString::fromLatin1(kSummaryCode)));
    EXPECT_FALSE(lib.report3(QString::fromLatin1(kSummaryCode)));
    EXPECT_FALSE(lib.goodsInOutSum());
    EXPECT_FALSE(lib.goodsNotice(QString::fromLatin1(kNoticeCode)));
    EXPECT_FALSE(lib.goodsNotice2());
    guard.stop();
    EXPECT_TRUE(refusedButOpened.isEmpty()) << refusedButOpened.join(u' ').toStdString();
    EXPECT_EQ(visibleWindow<ReportResultWindow>(QStringLiteral("frmNoticeResult")), nullptr);
    EXPECT_EQ(box.texts(), QStringList(6, QStringLiteral("您无此权限！请与系统管理员联系")));
    box.clear();
    EXPECT_FALSE(lib.goodsBillInOutSum(QStringLiteral("kvbillsum-a245")));
    EXPECT_TRUE(box.texts().isEmpty());

    kv::session().isAdmin = true;
    QStringList opened;
    for (const char* name :
         {"frmGoodsBillSumResult", "frmFind1", "frmFind3", "frmGoodsSumFind", "frmNoticeResult"})
        whenModal(QString::fromLatin1(name), [&opened](QWidget* w) {
            opened << w->objectName() + u':' + w->windowTitle();
            w->close();
        });
    lib.goodsBillInOutSum(QString::fromLatin1(kBillSumCode));
    lib.report1(QString::fromLatin1(kSummaryCode));
    lib.report3(QString::fromLatin1(kSummaryCode));
    lib.goodsInOutSum();
    lib.goodsNotice(QString::fromLatin1(kNoticeCode));
    flushDeletes();
    EXPECT_EQ(opened, (QStringList{"frmGoodsBillSumResult:收发单据汇总表", "frmFind1:班组产量汇总表",
                                   "frmFind3:入库汇总表", "frmGoodsSumFind:收发汇总表",
                                   "frmNoticeResult:存货存量比较表"}));

    lib.goodsNotice2();
    ReportResultWindow* batches = visibleWindow<ReportResultWindow>(QStringLiteral("frmNoticeResult"));
    ASSERT_NE(batches, nullptr);
    EXPECT_EQ(batches->context().reportId, 65);
    EXPECT_EQ(batches->model()->rowCount(), 3);  // A1 (both warehouses in one batch), A10, 合计
    batches->close();
    flushDeletes();
    for (const char* m :
         {"goodsBillInOutSum", "goodsInOutSum", "goodsNotice", "goodsNotice2", "report1", "report3"})
        EXPECT_TRUE(clsReport::methodsWithWindows().contains(QString::fromLatin1(m))) << m;
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
}
