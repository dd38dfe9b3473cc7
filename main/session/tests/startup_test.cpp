#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMenuBar>

#include "kvtest.h"
#include "mdimain.h"
#include "singleinstance.h"

TEST(Startup, SecondInstanceIsRefusedWhileTheFirstRuns) {
    const QString lock = kvtest::scratchDir() + "/Vusk.lock";
    {
        vusk::SingleInstance first(lock);
        ASSERT_TRUE(first.acquired());
        vusk::SingleInstance second(lock);
        EXPECT_FALSE(second.acquired());
    }
    vusk::SingleInstance again(lock);
    EXPECT_TRUE(again.acquired());
}

TEST(Startup, FrameWindowShowsItsMenu) {
    vusk::MdiMain frame;
    frame.show();
    EXPECT_EQ(frame.objectName(), "mdiMain");
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Tovrel软件"));
    ASSERT_NE(frame.findChild<QAction*>("MenuChangeUser"), nullptr);
    EXPECT_EQ(frame.findChild<QAction*>("MenuChangeUser")->text(), QStringLiteral("更换操作员"));
    EXPECT_EQ(frame.findChild<QAction*>("MenuSystemExit")->text(), QStringLiteral("退出"));
    EXPECT_NE(frame.area(), nullptr);
    frame.close();
}
