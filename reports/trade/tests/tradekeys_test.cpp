/*
 * Drives the result and criteria windows of the trade reports through simulated mouse and key
 * input and checks what a user would see. One table of window names and factories feeds the test
 * of the closing key and the right-button menu. The other tests pair a report with the menu texts,
 * refusal message or label expected of it. Each test builds its window from the fixture's report
 * environment, acts on it, then unloads or closes it and flushes pending deletes before the next
 * case, so that no window carries over. Message texts are collected by a script object, which lets
 * a test require one exact message or none.
 */
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include "common/msgbox.h"
#include "reports/frame/findwindow.h"
#include "reports/frame/resultwindow.h"
#include "reports/testsupport/reportwindowtest.h"
#include "reports/trade/diereports.h"
#include "reports/trade/movementreports.h"
#include "reports/trade/profilebalance.h"
#include "reports/trade/profilestock.h"
#include "reports/trade/purchasereports.h"
#include "reports/trade/salesreports.h"
#include "reports/trade/tests/tradefixture.h"
#include "reports/trade/tradereports.h"

using namespace tradereport;
using reportframe::ReportEnv;
using reportframe::ReportFindWindow;
using reportframe::ReportResultWindow;
using reporttest::flushDeletes;

namespace {

// A result window of the library, as its entry opens it (through its criteria window), or one
// built from its record where a drill opens it.
struct Member {
    // The object name the built window must carry; it ties the table row to what the factory
    // really returns.
    const char* window;
    // Empty for the two drill windows, which have no criteria window of their own to open them.
    std::function<ReportFindWindow*(const ReportEnv&)> find;
    // Called only when no result window came from `find`. In each row of the table exactly one of
    // the two is set; calling an empty std::function would throw.
    std::function<reportframe::ReportDef()> def;
    // True where a right click on the grid must open a menu; false requires that no popup at all
    // appears.
    bool rightButtonMenu;
};

QList<Member> members() {
    // These helpers turn an enum value into a factory of the one signature the table needs. The
    // value is captured by copy, because the returned lambda outlives the helper call that made
    // it.
    auto trade = [](TradeReport r) { return [r](const ReportEnv& e) { return makeTradeWindow(e, r); }; };
    auto sales = [](SalesReport r) { return [r](const ReportEnv& e) { return makeSalesWindow(e, r); }; };
    auto purchase = [](PurchaseReport r) {
        return [r](const ReportEnv& e) { return makePurchaseWindow(e, r); };
    };
    auto stock = [](ProfileStock k) {
        return [k](const ReportEnv& e) { return makeProfileStockWindow(e, k, nullptr); };
    };
    auto balance = [](BalanceKind k) {
        return [k](const ReportEnv& e) { return makeBalanceWindow(e, k, nullptr); };
    };
    auto movement = [](MovementSummary s) {
        return [s](const ReportEnv& e) { return makeMovementSummaryWindow(e, s, nullptr); };
    };
    // Unlike the helpers above, this yields a report definition and no window; the test builds the
    // window from it.
    auto detail = [](BalanceKind k) { return [k] { return movementDetailDef(k); }; };
    return {
        {"frmOrderResult5", trade(TradeReport::CustomerBalances), {}, false},
        {"frmOrderResult6", trade(TradeReport::SupplierBalances), {}, false},
        {"frmCustResult1", trade(TradeReport::CustomerStatement), {}, true},
        {"frmSuppResult1", trade(TradeReport::SupplierStatement), {}, true},
        {"frmLBResult1", trade(TradeReport::CustomerLedger), {}, true},
        {"frmLBResult3", trade(TradeReport::SupplierLedger), {}, true},
        {"frmDailySaleResult", sales(SalesReport::Daily), {}, false},
        {"frmDailyBetweenSaleResult", sales(SalesReport::Between), {}, false},
        {"frmEmperSaleResult", sales(SalesReport::Salesman), {}, false},
        {"frmOrderResult3", sales(SalesReport::SalesmanStats), {}, true},
        {"frmOrderOutResult", sales(SalesReport::Delivery), {}, false},
        {"frmOrderResult1", purchase(PurchaseReport::OrderSummary), {}, true},
        {"frmOrderResult2", purchase(PurchaseReport::OrderDetail), {}, true},
        {"frmOrderResult4", purchase(PurchaseReport::ProductStats), {}, true},
        {"frmResult5", purchase(PurchaseReport::ReceiptSummary), {}, false},
        {"frmTimeStockResult", stock(ProfileStock::Profile), {}, false},
        {"frmscResult2", stock(ProfileStock::RawProfile), {}, true},
        {"frmLBResult2", stock(ProfileStock::Billet), {}, true},
        {"frmItemInOutSumResult", balance(BalanceKind::Profile), {}, true},
        {"frmSCItemInOutSumResult", balance(BalanceKind::RawProfile), {}, true},
        {"frmXCDetail", {}, detail(BalanceKind::Profile), false},
        {"frmSCDetail", {}, detail(BalanceKind::RawProfile), false},
        {"frmLBResult4", movement(MovementSummary::BilletOut), {}, true},
        {"frmscResult4", movement(MovementSummary::RawOut), {}, true},
        {"frmSCResult3", movement(MovementSummary::RawIn), {}, true},
        {"frmXCResult1", movement(MovementSummary::ProfileInOut), {}, true},
        {"frmReportResult4", [](const ReportEnv& e) { return makeDieUsageWindow(e); }, {}, false},
        {"frmMResult1", [](const ReportEnv& e) { return makeDieRequisitionWindow(e); }, {}, false},
        {"frmMResult2", [](const ReportEnv& e) { return makeDieRegisterWindow(e); }, {}, true},
    };
}

// The right button pressed and released on the grid at `at`, as the window system delivers it
// (the press raises the context-menu request).
void rightClick(ReportResultWindow* w, const QPoint& at) {
    // The widget's window handle exists only once the window has been shown, so call this after
    // the show.
    QWidget* viewport = w->grid()->viewport();
    // The click goes to the native window, not to the viewport: Qt derives the context-menu event
    // from window-level mouse input, while a click sent straight to a widget would bring only the
    // mouse events. The position therefore has to be mapped from viewport to window coordinates.
    QTest::mouseClick(w->windowHandle(), Qt::RightButton, {}, viewport->mapTo(w, at));
}

QStringList visibleTexts(const QMenu* m) {
    QStringList out;
    // Menu order is kept, so a comparison with a list checks the positions of the entries as well
    // as their presence.
    for (QAction* a : m->actions())
        if (a->isVisible() && !a->isSeparator()) out << a->text();
    return out;
}

class TradeKeysTest : public reporttest::TradeFixture {
protected:
    // Gathers message texts over a whole test until cleared; a test with several cases must clear
    // it between them if it compares exact texts.
    kv::MsgBoxScript box;
};

// Every result window of the library closes with Ctrl+X (关闭's key), and pops up 编辑 at the
// pointer on the grid's right button exactly where its report's window has that handler.
TEST_F(TradeKeysTest, EveryResultWindowClosesOnCtrlXAndPopsUpEditOnlyWhereItsReportDoes) {
    for (const Member& m : members()) {
        SCOPED_TRACE(m.window);
        ReportFindWindow* find = m.find ? m.find(reportEnv()) : nullptr;
        std::unique_ptr<ReportResultWindow> own;
        ReportResultWindow* w = find ? find->resultWindow() : nullptr;
        if (!w) {
            // Only a window built here is owned by `own`, which frees it at the end of the pass;
            // one that came from a criteria window is left to `find->unload()` below.
            own = std::make_unique<ReportResultWindow>(reportEnv(), m.def());
            w = own.get();
        }
        ASSERT_EQ(w->objectName(), QString::fromLatin1(m.window));
        EXPECT_EQ(w->action(QStringLiteral("MenuExit"))->shortcut().toString(), QStringLiteral("Ctrl+X"));
        w->showNormal();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        // A shortcut fires only in the active window, so activation has to come before Ctrl+X is
        // sent.
        w->activateWindow();
        // In viewport coordinates; the same point is clicked and, mapped to the screen, expected
        // as the menu's corner.
        const QPoint at(40, 12);
        rightClick(w, at);
        QWidget* popup = QApplication::activePopupWidget();
        if (m.rightButtonMenu) {
            // The cast gives null both when nothing popped up and when the popup is no menu, so
            // the assertion covers both.
            auto* menu = qobject_cast<QMenu*>(popup);
            ASSERT_NE(menu, nullptr);
            EXPECT_EQ(menu->title(), QStringLiteral("编辑(&E)"));
            EXPECT_EQ(menu->pos(), w->grid()->viewport()->mapToGlobal(at));
            // An open popup takes the keyboard, so it must be gone before Ctrl+X is sent to the
            // window.
            menu->close();
        } else {
            EXPECT_EQ(popup, nullptr);
            // The expectation above does not end the test, so an unexpected popup is closed to
            // keep it from swallowing the key that follows.
            if (popup) popup->close();
        }
        QTest::keyClick(w, Qt::Key_X, Qt::ControlModifier);
        EXPECT_FALSE(w->isVisible());
        if (find) find->unload();
        flushDeletes();
    }
    // The box is not cleared inside the loop, so this covers the messages of all the members.
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
}

// 编辑 of the ledgers carries the drill third, after 恢复预设列宽 and 导出到Excel; the statements
// carry those two alone (their 查看详细信息 would do nothing).
TEST_F(TradeKeysTest, LedgersDrillThirdInEditAndStatementsOfferNoDrill) {
    const std::pair<TradeReport, QStringList> cases[] = {
        {TradeReport::CustomerLedger, {"恢复预设列宽", "导出到Excel", "查看单据"}},
        {TradeReport::SupplierLedger, {"恢复预设列宽", "导出到Excel", "查看详细信息"}},
        {TradeReport::CustomerStatement, {"恢复预设列宽", "导出到Excel"}},
        {TradeReport::SupplierStatement, {"恢复预设列宽", "导出到Excel"}},
    };
    for (const auto& [r, texts] : cases) {
        ReportFindWindow* find = makeTradeWindow(reportEnv(), r);
        // The result window is reachable before any run, so its menu can be checked without
        // showing it or filling the grid.
        ReportResultWindow* w = find->resultWindow();
        SCOPED_TRACE(w->objectName().toStdString());
        auto* edit = w->findChild<QMenu*>(QStringLiteral("MenuEdit"));
        ASSERT_NE(edit, nullptr);
        // The whole list is compared, so an extra visible entry fails as much as a missing or
        // misplaced one.
        EXPECT_EQ(visibleTexts(edit), texts);
        find->unload();
        flushDeletes();
    }
}

// The configured rows of the statements and ledgers: a row the grid cannot lay out refuses the run
// at 确定 with the row named, and the criteria window stays open; a summed name column keeps its
// "合计" and the run goes through.
TEST_F(TradeKeysTest, ConfiguredRowsTheGridCannotTakeRefuseTheRun) {
    struct Case {
        TradeReport report;
        // The ftypeid under which the report's column rows are stored in tblFindInfoEntry.
        int id;
        const char* row2;  // the second row's fFieldName .. fIsSum, as SQL values
        int extraRows;     // rows beyond the two
        // The exact message expected; null means the run must succeed.
        const char* refusal;
    };
    // The first four cases each spoil one value of row 2: no title, no alignment, an alignment
    // that is no integer, no format. The fifth has a sound row 2 and fails by number alone: 2 + 57
    // = 59 rows against 58 columns.
    const Case cases[] = {
        {TradeReport::CustomerStatement, 605, "'famount4', NULL, '7', '#,###.##', 1", 0,
         "报表列设置第2行（famount4）没有列标题"},
        {TradeReport::SupplierStatement, 604, "'famount4', '余额', NULL, '#,###.##', 1", 0,
         "报表列设置第2行（famount4）没有对齐方式"},
        {TradeReport::CustomerLedger, 601, "'fbalance', '结余', '7.5', '#,###.##', 1", 0,
         "报表列设置第2行（fbalance）的对齐方式不是整数"},
        {TradeReport::SupplierLedger, 603, "'fbalance', '结余', '7', NULL, 1", 0,
         "报表列设置第2行（fbalance）没有显示格式"},
        {TradeReport::CustomerStatement, 605, "'famount4', '余额', '7', '#,###.##', 1", 57,
         "报表列设置有59行，超过了表格能容纳的58列"},
        // a summed name column: its total cell keeps "合计", the amounts are summed
        {TradeReport::SupplierStatement, 604, "'famount4', '余额', '7', '#,###.##', 1", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal ? c.refusal : "summed name");
        // Without this the message of the preceding case would still be in the list and break the
        // exact comparison.
        box.clear();
        const char* name = c.id == 604 ? "fsupplyidname" : "fcustidname";
        // Ids 604 and 605 occur twice in the table, so rows left by an earlier case must go before
        // entries 1 and 2 are inserted again.
        db.exec("DELETE FROM tblFindInfoEntry WHERE ftypeid = ?", {c.id});
        // Row 1 is a text column marked as summed; the last case depends on that mark to show that
        // the total row keeps its caption.
        db.exec(
            QStringLiteral("INSERT INTO tblFindInfoEntry (ftypeid, fEntryid, fFieldName, fTitleName, fAlign, "
                           "fDataFormat, fIsSum) VALUES (?, 1, '%1', '名称', '1', '', 1)")
                .arg(QLatin1String(name)),
            {c.id});
        // The values are spliced in as SQL text, not bound, so that a case can write NULL beside
        // quoted strings.
        db.exec(
            QStringLiteral("INSERT INTO tblFindInfoEntry (ftypeid, fEntryid, fFieldName, fTitleName, fAlign, "
                           "fDataFormat, fIsSum) VALUES (?, 2, %1)")
                .arg(QLatin1String(c.row2)),
            {c.id});
        // Entry numbers continue after the two fixed rows: with 57 extra rows they run from 3 to
        // 59.
        for (int i = 0; i < c.extraRows; ++i)
            db.exec(
                "INSERT INTO tblFindInfoEntry (ftypeid, fEntryid, fFieldName, fTitleName, fAlign, "
                "fDataFormat, fIsSum) VALUES (?, ?, 'famount1', '期初', '7', '', 0)",
                {c.id, 3 + i});
        ReportFindWindow* f = makeTradeWindow(reportEnv(), c.report);
        // Both months that hold the fixture's bills, the closed January and the open February.
        reporttest::setDates(f, QDate(2024, 1, 1), QDate(2024, 2, 29));
        f->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
        QTest::mouseClick(f->findChild<QPushButton*>(QStringLiteral("cmdXPOK")), Qt::LeftButton);
        ReportResultWindow* w = f->resultWindow();
        if (c.refusal) {
            EXPECT_EQ(box.texts(), QStringList{QString::fromUtf8(c.refusal)});
            EXPECT_TRUE(f->isVisible());
            EXPECT_FALSE(w->isVisible());
            // A refused run must leave the model empty, not partly filled.
            EXPECT_EQ(w->model()->rowCount(), 0);
            f->unload();
        } else {
            EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
            ASSERT_TRUE(w->isVisible());
            // One row for S01, the only supplier of the account set, and the total row.
            ASSERT_EQ(w->model()->rowCount(), 2);
            // The configured columns begin at index 3 in the model: the name is column 3 and the
            // amount column 4.
            EXPECT_EQ(w->model()->stored(0, 3), QStringLiteral("供应商甲"));
            EXPECT_EQ(w->model()->stored(1, 3), QStringLiteral("合计"));
            // With a single supplier the total must equal that supplier's amount. Both are parsed
            // so that numbers are compared, not their spelling.
            EXPECT_EQ(kv::Decimal::parse(w->model()->stored(1, 4)),
                      kv::Decimal::parse(w->model()->stored(0, 4)));
            w->close();
        }
        flushDeletes();
    }
}

// The sales criteria windows write "至:" between the bounds, as their windows have it, beside the
// status caption "单据状态："; the salesman statistics keep "至".
TEST_F(TradeKeysTest, SalesCriteriaWriteTheirOwnRangeWord) {
    const std::pair<SalesReport, const char*> cases[] = {{SalesReport::Daily, "至:"},
                                                         {SalesReport::Between, "至:"},
                                                         {SalesReport::Salesman, "至:"},
                                                         {SalesReport::Delivery, "至:"},
                                                         {SalesReport::SalesmanStats, "至"}};
    for (const auto& [r, word] : cases) {
        ReportFindWindow* f = makeSalesWindow(reportEnv(), r);
        SCOPED_TRACE(f->objectName().toStdString());
        QStringList labels;
        // The search is recursive, so labels nested in frames or other containers are included.
        for (QLabel* l : f->findChildren<QLabel*>()) labels << l->text();
        // The other spelling must be absent too. The list is searched for whole label texts, so
        // "至" does not match a label reading "至:".
        const QString other =
            QString::fromUtf8(word) == QStringLiteral("至") ? QStringLiteral("至:") : QStringLiteral("至");
        EXPECT_TRUE(labels.contains(QString::fromUtf8(word))) << labels.join(u' ').toStdString();
        EXPECT_FALSE(labels.contains(other)) << labels.join(u' ').toStdString();
        // This is the caption with the narrow colon; the windows use the full-width one, so this
        // spelling must not appear.
        EXPECT_FALSE(labels.contains(QStringLiteral("单据状态:")));
        f->unload();
        flushDeletes();
    }
}

}  // namespace
