#include "reports/stock/salessummary.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <functional>

#include "common/msgbox.h"
#include "common/rowreader.h"
#include "reports/stock/clsreport.h"
#include "reports/stock/summarysupport.h"
#include "reports/testsupport/reportwindowtest.h"
#include "reports/testsupport/stockreportfixture.h"

using reportframe::Criterion;

using namespace stockreport;
using reportframe::ReportFindWindow;
using reportframe::ReportResultWindow;
using reportframe::RowKind;

using namespace reporttest;

// The fixture's sales: X1 (January, audited) and X2 (February, not audited) of A1 to 客户甲 by 张三:
// 30 + 20 pieces, 10.8 + 7.2 m², stored amounts (the cost) 540 + 360, 756 + 504 including tax.
class SalesSummaryTest : public reporttest::StockReportFixture {
protected:
    // A sales line written straight into the tables: boxes, pieces, m², stored amount, amount
    // including tax, quantity fqty2.
    struct Sale {
        int item;
        const char* boxes;
        const char* pieces;
        const char* area;
        const char* amount;
        const char* tax;
        const char* qty2 = "0";
        int unit = 0;
    };
    qint64 rawSale(const QDate& date, int customer, int salesman, int status, const QList<Sale>& lines,
                   int rob = 1, int cancelled = 0) {
        QList<QList<bills::ColumnValue>> columns;
        for (const Sale& l : lines)
            columns << (tableColumns({l.item, l.boxes, l.pieces, l.area, l.amount, l.qty2, l.unit})
                        << bills::ColumnValue{QStringLiteral("fprice"), 0}
                        << bills::ColumnValue{QStringLiteral("famountTax"),
                                              kv::Decimal::parse(QString::fromLatin1(l.tax))});
        return writeBill(3, "XS", date, status,
                         {{QStringLiteral("fcustomerid"), customer}, {QStringLiteral("femperid"), salesman}},
                         columns, rob, cancelled);
    }

    // Drills row `r` and returns the detail window's rows (columns from..to of each), after checking
    // that its total row holds `total` in those columns; the window is closed.
    QStringList drillRow(ReportResultWindow& w, int r, int from, int to, const QString& total) {
        const auto before = w.findChildren<ReportResultWindow*>(QStringLiteral("frmGoodsInOutDetailResult"));
        w.grid()->setCurrentIndex(w.model()->index(r, 1));
        w.action(QStringLiteral("MenuDrill"))->trigger();
        const auto now = w.findChildren<ReportResultWindow*>(QStringLiteral("frmGoodsInOutDetailResult"));
        if (now.size() != before.size() + 1) {
            ADD_FAILURE() << "no drill window from row " << r;
            return {};
        }
        ReportResultWindow* d = now.last();
        EXPECT_EQ(d->context().drillMode, 1);
        const int last = d->model()->rowCount() - 1;
        EXPECT_EQ(d->model()->kind(last), RowKind::Total);
        EXPECT_EQ(cells(*d, last, from, to), total) << "row " << r;
        QStringList out;
        for (int i = 0; i < last; ++i)
            out << d->model()->stored(i, 2) + QStringLiteral(" | ") + cells(*d, i, from, to);
        drillHeading = d->headingLine()->text();
        d->close();
        flushDeletes();
        return out;
    }

    QString drillHeading;  // of the last drill window
    kv::MsgBoxScript box;
};

// 销售汇总表 January to February, 全部 then 审核: the item row, the salesman's subtotal and the total,
// the price per m² over the summed m²; the row drills into its sales-issue lines, of the run's state.
TEST_F(SalesSummaryTest, SalesSummaryBySalesman) {
    ReportFindWindow* f =
        setDates(makeSalesSummaryWindow(reportEnv(), nullptr), QDate(2024, 1, 1), QDate(2024, 2, 1));
    ASSERT_TRUE(f->runQuery());
    ReportResultWindow* w = f->resultWindow();
    EXPECT_EQ(gridRows(*w, 1, 10),
              (QStringList{"张三/客户甲/A1/橡木地板/1218*197*12/5/50/18/70/1260",
                           "张三(小计)/////5/50/18/70/1260", "合计/////5/50/18/70/1260"}));
    EXPECT_EQ(w->model()->kind(1), RowKind::Subtotal);
    EXPECT_EQ(w->model()->stored(0, 0), QStringLiteral("A1"));
    EXPECT_EQ(w->model()->stored(1, 0), QString());
    EXPECT_EQ(w->context().reportId, 104);
    for (int c : {0, 11, 12}) EXPECT_TRUE(w->grid()->isColumnHidden(c)) << c;
    EXPECT_EQ(w->headingLine()->text(),
              QStringLiteral(
                  "起始日期：2024-01 截止日期：2024-02\r\n物料代码: 全部  客户代码: 全部  业务员代码: 全部"));
    // the issue side of the detail: boxes, pieces, m², price, stored amount
    EXPECT_EQ(drillRow(*w, 0, 13, 17, QStringLiteral("5/50/18/50/900")),
              (QStringList{billNo(x1) + " | 3/30/10.8/50/540", billNo(x2) + " | 2/20/7.2/50/360"}));
    // a subtotal opens nothing
    drillCell(w, 1, 1);
    EXPECT_TRUE(w->findChildren<ReportResultWindow*>(QStringLiteral("frmGoodsInOutDetailResult")).isEmpty());

    f->panel()->status()->setCurrentIndex(0);  // 审核
    ASSERT_TRUE(f->runQuery());
    EXPECT_EQ(gridRows(*w, 1, 10),
              (QStringList{"张三/客户甲/A1/橡木地板/1218*197*12/3/30/10.8/70/756",
                           "张三(小计)/////3/30/10.8/70/756", "合计/////3/30/10.8/70/756"}));
    EXPECT_EQ(drillRow(*w, 0, 13, 17, QStringLiteral("3/30/10.8/50/540")),
              (QStringList{billNo(x1) + " | 3/30/10.8/50/540"}));

    // the salesman and customer ranges
    f->panel()->status()->setCurrentIndex(1);
    setRange(f->panel(), Criterion::Salesman, "E02", "");
    ASSERT_TRUE(f->runQuery());
    EXPECT_EQ(w->model()->rowCount(), 0);
    setRange(f->panel(), Criterion::Salesman, "E01", "E01");
    setRange(f->panel(), Criterion::Customer, "", "C01");
    ASSERT_TRUE(f->runQuery());
    EXPECT_EQ(w->model()->rowCount(), 3);
    EXPECT_TRUE(
        w->headingLine()->text().endsWith(QStringLiteral("客户代码: 小于等于C01  业务员代码:E01--E01")));
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
    closeFind(f);
}

// Lines are summed by ids first: a bill whose salesman and customer are 0 and one whose are NULL
// still make one row of their item, as both show no salesman and no customer.
TEST_F(SalesSummaryTest, BillsWithoutSalesmanOrCustomerShareOneRow) {
    rawSale(QDate(2024, 2, 5), 0, 0, 1, {{a1, "1", "10", "3.6", "180", "150"}});
    const qint64 blank = rawSale(QDate(2024, 2, 6), 0, 0, 1, {{a1, "1", "10", "3.6", "180", "150"}});
    db.exec("UPDATE icstockbill SET femperid = NULL, fcustomerid = NULL WHERE finterid = ?", {blank});
    ReportFindWindow* f =
        setDates(makeSalesSummaryWindow(reportEnv(), nullptr), QDate(2024, 2, 1), QDate(2024, 2, 1));
    ASSERT_TRUE(f->runQuery());
    ReportResultWindow* w = f->resultWindow();
    ASSERT_GE(w->model()->rowCount(), 2);
    EXPECT_EQ(cells(*w, 0, 1, 3) + u' ' + cells(*w, 0, 6, 10), QStringLiteral("//A1 2/20/7.2/41.67/300"));
    EXPECT_EQ(w->model()->stored(1, 1), QStringLiteral("(小计)"));
    closeFind(f);
}

// Bills without salesman or customer form groups of their own in both summaries, and each row's
// drill lists exactly its lines; raw materials and void bills stay out of 销售汇总表.
TEST_F(SalesSummaryTest, EmptySalesmanAndCustomerGroups) {
    kv::basedata::BaseDataStore store(db);
    const int c02 = store.addDetail(1, QStringLiteral("C02"), QStringLiteral("客户乙"));
    const int e02 = store.addDetail(9, QStringLiteral("E02"), QStringLiteral("李四"));
    const int r1 =
        store.addDetail(3, QStringLiteral("R1"), QStringLiteral("胶水"),
                        {{QStringLiteral("ftype"), 2}, {QStringLiteral("fUnit"), QStringLiteral("千克")}});
    db.exec(
        "INSERT INTO tblMeasureUnit (fitemid, fNumber, fName, fXS) VALUES (901, 'kg', '千克', 1), "
        "(902, 't', '吨', 1000), (903, 'x', '箱', 0)");
    db.exec("UPDATE ICItem SET fUnitId = 901 WHERE fitemid = ?", {r1});
    const qint64 none = rawSale(QDate(2024, 2, 5), 0, 0, 1, {{a1, "1", "10", "3.6", "180", "150"}});
    const qint64 other =
        rawSale(QDate(2024, 2, 6), c02, e02, 1,
                {{a10, "2", "20", "7.2", "400", "720"}, {r1, "0", "0", "0", "40", "60", "0.004", 902}});
    rawSale(QDate(2024, 2, 7), c02, e02, 1, {{a10, "9", "90", "9", "900", "900"}}, 1, 1);  // void
    // a bill whose salesman and customer are NULL counts as one without them
    db.exec("UPDATE icstockbill SET femperid = NULL, fcustomerid = NULL WHERE finterid = ?", {none});

    ReportFindWindow* f =
        setDates(makeSalesSummaryWindow(reportEnv(), nullptr), QDate(2024, 1, 1), QDate(2024, 2, 1));
    ASSERT_TRUE(f->runQuery());
    ReportResultWindow* w = f->resultWindow();
    auto line = [&](int r) { return cells(*w, r, 1, 3) + u' ' + cells(*w, r, 6, 10); };
    QStringList lines;
    for (int r = 0; r < w->model()->rowCount(); ++r) lines << line(r);
    EXPECT_EQ(lines, (QStringList{"//A1 1/10/3.6/41.67/150", "(小计)// 1/10/3.6/41.67/150",
                                  "张三/客户甲/A1 5/50/18/70/1260", "张三(小计)// 5/50/18/70/1260",
                                  "李四/客户乙/A10 2/20/7.2/100/720", "李四(小计)// 2/20/7.2/100/720",
                                  "合计// 8/80/28.8/73.96/2130"}));  // 2130 ÷ 28.8 = 73.958...
    EXPECT_EQ(drillRow(*w, 0, 13, 15, QStringLiteral("1/10/3.6")),
              (QStringList{billNo(none) + " | 1/10/3.6"}));
    EXPECT_EQ(drillRow(*w, 2, 13, 15, QStringLiteral("5/50/18")).size(), 2);
    EXPECT_EQ(drillRow(*w, 4, 13, 15, QStringLiteral("2/20/7.2")),
              (QStringList{billNo(other) + " | 2/20/7.2"}));
    closeFind(f);

    // 客户产品销售汇总表: "(无客户)" first, the raw material in its own unit (0.004 t = 4 kg)
    ReportFindWindow* p =
        setDates(makeCustomerProductWindow(reportEnv(), nullptr), QDate(2024, 1, 1), QDate(2024, 2, 1));
    ASSERT_TRUE(p->runQuery());
    ReportResultWindow* v = p->resultWindow();
    EXPECT_EQ(
        gridRows(*v, 1, 10),
        (QStringList{"(无客户)/A1/橡木地板/1218*197*12/10/18/180/15/150/-30",
                     "(无客户)(小计)////10/18/180/15/150/-30",
                     "客户甲/A1/橡木地板/1218*197*12/50/18/900/25.2/1260/360",
                     "客户甲(小计)////50/18/900/25.2/1260/360",
                     "客户乙/A10/胡桃木地板/1218*197*12/20/20/400/36/720/320", "/R1/胶水//4/10/40/15/60/20",
                     "客户乙(小计)////24/18.33/440/32.5/780/340", "合计////84//1520//2190/670"}));
    // each row lists its customer's lines alone (quantity and amount)
    EXPECT_EQ(drillRow(*v, 0, 15, 17, QStringLiteral("10/18/180")),
              (QStringList{billNo(none) + " | 10/0/180"}));
    EXPECT_EQ(drillRow(*v, 2, 15, 17, QStringLiteral("50/18/900")).size(), 2);
    EXPECT_EQ(drillRow(*v, 5, 14, 17, QStringLiteral("/4/10/40")),
              (QStringList{billNo(other) + " | 千克/4/0/40"}));
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();

    // a unit without a factor stops the summary by item and unit; the rows shown stay
    rawSale(QDate(2024, 2, 8), c02, e02, 1, {{r1, "0", "0", "0", "1", "1", "1", 903}});
    EXPECT_FALSE(p->runQuery());
    EXPECT_EQ(box.texts(),
              QStringList{QStringLiteral("物料[R1]的计量单位[箱]没有换算系数,无法换算为默认计量单位!")});
    EXPECT_EQ(v->model()->rowCount(), 8);
    closeFind(p);
}

// 客户产品销售汇总表 over the fixture: the customer's row, its subtotal, the total without prices; the
// row drills into its lines, whose quantities and amounts sum to the row.
TEST_F(SalesSummaryTest, CustomerProductSummary) {
    ReportFindWindow* f =
        setDates(makeCustomerProductWindow(reportEnv(), nullptr), QDate(2024, 1, 1), QDate(2024, 2, 1));
    ASSERT_TRUE(f->runQuery());
    ReportResultWindow* w = f->resultWindow();
    EXPECT_EQ(gridRows(*w, 1, 10),
              (QStringList{"客户甲/A1/橡木地板/1218*197*12/50/18/900/25.2/1260/360",
                           "客户甲(小计)////50/18/900/25.2/1260/360", "合计////50//900//1260/360"}));
    EXPECT_EQ(w->context().reportId, 106);
    EXPECT_EQ(w->model()->shown(0, 6), QStringLiteral("18"));
    EXPECT_EQ(w->headingLine()->text(),
              QStringLiteral("起始日期：2024-01 截止日期：2024-02\r\n物料代码: 全部  客户代码: 全部"));
    EXPECT_EQ(drillRow(*w, 0, 14, 17, QStringLiteral("/50/18/900")),
              (QStringList{billNo(x1) + " | 片/30/50/540", billNo(x2) + " | 片/20/50/360"}));
    // the drill's heading names its item and customer, where the summary's reads 全部
    EXPECT_EQ(drillHeading,
              QStringLiteral("起始日期：2024-01 截止日期：2024-02\r\n物料代码:A1--A1  客户代码:C01--C01"));
    f->panel()->status()->setCurrentIndex(0);
    ASSERT_TRUE(f->runQuery());
    EXPECT_EQ(gridRows(*w, 5, 10).first(), QStringLiteral("30/18/540/25.2/756/216"));
    EXPECT_EQ(drillRow(*w, 0, 15, 17, QStringLiteral("30/18/540")),
              (QStringList{billNo(x1) + " | 30/50/540"}));
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
    closeFind(f);
}

// 产品销售汇总表 per item (111) and per item and customer (108): the same figures, the customer column
// and the template chosen by the check; a customer range that matches nothing; A1's drill.
TEST_F(SalesSummaryTest, ProductSalesWithAndWithoutCustomers) {
    kv::basedata::BaseDataStore store(db);
    const int c02 = store.addDetail(1, QStringLiteral("C02"), QStringLiteral("客户乙"));
    rawSale(QDate(2024, 2, 6), c02, e01, 1, {{a1, "1", "10", "3.6", "180", "300"}});
    rawSale(QDate(2024, 2, 7), c01, e01, 1, {{a10, "1", "10", "3.6", "198", "300"}});
    ReportFindWindow* f =
        setDates(makeProductSalesWindow(reportEnv(), nullptr), QDate(2024, 1, 1), QDate(2024, 2, 1));
    setRange(f->panel(), Criterion::Customer, "C01", "C01");
    ASSERT_TRUE(f->runQuery());
    ReportResultWindow* w = f->resultWindow();
    EXPECT_EQ(gridRows(*w, 0, 10), (QStringList{"A1/A1/橡木地板/1218*197*12//50/18/900/25.2/1260/360",
                                                "A10/A10/胡桃木地板/1218*197*12//10/19.8/198/30/300/102",
                                                "/合计////60//1098//1560/462"}));
    EXPECT_EQ(w->context().reportId, 111);
    EXPECT_TRUE(w->grid()->isColumnHidden(4));
    // the drill keeps the run's customers and A1 alone: X1 30 and X2 20, amounts 900, average 18
    EXPECT_EQ(drillRow(*w, 0, 15, 17, QStringLiteral("50/18/900")),
              (QStringList{billNo(x1) + " | 30/50/540", billNo(x2) + " | 20/50/360"}));

    f->panel()->check(Criterion::ByCustomer)->setChecked(true);
    setRange(f->panel(), Criterion::Customer, "", "");
    ASSERT_TRUE(f->runQuery());
    EXPECT_EQ(
        gridRows(*w, 0, 10),
        (QStringList{
            "A1/A1/橡木地板/1218*197*12/客户甲/50/18/900/25.2/1260/360", "A1////客户乙/10/18/180/30/300/120",
            "A10/A10/胡桃木地板/1218*197*12/客户甲/10/19.8/198/30/300/102", "/合计////70//1278//1860/582"}));
    EXPECT_EQ(w->context().reportId, 108);
    EXPECT_FALSE(w->grid()->isColumnHidden(4));
    EXPECT_EQ(drillRow(*w, 1, 15, 17, QStringLiteral("10/18/180")).size(), 1);

    setRange(f->panel(), Criterion::Customer, "C03", "C09");
    ASSERT_TRUE(f->runQuery());
    EXPECT_EQ(w->model()->rowCount(), 0);
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
    closeFind(f);
}

// A red issue alone in March: its sums stay negative in every summary, prices keep their signs and
// the profit is negative.
TEST_F(SalesSummaryTest, RedIssueKeepsNegativeSums) {
    rawSale(QDate(2024, 3, 5), c01, e01, 1, {{a1, "-1", "-10", "-3.6", "-180", "-252"}}, -1);
    const QDate march(2024, 3, 1);
    struct Case {
        std::function<ReportFindWindow*()> make;
        int from, to;
        QString row;
    };
    const QList<Case> cases{
        {[&] { return makeSalesSummaryWindow(reportEnv(), nullptr); }, 6, 10,
         QStringLiteral("-1/-10/-3.6/70/-252")},
        {[&] { return makeCustomerProductWindow(reportEnv(), nullptr); }, 5, 10,
         QStringLiteral("-10/18/-180/25.2/-252/-72")},
        {[&] { return makeProductSalesWindow(reportEnv(), nullptr); }, 5, 10,
         QStringLiteral("-10/18/-180/25.2/-252/-72")},
    };
    for (const Case& c : cases) {
        ReportFindWindow* f = setDates(c.make(), march, march);
        ASSERT_TRUE(f->runQuery());
        ReportResultWindow* w = f->resultWindow();
        EXPECT_EQ(cells(*w, 0, c.from, c.to), c.row) << f->objectName().toStdString();
        const int last = w->model()->rowCount() - 1;
        EXPECT_EQ(w->model()->kind(last), RowKind::Total);
        EXPECT_TRUE(cells(*w, last, c.to, c.to).startsWith(u'-')) << f->objectName().toStdString();
        closeFind(f);
    }
}

// The month pickers name periods: with periods from the 26th, frmFind7 opens on the current period
// February, which runs from January 26th to February 25th; the months backwards are refused.
TEST_F(SalesSummaryTest, MonthsNameTheirPeriods) {
    for (int m = 1; m <= 12; ++m)
        db.exec("UPDATE tblPeriod SET fStartDate = ?, fEndDate = ? WHERE fYear = 2024 AND fPeriod = ?",
                {QDate(2024, m, 1).addMonths(-1).addDays(25), QDate(2024, m, 25), m});
    rawSale(QDate(2024, 1, 26), c01, e01, 1, {{a1, "1", "10", "3.6", "100", "200"}});
    rawSale(QDate(2024, 2, 26), c01, e01, 1, {{a1, "1", "10", "3.6", "100", "200"}});
    ReportFindWindow* f = makeCustomerProductWindow(reportEnv(), nullptr);
    EXPECT_EQ(f->panel()->date(0)->date(), QDate(2024, 2, 1));
    EXPECT_EQ(f->panel()->date(1)->date(), QDate(2024, 2, 1));
    ASSERT_TRUE(f->runQuery());
    ReportResultWindow* w = f->resultWindow();
    // January 26th and X2 of February 20th; X1 of January 20th and February 26th lie outside
    EXPECT_EQ(cells(*w, 0, 5, 10), QStringLiteral("30/15.33/460/23.47/704/244"));
    EXPECT_EQ(drillRow(*w, 0, 15, 15, QStringLiteral("30")).size(), 2);

    f->panel()->date(1)->setDate(QDate(2024, 1, 1));
    EXPECT_FALSE(f->runQuery());
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("起始日期应小于或等于截止日期!")});
    // the rows and the drill stay those of the run
    EXPECT_EQ(drillRow(*w, 0, 15, 15, QStringLiteral("30")).size(), 2);
    closeFind(f);

    // frmFind5 opens on this calendar month
    ReportFindWindow* s = makeSalesSummaryWindow(reportEnv(), nullptr);
    const QDate today = QDate::currentDate();
    EXPECT_EQ(s->panel()->date(0)->date(), QDate(today.year(), today.month(), 1));
    EXPECT_EQ(s->panel()->date(1)->date().month(), today.month());
    closeFind(s);
}

// Template 104 prints the months and the item, customer and salesman ranges; 106, 108 and 111 print
// their rows; 108 and 111 map the visible columns to their fields; export.
TEST_F(SalesSummaryTest, TemplatesPrint) {
    ReportFindWindow* s =
        setDates(makeSalesSummaryWindow(reportEnv(), nullptr), QDate(2024, 1, 1), QDate(2024, 2, 1));
    setRange(s->panel(), Criterion::Salesman, "E01", "E01");
    setRange(s->panel(), Criterion::Item, "A1", "");
    ASSERT_TRUE(s->runQuery());
    expectAll(
        printedText(s->resultWindow(), QStringLiteral("104.pdf")),
        {"销售汇总表", "起始日期:", "2024-01", "截止日期:", "2024-02", "物料代码:", "大于等于A1",
         "客户代码:", "全部", "业务员代码:", "E01--E01", "张三(小计)", "1,260.00", "制表人:", "管理员"});
    EXPECT_TRUE(exportTo(s->resultWindow(), QStringLiteral("sales.xlsx")));
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("导出成功!")});
    closeFind(s);

    ReportFindWindow* c =
        setDates(makeCustomerProductWindow(reportEnv(), nullptr), QDate(2024, 1, 1), QDate(2024, 2, 1));
    ASSERT_TRUE(c->runQuery());
    expectAll(printedText(c->resultWindow(), QStringLiteral("106.pdf")),
              {"客户产品销售汇总表", "产品代码:", "客户甲(小计)", "25.2", "1,260.00", "360", "管理员"});
    closeFind(c);

    ReportFindWindow* p =
        setDates(makeProductSalesWindow(reportEnv(), nullptr), QDate(2024, 1, 1), QDate(2024, 2, 1));
    ASSERT_TRUE(p->runQuery());
    const auto fields111 = p->resultWindow()->printRequest().table.rows.value(0);
    ASSERT_EQ(fields111.size(), 9);
    EXPECT_EQ(fields111[3], QStringLiteral("50"));   // f4: the quantity
    EXPECT_EQ(fields111[8], QStringLiteral("360"));  // f9: the gross profit
    expectAll(printedText(p->resultWindow(), QStringLiteral("111.pdf")),
              {"产品销售汇总表", "橡木地板", "25.2", "360", "管理员"});
    p->panel()->check(Criterion::ByCustomer)->setChecked(true);
    ASSERT_TRUE(p->runQuery());
    const auto fields108 = p->resultWindow()->printRequest().table.rows.value(0);
    ASSERT_EQ(fields108.size(), 10);
    EXPECT_EQ(fields108[3], QStringLiteral("客户甲"));  // f4: the customer
    EXPECT_EQ(fields108[9], QStringLiteral("360"));     // f10: the gross profit
    expectAll(printedText(p->resultWindow(), QStringLiteral("108.pdf")),
              {"产品销售汇总表", "客户甲", "360", "管理员"});
    closeFind(p);
}

// report5, report7 and report9 check their code and R14, then open their criteria windows.
TEST_F(SalesSummaryTest, EntryMethodsOpenTheirWindows) {
    userWith({}, QStringLiteral("业务员"));
    clsReport lib(&db);
    EXPECT_FALSE(lib.report5(QString::fromLatin1(kSummaryCode)));
    EXPECT_FALSE(lib.report7(QString::fromLatin1(kSummaryCode)));
    EXPECT_FALSE(lib.report9(QString::fromLatin1(kSummaryCode)));
    EXPECT_EQ(box.texts(), QStringList(3, QStringLiteral("您无此权限！请与系统管理员联系")));
    box.clear();
    EXPECT_FALSE(lib.report5(QStringLiteral("kvSumRpt-96d2")));
    EXPECT_TRUE(box.texts().isEmpty());

    kv::session().isAdmin = true;
    QStringList opened;
    for (const char* name : {"frmFind5", "frmFind7", "frmFind9"})
        whenModal(QString::fromLatin1(name), [&opened](QWidget* w) {
            opened << w->objectName() + u':' + w->windowTitle();
            w->close();
        });
    lib.report5(QString::fromLatin1(kSummaryCode));
    lib.report7(QString::fromLatin1(kSummaryCode));
    lib.report9(QString::fromLatin1(kSummaryCode));
    flushDeletes();
    EXPECT_EQ(opened,
              (QStringList{"frmFind5:销售汇总表", "frmFind7:客户产品销售汇总表", "frmFind9:产品销售汇总表"}));
    for (const char* m : {"report5", "report7", "report9"})
        EXPECT_TRUE(clsReport::methodsWithWindows().contains(QString::fromLatin1(m))) << m;
}

// 销售汇总表's rows are those of the sales lines joined to their records line by line and grouped by the
// codes shown, for a table of criteria: two items in a bill, a second salesman and customer, bills without
// them (0, NULL, a salesman id of another class), a raw material and a void bill left out.
TEST_F(SalesSummaryTest, SalesSummaryEqualsTheLinesGroupedByHand) {
    kv::basedata::BaseDataStore store(db);
    const int c02 = store.addDetail(1, QStringLiteral("C02"), QStringLiteral("客户乙"));
    const int e02 = store.addDetail(9, QStringLiteral("E02"), QStringLiteral("李四"));
    const int r1 =
        store.addDetail(3, QStringLiteral("R1"), QStringLiteral("胶水"), {{QStringLiteral("ftype"), 2}});
    rawSale(QDate(2024, 2, 3), c02, e02, 1,
            {{a1, "1", "10", "3.6", "180", "203.4"}, {a10, "2", "20", "7.2", "360", "406.8"}});
    rawSale(QDate(2024, 2, 4), c01, e02, 0, {{a10, "0", "0", "0", "0", "0"}, {r1, "0", "0", "0", "5", "6"}});
    const qint64 none = rawSale(QDate(2024, 2, 5), 0, 0, 1, {{a1, "1", "10", "3.6", "180", "150"}});
    const qint64 blank = rawSale(QDate(2024, 2, 6), c02, 0, 1, {{a1, "4", "40", "14.4", "720", "800"}});
    db.exec("UPDATE icstockbill SET femperid = NULL, fcustomerid = NULL WHERE finterid = ?", {none});
    db.exec("UPDATE icstockbill SET femperid = ? WHERE finterid = ?", {c01, blank});
    rawSale(QDate(2024, 2, 7), c02, e02, 1, {{a10, "9", "90", "9", "900", "900"}}, 1, 1);  // void

    auto hand = [&](const reportframe::Criteria& c) {
        const QString code = db.pick(QString(), QStringLiteral(" COLLATE \"C\""));
        QString sql = QStringLiteral(
            "SELECT coalesce(e.fNumber, '') AS s, max(coalesce(e.fName, '')), coalesce(u.fNumber, '') AS c, "
            "max(coalesce(u.fName, '')), i.fNumber, i.fName, ic.fModel, sum(b.fqty), sum(b.fzs), "
            "sum(b.fweight), "
            "sum(b.famountTax) FROM icstockbill a JOIN icstockbillentry b ON b.finterid = a.finterid JOIN "
            "tblItem "
            "i ON i.fitemid = b.fitemid JOIN ICItem ic ON ic.fitemid = b.fitemid LEFT JOIN tblItem e ON "
            "e.fitemid "
            "= a.femperid AND e.fitemclassid = 9 LEFT JOIN tblItem u ON u.fitemid = a.fcustomerid AND "
            "u.fitemclassid = 1 WHERE a.ftrantype = 3 AND a.fcancellation = 0 AND ic.ftype = 1 AND a.fdate "
            ">= ? "
            "AND a.fdate <= ?");
        kv::Params p{c.dateFrom, c.dateTo.addMonths(1).addDays(-1)};
        if (c.status == 1) sql += QStringLiteral(" AND a.fstatus = 1");
        for (const auto& [key, column] : {std::pair{Criterion::Item, "i.fNumber"},
                                          {Criterion::Customer, "u.fNumber"},
                                          {Criterion::Salesman, "e.fNumber"}}) {
            const reportframe::CodeRange r = c.range(key);
            if (!r.from.isEmpty()) {
                sql += QStringLiteral(" AND %1%2 >= ?").arg(QLatin1String(column), code);
                p.push_back(r.from);
            }
            if (!r.to.isEmpty()) {
                sql += QStringLiteral(" AND %1%2 <= ?").arg(QLatin1String(column), code);
                p.push_back(r.to);
            }
        }
        sql +=
            QStringLiteral(
                " GROUP BY coalesce(e.fNumber, ''), coalesce(u.fNumber, ''), i.fNumber, i.fName, ic.fModel "
                "ORDER BY coalesce(e.fNumber, '')%1, coalesce(u.fNumber, '')%1, i.fNumber%1")
                .arg(code);
        kv::RowReader q(db, sql, p);
        QStringList out;
        while (q.next()) {
            QStringList cells{q.text(1), q.text(3), q.text(4), q.text(5), q.text(6)};
            for (int i = 7; i <= 10; ++i)
                cells << (q.decimal(i).isZero() ? QString() : q.decimal(i).toString());
            out << (cells << q.text(2) << q.text(0)).join(u'/');
        }
        return out;
    };
    struct Case {
        const char* what;
        QDate from, to;
        int status;
        QMap<Criterion, reportframe::CodeRange> ranges;
    };
    const QDate jan(2024, 1, 1), feb(2024, 2, 1);
    const Case cases[] = {
        {"all", jan, feb, 10, {}},
        {"February audited", feb, feb, 1, {}},
        {"items from A10", jan, feb, 10, {{Criterion::Item, {QStringLiteral("A10"), {}}}}},
        {"customers to C01", jan, feb, 10, {{Criterion::Customer, {{}, QStringLiteral("C01")}}}},
        {"salesman E02",
         jan,
         feb,
         10,
         {{Criterion::Salesman, {QStringLiteral("E02"), QStringLiteral("E02")}}}},
        {"customer C02, items to A1",
         feb,
         feb,
         1,
         {{Criterion::Customer, {QStringLiteral("C02"), QStringLiteral("C02")}},
          {Criterion::Item, {{}, QStringLiteral("A1")}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reportframe::Criteria crit;
        crit.dateFrom = c.from;
        crit.dateTo = c.to;
        crit.status = c.status;
        for (auto it = c.ranges.cbegin(); it != c.ranges.cend(); ++it) crit.setRange(it.key(), it.value());
        QStringList rows;
        const reportframe::CancelFlag cancel{false};
        for (const reportframe::ReportRow& r : salesSummaryRows(db, crit, {2, 2}, cancel).rows)
            if (r.kind == RowKind::Data)
                rows << QStringList{r.texts().mid(1, 8) << r.text(10) << r.text(11) << r.text(12)}.join(u'/');
        EXPECT_EQ(rows, hand(crit));
    }
}
