/*
 * Tests the stock balance reports, both the summary with five measures and the reports with one
 * quantity, against one set of bills for A1 and A10 in January and February 2024. A test sets
 * dates and boxes on a criteria window, runs it, turns the result grid into short texts and
 * compares these with literal rows. Later runs of a criteria window refill the same result window,
 * so a pointer to it stays usable. Tests that drill close the drill windows before the next drill,
 * as they count the open ones. Message boxes are collected in box and checked there.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <functional>

#include "common/inifile.h"
#include "common/msgbox.h"
#include "common/spreadsheet/spreadsheet.h"
#include "reports/stock/balancereport.h"
#include "reports/stock/clsreport.h"
#include "reports/stock/inoutreport.h"
#include "reports/testsupport/reportwindowtest.h"
#include "reports/testsupport/stockreportfixture.h"

using reportframe::Criterion;

using namespace stockreport;
using reportframe::ReportFindWindow;
using reportframe::ReportResultWindow;

using namespace reporttest;

class BalanceReportTest : public reporttest::StockReportFixture {
protected:
    ReportFindWindow* summary(const QDate& from, const QDate& to, bool perStock = false) {
        ReportFindWindow* f = setDates(makeBalanceSummaryWindow(reportEnv(), nullptr), from, to);
        // Set in both cases, so the rows do not depend on how the box stands when the window
        // opens.
        f->panel()->check(Criterion::PerStock)->setChecked(perStock);
        return f;
    }
    // `to` counts for DateRange alone; for the other kinds the callers pass an empty date.
    // Transfers and stocktaking are ticked here, so T1 and P1 enter the rows unless a test unticks
    // them.
    ReportFindWindow* oneQuantity(InOutKind kind, const QDate& from, const QDate& to, bool perStock) {
        ReportFindWindow* f = makeInOutWindow(reportEnv(), kind, nullptr);
        f->panel()->date(0)->setDate(from);
        if (kind == InOutKind::DateRange) f->panel()->date(1)->setDate(to);
        f->panel()->check(Criterion::PerStock)->setChecked(perStock);
        f->panel()->check(Criterion::Transfers)->setChecked(true);
        f->panel()->check(Criterion::Adjustments)->setChecked(true);
        return f;
    }

    // A summary row: "warehouse code | opening | receipts | issues | closing", each group
    // boxes/pieces/m²/price/amount as stored.
    static QString summaryRow(const ReportResultWindow& w, int r) {
        // Five neighbouring columns from base on; a group with nothing stored reads "////".
        auto group = [&](int base) { return cells(w, r, base, base + 4); };
        QString head = w.model()->stored(r, balancecol::kNumber);
        // A hidden warehouse column stays out of the head. On subtotals and totals the column is
        // shown but empty, which leaves the leading blank in texts such as " A1".
        if (!w.grid()->isColumnHidden(balancecol::kStock))
            head = w.model()->stored(r, balancecol::kStock) + u' ' + head;
        return QStringList{head, group(balancecol::kOpening), group(balancecol::kIn), group(balancecol::kOut),
                           group(balancecol::kClosing)}
            .join(QStringLiteral(" | "));
    }
    static QStringList summaryRows(const ReportResultWindow& w) {
        QStringList out;
        for (int r = 0; r < w.model()->rowCount(); ++r) out << summaryRow(w, r);
        return out;
    }
    // A one-quantity row: "warehouse code opening|receipts|issues|closing".
    static QStringList quantityRows(const ReportResultWindow& w) {
        QStringList out;
        for (int r = 0; r < w.model()->rowCount(); ++r) {
            QStringList q;
            for (int c = inoutcol::kOpening; c < inoutcol::kOpening + 4; ++c) q << w.model()->stored(r, c);
            QString head = w.model()->stored(r, inoutcol::kNumber);
            // A row without an item code takes the text of its day column as its head.
            if (head.isEmpty()) head = w.model()->stored(r, inoutcol::kDay);
            if (!w.grid()->isColumnHidden(inoutcol::kStock))
                head = w.model()->stored(r, inoutcol::kStock) + u' ' + head;
            out << head + u' ' + q.join(u'|');
        }
        return out;
    }
    // A detail row as "date caption | in boxes/pieces/m²/price/amount | out ...".
    static QStringList detailRows(const ReportResultWindow& w) {
        QStringList out;
        for (int r = 0; r < w.model()->rowCount(); ++r) {
            // Receipts stand in columns 8 to 12 and issues in 13 to 17.
            auto group = [&](int base) { return cells(w, r, base, base + 4); };
            out << QStringList{w.model()->stored(r, 1), w.model()->stored(r, 3), group(8), group(13)}.join(
                QStringLiteral(" | "));
        }
        return out;
    }

    // Collects the texts of the message boxes shown during a test. They add up until clear(), so a
    // comparison with texts() also proves that no other message came.
    kv::MsgBoxScript box;
};

// February per item (68): A1 from January's 70 pieces, T1 on both sides, P1 among the receipts, X2
// among the issues, V1 nowhere; the total equals current stock; column 2 hidden.
TEST_F(BalanceReportTest, FebruaryPerItem) {
    ReportFindWindow* f = summary(QDate(2024, 2, 1), QDate(2024, 2, 29));
    ASSERT_TRUE(f->runQuery());
    ReportResultWindow* w = f->resultWindow();
    // A1 in pieces: 70 + 30 - 40 = 60, where T1 puts 20 on both sides, P1 adds 10 and X2 takes 20.
    // The price is the amount by m², 1080 / 21.6 = 50, and the total row leaves it blank.
    EXPECT_EQ(summaryRows(*w),
              (QStringList{
                  "A1 | 7/70/25.2/50/1260 | 3/30/10.8/50/540 | 4/40/14.4/50/720 | 6/60/21.6/50/1080",
                  "A10 | //// | 5/50/18/55/990 | //// | 5/50/18/55/990",
                  "合计 | 7/70/25.2//1260 | 8/80/28.8//1530 | 4/40/14.4//720 | 11/110/39.6//2070",
              }));
    EXPECT_EQ(w->context().reportId, 68);
    EXPECT_TRUE(w->grid()->isColumnHidden(balancecol::kStock));
    EXPECT_EQ(w->model()->kind(2), reportframe::RowKind::Total);
    // the total's closing is current stock
    kv::Rows q = db.exec(
        "SELECT round(sum(fqty), 6), round(sum(fzs), 6), round(sum(fweight), 6), round(sum(famount), 6) FROM "
        "tblTimeStock");
    ASSERT_TRUE(q.next());
    QStringList stock;
    for (int i = 0; i < 4; ++i) stock << kv::decimalAt(q, i).toString();
    // The closing group of the total row without its blank price. Rounding to six places in the
    // query keeps sums of fractions comparable as text.
    EXPECT_EQ(stock.join(u'/'), QStringLiteral("11/110/39.6/2070"));
    EXPECT_EQ(w->headingLine()->text(),
              QStringLiteral("起始日期: 2024-02-01 截止日期：2024-02-29\r\n物料代码: 全部  仓库代码: 全部"));

    // from the 10th of January to the 15th of February: the opening from G1 alone, nothing stored
    // for January; X1 and T1 out among the issues; no A10 (G2 is of the 18th)
    setDates(f, QDate(2024, 1, 10), QDate(2024, 2, 15));
    ASSERT_TRUE(f->runQuery());
    // X1 takes 30 pieces and T1 20, so A1 closes at 100 + 30 - 50 = 80; X2 of the 20th lies past
    // the end of the run.
    EXPECT_EQ(summaryRows(*w),
              (QStringList{
                  "A1 | 10/100/36/50/1800 | 3/30/10.8/50/540 | 5/50/18/50/900 | 8/80/28.8/50/1440",
                  "合计 | 10/100/36//1800 | 3/30/10.8//540 | 5/50/18//900 | 8/80/28.8//1440",
              }));

    // a start after the end is refused
    f->panel()->date(0)->setDate(QDate(2024, 2, 16));
    // The end is still the 15th, so the start lies one day after it. The run returns false, and
    // its refusal is the one message of this test.
    EXPECT_FALSE(f->runQuery());
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("起始日期应小于或等于截止日期!")});
    closeFind(f);
}

// Per warehouse (69): W1 and W2 of A1 with the subtotal after them (closing boxes as the running
// count), A10's warehouse and subtotal; the total over the warehouse rows as per item.
TEST_F(BalanceReportTest, FebruaryPerWarehouse) {
    ReportFindWindow* f = summary(QDate(2024, 2, 1), QDate(2024, 2, 29), true);
    ASSERT_TRUE(f->runQuery());
    ReportResultWindow* w = f->resultWindow();
    // T1 moves 20 pieces from W1 to W2, an issue for the one and a receipt for the other. W1
    // closes at 70 - 20 = 50 and W2 at 30 - 20 = 10, which the subtotal adds to 60. The total's
    // receipts are 30 + 50 = 80 pieces, so the subtotals are not counted a second time.
    EXPECT_EQ(summaryRows(*w),
              (QStringList{
                  "W1 A1 | 7/70/25.2/50/1260 | //// | 2/20/7.2/50/360 | 5/50/18/50/900",
                  "W2 A1 | //// | 3/30/10.8/50/540 | 2/20/7.2/50/360 | 1/10/3.6/50/180",
                  " A1 | 7/70/25.2/50/1260 | 3/30/10.8/50/540 | 4/40/14.4/50/720 | 6/60/21.6/50/1080",
                  "W1 A10 | //// | 5/50/18/55/990 | //// | 5/50/18/55/990",
                  " A10 | //// | 5/50/18/55/990 | //// | 5/50/18/55/990",
                  " 合计 | 7/70/25.2//1260 | 8/80/28.8//1530 | 4/40/14.4//720 | 11/110/39.6//2070",
              }));
    EXPECT_EQ(w->context().reportId, 69);
    EXPECT_EQ(w->model()->kind(2), reportframe::RowKind::Subtotal);
    // The type column tells the two kinds of row apart: 2000 on this subtotal, 1000 on the
    // warehouse row below.
    EXPECT_EQ(w->model()->stored(2, balancecol::kType), QStringLiteral("2000"));
    EXPECT_EQ(w->model()->stored(0, balancecol::kType), QStringLiteral("1000"));

    // the same item row per item as its subtotal per warehouse
    ReportFindWindow* g = summary(QDate(2024, 2, 1), QDate(2024, 2, 29));
    ASSERT_TRUE(g->runQuery());
    // The subtotal's head begins with its empty warehouse and a blank, so the per-item row gets a
    // blank in front before the two are compared.
    EXPECT_EQ(QStringLiteral(" ") + summaryRow(*g->resultWindow(), 0), summaryRow(*w, 2));
    closeFind(g);
    closeFind(f);
}

// The drill lists exactly the lines of the row: an item row its item's lines of the run's days, a
// warehouse row only that warehouse's, a subtotal the item's; the total opens nothing.
TEST_F(BalanceReportTest, DrillsListTheRowsLines) {
    ReportFindWindow* f = summary(QDate(2024, 2, 1), QDate(2024, 2, 29));
    ASSERT_TRUE(f->runQuery());
    ReportResultWindow* w = f->resultWindow();
    w->grid()->setCurrentIndex(w->model()->index(0, 3));
    // The current cell chooses the row. The drill goes through the menu action here and through
    // drill() further down, so both ways are covered.
    w->action(QStringLiteral("MenuDrill"))->trigger();
    ASSERT_EQ(drillWindows().size(), 1);
    ReportResultWindow* d = drillWindows().first();
    // T1 gives two lines, one for its receiving and one for its issuing side. The sums, 30 pieces
    // in and 40 out, are A1's receipts and issues in the summary.
    EXPECT_EQ(detailRows(*d), (QStringList{"2024-02-10 | 调拨单 | 2/20/7.2/50/360 | ////",
                                           "2024-02-10 | 调拨单 | //// | 2/20/7.2/50/360",
                                           "2024-02-15 | 盘点单 | 1/10/3.6/50/180 | ////",
                                           "2024-02-20 | 销售出库单 | //// | 2/20/7.2/50/360",
                                           "合计 |  | 3/30/10.8/50/540 | 4/40/14.4/50/720"}));
    // the heading names the drill's rows: A1 alone, where the summary's reads 全部
    EXPECT_EQ(w->headingLine()->text(),
              QStringLiteral("起始日期: 2024-02-01 截止日期：2024-02-29\r\n物料代码: 全部  仓库代码: 全部"));
    EXPECT_EQ(
        d->headingLine()->text(),
        QStringLiteral("起始日期: 2024-02-01  截止日期: 2024-02-29 物料代码:A1--A1\r\n 仓库代码： 全部  "
                       "库位代码： 全部"));
    // A drill window takes its rows from the summary row it was opened on, and its filter action
    // is hidden.
    EXPECT_FALSE(d->action(QStringLiteral("Filter"))->isVisible());
    EXPECT_EQ(w->action(QStringLiteral("MenuDrill"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    closeDrills();

    // the total row opens nothing
    drillCell(w, 2, 3);
    // Row 2 is the total after A1 and A10. The list can be empty because the earlier drill was
    // closed first.
    EXPECT_TRUE(drillWindows().isEmpty());

    f->panel()->check(Criterion::PerStock)->setChecked(true);
    ASSERT_TRUE(f->runQuery());
    w->grid()->setCurrentIndex(w->model()->index(1, 3));  // W2 (code 02) A1
    w->drill();
    ASSERT_EQ(drillWindows().size(), 1);
    // T1's issuing side belongs to W1 and is absent here, so the issues come to 20 pieces and not
    // 40, the same as in the W2 row itself.
    EXPECT_EQ(detailRows(*drillWindows().first()),
              (QStringList{"2024-02-10 | 调拨单 | 2/20/7.2/50/360 | ////",
                           "2024-02-15 | 盘点单 | 1/10/3.6/50/180 | ////",
                           "2024-02-20 | 销售出库单 | //// | 2/20/7.2/50/360",
                           "合计 |  | 3/30/10.8/50/540 | 2/20/7.2/50/360"}));
    EXPECT_EQ(
        drillWindows().first()->headingLine()->text(),
        QStringLiteral("起始日期: 2024-02-01  截止日期: 2024-02-29 物料代码:A1--A1\r\n 仓库代码：02--02  "
                       "库位代码： 全部"));
    closeDrills();
    w->grid()->setCurrentIndex(w->model()->index(2, 3));  // A1's subtotal
    w->drill();
    ASSERT_EQ(drillWindows().size(), 1);
    // Four lines and the total, as for the per-item row: both sides of T1, then P1 and X2.
    EXPECT_EQ(drillWindows().first()->model()->rowCount(), 5);
    closeDrills();
    // A message shown by one of the runs or drills above would turn up here, and its text is
    // printed when the check fails.
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
    closeFind(f);
}

// 本期未发生不显示 tests every measure: a row moved in amount alone stays; a row without movement goes.
TEST_F(BalanceReportTest, HideRulesTestEveryMeasure) {
    ReportFindWindow* f = summary(QDate(2024, 2, 19), QDate(2024, 2, 29));
    f->panel()->check(Criterion::NoMovement)->setChecked(true);
    ASSERT_TRUE(f->runQuery());
    ReportResultWindow* w = f->resultWindow();
    // The opening on the 19th is 70 + 30 - 20 = 80 pieces, and X2 takes 20. A10 holds 50 but does
    // not move, so its row goes, and the total adds up the rows that are left: 80, not 130.
    EXPECT_EQ(summaryRows(*w),
              (QStringList{"A1 | 8/80/28.8/50/1440 | //// | 2/20/7.2/50/360 | 6/60/21.6/50/1080",
                           "合计 | 8/80/28.8//1440 | //// | 2/20/7.2//360 | 6/60/21.6//1080"}));

    // A line without boxes, pieces or m² but with an amount of 10: a rule that looked at
    // quantities alone would drop A10.
    save(6, QDate(2024, 2, 25), {{QStringLiteral("fstockid1"), kv::Value(w1)}}, {a10, "0", "0", "0", "10"});
    ASSERT_TRUE(f->runQuery());
    // The closing price follows from the new amount: (990 + 10) / 18 = 55.56 after rounding, while
    // the quantities stay as they were.
    EXPECT_EQ(summaryRows(*w).value(1),
              QStringLiteral("A10 | 5/50/18/55/990 | ////10 | //// | 5/50/18/55.56/1000"));

    // 结余为零不显示: nothing holds 0
    f->panel()->check(Criterion::NoMovement)->setChecked(false);
    f->panel()->check(Criterion::ZeroBalance)->setChecked(true);
    ASSERT_TRUE(f->runQuery());
    // A1, A10 and the total. A1 closes at 60 pieces and A10 at 50, so neither is hidden; the
    // movement box was unticked to test this one alone.
    EXPECT_EQ(w->model()->rowCount(), 3);
    closeFind(f);
}

// Template 68 prints the dates in place of header item 3's text, the ranges behind items 2 and 4,
// 23 fields a record; 69 takes 24. Export and frozen columns under "ReportA7".
TEST_F(BalanceReportTest, PrintExportAndFrozenColumns) {
    ReportFindWindow* f = summary(QDate(2024, 2, 1), QDate(2024, 2, 29));
    ASSERT_TRUE(showRun(f));
    ReportResultWindow* w = f->resultWindow();
    const reportframe::PrintRequest req = w->printRequest();
    EXPECT_EQ(req.reportId, 68);
    // value(0) gives an empty row when there is none, so the size check fails instead of stopping
    // the program.
    EXPECT_EQ(req.table.rows.value(0).size(), 23);
    const QString pdf = scratch(QStringLiteral("summary.pdf"));
    ASSERT_TRUE(w->printToPdf(pdf));
    const QString text = pdfText(pdf);
    // The page prints 2,070 with a thousands separator, where the model stores 2070.
    for (const char* s : {"收发存汇总表", "起始日期:2024-02-01 至 2024-02-29", "物料代码: 全部",
                          "仓库代码: 全部", "胡桃木地板", "合计", "2,070", "管理员"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s;

    EXPECT_TRUE(exportTo(w, QStringLiteral("summary.xlsx")));
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("导出成功!")});
    const auto book = kv::Workbook::open(scratch(QStringLiteral("summary.xlsx")));
    ASSERT_TRUE(book);
    const auto sheet = book->sheet(0);
    ASSERT_TRUE(sheet);
    // The sheet's rows 0 and 1 are the two heading lines, the group above its columns. The data
    // starts at row 2 with A1, then comes A10, and the total stands in row 4.
    EXPECT_EQ(sheet->cell(0, 3), QStringLiteral("期初结存"));
    EXPECT_EQ(sheet->cell(1, 3), QStringLiteral("箱数"));
    EXPECT_EQ(sheet->cell(2, 0), QStringLiteral("A1"));
    EXPECT_EQ(sheet->cell(4, 0), QStringLiteral("合计"));

    QString prompt;
    // The answer is set up before the trigger, because the prompt comes up while the action runs;
    // prompt receives the text that was asked.
    answerAsked(w, QStringLiteral("3"), &prompt);
    w->action(QStringLiteral("MenuLockCols"))->trigger();
    EXPECT_EQ(prompt, QStringLiteral("请输入锁定列数(整型)"));
    EXPECT_EQ(w->lockedColumns(), 3);
    closeFind(f);
    EXPECT_EQ(kv::IniFile(reportEnv().values.settingsFile())
                  .read(QStringLiteral("LockCols"), QStringLiteral("ReportA7")),
              QStringLiteral("3"));
    ReportFindWindow* again = summary(QDate(2024, 2, 1), QDate(2024, 2, 29), true);
    ASSERT_TRUE(showRun(again));
    // Nothing was asked in this window: the 3 comes from the setting that the per-item window
    // left, which both forms share.
    EXPECT_EQ(again->resultWindow()->lockedColumns(), 3);
    EXPECT_EQ(again->resultWindow()->printRequest().reportId, 69);
    // One field more than the 23 of the per-item form, so the two templates cannot stand in for
    // one another.
    EXPECT_EQ(again->resultWindow()->printRequest().table.rows.value(0).size(), 24);
    closeFind(again);
}

// The one-quantity reports with transfers and stocktaking ticked, in pieces: the daily report of
// the 10th per warehouse and per item (67, 66), the date range of February (70) and the older
// summary of the period that holds the 20th (grid printing under 133).
TEST_F(BalanceReportTest, OneQuantityReports) {
    ReportFindWindow* d = oneQuantity(InOutKind::Daily, QDate(2024, 2, 10), {}, true);
    ASSERT_TRUE(d->runQuery());
    ReportResultWindow* w = d->resultWindow();
    // T1 is the day's movement: W1 goes from 70 to 50 and W2 from nothing to 20. The warehouse
    // rows have no subtotal after them here, and A10 is absent because G2 comes on the 18th.
    EXPECT_EQ(quantityRows(*w), (QStringList{"W1 A1 70||20|50", "W2 A1 |20||20", " 合计 70|20|20|70"}));
    EXPECT_EQ(w->context().reportId, 67);
    EXPECT_EQ(w->model()->stored(0, inoutcol::kDay), QStringLiteral("2024-02-10"));
    EXPECT_EQ(w->model()->stored(0, inoutcol::kUnit), QStringLiteral("片"));
    EXPECT_EQ(w->headingLine()->text(), QStringLiteral("日期: 2024-02-10\r\n物料代码: 全部  仓库代码: 全部"));
    // the drill of W2's row: T1's receiving side alone
    drillCell(w, 1, 3);
    ASSERT_EQ(drillWindows().size(), 1);
    EXPECT_EQ(
        detailRows(*drillWindows().first()),
        (QStringList{"2024-02-10 | 调拨单 | 2/20/7.2/50/360 | ////", "合计 |  | 2/20/7.2/50/360 | ////"}));
    closeDrills();
    d->panel()->check(Criterion::PerStock)->setChecked(false);
    ASSERT_TRUE(d->runQuery());
    // Per item, T1 stands on both sides and cancels out: 70 + 20 - 20 = 70.
    EXPECT_EQ(quantityRows(*w), (QStringList{"A1 70|20|20|70", "合计 70|20|20|70"}));
    EXPECT_EQ(w->context().reportId, 66);
    const reportframe::PrintRequest req = w->printRequest();
    EXPECT_EQ(req.table.rows.value(0).size(), 11);
    // The day is the third appended text and begins with a blank.
    EXPECT_EQ(req.appended.value(2), QStringLiteral(" 2024-02-10"));
    closeFind(d);

    ReportFindWindow* r = oneQuantity(InOutKind::DateRange, QDate(2024, 2, 1), QDate(2024, 2, 29), false);
    ASSERT_TRUE(r->runQuery());
    // The same pieces as in the February summary with five measures: 70 + 30 - 40 = 60 for A1 and
    // 50 for A10.
    EXPECT_EQ(quantityRows(*r->resultWindow()),
              (QStringList{"A1 70|30|40|60", "A10 |50||50", "合计 70|80|40|110"}));
    EXPECT_EQ(r->resultWindow()->context().reportId, 70);
    // Over a date range the day column stays empty; the daily report puts the day there and the
    // period report its period, such as "2024-2".
    EXPECT_EQ(r->resultWindow()->model()->stored(0, inoutcol::kDay), QString());
    // The end is still 29 February, so this start lies one day after it.
    r->panel()->date(0)->setDate(QDate(2024, 3, 1));
    EXPECT_FALSE(r->runQuery());
    EXPECT_EQ(box.last(), QStringLiteral("起始日期应小于或等于截止日期!"));
    closeFind(r);

    ReportFindWindow* p = oneQuantity(InOutKind::Period, QDate(2024, 2, 20), {}, false);
    ASSERT_TRUE(p->runQuery());
    ReportResultWindow* s = p->resultWindow();
    // The 20th stands for the whole of February: T1, P1 and G2 of earlier days are among the
    // receipts, and the rows equal those of the date range above.
    EXPECT_EQ(quantityRows(*s), (QStringList{"A1 70|30|40|60", "A10 |50||50", "合计 70|80|40|110"}));
    EXPECT_EQ(s->model()->stored(0, inoutcol::kDay), QStringLiteral("2024-2"));
    EXPECT_EQ(s->context().reportId, 133);
    const QString pdf = scratch(QStringLiteral("older.pdf"));
    ASSERT_TRUE(s->printToPdf(pdf));
    const QString text = pdfText(pdf);
    for (const char* t : {"收发存汇总表", "2024-2", "合计", "110", "共1页"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t;
    // The template table has no entry for 133, yet the PDF above has its text, so the printing did
    // not need one.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblPrintInfo WHERE ftypeid = 133").toInt(), 0);

    // unticked, transfers and stocktaking count nowhere in the period
    p->panel()->check(Criterion::Transfers)->setChecked(false);
    p->panel()->check(Criterion::Adjustments)->setChecked(false);
    ASSERT_TRUE(p->runQuery());
    // Without T1 (20 on both sides) and P1 (10 in), A1 closes at 70 - 20 = 50 and the total at 70
    // + 50 - 20 = 100.
    EXPECT_EQ(quantityRows(*s), (QStringList{"A1 70||20|50", "A10 |50||50", "合计 70|50|20|100"}));
    // disabled items are left out when 包含禁用物料 is unticked
    db.exec("UPDATE tblItem SET fIsLock = 1 WHERE fitemid = ?", {a10});
    p->panel()->check(Criterion::Locked)->setChecked(false);
    ASSERT_TRUE(p->runQuery());
    // A10 is locked by now, and its 50 pieces leave the total as well: 100 becomes 50.
    EXPECT_EQ(quantityRows(*s), (QStringList{"A1 70||20|50", "合计 70||20|50"}));
    closeFind(p);
}

// The older summary keeps its four code boxes as typed; the next opening shows them again.
TEST_F(BalanceReportTest, OlderSummaryKeepsItsCodes) {
    ReportFindWindow* p = makeInOutWindow(reportEnv(), InOutKind::Period, nullptr);
    p->panel()->codeRange(Criterion::Item)->setRange({QStringLiteral("A1"), QStringLiteral("A2")});
    p->panel()->codeRange(Criterion::Stock)->setRange({QStringLiteral("01"), QStringLiteral("02")});
    closeFind(p);
    const kv::IniFile ini(reportEnv().values.settingsFile());
    QStringList kept;
    for (const char* key : {"R01", "R02", "R03", "R04"})
        kept << ini.read(QStringLiteral("ReportA07"), QString::fromLatin1(key));
    // The warehouse pair is stored end first: R03 holds 02 and R04 holds 01, while the item pair
    // runs from start to end. Changing the order of the keys would exchange the bounds read from
    // settings files already written.
    EXPECT_EQ(kept, (QStringList{"A1", "A2", "02", "01"}));
    ReportFindWindow* again = makeInOutWindow(reportEnv(), InOutKind::Period, nullptr);
    EXPECT_EQ(again->panel()->codeRange(Criterion::Item)->box(0)->text(), QStringLiteral("A1"));
    // box(1) is the end of the range, so 02 has come back from R03 to the right side.
    EXPECT_EQ(again->panel()->codeRange(Criterion::Stock)->box(1)->text(), QStringLiteral("02"));
    EXPECT_TRUE(again->panel()->check(Criterion::Locked)->isChecked());
    closeFind(again);
}

// A raw material's lines in its default unit's terms: 2 吨 into 千克; a unit without a factor stops
// the run with a message that names the item and the unit.
TEST_F(BalanceReportTest, RawMaterialsInTheirDefaultUnit) {
    // fXS is the unit's factor: 1000 for unit 801 and 1 for unit 802. Unit 803 gets 0, which
    // counts as no factor and serves the failing run at the end.
    db.exec(
        "INSERT INTO tblMeasureUnit (fitemid, fNumber, fName, fXS) VALUES (801, 'T', '吨', 1000), (802, 'K', "
        "'千克', 1), (803, 'B', '袋', 0)");
    kv::basedata::BaseDataStore store(db);
    const int glue =
        store.addDetail(3, QStringLiteral("B1"), QStringLiteral("胶水"), {{QStringLiteral("ftype"), 2}});
    db.exec("UPDATE ICItem SET fUnitId = 802 WHERE fitemid = ?", {glue});
    // Saved with zero quantities; the UPDATE that follows puts 2 of unit 801 straight into the
    // stored line.
    const qint64 in = save(7, QDate(2024, 2, 12), {{QStringLiteral("fstockid1"), kv::Value(w1)}},
                           {glue, "0", "0", "0", "600"});
    db.exec("UPDATE icstockbillentry SET fqty2 = 2, funitid = 801 WHERE finterid = ?", {in});
    ReportFindWindow* r = oneQuantity(InOutKind::DateRange, QDate(2024, 2, 1), QDate(2024, 2, 29), false);
    // Keeps A1 and A10 out, so the total is that of B1 alone.
    r->panel()->codeRange(Criterion::Item)->setRange({QStringLiteral("B1"), QStringLiteral("B1")});
    ASSERT_TRUE(r->runQuery());
    // 2 of a unit with factor 1000 become 2000 of the default unit, whose factor is 1.
    EXPECT_EQ(quantityRows(*r->resultWindow()), (QStringList{"B1 |2000||2000", "合计 |2000||2000"}));
    EXPECT_EQ(r->resultWindow()->model()->stored(0, inoutcol::kUnit), QStringLiteral("千克"));

    db.exec("UPDATE icstockbillentry SET funitid = 803 WHERE finterid = ?", {in});
    // The same line now names the unit with factor 0. The run fails as a whole instead of leaving
    // the line out or adding it unconverted.
    EXPECT_FALSE(r->runQuery());
    EXPECT_EQ(box.texts(),
              QStringList{QStringLiteral("物料[B1]的计量单位[袋]没有换算系数,无法换算为默认计量单位!")});
    closeFind(r);
}

// The entry methods open the four criteria windows after the access code and R11.
TEST_F(BalanceReportTest, EntryMethodsCheckCodesAndRights) {
    userWith({});
    clsReport lib(&db);
    // The codes passed here are the right ones, so the five calls get as far as the check of
    // rights, and each is refused there with one message.
    EXPECT_FALSE(lib.inOutSumDate(QString(), QString::fromLatin1(kBalanceCode)));
    EXPECT_FALSE(lib.inOutSum());
    EXPECT_FALSE(lib.inOutDaily(QString::fromLatin1(kDailyCode)));
    EXPECT_FALSE(lib.inOutDateReport(QString::fromLatin1(kDateRangeCode)));
    EXPECT_FALSE(lib.inOutSumByPeriod());
    EXPECT_EQ(box.texts(), QStringList(5, QStringLiteral("您无此权限！请与系统管理员联系")));
    box.clear();
    // a wrong code shows nothing at all
    EXPECT_FALSE(lib.inOutDaily(QString::fromLatin1(kDateRangeCode)));
    EXPECT_TRUE(box.texts().isEmpty());

    // From here on the rights check passes, and the calls go on to open their windows.
    kv::session().isAdmin = true;
    QStringList opened;
    auto expect = [&opened](const char* name) {
        // Must be set before the call, which does not go on until its modal window is closed; the
        // handler notes the window's name and title and closes it.
        whenModal(QString::fromLatin1(name), [&opened](QWidget* w) {
            opened << w->objectName() + u' ' + w->windowTitle();
            w->close();
        });
    };
    expect("ItemInOutDateFind");
    lib.inOutSumDate(QStringLiteral("/x/book.avi"), QString::fromLatin1(kBalanceCode));
    // Carries out the pending deletion of the closed window before the next call, which waits for
    // a window of the same name.
    flushDeletes();
    expect("ItemInOutDateFind");
    // Goes through call() with the method's name, so the lookup by name is tested along with the
    // direct calls.
    lib.call(QStringLiteral("inOutSum"), QString());
    flushDeletes();
    expect("frmInOutDailyReportFind");
    lib.inOutDaily(QString::fromLatin1(kDailyCode));
    flushDeletes();
    expect("frmInOUtDateReportFind");
    lib.inOutDateReport(QString::fromLatin1(kDateRangeCode));
    flushDeletes();
    expect("frmInOutSumReportFind");
    lib.call(QStringLiteral("inOutSumByPeriod"), QString());
    flushDeletes();
    EXPECT_EQ(opened,
              (QStringList{"ItemInOutDateFind 收发存汇总表", "ItemInOutDateFind 收发存汇总表",
                           "frmInOutDailyReportFind 收发存日报表", "frmInOUtDateReportFind 收发存时间段报表",
                           "frmInOutSumReportFind 收发存汇总表"}));
    // The first argument of inOutSumDate was kept, and the later calls have not changed it.
    EXPECT_EQ(lib.animationPath(), QStringLiteral("/x/book.avi"));
    for (const char* m : {"inOutSumDate", "inOutSum", "inOutDaily", "inOutDateReport", "inOutSumByPeriod"})
        EXPECT_TRUE(clsReport::methodsWithWindows().contains(QString::fromLatin1(m))) << m;
}
