#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>

#include "common/appsettings.h"
#include "common/msgbox.h"
#include "common/session.h"
#include "common/testsupport/kvtest.h"
#include "main/session/mdimain.h"
#include "main/session/singleinstance.h"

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

TEST(Startup, ChangeOfOperatorReloadsTheLaunchPadOnlyWhenAccepted) {
    int pads = 0;
    vusk::MdiMain::setLaunchPadFactory([&](vusk::MdiMain*) {
        ++pads;
        return new QWidget;
    });
    vusk::LoginOutcome next = vusk::LoginOutcome::Closed;
    vusk::MdiMain::setLoginRunner([&](QWidget*) { return next; });
    vusk::MdiMain frame;
    frame.show();
    frame.openLaunchPad();
    EXPECT_EQ(frame.frameState(), 1);
    QWidget* first = frame.area()->subWindowList().first()->widget();
    frame.changeOperator();  // the close box: the frame and its launch pad stay
    EXPECT_EQ(pads, 1);
    EXPECT_EQ(frame.area()->subWindowList().first()->widget(), first);
    EXPECT_EQ(frame.frameState(), 2);
    next = vusk::LoginOutcome::Accepted;
    frame.changeOperator();
    EXPECT_EQ(pads, 2);
    EXPECT_EQ(frame.area()->subWindowList().size(), 1);
    EXPECT_EQ(frame.frameState(), 1);
    vusk::MdiMain::setLaunchPadFactory({});
    vusk::MdiMain::setLoginRunner({});
}

TEST(Startup, DefaultsAndTitleArePublishedBeforeTheLogin) {
    kv::session().userId = 5;
    vusk::setStartupDefaults();
    EXPECT_EQ(kv::session().userId, 0);
    EXPECT_EQ(kv::session().qtyDecimals, 2);
    EXPECT_EQ(kv::session().taxRate, kv::Decimal(17));
    EXPECT_EQ(kv::msgTitle(), QStringLiteral("TovrelVX8系列(地板)"));
    EXPECT_EQ(kv::getAppSetting("Kvostrel", "SystemSetup", "msgTitle"),
              QStringLiteral("TovrelVX8系列(地板)"));
}
