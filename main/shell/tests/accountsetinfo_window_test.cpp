/*
 * Shows the real window and measures its grid page: each caption against its column, each value
 * widget against its size hint, and both against the grid's viewport. The steps depend on their
 * order, because sizes can be trusted after the window is exposed, the page is current and the
 * pending events have run.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include "main/shell/accountsetinfo.h"

using vusk::FrmStockInfo;

// On a 1280×800 screen 账套信息设置 opens within the screen and its page 账套参数设置 shows every
// caption and every value whole, all ten rows in sight, without scrolling.
TEST(AccountSetInfoWindow, TheParameterPageShowsEveryCaptionWhole) {
    ASSERT_EQ(QGuiApplication::primaryScreen()->size(), QSize(1280, 800));
    FrmStockInfo w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(w.frameGeometry()))
        << w.width() << "x" << w.height();
    auto* tabs = w.findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    auto* grid = w.findChild<QTableWidget*>(QStringLiteral("grdParam"));
    ASSERT_NE(grid, nullptr);
    tabs->setCurrentWidget(grid);
    // The page has just been made current; its layout is settled by queued events, so measuring
    // before this call could read old sizes.
    QCoreApplication::processEvents();
    ASSERT_EQ(grid->rowCount(), 10);
    const int shown = grid->viewport()->width();
    for (int r = 0; r < grid->rowCount(); ++r) {
        const QString caption = grid->item(r, 0)->text();
        SCOPED_TRACE(caption.toStdString());
        EXPECT_GE(grid->columnWidth(0), grid->sizeHintForIndex(grid->model()->index(r, 0)).width());
        QWidget* value = grid->cellWidget(r, 1);
        ASSERT_NE(value, nullptr);
        EXPECT_GE(value->width(), value->sizeHint().width());
        // Positions are relative to the viewport, so a right edge within its width means nothing
        // is reached by scrolling.
        EXPECT_LE(grid->columnViewportPosition(1) + grid->columnWidth(1), shown);
        EXPECT_GE(grid->rowViewportPosition(r), 0);
        EXPECT_LE(grid->rowViewportPosition(r) + grid->rowHeight(r), grid->viewport()->height());
    }
}
