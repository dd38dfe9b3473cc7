#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTableWidget>
#include <QTest>

#include "main/shell/billnumbering.h"
#include "main/shell/tests/shellfixture.h"
#include "ui/testsupport/listinsight.h"
#include "ui/testsupport/placement.h"

namespace {

using shelltest::ShellFixture;

// On a 1280×800 screen 单据编号及名称管理 opens within the screen with its five columns and the rows of
// every kind whole in its list, no prefix, counter or name cut short.
TEST_F(ShellFixture, NumberingWindowShowsEveryColumnAndKind) {
    ASSERT_EQ(QGuiApplication::primaryScreen()->size(), QSize(1280, 800));
    vusk::FrmBillNoManage w;
    ASSERT_TRUE(w.loadRows());
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(w.frameGeometry()))
        << w.width() << "x" << w.height();
    QTableWidget* grid = w.grid();
    ASSERT_EQ(grid->columnCount(), 5);
    ASSERT_EQ(grid->rowCount(), 15);
    EXPECT_EQ(kvuitest::cutColumns(grid), QStringList()) << w.width() << "x" << w.height();
    EXPECT_EQ(kvuitest::rowsInSight(grid), 15) << w.width() << "x" << w.height();
}

// It opens over the frame that opened it, within the screen.
TEST_F(ShellFixture, NumberingWindowOpensOverItsFrame) {
    QWidget frame;
    frame.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    vusk::FrmBillNoManage w(&frame);
    ASSERT_TRUE(w.loadRows());
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    kvuitest::expectOverOpener(&w, &frame);
}

}  // namespace
