// The decision analysis on the sales issues of March 2024: the statistics, their grid rows, totals
// and charts, the bounds, the refusals and what the window keeps between openings.
#include <QBarSeries>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPieSeries>
#include <QPieSlice>

#include "common/inifile.h"
#include "common/msgbox.h"
#include "common/resultbound.h"
#include "common/rowreader.h"
#include "reports/decision/frmreporthigh.h"
#include "reports/testsupport/stockreportfixture.h"

using namespace decision;
using kv::Decimal;

// Each test gets its own account with three March sales customers, then opens a window on it and
// reads back grid, chart and messages as text. The March figures that count are 100 + 20 m² for A,
// 50 for B and 30 for C, 200 m² and 1,970.00 in all, and most expected values below derive from
// them. A change to a bill in SetUp therefore moves the expectations of several tests at once.
class DecisionTest : public reporttest::StockReportFixture {
protected:
    // Ids given out by the store in SetUp; the bills refer to these, while the bounds and the
    // expected rows use codes and names.
    int custA = 0, custB = 0, custC = 0, custD = 0, zhang = 0, li = 0, tileA = 0, tileB = 0;

    void SetUp() override {
        StockReportFixture::SetUp();
        kv::basedata::BaseDataStore store(db);
        store.addGroup(1, QStringLiteral("01"), QStringLiteral("华东"));
        store.addGroup(1, QStringLiteral("02"), QStringLiteral("华南"));
        store.addGroup(1, QStringLiteral("09"), QStringLiteral("其他"));
        custA = store.addDetail(1, QStringLiteral("01.001"), QStringLiteral("A"));
        custB = store.addDetail(1, QStringLiteral("01.002"), QStringLiteral("B"));
        custC = store.addDetail(1, QStringLiteral("02.001"), QStringLiteral("C"));
        // The code holds a quote, a percent sign and a %1 placeholder, so a bound pasted into SQL,
        // used as a LIKE pattern or run through arg() would show up. D has no sale here, so it
        // appears only in the test that adds one.
        custD = store.addDetail(1, QStringLiteral("09.9'%1"), QStringLiteral("D"));
        zhang = store.addDetail(9, QStringLiteral("E02"), QStringLiteral("张三"));
        li = store.addDetail(9, QStringLiteral("E03"), QStringLiteral("李四"));
        store.addGroup(3, QStringLiteral("CZ"), QStringLiteral("瓷砖"));
        // Both tiles share the model and sit under the group CZ by their code prefix, which is why
        // the class statistic puts them in one row.
        const kv::basedata::FieldValues tile{{QStringLiteral("ftype"), 1},
                                             {QStringLiteral("fModel"), QStringLiteral("600*600")},
                                             {QStringLiteral("fzsper"), QStringLiteral("4")},
                                             {QStringLiteral("fzlper"), QStringLiteral("0.36")}};
        tileA = store.addDetail(3, QStringLiteral("CZ.01"), QStringLiteral("抛光砖"), tile);
        tileB = store.addDetail(3, QStringLiteral("CZ.02"), QStringLiteral("仿古砖"), tile);
        using V = kv::Value;
        const QString stock = QStringLiteral("fstockid1"), dept = QStringLiteral("fDeptId");
        // Receipts of both tiles come before the sales and are audited. They are bills of type 1,
        // and their 500 m² each must not show in the statistics, which total type 3.
        for (int item : {tileA, tileB})
            run(1, bills::BillOp::Audit,
                save(1, QDate(2024, 3, 1), {{stock, V(w1)}, {dept, V(d01)}},
                     {item, "0", "0", "500", "1000"}));
        // In these lines the fourth value is the square metres and the sixth the amount including
        // tax. Customer A buys both tiles, so the customer totals (100 + 20 = 120) differ from the
        // item totals (100 + 50 = 150).
        issue(QDate(2024, 3, 5), custA, zhang, {tileA, "0", "0", "100", "900", "970"});
        issue(QDate(2024, 3, 6), custA, zhang, {tileB, "0", "0", "20", "190", "200"});
        issue(QDate(2024, 3, 8), custB, zhang, {tileA, "0", "0", "50", "450", "500"});
        issue(QDate(2024, 3, 9), custC, li, {tileB, "0", "0", "30", "280", "300"});
        // a void issue and one of April count nowhere
        run(3, bills::BillOp::Void,
            issue(QDate(2024, 3, 10), custA, zhang, {tileA, "0", "0", "70", "650", "700"}));
        // Lies outside the window's March range but inside the March to April range of the last
        // test, where its 5 m² and 60 do count.
        issue(QDate(2024, 4, 2), custA, zhang, {tileA, "0", "0", "5", "50", "60"});
    }

    // Saves a sales issue of one line without auditing it, so the tests also prove that unaudited
    // bills count. The returned id is what voiding takes and what the later UPDATE statements
    // match as finterid.
    qint64 issue(const QDate& day, int customer, int salesman, const Line& l) {
        using V = kv::Value;
        return save(3, day,
                    {{QStringLiteral("fstockid1"), V(w1)},
                     {QStringLiteral("fcustomerid"), V(customer)},
                     {QStringLiteral("fEmperId"), V(salesman)}},
                    l);
    }

    // A window on this account set with March 2024, the given type and chart size.
    std::unique_ptr<FrmReportHigh> window(int type, const QString& size = QStringLiteral("2")) {
        // The window has no parent, so the unique_ptr is its only owner.
        auto w = std::make_unique<FrmReportHigh>(nullptr, &db);
        w->findChild<QDateEdit*>(QStringLiteral("dtp0"))->setDate(QDate(2024, 3, 1));
        w->findChild<QDateEdit*>(QStringLiteral("dtp1"))->setDate(QDate(2024, 3, 31));
        auto* list = w->findChild<QComboBox*>(QStringLiteral("PC"));
        // The type is looked up by the item's data, not by its position, so the list may be
        // reordered without changing the tests.
        list->setCurrentIndex(list->findData(type));
        // Replaces the size that the constructor loaded from the settings. With the default of 2,
        // three customers are already one group too many, and the chart has to sum a rest.
        w->findChild<QLineEdit*>(QStringLiteral("txtNumber"))->setText(size);
        return w;
    }
    // Boxes are numbered in the order of the Bounds fields: 0 and 1 are the customer bounds, 2 and
    // 3 the items, 4 and 5 the salesmen, 6 and 7 the colours.
    static void setBox(FrmReportHigh& w, int box, const QString& text) {
        w.findChild<QLineEdit*>(QStringLiteral("txt%1").arg(box))->setText(text);
    }
    // The shown cells `from` to `to` of every grid row, joined by "|".
    static QStringList rows(FrmReportHigh& w, int from, int to) {
        // Both column limits are inclusive, and a total row comes out as the last string, because
        // the model holds it as an ordinary row.
        QStringList out;
        auto* m = w.gridModel();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c = from; c <= to; ++c) cells << m->shown(r, c);
            out << cells.join(u'|');
        }
        return out;
    }
    // Values are written exactly, without the grid's two decimals: 120 here is 120.00 in
    // chartLabels().
    static QStringList chart(const FrmReportHigh& w) {
        QStringList out;
        for (const ChartColumn& c : w.chartColumns()) out << c.label + u'=' + c.value.toString();
        return out;
    }

    // Takes the message boxes of the test, so a refusal can be checked by its text. As a member it
    // exists before any window of the test and starts anew with each one.
    kv::MsgBoxScript messages;
};

// Shares are parts of 200 m²: 120 gives 60 %, 50 gives 25 % and 30 gives 15 %. With a chart size
// of 2 only A keeps its name, and B and C become 50 + 30 = 80.
TEST_F(DecisionTest, ByCustomerWithTheLargestNamedAndTheRestSummed) {
    auto w = window(1);
    ASSERT_TRUE(w->query()) << messages.last().toStdString();
    EXPECT_EQ(rows(*w, 3, 7), (QStringList{"1|A|1,170.00|120.00|60.00%", "2|B|500.00|50.00|25.00%",
                                           "3|C|300.00|30.00|15.00%", "合计||1,970.00|200.00|"}));
    // Rows 0 to 2 are the customers, so the total is row 3.
    EXPECT_EQ(w->gridModel()->kind(3), reportframe::RowKind::Total);
    EXPECT_EQ(chart(*w), (QStringList{"A=120", "其它=80"}));
    // value(0) yields null for a chart without series, and the cast yields null for another kind
    // of series, so either case ends in the assertion below rather than a crash.
    auto* bars = qobject_cast<QBarSeries*>(w->chartView()->chart()->series().value(0));
    ASSERT_NE(bars, nullptr);
    // the value labels above the bars show the figures as the grid's 平方数 column does
    EXPECT_EQ(w->chartLabels(), (QStringList{"120.00", "80.00"}));
    EXPECT_EQ(bars->labelsPosition(), QAbstractBarSeries::LabelsOutsideEnd);
    // the pie shows the same columns, labels inside, with no new query
    db.exec("DELETE FROM icstockbillentry");
    // The lines are gone from the database by now, so a switch that queried again would have
    // nothing to draw.
    w->setBars(false);
    // The series is fetched again because the switch replaces the bars; the earlier pointer must
    // not be used from here on.
    auto* pie = qobject_cast<QPieSeries*>(w->chartView()->chart()->series().value(0));
    ASSERT_NE(pie, nullptr);
    ASSERT_EQ(pie->count(), 2);
    EXPECT_DOUBLE_EQ(pie->slices()[1]->value(), 80.0);
    EXPECT_EQ(pie->slices()[0]->labelPosition(), QPieSlice::LabelInsideHorizontal);
    EXPECT_TRUE(pie->slices()[0]->isLabelVisible());
    // Pie labels carry the name before the figure, whereas the bar labels hold the figure alone.
    EXPECT_EQ(w->chartLabels(), (QStringList{"A 120.00", "其它 80.00"}));
}

TEST_F(DecisionTest, BoundsKeepCodesInRangeOrContainingTheTextTakenLiterally) {
    // Gives D its only sale; without it no bound could bring D into the result.
    issue(QDate(2024, 3, 12), custD, li, {tileA, "0", "0", "10", "90", "100"});
    // Names are listed alphabetically. For "'%" and "%" as upper bounds, both characters sort
    // before the digits, so no customer code is below them and D is kept only because its code
    // contains the text. The item bound CZ.02 keeps the customers who bought that tile, A and C.
    struct Case {
        int box;
        const char* text;
        QStringList names;
    } cases[] = {
        {0, "01.002", {"B", "C", "D"}},
        {1, "01.002", {"A", "B"}},
        {1, "'%", {"D"}},  // a quote and % of the typed text are literal
        {1, "%", {"D"}},
        {0, "  ", {"A", "B", "C", "D"}},
        {2, "CZ.02", {"A", "C"}},  // 仿古砖 only
        {4, "E03", {"C", "D"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        auto w = window(1, QStringLiteral("20"));
        setBox(*w, c.box, QString::fromUtf8(c.text));
        ASSERT_TRUE(w->query());
        QStringList names;
        // The total row is left out, and the names are sorted afterwards because the grid orders
        // by square metres.
        for (int r = 0; r < w->gridModel()->rowCount() - 1; ++r) names << w->gridModel()->shown(r, 4);
        names.sort();
        EXPECT_EQ(names, c.names);
    }
}

// The salesman's cells stand only in the first row of his customers and are blank below. The total
// of that column counts each salesman once, 170 + 30 = 200, although 张三 has two rows.
TEST_F(DecisionTest, BySalesmanAndCustomerInTwoLevels) {
    auto w = window(3);
    ASSERT_TRUE(w->query()) << messages.last().toStdString();
    EXPECT_EQ(rows(*w, 3, 9),
              (QStringList{"1|张三|170.00|85.00%|A|1,170.00|120.00", "||||B|500.00|50.00",
                           "2|李四|30.00|15.00%|C|300.00|30.00", "合计||200.00|||1,970.00|200.00"}));
    // The chart takes one group per salesman, not per row, so two groups fit the size of 2 and no
    // rest is formed.
    EXPECT_EQ(chart(*w), (QStringList{"张三=170", "李四=30"}));
    // one chart column: the rest together
    w = window(3, QStringLiteral("1"));
    // With a size of 1 no group keeps its name, and the single column holds 170 + 30.
    ASSERT_TRUE(w->query());
    EXPECT_EQ(chart(*w), (QStringList{"其它=200"}));
}

// The same four sales totalled by item, class and salesman must end in the same total row. By item
// there is one more column, the model, so the share moves from column 7 to column 8.
TEST_F(DecisionTest, OtherKeys) {
    auto w = window(4);
    ASSERT_TRUE(w->query());
    EXPECT_EQ(rows(*w, 3, 8),
              (QStringList{"1|抛光砖|600*600|1,470.00|150.00|75.00%", "2|仿古砖|600*600|500.00|50.00|25.00%",
                           "合计|||1,970.00|200.00|"}));
    w = window(5);
    ASSERT_TRUE(w->query());
    EXPECT_EQ(rows(*w, 3, 7), (QStringList{"1|瓷砖|1,970.00|200.00|100.00%", "合计||1,970.00|200.00|"}));
    w = window(2);
    ASSERT_TRUE(w->query());
    EXPECT_EQ(rows(*w, 3, 6),
              (QStringList{"1|张三|1,670.00|170.00", "2|李四|300.00|30.00", "合计||1,970.00|200.00"}));
}

// Column 3 is the class, then each month has two columns, area and amount: month m starts at 4 + 2
// × (m − 1), so March is 8 and 9, and the totals are 28 and 29.
TEST_F(DecisionTest, YearByClassAndMonth) {
    auto w = window(7);
    ASSERT_TRUE(w->query()) << messages.last().toStdString();
    auto* m = w->gridModel();
    // One class and the total row.
    ASSERT_EQ(m->rowCount(), 2);
    EXPECT_EQ(m->shown(0, 3), "瓷砖");
    EXPECT_EQ(m->shown(0, 8), "200.00");     // 3月份 平方数
    EXPECT_EQ(m->shown(0, 9), "1,970.00");   // 3月份 金额
    EXPECT_EQ(m->shown(0, 4), "0.00");       // 1月份
    EXPECT_EQ(m->shown(0, 28), "200.00");    // 合计
    EXPECT_EQ(m->shown(1, 29), "1,970.00");  // the total row
    EXPECT_EQ(m->headerRows(), 2);
    QStringList months;
    for (const reportframe::HeaderCell& c : m->headerCells())
        if (c.row == 0 && c.columnSpan == 2) months << c.text;
    // Twelve months and the total, each a heading over its two columns.
    EXPECT_EQ(months.size(), 13);
    EXPECT_EQ(months.first(), "1月份");
    EXPECT_EQ(months.last(), "合计");
    // The months are not cut to the chart size: the window was set to 2 and still shows all
    // twelve, empty ones included.
    ASSERT_EQ(w->chartColumns().size(), 12);
    EXPECT_EQ(chart(*w)[2], "3月份=200");
    EXPECT_EQ(chart(*w)[0], "1月份=0");
    // each month's label as its 平方数 column shows the figure
    EXPECT_EQ(w->chartLabels().value(2), "200.00");
    EXPECT_EQ(w->chartLabels().value(0), "0.00");
    // Columns 0 to 3 stay in view, so the class name remains beside the months when scrolling.
    EXPECT_EQ(w->grid()->frozenColumns(), 4);
}

// A long name and the figures open their columns instead of showing cut short.
TEST_F(DecisionTest, NamesAndFiguresShowWhole) {
    // Changes the record directly, before the window reads it; A's row is the one with the long
    // name.
    db.exec("UPDATE tblItem SET fName = ? WHERE fitemid = ?",
            {QStringLiteral("上海美居建材装饰工程有限公司第一分公司"), custA});
    auto w = window(1);
    ASSERT_TRUE(w->query());
    auto* g = w->grid();
    // The cast is needed because sizeHintForColumn is public in QAbstractItemView but protected in
    // QTableView.
    const int hint = static_cast<const QAbstractItemView*>(g)->sizeHintForColumn(4);
    // Makes sure the name really needs more than 60 pixels; otherwise the width check below could
    // pass without proving anything.
    EXPECT_GT(hint, 900 / 15);
    for (int c = 4; c <= 7; ++c)
        EXPECT_GE(g->columnWidth(c), static_cast<const QAbstractItemView*>(g)->sizeHintForColumn(c)) << c;
}

// Group i has the value i, so the rest can be checked by sum: of 21 groups at size 20, 19 keep
// their names and 20 + 21 = 41 go into the last column. The values rise, which also shows that
// topColumns keeps the given order and does not sort; callers pass the largest first.
TEST_F(DecisionTest, TopColumns) {
    auto groups = [](int n) {
        QList<ChartColumn> g;
        for (int i = 1; i <= n; ++i) g << ChartColumn{QString::number(i), Decimal(i)};
        return g;
    };
    struct Case {
        int groups, size, columns;
        const char* last;
    } cases[] = {{20, 20, 20, "20=20"}, {21, 20, 20, "其它=41"}, {5, 1, 1, "其它=15"}, {0, 20, 0, ""}};
    for (const Case& c : cases) {
        const QList<ChartColumn> got = topColumns(groups(c.groups), c.size);
        ASSERT_EQ(got.size(), c.columns) << c.groups << "/" << c.size;
        // last() must not be called on an empty list, which is what zero groups give.
        if (c.columns > 0) {
            EXPECT_EQ(got.last().label + u'=' + got.last().value.toString(), QString::fromUtf8(c.last));
        }
    }
}

TEST_F(DecisionTest, RefusalsRunNothing) {
    auto w = window(1);
    ASSERT_TRUE(w->query());
    const QStringList before = rows(*w, 3, 7);
    // The start is now a day after the end, 31 March.
    w->findChild<QDateEdit*>(QStringLiteral("dtp0"))->setDate(QDate(2024, 4, 1));
    EXPECT_FALSE(w->query());
    EXPECT_EQ(messages.last(), "起始日期应小于或等于截止日期!");
    // Zero, text, a fraction and an empty box are all refused; each gets a new window with valid
    // dates, so the size is the only possible cause.
    for (const char* size : {"0", "abc", "2.5", ""}) {
        auto v = window(1, QString::fromLatin1(size));
        EXPECT_FALSE(v->query()) << size;
        EXPECT_EQ(messages.last(), "图形显示最大数值必须是大于0的整数!");
    }
    // Removes one entry of the stored column setup, after which the yearly statistic must refuse
    // instead of showing a grid with a column missing.
    db.exec("DELETE FROM tblFindInfoEntry WHERE ftypeid = 8007 AND fEntryid = 27");
    w = window(7);
    EXPECT_FALSE(w->query());
    EXPECT_EQ(messages.last(), "报表列设置不正确!");
    EXPECT_EQ(before.size(), 4);
}

// The rows read for the criteria are bounded as every report's: past the bound the window says so and
// keeps what it showed.
TEST_F(DecisionTest, ResultsPastTheBoundAreRefused) {
    auto w = window(1);
    ASSERT_TRUE(w->query());
    const QStringList before = rows(*w, 3, 7);
    // The limit is shared by all queries of the process, so it is saved and put back before any
    // check, and later tests read under the usual one.
    const qint64 saved = kv::resultByteLimit();
    kv::setResultByteLimit(64);
    const bool ran = w->query();
    kv::setResultByteLimit(saved);
    EXPECT_FALSE(ran);
    EXPECT_EQ(messages.last(), kv::resultTooLargeText(64));
    EXPECT_EQ(rows(*w, 3, 7), before);
}

// May has no bills. The query still succeeds, but with no groups there is no total row either, and
// the chart is empty.
TEST_F(DecisionTest, AnEmptyRangeShowsTheHeaderOnly) {
    auto w = window(1);
    w->findChild<QDateEdit*>(QStringLiteral("dtp0"))->setDate(QDate(2024, 5, 1));
    w->findChild<QDateEdit*>(QStringLiteral("dtp1"))->setDate(QDate(2024, 5, 31));
    ASSERT_TRUE(w->query());
    EXPECT_EQ(w->gridModel()->rowCount(), 0);
    EXPECT_TRUE(w->chartColumns().isEmpty());
}

// Each window lives in its own block, so it is closed and destroyed before the next one reads the
// settings.
TEST_F(DecisionTest, WidthsAndChartSizeOutliveTheWindow) {
    const kv::IniFile settings(QDir(dataDir.path()).filePath(QStringLiteral("setupInfo.ini")));
    {
        // Only constructed, never queried: opening alone is enough to store the default size.
        FrmReportHigh first(nullptr, &db);
        // the first opening writes the default back
        EXPECT_EQ(first.findChild<QLineEdit*>(QStringLiteral("txtNumber"))->text(), "20");
        EXPECT_EQ(settings.read(QStringLiteral("Kvostrel"), QStringLiteral("ReportNumber")), "20");
    }
    {
        auto w = window(1, QStringLiteral("7"));
        ASSERT_TRUE(w->query());
        // Set after the query, when the statistic's columns exist; reject() then closes the
        // window, which stores both the width and the size 7.
        w->grid()->setColumnWidth(4, 300);
        w->reject();
    }
    {
        auto w = window(1, QStringLiteral("abc"));
        w->reject();  // not a number: the stored size stays
    }
    // Reads back what the second window left: the 7 survived the third window's "abc".
    FrmReportHigh again(nullptr, &db);
    EXPECT_EQ(again.findChild<QLineEdit*>(QStringLiteral("txtNumber"))->text(), "7");
    again.findChild<QDateEdit*>(QStringLiteral("dtp0"))->setDate(QDate(2024, 3, 1));
    again.findChild<QDateEdit*>(QStringLiteral("dtp1"))->setDate(QDate(2024, 3, 31));
    // The stored width is checked after a query, which must not widen or reset the column the user
    // set.
    ASSERT_TRUE(again.query());
    EXPECT_EQ(again.grid()->columnWidth(4), 300);
}

TEST_F(DecisionTest, TheWindowChecksItsRight) {
    // The session is global and is changed before run(), which checks the right at the start; user
    // 999 without admin status is refused.
    kv::session().isAdmin = false;
    kv::session().userId = 999;
    FrmReportHigh::run(nullptr, &db);  // returns at once: a refused window never shows
    EXPECT_EQ(messages.last(), "您无此权限！请与系统管理员联系");
}

// Every statistic gives the groups of the sales lines joined to their records line by line, for a table
// of bounds: colours, an item at the top of the tree, a bill without salesman or customer and two months.
TEST_F(DecisionTest, StatisticsEqualTheLinesJoinedByHand) {
    kv::basedata::BaseDataStore store(db);
    const int red = store.addDetail(11, QStringLiteral("S1"), QStringLiteral("红"));
    const int blue = store.addDetail(11, QStringLiteral("S2"), QStringLiteral("蓝"));
    // Has no parent group, so its class is the one with an empty name.
    const int loose =
        store.addDetail(3, QStringLiteral("T9"), QStringLiteral("散件"),
                        {{QStringLiteral("ftype"), 1}, {QStringLiteral("fModel"), QStringLiteral("1*1")}});
    const qint64 none = issue(QDate(2024, 3, 20), custA, zhang, {loose, "0", "0", "3", "7.5", "12.25"});
    // NULL and 0 are swapped between the two fields in this bill and the later one. Both must land
    // in one group without customer and one without salesman: 3 + 2 = 5 m² and 12.25 + 20.5 =
    // 32.75.
    db.exec("UPDATE icstockbill SET femperid = NULL, fcustomerid = 0 WHERE finterid = ?", {none});
    issue(QDate(2024, 4, 3), custC, li, {tileB, "0", "0", "4", "40", "41.5"});
    // 0 and NULL both mean none: one group
    const qint64 zero = issue(QDate(2024, 4, 4), custC, li, {tileA, "0", "0", "2", "20", "20.5"});
    db.exec("UPDATE icstockbill SET femperid = 0, fcustomerid = NULL WHERE finterid = ?", {zero});
    // Colours are set on the lines, not on the items. The lines of tileB keep none, so they form
    // the colour group without a code.
    db.exec("UPDATE icstockbillentry SET fsb = ? WHERE fitemid = ?", {red, tileA});
    db.exec("UPDATE icstockbillentry SET fsb = ? WHERE fitemid = ?", {blue, loose});

    // the lines of March and April with their records, each bound as the window reads it
    auto hand = [&](const QString& groups, const QString& shown, const Bounds& b) {
        // Left joins keep a line whose customer, salesman, colour or class is missing; an inner
        // join would silently drop it from the sums. Rounding to six places removes the noise a
        // floating-point sum can leave, which would otherwise spoil the comparison as text.
        QString sql =
            QStringLiteral(
                "SELECT %1, round(sum(e.fweight), 6), round(sum(e.famountTax), 6) FROM icstockbill h "
                "JOIN icstockbillentry e ON e.finterid = h.finterid LEFT JOIN tblItem cu ON cu.fitemid "
                "= h.fcustomerid LEFT JOIN tblItem it ON it.fitemid = e.fitemid LEFT JOIN tblItem em "
                "ON em.fitemid = h.femperid LEFT JOIN tblItem sb ON sb.fitemid = e.fsb LEFT JOIN "
                "tblItem pg ON pg.fitemid = it.fParentid AND pg.fisDetail = 0 LEFT JOIN ICItem ic ON "
                "ic.fitemid = e.fitemid WHERE h.ftrantype = 3 AND h.fcancellation = 0 AND h.fdate >= ? "
                "AND h.fdate <= ?")
                .arg(shown);
        kv::Params p{QDate(2024, 3, 1), QDate(2024, 4, 30)};
        // The SQLite and the PostgreSQL function for finding a text within another. Unlike LIKE,
        // neither gives % or _ a special meaning.
        const QString contains =
            db.pick(QStringLiteral("instr(%1, ?) > 0"), QStringLiteral("strpos(%1, ?) > 0"));
        // The first element names the tuple type, and the other seven take theirs from it.
        for (const auto& [column, bound, op] : {std::tuple{"cu", b.customerFrom, ">="},
                                                {"cu", b.customerTo, "<="},
                                                {"it", b.itemFrom, ">="},
                                                {"it", b.itemTo, "<="},
                                                {"em", b.salesmanFrom, ">="},
                                                {"em", b.salesmanTo, "<="},
                                                {"sb", b.colourFrom, ">="},
                                                {"sb", b.colourTo, "<="}}) {
            if (bound.isEmpty()) continue;
            // A missing record counts as an empty code: an upper bound keeps such a line, since
            // empty sorts before any text, and a lower bound drops it.
            const QString code = QStringLiteral("coalesce(%1.fNumber, '')").arg(QLatin1String(column));
            // An upper bound of 02 keeps 02.001, which sorts above it but contains it. PostgreSQL
            // needs the C collation to compare by bytes, as SQLite does by default.
            sql += QStringLiteral(" AND (%1 %2 ? %3 OR %4)")
                       .arg(code, QLatin1String(op), db.pick(QString(), QStringLiteral("COLLATE \"C\"")),
                            contains.arg(code));
            // Pushed twice because the condition has two placeholders, one for the comparison and
            // one for the containment.
            p.push_back(bound);
            p.push_back(bound);
        }
        // Callers group by record id as well as by name, so two records of the same name stay
        // apart, while 0 and NULL both join to no record and fall together.
        kv::RowReader q(db, sql + QStringLiteral(" GROUP BY ") + groups, p);
        QStringList out;
        while (q.next()) {
            QStringList cells;
            // The last two columns are the sums; they are read as decimals so that both sides
            // print numbers alike.
            for (int i = 0; i < q.columnCount() - 2; ++i) cells << q.text(i);
            cells << q.decimal(q.columnCount() - 2).toString() << q.decimal(q.columnCount() - 1).toString();
            out << cells.join(u'|');
        }
        // The query has no order, so both sides are sorted before comparing: this test proves the
        // groups and figures, not the row order.
        out.sort();
        return out;
    };
    auto sorted = [](QStringList l) {
        l.sort();
        return l;
    };
    const QDate from(2024, 3, 1), to(2024, 4, 30);
    // The bounds follow the field order of Bounds. Items to CZ.01 with salesmen from E03 leaves no
    // line at all, as 李四 sold only CZ.02, so that case also checks the empty result.
    struct Case {
        const char* what;
        Bounds bounds;
    } cases[] = {
        {"none", {}},
        {"customers from 01.002", {QStringLiteral("01.002"), {}, {}, {}, {}, {}, {}, {}}},
        {"items to CZ.01, salesmen from E03",
         {{}, {}, {}, QStringLiteral("CZ.01"), QStringLiteral("E03"), {}, {}, {}}},
        {"colour S1 to S1", {{}, {}, {}, {}, {}, {}, QStringLiteral("S1"), QStringLiteral("S1")}},
        {"customers to 02, items from CZ",
         {{}, QStringLiteral("02"), QStringLiteral("CZ"), {}, {}, {}, {}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Keys whose rows have just a code and a name share this loop; items are compared
        // separately because they also carry the model.
        for (const auto& [key, records] : {std::pair{Key::Customer, "cu"},
                                           {Key::Salesman, "em"},
                                           {Key::Colour, "sb"},
                                           {Key::ProductClass, "pg"}}) {
            const QString r = QLatin1String(records);
            QStringList got;
            for (const KeyRow& row : salesByKey(db, key, from, to, c.bounds))
                got << QStringList{row.code, row.name, row.area.toString(), row.amount.toString()}.join(u'|');
            EXPECT_EQ(sorted(got), hand(QStringLiteral("%1.fitemid, %1.fNumber, %1.fName").arg(r),
                                        QStringLiteral("%1.fNumber, %1.fName").arg(r), c.bounds))
                << records;
        }
        QStringList items;
        for (const KeyRow& row : salesByKey(db, Key::Item, from, to, c.bounds))
            items << QStringList{row.code, row.name, row.model, row.area.toString(), row.amount.toString()}
                         .join(u'|');
        EXPECT_EQ(sorted(items), hand(QStringLiteral("it.fitemid, it.fNumber, it.fName, ic.fModel"),
                                      QStringLiteral("it.fNumber, it.fName, ic.fModel"), c.bounds));

        QStringList pairs;
        for (const SalesmanRow& row : salesBySalesmanAndCustomer(db, from, to, c.bounds))
            pairs << QStringList{row.salesman, row.customer, row.area.toString(), row.amount.toString()}.join(
                u'|');
        EXPECT_EQ(sorted(pairs), hand(QStringLiteral("em.fitemid, em.fName, cu.fitemid, cu.fName"),
                                      QStringLiteral("em.fName, cu.fName"), c.bounds));

        // per class and month: the hand's days put into their months
        QStringList months;
        // Months without sales are skipped, since the joined lines have no row for them while the
        // array always has twelve entries.
        for (const ClassYearRow& row : salesByClassAndMonth(db, from, to, c.bounds))
            for (int m = 0; m < 12; ++m)
                if (!row.area[m].isZero() || !row.amount[m].isZero())
                    months << QStringList{row.className, QString::number(m + 1), row.area[m].toString(),
                                          row.amount[m].toString()}
                                  .join(u'|');
        QStringList byMonth;
        QMap<QString, std::pair<Decimal, Decimal>> sums;
        // Grouped by day, because the month is taken here in C++ rather than in SQL. Without
        // bounds, the April days of 瓷砖 add up to 5 + 4 + 2 = 11 m² and 60 + 41.5 + 20.5 = 122. The
        // month alone serves as key because the range stays within one year.
        for (const QString& line : hand(QStringLiteral("pg.fitemid, pg.fName, h.fdate"),
                                        QStringLiteral("pg.fName, h.fdate"), c.bounds)) {
            // split() keeps empty parts, so a line of the class without a name still has its date
            // at index 1.
            const QStringList f = line.split(u'|');
            const QString key = f[0] + u'|' + QString::number(kv::dateFromDb(f[1]).month());
            sums[key].first += Decimal::parse(f[2]);
            sums[key].second += Decimal::parse(f[3]);
        }
        for (auto it = sums.cbegin(); it != sums.cend(); ++it)
            byMonth << it.key() + u'|' + it->first.toString() + u'|' + it->second.toString();
        EXPECT_EQ(sorted(months), sorted(byMonth));
    }
}
