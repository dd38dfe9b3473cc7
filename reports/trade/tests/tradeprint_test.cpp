#include "reports/trade/tradeprint.h"

#include <QAction>
#include <QRegularExpression>

#include "common/msgbox.h"
#include "reports/testsupport/reportwindowtest.h"
#include "reports/trade/tests/tradefixture.h"
#include "reports/trade/tradeentry.h"

using namespace tradereport;
using kvreport::GridMargins;

namespace {

class TradePrintTest : public reporttest::TradeFixture {
protected:
    // The stored rows of an id: "left,right,top,bottom,orientation".
    QStringList rowsOf(int id) {
        QStringList out;
        for (const QVariantList& r : db.select(
                 "SELECT fleft, fright, ftop, fbottom, fOrientation FROM tblPrintInfo WHERE ftypeid = ?",
                 {id})) {
            QStringList v;
            for (const QVariant& x : r) v << QString::number(x.toInt());
            out << v.join(u',');
        }
        return out;
    }
    // The print window's page setup answering `m`.
    static void pageSetup(kvreport::GridPrintWindow* w, const GridMargins& m) {
        w->askMargins = [m](const GridMargins&) -> std::optional<GridMargins> { return m; };
        w->findChild<QAction*>(QStringLiteral("MenuPageSetup"))->trigger();
    }
    static void closeWindow(kvreport::GridPrintWindow* w) {
        w->show();
        w->close();
    }
    kv::MsgBoxScript box;
};

// Closing the print window before any page setup stores the current id's row: margins and
// orientation 0, as the library starts.
TEST_F(TradePrintTest, ClosingBeforeAnyPageSetupStoresTheCurrentIdsRow) {
    ReportPrintPath path(reportEnv());
    path.reportId = 605;
    kvreport::GridPrintWindow* w = path.window();
    EXPECT_EQ(w->objectName(), QStringLiteral("frmReportPrint"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("报表打印"));
    closeWindow(w);
    EXPECT_EQ(rowsOf(605), QStringList{"0,0,0,0,0"});
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
}

// A page setup under an id the path does not serve keeps the settings and renders nothing, so
// printing does nothing; under 101 it renders the daily sales grid under its title with the new
// settings, "第 1 页  共 1 页" at the foot.
TEST_F(TradePrintTest, PageSetupRendersOnlyTheServedIds) {
    ReportPrintPath path(reportEnv());
    path.reportId = 605;
    kvreport::GridPrintWindow* w = path.window();
    const GridMargins wanted{1000, 800, 1200, 600, 1};
    pageSetup(w, wanted);
    EXPECT_EQ(path.margins, wanted);
    EXPECT_FALSE(w->hasDocument());
    EXPECT_FALSE(w->print(false));
    EXPECT_TRUE(rowsOf(605).isEmpty());

    path.reportId = 101;
    const GridMargins narrow{300, 300, 900, 500, 0};
    pageSetup(w, narrow);
    ASSERT_TRUE(w->hasDocument());
    EXPECT_EQ(w->reportId(), 101);
    EXPECT_EQ(w->document().title(), QStringLiteral("销售日报表"));
    EXPECT_EQ(w->document().margins(), narrow);
    const QString pdf = scratch(QStringLiteral("printbill.pdf"));
    ASSERT_TRUE(w->document().exportPdf(pdf));
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("第\\s*1\\s*页\\s+共\\s*1\\s*页"))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("销售日报表")));
    closeWindow(w);
    EXPECT_EQ(rowsOf(101), QStringList{"300,300,900,500,0"});
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
}

// Each of the ids 100 to 104 renders its report's grid under its own title.
TEST_F(TradePrintTest, EachServedIdRendersItsReport) {
    ReportPrintPath path(reportEnv());
    const std::pair<int, const char*> ids[] = {{100, "即时库存"},
                                               {101, "销售日报表"},
                                               {102, "销售时间段报表"},
                                               {103, "仓库收发存报表"},
                                               {104, "订单发货情况表"}};
    for (const auto& [id, title] : ids) {
        path.reportId = id;
        path.printBill();
        ASSERT_TRUE(path.window()->hasDocument()) << id;
        EXPECT_EQ(path.window()->reportId(), id);
        EXPECT_EQ(path.window()->document().title(), QString::fromUtf8(title));
        EXPECT_FALSE(path.window()->document().sheet().widths.isEmpty()) << id;
    }
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
}

// Two page setups, and a close after each: the id keeps one row, the last one.
TEST_F(TradePrintTest, TwoPageSetupsLeaveOneRow) {
    ReportPrintPath path(reportEnv());
    path.reportId = 604;
    kvreport::GridPrintWindow* w = path.window();
    pageSetup(w, {100, 200, 300, 400, 0});
    closeWindow(w);
    pageSetup(w, {500, 600, 700, 800, 1});
    closeWindow(w);
    EXPECT_EQ(rowsOf(604), QStringList{"500,600,700,800,1"});
}

// Printing with no page does nothing, with or without the printer dialog.
TEST_F(TradePrintTest, PrintingWithNoPageDoesNothing) {
    ReportPrintPath path(reportEnv());
    path.reportId = 605;
    path.printBill();
    kvreport::GridPrintWindow* w = path.window();
    EXPECT_FALSE(w->hasDocument());
    EXPECT_FALSE(w->print(false));
    // the menu's 打印 opens no dialog either (a dialog would wait here)
    w->findChild<QAction*>(QStringLiteral("MenuPrint"))->trigger();
    EXPECT_FALSE(w->hasDocument());
}

// A store that fails shows its error and leaves the old row; through the library's entry class.
TEST_F(TradePrintTest, AFailedStoreKeepsTheOldRow) {
    clsReport lib(&db);
    ReportPrintPath& path = lib.printPath();
    path.reportId = 605;
    path.margins = {100, 200, 300, 400, 0};
    ASSERT_TRUE(lib.saveSetupInfo());
    EXPECT_EQ(rowsOf(605), QStringList{"100,200,300,400,0"});
    // another id holds the left margin the next store writes: its insert is refused
    db.exec(
        "INSERT INTO tblPrintInfo (ftypeid, fleft, fright, ftop, fbottom, fOrientation) "
        "VALUES (606, 900, 0, 0, 0, 0)");
    db.exec("CREATE UNIQUE INDEX ux_test_left ON tblPrintInfo (fleft)");
    path.margins = {900, 900, 900, 900, 1};
    EXPECT_FALSE(lib.saveSetupInfo());
    EXPECT_EQ(box.texts().size(), 1);
    EXPECT_EQ(rowsOf(605), QStringList{"100,200,300,400,0"});
    // an id outside 100 to 104 renders nothing
    lib.printBill();
    EXPECT_FALSE(path.window()->hasDocument());
    path.margins = {0, 0, 0, 0, 0};
    db.exec("DROP INDEX ux_test_left");
}

// A store without a connection stores nothing and says nothing: the print window closes.
TEST_F(TradePrintTest, AStoreWithoutAConnectionIsQuiet) {
    reportframe::ReportEnv e = reportEnv();
    e.db = nullptr;
    kv::setConnectionString(QStringLiteral("sqlite:") + scratch(QStringLiteral("missing/none.kv")));
    ReportPrintPath path(e);
    path.reportId = 605;
    path.margins = {100, 200, 300, 400, 0};
    EXPECT_FALSE(path.saveSetupInfo());
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
    EXPECT_TRUE(rowsOf(605).isEmpty());
}

}  // namespace
