#include <QAction>
#include <QApplication>
#include <QMenu>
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
    const char* window;
    std::function<ReportFindWindow*(const ReportEnv&)> find;
    std::function<reportframe::ReportDef()> def;
    bool rightButtonMenu;
};

QList<Member> members() {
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
    QWidget* viewport = w->grid()->viewport();
    QTest::mouseClick(w->windowHandle(), Qt::RightButton, {}, viewport->mapTo(w, at));
}

QStringList visibleTexts(const QMenu* m) {
    QStringList out;
    for (QAction* a : m->actions())
        if (a->isVisible() && !a->isSeparator()) out << a->text();
    return out;
}

class TradeKeysTest : public reporttest::TradeFixture {
protected:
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
            own = std::make_unique<ReportResultWindow>(reportEnv(), m.def());
            w = own.get();
        }
        ASSERT_EQ(w->objectName(), QString::fromLatin1(m.window));
        EXPECT_EQ(w->action(QStringLiteral("MenuExit"))->shortcut().toString(), QStringLiteral("Ctrl+X"));
        w->showNormal();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        w->activateWindow();
        const QPoint at(40, 12);
        rightClick(w, at);
        QWidget* popup = QApplication::activePopupWidget();
        if (m.rightButtonMenu) {
            auto* menu = qobject_cast<QMenu*>(popup);
            ASSERT_NE(menu, nullptr);
            EXPECT_EQ(menu->title(), QStringLiteral("编辑(&E)"));
            EXPECT_EQ(menu->pos(), w->grid()->viewport()->mapToGlobal(at));
            menu->close();
        } else {
            EXPECT_EQ(popup, nullptr);
            if (popup) popup->close();
        }
        QTest::keyClick(w, Qt::Key_X, Qt::ControlModifier);
        EXPECT_FALSE(w->isVisible());
        if (find) find->unload();
        flushDeletes();
    }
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
        ReportResultWindow* w = find->resultWindow();
        SCOPED_TRACE(w->objectName().toStdString());
        auto* edit = w->findChild<QMenu*>(QStringLiteral("MenuEdit"));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(visibleTexts(edit), texts);
        find->unload();
        flushDeletes();
    }
}

}  // namespace
