// A process of its own on an X display of its own (a virtual X server it starts), without a window
// manager: what a window asks of the window manager stays on the window to be read back.
#include <QtGui/qguiapplication_platform.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/programwindow.h"

namespace {

xcb_connection_t* connection() {
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_atom_t atom(const char* name) {
    xcb_connection_t* c = connection();
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

// Whether the window's _NET_WM_STATE holds `state`.
bool holdsState(const QWidget& w, const char* state) {
    xcb_connection_t* c = connection();
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c,
                               xcb_get_property(c, 0, xcb_window_t(w.windowHandle()->winId()),
                                                atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 1024),
                               nullptr);
    bool found = false;
    if (reply && reply->format == 32) {
        const auto* first = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        found = std::find(first, first + reply->value_len, atom(state)) != first + reply->value_len;
    }
    std::free(reply);
    return found;
}

// A fixed dialog kept out of the taskbar asks the window manager so each time it is shown (a window
// manager forgets the states of a window it no longer shows); one that keeps its taskbar entry asks
// nothing of the kind.
TEST(FixedDialogOnX11, AsksToStayOutOfTheTaskbarWhereItShould) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QWidget owner;
    owner.setGeometry(100, 100, 400, 300);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    for (const bool inTaskbar : {false, true}) {
        SCOPED_TRACE(inTaskbar ? "in the taskbar" : "out of the taskbar");
        QDialog d(&owner);
        kv::makeFixedDialog(d, QSize(300, 200), {.inTaskbar = inTaskbar});
        for (int opening = 1; opening <= 2; ++opening) {
            d.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
            EXPECT_EQ(holdsState(d, "_NET_WM_STATE_SKIP_TASKBAR"), !inTaskbar) << "opening " << opening;
            d.hide();
            QTest::qWait(20);
        }
    }
}

// A virtual X server on a display it picks itself, ended with the tests.
class VirtualDisplay {
public:
    // The display's name; empty when no server could be started.
    std::string start() {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) return {};
        int fds[2];
        if (pipe(fds) != 0) return {};
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            // it ends with the tests, also when they crash
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            const std::string fd = std::to_string(fds[1]);
            const QByteArray path = xvfb.toLocal8Bit();
            execl(path.constData(), "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
                  "1280x800x24", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // the server writes its display number once it listens
        std::string number;
        char ch = 0;
        while (pid_ > 0 && read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
        close(fds[0]);
        return number.empty() ? std::string() : ":" + number;
    }
    ~VirtualDisplay() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }

private:
    pid_t pid_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
    VirtualDisplay display;
    const std::string name = display.start();
    if (name.empty()) {
        std::fprintf(stderr, "skipped: no virtual X server (Xvfb)\n");
        return 77;
    }
    qputenv("DISPLAY", QByteArray::fromStdString(name));
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
