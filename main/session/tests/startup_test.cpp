/*
 * Tests what surrounds the start of the program: the lock that keeps a second instance out, the
 * frame window with its menu, the change of operator, and the defaults set before a login. The
 * lock tests construct SingleInstance on a file in the scratch directory and ask whether it was
 * acquired. The operator test puts its own launch pad factory and login runner into MdiMain's
 * static hooks and has to empty them at its end. The defaults test reads the process-wide session
 * and settings.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QLockFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProcess>
#include <QSysInfo>
#include <functional>
#include <utility>
#include <vector>

#include "common/appsettings.h"
#include "common/msgbox.h"
#include "common/session.h"
#include "common/testsupport/kvtest.h"
#include "main/session/mdimain.h"
#include "main/session/singleinstance.h"

TEST(Startup, SecondInstanceIsRefusedWhileTheFirstRuns) {
    const QString lock = kvtest::scratchDir() + "/Vusk.lock";
    {
        // Both instances live in this one process, so the refusal does not depend on different
        // process ids. The end of the block destroys the first, and its lock has to be free again
        // for the third.
        vusk::SingleInstance first(lock);
        ASSERT_TRUE(first.acquired());
        vusk::SingleInstance second(lock);
        EXPECT_FALSE(second.acquired());
    }
    vusk::SingleInstance again(lock);
    EXPECT_TRUE(again.acquired());
}

// Each case leaves a lock file behind, tries one start on it and compares the outcome with
// `taken`. A refused start must also leave the file as it found it.
TEST(Startup, ALockNamingNoLiveHolderIsTakenOthersRefuseTheStart) {
    const QString lock = kvtest::scratchDir() + "/Vusk.lock";
    const auto contents = [](const QString& file) {
        QFile f(file);
        // The marker tells a file that cannot be opened from one that is empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    };
    const QByteArray here = QSysInfo::machineHostName().toUtf8();
    QProcess sleeper;
    // Supplies a process id that is alive but not this program's own; it is killed after the last
    // case.
    sleeper.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(sleeper.waitForStarted());
    // No process here has this id any more, so in the other-computer case it is the host name that
    // has to cause the refusal.
    const QByteArray ended = QByteArray::number(kvtest::endedProcessId());
    int makerFd = -1;
    struct Case {
        const char* name;
        std::function<void()> leave;
        bool taken;
    };
    const std::vector<Case> cases = {
        {"empty, left by a kill", [&] { kvtest::leaveLockFile(lock, {}, 5000); }, true},
        {"unreadable", [&] { kvtest::leaveLockFile(lock, "not a lock\n", 5000); }, true},
        {"empty, its live maker about to write it",
         [&] {
             kvtest::leaveLockFile(lock, {}, 5000);
             // The file is as empty as in the first case; what differs is the flock. That lock
             // belongs to this open descriptor, so it conflicts with another open of the file even
             // within the same process, and it must stay open during the start.
             makerFd = ::open(QFile::encodeName(lock).constData(), O_RDONLY | O_CLOEXEC);
             ASSERT_EQ(::flock(makerFd, LOCK_EX | LOCK_NB), 0);
         },
         false},
        {"of a live process here",
         [&] {
             kvtest::leaveLockFile(lock, QByteArray::number(sleeper.processId()) + "\nsleep\n" + here + "\n",
                                   0);
         },
         false},
        {"of another computer",
         [&] { kvtest::leaveLockFile(lock, ended + "\nVusk\nanother-computer\n", 5000); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.leave();
        // Read before the attempt, as the reference for a refused start.
        const QByteArray left = contents(lock);
        {
            vusk::SingleInstance started(lock);
            EXPECT_EQ(started.acquired(), c.taken);
            qint64 pid = 0;
            QString host, app;
            if (c.taken)
                EXPECT_TRUE(QLockFile(lock).getLockInfo(&pid, &host, &app) &&
                            pid == QCoreApplication::applicationPid());
            else
                EXPECT_EQ(contents(lock), left);
        }
        // Closing releases the flock, and the exchange puts back -1 so that later cases do not
        // close the descriptor twice.
        if (makerFd >= 0) ::close(std::exchange(makerFd, -1));
        QFile::remove(lock);
    }
    sleeper.kill();
    sleeper.waitForFinished();
}

TEST(Startup, FrameWindowShowsItsMenu) {
    vusk::MdiMain frame;
    frame.show();
    EXPECT_EQ(frame.objectName(), "mdiMain");
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Tovrel软件"));
    // Stops the test here if the action is missing, because the next line dereferences the same
    // lookup.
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
    // The runner captures this by reference, so assigning to it later changes the result of the
    // next login.
    vusk::LoginOutcome next = vusk::LoginOutcome::Closed;
    vusk::MdiMain::setLoginRunner([&](QWidget*) { return next; });
    vusk::MdiMain frame;
    frame.show();
    frame.openLaunchPad();
    EXPECT_EQ(frame.frameState(), 1);
    // Kept to show that a closed login leaves the very same widget in place, not an equal new one.
    QWidget* first = frame.area()->subWindowList().first()->widget();
    frame.changeOperator();  // the close box: the frame and its launch pad stay
    EXPECT_EQ(pads, 1);
    EXPECT_EQ(frame.area()->subWindowList().first()->widget(), first);
    EXPECT_EQ(frame.frameState(), 2);
    next = vusk::LoginOutcome::Accepted;
    frame.changeOperator();
    EXPECT_EQ(pads, 2);
    // The new pad has replaced the old one instead of opening beside it.
    EXPECT_EQ(frame.area()->subWindowList().size(), 1);
    EXPECT_EQ(frame.frameState(), 1);
    // The hooks are static and their lambdas refer to locals of this test, so they must not
    // outlive it.
    vusk::MdiMain::setLaunchPadFactory({});
    vusk::MdiMain::setLoginRunner({});
}

TEST(Startup, DefaultsAndTitleArePublishedBeforeTheLogin) {
    // A value other than the default, so that the reset to 0 can be seen.
    kv::session().userId = 5;
    vusk::setStartupDefaults();
    EXPECT_EQ(kv::session().userId, 0);
    EXPECT_EQ(kv::session().qtyDecimals, 2);
    EXPECT_EQ(kv::session().taxRate, kv::Decimal(17));
    EXPECT_EQ(kv::msgTitle(), QStringLiteral("TovrelVX8系列(地板)"));
    EXPECT_EQ(kv::getAppSetting("Kvostrel", "SystemSetup", "msgTitle"),
              QStringLiteral("TovrelVX8系列(地板)"));
}
