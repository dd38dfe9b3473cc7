/*
 * Checks that the totals grid of a bill window lines up with its line grid, on a real, exposed
 * window over a demo database. The fixture fills the global session and the settings before it
 * opens a blank request, and the tests then compare header widths and pixel positions of the two
 * tables.
 */
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include "bills/framework/billkind.h"
#include "bills/framework/window/billwindow.h"
#include "common/session.h"
#include "common/testsupport/kvtest.h"

namespace {

// A new amount adjustment in a window small enough for both scroll bars of the line grid.
class WindowLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        set = std::make_unique<kvtest::AccountSet>(kv::AccountTemplate::Demo);
        db = set->open();
        kv::Session& s = kv::session();
        // The session is global to the process, so assigning a fresh one drops whatever an earlier
        // test left.
        s = kv::Session{};
        s.userId = 1;
        s.userName = QStringLiteral("管理员");
        s.isAdmin = true;
        s.currentYear = 2026;
        s.currentPeriod = 1;
        settings.kind = *bills::billKind(bills::kAmountAdjust);
        settings.billCaption = settings.kind.caption;
        settings.periodStartDate = QStringLiteral("2026-01-01");
        settings.db = &db;
        w = std::make_unique<bills::BillWindow>(settings);
        w->open(bills::BillWindowRequest{});
        w->resize(640, 420);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
    void TearDown() override {
        // The window goes first because its settings point at db, and db is closed before the
        // account set it came from.
        w.reset();
        db.close();
        set.reset();
    }

    std::unique_ptr<kvtest::AccountSet> set;
    kv::Database db;
    bills::LibrarySettings settings;
    std::unique_ptr<bills::BillWindow> w;
};

TEST_F(WindowLayoutTest, TotalsRowHeaderShowsItsWholeCaptionAndMatchesTheGrid) {
    const QHeaderView* totals = w->totalsGrid()->verticalHeader();
    EXPECT_EQ(totals->model()->headerData(0, Qt::Vertical).toString(), QStringLiteral("合计"));
    EXPECT_GE(totals->width(), totals->sizeHint().width());
    EXPECT_EQ(totals->width(), w->grid()->verticalHeader()->width());
}

// Scrolled to its last column, the totals grid shows each total under its own column.
TEST_F(WindowLayoutTest, TotalsFollowTheGridToTheLastColumn) {
    QTableView* grid = w->grid();
    QTableView* totals = w->totalsGrid();
    // A visible vertical bar narrows the grid's viewport, the case where the two tables' scroll
    // ranges could differ.
    ASSERT_TRUE(grid->verticalScrollBar()->isVisible());
    ASSERT_GT(grid->horizontalScrollBar()->maximum(), 0);
    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
    QCoreApplication::processEvents();
    const int last = grid->model()->columnCount() - 1;
    // Hidden columns have no place to compare: with 12 columns and the last two hidden, c goes 11,
    // 10, 9.
    int c = last;
    while (c > 0 && grid->isColumnHidden(c)) --c;
    const auto left = [&](QTableView* v) {
        // Each viewport has its own origin, so both positions are mapped to the window.
        return v->viewport()->mapTo(w.get(), QPoint(v->columnViewportPosition(c), 0)).x();
    };
    EXPECT_EQ(left(totals), left(grid));
}

}  // namespace
