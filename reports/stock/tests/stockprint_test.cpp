/*
 * Tests how the stock reports' print path renders grids, keeps page setups and reaches the
 * template designer. Each test builds its objects on the fixture's database, drives them through
 * window actions or direct calls, and then compares the document, the files or the tblPrintInfo
 * rows. Message boxes are collected in a shared script, so a test can also prove that none
 * appeared. Answers to dialogs are set up before the call that opens them.
 */
#include "reports/stock/stockprint.h"

#include <QAction>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include "common/msgbox.h"
#include "reportengine/filedialogs.h"
#include "reportengine/gridprint.h"
#include "reports/frame/findwindow.h"
#include "reports/stock/balancereport.h"
#include "reports/stock/clsreport.h"
#include "reports/testsupport/reportwindowtest.h"
#include "reports/testsupport/stockreportfixture.h"

using namespace stockreport;
using kvreport::GridMargins;

namespace {

class StockPrintTest : public reporttest::StockReportFixture {
protected:
    // Gives one string per stored setup, in the order left, right, top, bottom, orientation, such
    // as "400,300,1000,600,1". An empty list means nothing is stored under the id; a null column
    // would read as 0.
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
    kv::MsgBoxScript box;
};

// Through the library's entry class, printBill renders the grid of each served id under its title,
// and nothing for any other id.
TEST_F(StockPrintTest, PrintBillRendersEachServedIdUnderItsTitle) {
    clsReport lib(&db);
    StockPrintPath& path = lib.printPath();
    const std::pair<int, const char*> served[] = {{100, "存货收发单据汇总表"},
                                                  {101, "存货收发汇总表"},
                                                  {102, "存货存量比较表"},
                                                  {104, "存货收发明细表"},
                                                  {133, "收发存汇总表"}};
    // One path serves the whole loop, so from the second id on hasDocument() could be true from
    // the round before. The id and title checks are what tie the document to the current round.
    for (const auto& [id, title] : served) {
        path.reportId = id;
        lib.printBill();
        ASSERT_TRUE(path.window()->hasDocument()) << id;
        EXPECT_EQ(path.window()->reportId(), id);
        EXPECT_EQ(path.window()->document().title(), QString::fromUtf8(title));
        EXPECT_FALSE(path.window()->document().sheet().widths.isEmpty()) << id;
    }
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();

    // A fresh path is needed here, because the window of the first one already holds a document.
    // Among the ids, 103 and 105 sit right beside served ones.
    StockPrintPath other(reportEnv());
    for (int id : {0, 60, 103, 105, 132}) {
        other.reportId = id;
        other.printBill();
        EXPECT_FALSE(other.window()->hasDocument()) << id;
        EXPECT_TRUE(other.titleOf(id).isEmpty()) << id;
    }
}

// A page setup in the print window of 104 renders the movement detail again under its title with
// the new margins, "第 1 页  共 1 页" at the foot; closing the window stores them under 104.
TEST_F(StockPrintTest, PageSetupRendersTheDetailAgainAndClosingStoresIt) {
    StockPrintPath path(reportEnv());
    path.reportId = 104;
    kvreport::GridPrintWindow* w = path.window();
    // The five values all differ, so two swapped margins would show in the comparisons and in the
    // stored row.
    const GridMargins wanted{400, 300, 1000, 600, 1};
    w->askMargins = [wanted](const GridMargins&) -> std::optional<GridMargins> { return wanted; };
    w->findChild<QAction*>(QStringLiteral("MenuPageSetup"))->trigger();
    EXPECT_EQ(path.margins, wanted);
    ASSERT_TRUE(w->hasDocument());
    EXPECT_EQ(w->document().title(), QStringLiteral("存货收发明细表"));
    EXPECT_EQ(w->document().margins(), wanted);
    const QString pdf = scratch(QStringLiteral("stockprint.pdf"));
    ASSERT_TRUE(w->document().exportPdf(pdf));
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("存货收发明细表"))) << text.toStdString();
    // The pattern allows any spacing around the digits, since text extracted from a PDF need not
    // keep the blanks as printed.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("第\\s*1\\s*页\\s+共\\s*1\\s*页"))))
        << text.toStdString();
    w->show();
    w->close();
    EXPECT_EQ(rowsOf(104), QStringList{"400,300,1000,600,1"});
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
}

// The designer opened from a stock report saves a copy under the report designers' filter
// "打印模板文件(*.grf)", not the bill designer's.
TEST_F(StockPrintTest, TheReportDesignerSavesAsAPrintTemplate) {
    reportframe::ReportFindWindow* f = makeBalanceSummaryWindow(reportEnv(), nullptr);
    reportframe::ReportResultWindow* w = f->resultWindow();
    kvreport::FileDialogScript files;
    const QString file = scratch(QStringLiteral("copy.grf"));
    files.answer(file);
    // Registered before designTemplate(), which does not return until the modal designer is
    // closed; the handler therefore has to close it after saving.
    reporttest::whenModal(QStringLiteral("frmUserDesignA"), [](QWidget* d) {
        d->findChild<QAction*>(QStringLiteral("MenuFileSaveAS"))->trigger();
        d->close();
    });
    EXPECT_TRUE(w->designTemplate());
    EXPECT_EQ(files.asked(), 1);
    EXPECT_EQ(files.lastFilter(), QStringLiteral("打印模板文件(*.grf)"));
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("文件导出成功!")});
    f->unload();
    reporttest::flushDeletes();
}

// A store without a connection shows the connection's error and stores nothing.
TEST_F(StockPrintTest, AStoreWithoutAConnectionSaysWhy) {
    reportframe::ReportEnv e = reportEnv();
    e.db = nullptr;
    // SQLite creates a missing database file but not a missing folder, so opening this path fails
    // and the error can name none.kv.
    kv::setConnectionString(QStringLiteral("sqlite:") + scratch(QStringLiteral("missing/none.kv")));
    StockPrintPath path(e);
    path.reportId = 101;
    path.margins = {100, 200, 300, 400, 0};
    EXPECT_FALSE(path.saveSetupInfo());
    ASSERT_EQ(box.texts().size(), 1);
    EXPECT_TRUE(box.last().contains(QStringLiteral("none.kv"))) << box.last().toStdString();
    // Reads through the fixture's own connection, which clearing the pointer in the copied
    // environment leaves usable.
    EXPECT_TRUE(rowsOf(101).isEmpty());
}

}  // namespace
