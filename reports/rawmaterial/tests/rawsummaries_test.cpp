#include "reports/rawmaterial/rawsummaries.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "common/inifile.h"
#include "common/msgbox.h"
#include "reportengine/designer.h"
#include "reportengine/templatestore.h"
#include "reports/rawmaterial/clsyclreport.h"
#include "reports/stock/billsummary.h"
#include "reports/stock/clsreport.h"
#include "reports/testsupport/rawmaterialfixture.h"
#include "reports/testsupport/reportwindowtest.h"

using namespace yclreport;
using reportframe::Criteria;
using reportframe::Criterion;
using reportframe::ReportFindWindow;
using reportframe::ReportResultWindow;
using reportframe::ReportRow;
using namespace reporttest;

namespace {

// Department, item, quantity / price / amount of a requisition row.
QString requisitionLine(const QStringList& cells) {
    using namespace requisitioncol;
    return cells[kDept] + u'|' + cells[kItem] + u'|' + cells.mid(kQty, 3).join(u'/');
}

// Item, then 入库 and 出库 (quantity / price / amount) of a bill summary row.
QString billLine(const QStringList& cells) {
    return cells[1] + u'|' + cells.mid(5, 3).join(u'/') + u'|' + cells.mid(8, 3).join(u'/');
}

}  // namespace

class RawSummaryTest : public RawMaterialFixture {
protected:
    QStringList requisitions(const QDate& from, const QDate& to, int status = 10,
                             const reportframe::CodeRange& depts = {},
                             const reportframe::CodeRange& items = {}) {
        Criteria c;
        c.dateFrom = from;
        c.dateTo = to;
        c.status = status;
        c.setRange(Criterion::Dept, depts);
        c.setRange(Criterion::Item, items);
        reportframe::CancelFlag cancel{false};
        QStringList out;
        for (const ReportRow& r : requisitionSummaryRows(db, c, Figures{2, 2}, cancel).rows)
            out << requisitionLine(r.cells);
        return out;
    }
    QStringList billSummary(const QDate& from, const QDate& to, const reportframe::CodeRange& items = {}) {
        Criteria c;
        c.dateFrom = from;
        c.dateTo = to;
        c.setRange(Criterion::Item, items);
        reportframe::CancelFlag cancel{false};
        QStringList out;
        for (const ReportRow& r : rawBillSummaryRows(db, c, Figures{2, 2}, cancel).rows)
            out << billLine(r.cells);
        return out;
    }
    // A requisition of R1 on 2024-02-27 that names no department, not audited: 5000 g = 5 kg, 25.
    qint64 requisitionWithoutDepartment() {
        db.exec(
            "INSERT INTO tblMeasureUnit (fitemid, fNumber, fName, fXS, fisDefault) VALUES (903, '03', '克', "
            "0.001, 0)");
        const qint64 id = saveRaw(
            4, QDate(2024, 2, 27),
            {{QStringLiteral("fstockid1"), kv::Value(w1)}, {QStringLiteral("fdeptid"), kv::Value(d02)}},
            {{r1, "5", "5", "25"}});
        db.exec("UPDATE icstockbill SET fdeptid = NULL WHERE finterid = ?", {id});
        db.exec("UPDATE icstockbillentry SET funitid = 903, fqty2 = 5000 WHERE finterid = ?", {id});
        return id;
    }
    // Bill ids of a detail window's lines, and its total row's 入库 and 出库 quantity / amount.
    static QString detailOf(const ReportResultWindow& d) {
        QStringList ids;
        const int n = d.model()->rowCount();
        for (int r = 0; r + 1 < n; ++r) ids << d.model()->stored(r, 0);
        if (n == 0) return {};
        return ids.join(u',') + u'|' + d.model()->stored(n - 1, 9) + u'/' + d.model()->stored(n - 1, 11) +
               u'|' + d.model()->stored(n - 1, 13) + u'/' + d.model()->stored(n - 1, 15);
    }
    static QString id(qint64 v) { return QString::number(v); }
    kv::MsgBoxScript box;
};

// Per department and raw material, a subtotal after each department and the total over the data
// rows; the months name their periods; the void requisition never counts.
TEST_F(RawSummaryTest, RequisitionsPerDepartment) {
    const QDate jan(2024, 1, 1), feb(2024, 2, 1);
    struct Case {
        const char* name;
        QDate from, to;
        int status;
        reportframe::CodeRange depts, items;
        QStringList expected;
    };
    const Case cases[] = {
        {"one department",
         feb,
         feb,
         10,
         {},
         {},
         {"二车间|R1|50/5/250", "二车间(小计)||50/5/250", "合计||50/5/250"}},
        {"audited alike",
         feb,
         feb,
         1,
         {},
         {},
         {"二车间|R1|50/5/250", "二车间(小计)||50/5/250", "合计||50/5/250"}},
        {"two departments",
         jan,
         QDate(2024, 2, 14),  // the picker's day does not cut the month
         10,
         {},
         {},
         {"一车间|R1|30/5/150", "一车间(小计)||30/5/150", "二车间|R1|50/5/250", "二车间(小计)||50/5/250",
          "合计||80/5/400"}},
        {"department range",
         jan,
         feb,
         10,
         {"D02", "D02"},
         {},
         {"二车间|R1|50/5/250", "二车间(小计)||50/5/250", "合计||50/5/250"}},
        {"upper bound only",
         jan,
         feb,
         10,
         {"", "D01"},
         {},
         {"一车间|R1|30/5/150", "一车间(小计)||30/5/150", "合计||30/5/150"}},
        {"no matching item", jan, feb, 10, {}, {"R2", ""}, {}},
        {"January alone",
         jan,
         jan,
         10,
         {},
         {},
         {"一车间|R1|30/5/150", "一车间(小计)||30/5/150", "合计||30/5/150"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(requisitions(c.from, c.to, c.status, c.depts, c.items), c.expected) << c.name;
}

// A bill without a department forms its own group, first; a line in grams counts in kilograms;
// 审核 leaves the unaudited bill out.
TEST_F(RawSummaryTest, RequisitionsWithoutDepartment) {
    requisitionWithoutDepartment();
    const QDate feb(2024, 2, 1);
    EXPECT_EQ(requisitions(feb, feb), (QStringList{"|R1|5/5/25", "(小计)||5/5/25", "二车间|R1|50/5/250",
                                                   "二车间(小计)||50/5/250", "合计||55/5/275"}));
    EXPECT_EQ(requisitions(feb, feb, 1),
              (QStringList{"二车间|R1|50/5/250", "二车间(小计)||50/5/250", "合计||50/5/250"}));
    // a department bound leaves the bills without one out
    EXPECT_EQ(requisitions(feb, feb, 10, {"D01", ""}),
              (QStringList{"二车间|R1|50/5/250", "二车间(小计)||50/5/250", "合计||50/5/250"}));
}

// 收发单据汇总表 of February: raw materials in their units, every bill that is not void, audited or
// not; the total prices from the totals; each bound takes the codes that begin with it, and "%"
// stands for itself. (The window blanks the zeros.)
TEST_F(RawSummaryTest, BillSummaryOfFebruary) {
    const QDate from(2024, 2, 1), to(2024, 2, 29);
    EXPECT_EQ(billSummary(from, to),
              (QStringList{"R1|60/5.67/340|70/5/350", "R2|10/4/40|0//0", "合计|70/5.43/380|70/5/350"}));
    EXPECT_EQ(billSummary(from, to, {"R2", ""}), (QStringList{"R2|10/4/40|0//0", "合计|10/4/40|0//0"}));
    EXPECT_EQ(billSummary(from, to, {"", "R"}),
              (QStringList{"R1|60/5.67/340|70/5/350", "R2|10/4/40|0//0", "合计|70/5.43/380|70/5/350"}));
    EXPECT_TRUE(billSummary(from, to, {"R%", "R%"}).isEmpty());
    EXPECT_TRUE(billSummary(from, to, {"R_", ""}).isEmpty());
    EXPECT_TRUE(billSummary(QDate(2024, 3, 1), QDate(2024, 3, 31)).isEmpty());
}

// report5 (R06): the criteria window, OK shows report 8; the drill of a department's row lists that
// department's lines only and sums to the row; subtotal and total rows open nothing; printing takes
// template 8 with the criteria; export, frozen columns, a reversed range.
TEST_F(RawSummaryTest, RequisitionWindowAndItsDrill) {
    userWith({QStringLiteral("R06")});
    clsReport lib(&db);
    whenModal(QStringLiteral("frmFind5"), [](QWidget* w) {
        auto* f = qobject_cast<ReportFindWindow*>(w);
        setDates(f, QDate(2024, 1, 1), QDate(2024, 2, 1));
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmdXPOK")), Qt::LeftButton);
    });
    EXPECT_FALSE(lib.report5(QString::fromLatin1(kSummaryCode)));
    ReportResultWindow* w = visibleWindow<ReportResultWindow>(QStringLiteral("frmResult5"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("领料汇总表"));
    EXPECT_EQ(w->context().reportId, 8);
    ASSERT_EQ(w->model()->rowCount(), 5);
    EXPECT_EQ(w->model()->shown(4, requisitioncol::kAmount), QStringLiteral("400.00"));
    EXPECT_EQ(w->model()->stored(2, requisitioncol::kDays), QStringLiteral("2024-01-01,2024-02-29"));
    EXPECT_TRUE(w->headingLine()->text().contains(QStringLiteral("部门代码: 全部")));

    auto drillAt = [&](int row) { return reporttest::drillAt(w, row, 2); };
    // D02's R1: LL2 alone, not D01's LL1, summing to the row
    QList<ReportResultWindow*> d = drillAt(2);
    ASSERT_EQ(d.size(), 1);
    EXPECT_EQ(detailOf(*d[0]), id(ll2) + QStringLiteral("|/|50/250"));
    EXPECT_FALSE(d[0]->action(QStringLiteral("MenuPrint"))->isVisible());
    d = drillAt(0);
    ASSERT_EQ(d.size(), 1);
    EXPECT_EQ(detailOf(*d[0]), id(ll1) + QStringLiteral("|/|30/150"));
    for (int row : {1, 3, 4}) EXPECT_TRUE(drillAt(row).isEmpty()) << row;

    const QString pdf = scratch(QStringLiteral("requisitions.pdf"));
    ASSERT_TRUE(w->printToPdf(pdf));
    const QString text = pdfText(pdf);
    for (const char* t :
         {"生产领料汇总表", "2024-01", "2024-02", "一车间(小计)", "二车间", "胶水", "400", "全部"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t << "\n" << text.toStdString();
    EXPECT_EQ(w->printRequest().templateTable, kvreport::TemplateTable::ReportYCL);

    EXPECT_TRUE(exportTo(w, QStringLiteral("requisitions.xlsx")));
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("导出成功!")});
    QString prompt;
    answerAsked(w, QStringLiteral("2"), &prompt);
    EXPECT_TRUE(w->lockColumns());
    EXPECT_EQ(prompt, QStringLiteral("请输入锁定列数(整型)"));
    EXPECT_EQ(w->lockedColumns(), 2);
    for (ReportResultWindow* x : drillWindows()) x->close();
    w->close();
    flushDeletes();
    EXPECT_EQ(kv::IniFile(reportframe::LibraryValues::read().settingsFile())
                  .read(QStringLiteral("LockColsYCL"), QStringLiteral("ReportA711")),
              QStringLiteral("2"));

    // a start after the end runs nothing
    ReportFindWindow* f = makeRequisitionSummaryWindow(rawEnv(), nullptr);
    setDates(f, QDate(2024, 3, 1), QDate(2024, 2, 29));
    box.clear();
    EXPECT_FALSE(f->runQuery());
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("起始日期应小于或等于截止日期!")});
    EXPECT_FALSE(f->resultShown());
    f->unload();
    flushDeletes();

    // without the right: the refusal and no window
    revokeRights();
    box.clear();
    EXPECT_FALSE(lib.report5(QString::fromLatin1(kSummaryCode)));
    EXPECT_EQ(box.texts(), QStringList{kRefused});
}

// With the run at 审核 the drill lists the audited lines only.
TEST_F(RawSummaryTest, RequisitionDrillKeepsDepartmentAndState) {
    const qint64 none = requisitionWithoutDepartment();
    ReportFindWindow* f = makeRequisitionSummaryWindow(rawEnv(), nullptr);
    setDates(f, QDate(2024, 2, 1), QDate(2024, 2, 1));
    ASSERT_TRUE(f->runQuery());
    ReportResultWindow* w = f->resultWindow();
    ASSERT_EQ(w->model()->rowCount(), 5);
    drillCell(w, 0, 2);
    QList<ReportResultWindow*> d = drillWindows();
    ASSERT_EQ(d.size(), 1);
    EXPECT_EQ(detailOf(*d[0]), id(none) + QStringLiteral("|/|5/25"));
    d[0]->close();
    flushDeletes();

    f->panel()->status()->setCurrentIndex(0);  // 审核
    ASSERT_TRUE(f->runQuery());
    ASSERT_EQ(w->model()->rowCount(), 3);
    // the unaudited bill is no longer in the run: the drill on D02 still lists LL2 alone
    drillCell(w, 0, 2);
    d = drillWindows();
    ASSERT_EQ(d.size(), 1);
    EXPECT_EQ(detailOf(*d[0]), id(ll2) + QStringLiteral("|/|50/250"));
    d[0]->close();
    w->close();
    flushDeletes();
}

// A connection that cannot be opened is said as such, by both summaries.
TEST_F(RawSummaryTest, NoConnectionSaysSo) {
    reportframe::ReportEnv broken = rawEnv();
    broken.connect = []() -> kv::Database {
        throw kv::DbError(kv::DbErrorKind::Unreachable, QStringLiteral("could not connect to server"));
    };
    ReportFindWindow* f = makeRequisitionSummaryWindow(broken, nullptr);
    setDates(f, QDate(2024, 2, 1), QDate(2024, 2, 1));
    EXPECT_FALSE(f->runQuery());
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("数据库连接失败!")});
    f->unload();
    flushDeletes();

    box.clear();
    ReportResultWindow* b = makeRawBillSummaryWindow(broken, nullptr);
    auto* bar = b->findChild<stockreport::BillSummaryBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->runQuery());
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("数据库连接失败!")});
    delete b;
}

// goodsBillInOutSum (R01): the modal window with its criteria; 确定 fills it, the drill lists the
// row's lines of every kind, modally, with the dates of the last 确定; template 1 prints the fields
// and the criteria; 过滤 brings the focus to the criteria.
TEST_F(RawSummaryTest, BillSummaryWindowAndItsDrill) {
    userWith({QStringLiteral("R01")});
    clsReport lib(&db);
    int shownId = 0;
    whenModal(QStringLiteral("frmGoodsBillSumResult"), [&shownId](QWidget* w) {
        shownId = qobject_cast<ReportResultWindow*>(w)->context().reportId;
        w->close();
    });
    EXPECT_FALSE(lib.goodsBillInOutSum(QString::fromLatin1(kBillSumCode)));
    EXPECT_EQ(shownId, 1);

    ReportResultWindow* w = makeRawBillSummaryWindow(rawEnv(), nullptr);
    w->show();
    auto* bar = w->findChild<stockreport::BillSummaryBar*>();
    ASSERT_NE(bar, nullptr);
    bar->panel()->date(0)->setDate(QDate(2024, 2, 29));
    bar->panel()->date(1)->setDate(QDate(2024, 2, 1));
    EXPECT_FALSE(bar->runQuery());
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("起始日期应小于或等于截止日期!")});
    EXPECT_EQ(w->model()->rowCount(), 0);
    bar->panel()->date(0)->setDate(QDate(2024, 2, 1));
    bar->panel()->date(1)->setDate(QDate(2024, 2, 29));
    QTest::mouseClick(bar->findChild<QPushButton*>(QStringLiteral("cmdXPOK")), Qt::LeftButton);
    ASSERT_EQ(w->model()->rowCount(), 3);
    EXPECT_EQ(billLine(w->model()->rows()[0].cells), QStringLiteral("R1|60/5.67/340|70/5/350"));
    EXPECT_EQ(w->model()->stored(0, 4), QStringLiteral("千克"));
    EXPECT_EQ(w->model()->shown(2, 7), QStringLiteral("380.00"));

    // the pickers changed after the run do not move the drill
    bar->panel()->date(0)->setDate(QDate(2024, 1, 1));
    QString seen;
    whenModal(QStringLiteral("frmGoodsInOutDetailResult"), [&seen](QWidget* d) {
        seen = detailOf(*qobject_cast<ReportResultWindow*>(d));
        d->close();
    });
    w->grid()->setCurrentIndex(w->model()->index(0, 1));
    w->action(QStringLiteral("MenuDrill"))->trigger();
    EXPECT_EQ(seen, QStringList({id(cg2), id(db1), id(db1), id(ll2)}).join(u',') +
                        QStringLiteral("|60/340|70/350"));
    seen.clear();
    whenModal(QStringLiteral("frmGoodsInOutDetailResult"), [&seen](QWidget* d) {
        seen = detailOf(*qobject_cast<ReportResultWindow*>(d));
        d->close();
    });
    drillCell(w, 1, 1);
    EXPECT_EQ(seen, QStringList({id(aj1), id(cg3)}).join(u',') + QStringLiteral("|10/40|/"));
    // the total row opens nothing
    seen.clear();
    drillCell(w, 2, 1);
    EXPECT_TRUE(seen.isEmpty());

    const QString pdf = scratch(QStringLiteral("billsummary.pdf"));
    ASSERT_TRUE(w->printToPdf(pdf));
    const QString text = pdfText(pdf);
    for (const char* t : {"收发单据汇总表", "2024-02-01", "2024-02-29", "全部", "胶水", "5.67", "380"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t << "\n" << text.toStdString();

    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    bar->panel()->date(1)->setFocus();
    w->action(QStringLiteral("Filter"))->trigger();
    EXPECT_EQ(QApplication::focusWidget(), bar->panel()->date(0));
    w->close();
    flushDeletes();
}

// The stock library's windows open inside this library: the same template table and ids (the
// designer stores into that table), and the same widths and frozen-column counts as there.
TEST_F(RawSummaryTest, CarriedWindowsShareTheStockLibrarys) {
    clsReport lib(&db);
    int reportId = 0;
    kvreport::TemplateTable table = kvreport::TemplateTable::ReportYCL;
    int width = 0;
    bool designed = false;
    whenModal(QStringLiteral("frmUserDesignA"), [](QWidget* d) {
        auto* designer = storeMarkedTemplate(d, QStringLiteral("新模板标记"));
        designer->close();
    });
    whenModal(QStringLiteral("frmNoticeResult"), [&](QWidget* d) {
        auto* w = qobject_cast<ReportResultWindow*>(d);
        designed = w->designTemplate();
        reportId = w->printRequest().reportId;
        table = w->printRequest().templateTable;
        width = w->grid()->columnWidth(1) + 40;
        w->grid()->setColumnWidth(1, width);
        w->setLockedColumns(QStringLiteral("2"));
        d->close();
    });
    EXPECT_FALSE(lib.goodsNotice(QString::fromLatin1(stockreport::kNoticeCode)));
    EXPECT_EQ(reportId, 64);
    EXPECT_EQ(table, kvreport::TemplateTable::Report);
    // the design lands where the window prints from
    EXPECT_TRUE(designed);
    const QByteArray stored =
        kvreport::TemplateStore(db, kvreport::TemplateTable::Report).content(64).value_or(QByteArray());
    EXPECT_TRUE(QString::fromUtf8(stored).contains(QStringLiteral("新模板标记")));
    EXPECT_EQ(kvreport::TemplateStore(db, kvreport::TemplateTable::ReportYCL).content(64), std::nullopt);
    EXPECT_EQ(kv::IniFile(reportframe::LibraryValues::read().settingsFile())
                  .read(QStringLiteral("LockCols"), QStringLiteral("ReportA6")),
              QStringLiteral("2"));

    int seen = 0, frozen = 0;
    whenModal(QStringLiteral("frmNoticeResult"), [&](QWidget* d) {
        auto* w = qobject_cast<ReportResultWindow*>(d);
        seen = w->grid()->columnWidth(1);
        frozen = w->lockedColumns();
        d->close();
    });
    stockreport::clsReport stock(&db);
    EXPECT_FALSE(stock.goodsNotice(QString::fromLatin1(stockreport::kNoticeCode)));
    EXPECT_EQ(seen, width);
    EXPECT_EQ(frozen, 2);
    flushDeletes();
}

// Each carried method opens the stock library's own window, once.
TEST_F(RawSummaryTest, CarriedMethodsOpenTheStockWindows) {
    clsReport lib(&db);
    const std::pair<const char*, const char*> cases[] = {
        {"goodsInOutSum", "frmGoodsSumFind"}, {"report7", "frmFind7"}, {"report9", "frmFind9"}};
    for (const auto& [method, window] : cases) {
        int seen = 0;
        whenModal(QString::fromLatin1(window), [&seen](QWidget* w) {
            ++seen;
            w->close();
        });
        EXPECT_FALSE(lib.call(QString::fromLatin1(method), QString::fromLatin1(kSummaryCode)));
        flushDeletes();
        EXPECT_EQ(seen, 1) << method;
    }
    // the per-batch comparison at once, modeless
    EXPECT_FALSE(lib.goodsNotice2());
    ReportResultWindow* w = visibleWindow<ReportResultWindow>(QStringLiteral("frmNoticeResult"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->context().reportId, 65);
    EXPECT_EQ(w->printRequest().templateTable, kvreport::TemplateTable::Report);
    w->close();
    flushDeletes();
}
