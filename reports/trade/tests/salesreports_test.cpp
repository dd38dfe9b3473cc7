#include "reports/trade/salesreports.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>

#include "common/appsettings.h"
#include "common/msgbox.h"
#include "reports/frame/resultwindow.h"
#include "reports/testsupport/reportrows.h"
#include "reports/testsupport/reportwindowtest.h"
#include "reports/trade/tests/profilefixture.h"
#include "reports/trade/tradeentry.h"
#include "reports/trade/tradesupport.h"

using namespace tradereport;
using reportframe::Criteria;
using reportframe::Criterion;
using reportframe::ReportRow;
using reportframe::RowKind;
using reporttest::cellsOf;

class SalesReportTest : public reporttest::ProfileFixture {
protected:
    void SetUp() override {
        ProfileFixture::SetUp();
        billNo = [this](qint64 id) {
            return db.scalar("SELECT fbillno FROM icorderbill WHERE finterid = ?", {id}).toString();
        };
    }
    QList<ReportRow> rows(SalesReport r, const Criteria& c) {
        const reportframe::ReportDef def = salesReport(db, r);
        return reporttest::finishedRun(db, def, c).rows;
    }
    std::function<QString(qint64)> billNo;
    kv::MsgBoxScript box;
};

// 销售日报表 of one day: the day's issues per customer and product, the total; 审核 leaves out the
// unaudited X3.
TEST_F(SalesReportTest, DailySalesOfOneDay) {
    QList<ReportRow> r = rows(SalesReport::Daily, days({2024, 2, 10}, {2024, 2, 10}));
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(cellsOf(r[0], 1, 7), QStringLiteral("客户乙|P1|XC-01|型材甲|1.2|25|500"));
    EXPECT_EQ(r[1].kind, RowKind::Total);
    EXPECT_EQ(cellsOf(r[1], 1, 7), QStringLiteral("合计|||||25|500"));

    EXPECT_TRUE(rows(SalesReport::Daily, days({2024, 2, 12}, {2024, 2, 12}, 1)).isEmpty());
    r = rows(SalesReport::Daily, days({2024, 2, 12}, {2024, 2, 12}));
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(cellsOf(r[0], 1, 7), QStringLiteral("客户甲|P2|XC-02|型材乙|1.4|45|900"));
}

// One day is the whole day, whatever time a bill's date carries.
TEST_F(SalesReportTest, OneDayIsTheWholeDay) {
    db.exec("UPDATE icstockbill SET fdate = ? WHERE ftrantype = 3 AND fdate = ?",
            {QDateTime(QDate(2024, 2, 10), QTime(15, 30)), QDate(2024, 2, 10)});
    const QList<ReportRow> r = rows(SalesReport::Daily, days({2024, 2, 10}, {2024, 2, 10}));
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(cellsOf(r[0], 1, 7), QStringLiteral("客户乙|P1|XC-01|型材甲|1.2|25|500"));
    EXPECT_TRUE(rows(SalesReport::Daily, days({2024, 2, 11}, {2024, 2, 11})).isEmpty());
}

// 销售时间段报表: per customer by code, each customer's name on its first row; 审核: C02 alone.
TEST_F(SalesReportTest, SalesOverAPeriod) {
    QList<ReportRow> r = rows(SalesReport::Between, days({2024, 2, 1}, {2024, 2, 29}));
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(cellsOf(r[0], 1, 7), QStringLiteral("客户甲|P2|XC-02|型材乙|1.4|45|900"));
    EXPECT_EQ(cellsOf(r[1], 1, 7), QStringLiteral("客户乙|P1|XC-01|型材甲|1.2|25|500"));
    EXPECT_EQ(cellsOf(r[2], 1, 7), QStringLiteral("合计|||||70|1400"));
    r = rows(SalesReport::Between, days({2024, 2, 1}, {2024, 2, 29}, 1));
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0].cells[1], QStringLiteral("客户乙"));

    // January and February: C01 twice, its name on its first row only
    r = rows(SalesReport::Between, days({2024, 1, 1}, {2024, 2, 29}));
    ASSERT_EQ(r.size(), 4);
    EXPECT_EQ(cellsOf(r[0], 1, 2), QStringLiteral("客户甲|P1"));
    EXPECT_EQ(cellsOf(r[1], 1, 2), QStringLiteral("|P2"));
    EXPECT_EQ(cellsOf(r[2], 1, 2), QStringLiteral("客户乙|P1"));
}

// Code ranges: a bound admits the codes on its side and every code containing it; a typed quote is
// a value, never SQL.
TEST_F(SalesReportTest, CodeRangesAdmitCodesContainingTheBound) {
    struct Case {
        const char* name;
        Criterion key;
        reportframe::CodeRange range;
        QStringList customers;
    };
    const QList<Case> cases{
        {"customer from C02", Criterion::Customer, {"C02", ""}, {"客户乙"}},
        {"customer to C01", Criterion::Customer, {"", "C01"}, {"客户甲"}},
        {"customer to 2 (contained)", Criterion::Customer, {"", "2"}, {"客户乙"}},
        {"product from P2", Criterion::Item, {"P2", ""}, {"客户甲"}},
        {"salesman E02", Criterion::Salesman, {"E02", "E02"}, {"客户乙"}},
        {"a quote", Criterion::Customer, {"", "C0' OR '1'='1"}, {}},
    };
    for (const Case& k : cases) {
        Criteria c = days({2024, 2, 1}, {2024, 2, 29});
        c.setRange(k.key, k.range);
        QStringList got;
        for (const ReportRow& r : rows(SalesReport::Between, c))
            if (r.kind == RowKind::Data) got << r.cells[1];
        EXPECT_EQ(got, k.customers) << k.name;
    }
}

// 业务员销售时间段报表 per salesman and customer under its own report id 617.
TEST_F(SalesReportTest, SalesPerSalesmanPrintUnderTheirOwnId) {
    const QList<ReportRow> r = rows(SalesReport::Salesman, days({2024, 1, 1}, {2024, 2, 29}));
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(cellsOf(r[0], 1, 4), QStringLiteral("张三|客户甲|120|2400"));
    EXPECT_EQ(cellsOf(r[1], 1, 4), QStringLiteral("李四|客户乙|25|500"));
    EXPECT_EQ(cellsOf(r[2], 1, 4), QStringLiteral("合计||145|2900"));
    EXPECT_EQ(salesReport(db, SalesReport::Salesman).reportId, 617);
}

// 业务员销售统计 on its configured columns: the salesman blank while it repeats, a subtotal after each
// salesman with the summed columns found by field, the total over the data rows.
TEST_F(SalesReportTest, SalesmanStatisticsWithSubtotals) {
    const QList<ReportRow> r = rows(SalesReport::SalesmanStats, days({2024, 1, 1}, {2024, 2, 29}));
    QStringList got;
    for (const ReportRow& x : r) got << cellsOf(x, 1, 9);
    EXPECT_EQ(got, (QStringList{"张三|客户甲|P1|XC-01|型材甲|1.2|银白|30|75",
                                "|客户甲|P2|XC-02|型材乙|1.4|银白|15|45", "张三(小计)|||||||45|120",
                                "李四|客户乙|P1|XC-01|型材甲|1.2|银白|10|25", "李四(小计)|||||||10|25",
                                "合计|||||||55|145"}));
    EXPECT_EQ(r[0].cells[0], QString::number(p1));
    EXPECT_EQ(r[2].kind, RowKind::Subtotal);
    EXPECT_EQ(r[5].kind, RowKind::Total);

    // the columns moved in the result list: the subtotal follows its fields
    db.exec("UPDATE tblFindInfoEntry SET fEntryid = fEntryid + 100 WHERE ftypeid = 613");
    db.exec("UPDATE tblFindInfoEntry SET fEntryid = 1 WHERE ftypeid = 613 AND fEntryid = 101");
    db.exec("UPDATE tblFindInfoEntry SET fEntryid = 2 WHERE ftypeid = 613 AND fEntryid = 109");
    db.exec("UPDATE tblFindInfoEntry SET fEntryid = 3 WHERE ftypeid = 613 AND fEntryid = 108");
    db.exec("UPDATE tblFindInfoEntry SET fEntryid = 4 WHERE ftypeid = 613 AND fEntryid = 103");
    db.exec("DELETE FROM tblFindInfoEntry WHERE ftypeid = 613 AND fEntryid > 100");
    got.clear();
    for (const ReportRow& x : rows(SalesReport::SalesmanStats, days({2024, 1, 1}, {2024, 2, 29})))
        got << cellsOf(x, 1, 4);
    EXPECT_EQ(got, (QStringList{"张三|75|30|P1", "|45|15|P2", "张三(小计)|120|45|", "李四|25|10|P1",
                                "李四(小计)|25|10|", "合计|145|55|"}));
}

// A configured field is matched to the row source's columns, never put into the statement: an
// unknown or crafted name is skipped and named above the grid.
TEST_F(SalesReportTest, ConfiguredFieldsAreMatchedNeverSpliced) {
    db.exec(
        "INSERT INTO tblFindInfoEntry (ftypeid, fEntryid, fFieldName, fTitleName, fAlign, fDataFormat, "
        "fIsMerge, fIsSum) VALUES (613, 10, 'famount FROM icstockbill; --', '金额', '7', '', 0, 1), "
        "(613, 11, 'flength', '长度', '7', '', 0, 0)");
    const reportframe::ConfiguredColumns cols = salesmanStatsColumns(db);
    reportframe::CancelFlag cancel{false};
    const reportframe::ReportResult r =
        salesmanStatsRows(db, cols, days({2024, 1, 1}, {2024, 2, 29}), cancel);
    EXPECT_EQ(cols.columns.size(), 9);
    EXPECT_TRUE(r.subHeading.contains(QStringLiteral("flength"))) << r.subHeading.toStdString();
    EXPECT_EQ(cellsOf(r.rows[0], 1, 9), QStringLiteral("张三|客户甲|P1|XC-01|型材甲|1.2|银白|30|75"));
}

// Groups in a table of cases: a group starts at every change of its key (an empty one too), its
// repeated cells are blank, and the last group is closed.
TEST(TradeGroups, EveryKeyChangeStartsAGroupAndTheLastIsClosed) {
    struct Case {
        const char* name;
        QStringList keys;
        QStringList expected;  // key cell | amount of each row
    };
    const QList<Case> cases{
        {"A, A, B", {"A", "A", "B"}, {"A|1", "|2", "A(小计)|3", "B|3", "B(小计)|3"}},
        {"A, B, A", {"A", "B", "A"}, {"A|1", "A(小计)|1", "B|2", "B(小计)|2", "A|3", "A(小计)|3"}},
        {"empty key first", {"", "A"}, {"|1", "(小计)|1", "A|2", "A(小计)|2"}},
        {"empty key last", {"A", "", ""}, {"A|1", "A(小计)|1", "|2", "|3", "(小计)|5"}},
        {"nothing", {}, {}},
    };
    for (const Case& k : cases) {
        QList<KeyedRow> in;
        for (int i = 0; i < k.keys.size(); ++i)
            in << KeyedRow{k.keys[i], k.keys[i], {QStringLiteral("id"), k.keys[i], QString::number(i + 1)}};
        QStringList got;
        for (const ReportRow& r : groupedRows(in, {1}, {2}, 1, true)) got << cellsOf(r, 1, 2);
        EXPECT_EQ(got, k.expected) << k.name;
    }
    // without subtotals only the repeated cells go blank
    QStringList got;
    for (const ReportRow& r :
         groupedRows({{"A", "A", {"", "A", "1"}}, {"A", "A", {"", "A", "2"}}}, {1}, {2}, 1, false))
        got << cellsOf(r, 1, 2);
    EXPECT_EQ(got, (QStringList{"A|1", "|2"}));
}

// 发货情况表: the open orders due in the range with what their issues took; received 0 and 未入库 the
// ordered figures; what is fully issued shows nothing left.
TEST_F(SalesReportTest, DeliveryStatusOfTheOrdersDue) {
    const QList<ReportRow> r = rows(SalesReport::Delivery, days({2024, 2, 1}, {2024, 2, 29}));
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(cellsOf(r[0], 1, 14),
              QStringLiteral("客户乙|%1|2024-02-01|10|0|10|10||25|0|25|25||2024-02-10").arg(billNo(so2)));
    EXPECT_EQ(
        cellsOf(r[1], 1, 14),
        QStringLiteral("客户甲|%1|2024-01-15|50|0|30|50|20|125|0|75|125|50|2024-02-28").arg(billNo(so1)));
    EXPECT_EQ(cellsOf(r[2], 1, 14), QStringLiteral("合计|||60|0|40|60|20|150|0|100|150|50|"));
    EXPECT_TRUE(rows(SalesReport::Delivery, days({2024, 2, 11}, {2024, 2, 27})).isEmpty());

    // an order of two lines due the same day is one row of their sums; a void order never shows
    using V = kv::Value;
    auto due = [](QList<bills::ColumnValue> line) {
        line << bills::ColumnValue{QStringLiteral("fdate1"), QDate(2024, 2, 15)};
        return line;
    };
    const qint64 so3 =
        audited(12, {2024, 2, 2}, {{QStringLiteral("fcustomerid"), V(c02)}},
                {due(profileLine(p1, "2", "5", "100")), due(profileLine(p2, "3", "9", "180"))});
    const qint64 so4 = saveLines(12, {2024, 2, 3}, {{QStringLiteral("fcustomerid"), V(c01)}},
                                 {due(profileLine(p1, "1", "2.5", "50"))});
    run(12, bills::BillOp::Void, so4);
    const QList<ReportRow> mid = rows(SalesReport::Delivery, days({2024, 2, 15}, {2024, 2, 15}));
    ASSERT_EQ(mid.size(), 2);
    EXPECT_EQ(cellsOf(mid[0], 1, 14),
              QStringLiteral("客户乙|%1|2024-02-02|5|0|0|5|5|14|0|0|14|14|2024-02-15").arg(billNo(so3)));
}

// An order line issued beyond what was ordered shows a negative remainder; a void issue counts
// nothing, an unaudited one counts.
TEST_F(SalesReportTest, AnOverIssuedOrderLineLeavesANegativeRemainder) {
    using V = kv::Value;
    const QList<bills::ColumnValue> header{{QStringLiteral("fstockid1"), V(w1)},
                                           {QStringLiteral("fcustomerid"), V(c02)}};
    saveLines(3, {2024, 2, 11}, header, {of(profileLine(p1, "4", "10", "200"), so2, 1)});
    const qint64 voided =
        saveLines(3, {2024, 2, 11}, header, {of(profileLine(p1, "7", "17.5", "350"), so2, 1)});
    run(3, bills::BillOp::Void, voided);
    const QList<ReportRow> r = rows(SalesReport::Delivery, days({2024, 2, 10}, {2024, 2, 10}));
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(cellsOf(r[0], 4, 13), QStringLiteral("10|0|14|10|-4|25|0|35|25|-10"));
}

// Raw materials weigh their quantity in the item's own unit: half a tonne of billets is 500 kg.
TEST_F(SalesReportTest, RawMaterialWeightIsTheQuantityInTheItemsUnit) {
    billetsInTonnes(3, {2024, 2, 25}, "0.5", "9000");
    const QList<ReportRow> r = rows(SalesReport::Daily, days({2024, 2, 25}, {2024, 2, 25}));
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(cellsOf(r[0], 1, 7), QStringLiteral("客户乙|B1|φ178|铝棒||500|9000"));
}

// OK refuses a start after the end and runs nothing.
TEST_F(SalesReportTest, AStartAfterTheEndIsRefused) {
    for (SalesReport k :
         {SalesReport::Between, SalesReport::Salesman, SalesReport::SalesmanStats, SalesReport::Delivery}) {
        reportframe::ReportFindWindow* f = makeSalesWindow(reportEnv(), k, nullptr, {2024, 2, 20});
        f->panel()->date(0)->setDate({2024, 2, 21});
        box.clear();
        EXPECT_FALSE(f->runQuery());
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("起始日期应小于或等于截止日期!")});
        f->unload();
    }
    reporttest::flushDeletes();
}

// orderOut1 runs the delivery status for tomorrow without its criteria window: on 02-27 SO1 alone,
// on 02-20 the header alone; 过滤 then shows today.
TEST_F(SalesReportTest, DeliveryForTomorrow) {
    reportframe::ReportFindWindow* f = runDeliveryForTomorrow(reportEnv(), nullptr, {2024, 2, 27});
    ASSERT_NE(f, nullptr);
    reportframe::ReportResultWindow* w = f->resultWindow();
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(w->context().reportId, 204);
    ASSERT_EQ(w->model()->rowCount(), 2);
    EXPECT_EQ(w->model()->stored(0, 2), billNo(so1));
    EXPECT_EQ(w->headingLine()->text(), QStringLiteral("交货日期：2024-02-28 至 2024-02-28"));
    EXPECT_EQ(f->panel()->date(0)->date(), QDate(2024, 2, 27));
    w->close();
    reporttest::flushDeletes();

    f = runDeliveryForTomorrow(reportEnv(), nullptr, {2024, 2, 20});
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->resultWindow()->model()->rowCount(), 0);
    f->resultWindow()->close();
    reporttest::flushDeletes();
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
}

// 启动时显示 is the user's own setting: kept when the window goes, back when it comes again.
TEST_F(SalesReportTest, ShowAtStartComesBackPerUser) {
    reportframe::ReportFindWindow* f = makeSalesWindow(reportEnv(), SalesReport::Delivery);
    QCheckBox* tip = f->panel()->check(Criterion::ShowAtStart);
    ASSERT_NE(tip, nullptr);
    EXPECT_FALSE(tip->isChecked());
    tip->setChecked(true);
    f->unload();
    reporttest::flushDeletes();
    EXPECT_EQ(kv::getAppSetting(QStringLiteral("Kvostrel"), QStringLiteral("SystemSetup"),
                                QStringLiteral("gIsShowNotice")),
              QStringLiteral("1"));
    f = makeSalesWindow(reportEnv(), SalesReport::Delivery);
    EXPECT_TRUE(f->panel()->check(Criterion::ShowAtStart)->isChecked());
    f->panel()->check(Criterion::ShowAtStart)->setChecked(false);
    f->unload();
    reporttest::flushDeletes();
    f = makeSalesWindow(reportEnv(), SalesReport::Delivery);
    EXPECT_FALSE(f->panel()->check(Criterion::ShowAtStart)->isChecked());
    f->unload();
    reporttest::flushDeletes();
}

// A rerun that fails keeps the rows of the run before (and says why).
TEST_F(SalesReportTest, AFailedRerunKeepsTheRows) {
    reportframe::ReportFindWindow* f =
        makeSalesWindow(reportEnv(), SalesReport::Delivery, nullptr, {2024, 2, 1});
    f->panel()->date(1)->setDate({2024, 2, 29});
    ASSERT_TRUE(f->runQuery());
    reportframe::ReportResultWindow* w = f->resultWindow();
    ASSERT_EQ(w->model()->rowCount(), 3);
    db.exec("DROP VIEW vGXCSaleOrder");
    EXPECT_FALSE(f->runQuery());
    EXPECT_EQ(box.texts().size(), 1);
    EXPECT_EQ(w->model()->rowCount(), 3);
    EXPECT_EQ(w->model()->stored(2, 4), QStringLiteral("60"));
    f->unload();
    reporttest::flushDeletes();
}

// A cancelled pick keeps what the box held; a pick puts the code in.
TEST_F(SalesReportTest, ACancelledPickKeepsTheText) {
    reportframe::ReportEnv e = reportEnv();
    std::optional<QString> answer;
    e.pick = [&](int, bool) { return answer; };
    reportframe::ReportFindWindow* f = makeSalesWindow(e, SalesReport::Daily);
    reportframe::CodeRangeBox* customers = f->panel()->codeRange(Criterion::Customer);
    customers->box(0)->setText(QStringLiteral("C0"));
    EXPECT_FALSE(customers->lookUp(0));
    EXPECT_EQ(customers->box(0)->text(), QStringLiteral("C0"));
    answer = QStringLiteral("C02");
    EXPECT_TRUE(customers->lookUp(0));
    EXPECT_EQ(customers->box(0)->text(), QStringLiteral("C02"));
    f->unload();
    reporttest::flushDeletes();
}

// Each report prints its criteria in the heading of its own template, with the user below.
TEST_F(SalesReportTest, EachReportPrintsItsCriteria) {
    struct Case {
        SalesReport report;
        QStringList texts;  // expected in the printed page
    };
    const QList<Case> cases{
        {SalesReport::Daily, {"销售日报表", "2024-02-10", "客户乙", "500"}},
        {SalesReport::Between, {"销售时间段报表", "2024-02-01 至 2024-02-29", "1,400"}},
        {SalesReport::Salesman, {"业务员销售时间段报表", "2024-02-01 至 2024-02-29", "李四"}},
        {SalesReport::SalesmanStats,
         {"业务员销售统计", "大于等于K1", "2024-02-01 至 2024-02-29", "李四(小计)"}},
        {SalesReport::Delivery, {"发货情况表", "2024-02-01 至 2024-02-29", "客户甲", "2024-02-28"}},
    };
    for (const Case& k : cases) {
        reportframe::ReportFindWindow* f = makeSalesWindow(reportEnv(), k.report, nullptr, {2024, 2, 29});
        f->panel()->date(0)->setDate({2024, 2, k.report == SalesReport::Daily ? 10 : 1});
        if (k.report == SalesReport::SalesmanStats)
            f->panel()->codeRange(Criterion::Colour)->setRange({QStringLiteral("K1"), QString()});
        ASSERT_TRUE(reporttest::showRun(f)) << box.last().toStdString();
        reportframe::ReportResultWindow* w = f->resultWindow();
        EXPECT_EQ(w->context().reportId, salesReportId(k.report));
        expectPrintsAndExports(w, k.texts, box);
        f->unload();
        reporttest::flushDeletes();
    }
    EXPECT_FALSE(box.texts().contains(QStringLiteral("数据库连接失败!")));
}

// The entry methods: code, then R14; without the right the refusal and no window.
TEST_F(SalesReportTest, EntryMethodsCheckCodeAndRight) {
    plainUser();
    clsReport lib(&db);
    const QString code = QString::fromLatin1(vusk::access::kTradeSales);
    EXPECT_FALSE(lib.dailySaleReport(code.toUpper()));
    EXPECT_TRUE(box.texts().isEmpty());
    for (const char* m : {"dailySaleReport", "saleBetweenReport", "saleBetweenReport2"}) {
        box.clear();
        EXPECT_FALSE(lib.call(QString::fromLatin1(m), code));
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("您无此权限！请与系统管理员联系")}) << m;
    }
    for (const char* m : {"orderOut", "orderOut1"}) {
        box.clear();
        EXPECT_FALSE(lib.call(QString::fromLatin1(m), QString::fromLatin1(vusk::access::kTradeDelivery)));
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("您无此权限！请与系统管理员联系")}) << m;
    }
    box.clear();
    EXPECT_FALSE(lib.order3());
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("您无此权限！请与系统管理员联系")});
    EXPECT_EQ(reporttest::visibleWindow<reportframe::ReportResultWindow>(QStringLiteral("frmOrderOutResult")),
              nullptr);
    grant("R14");
    box.clear();
    bool opened = false;
    reporttest::whenModal(QStringLiteral("frmOrderFind3"), [&](QWidget* w) {
        opened = true;
        qobject_cast<QDialog*>(w)->reject();
    });
    EXPECT_FALSE(lib.order3());
    EXPECT_TRUE(opened);
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
    for (const char* m :
         {"dailySaleReport", "saleBetweenReport", "saleBetweenReport2", "order3", "orderOut", "orderOut1"})
        EXPECT_TRUE(clsReport::methodsWithWindows().contains(QString::fromLatin1(m))) << m;
}
