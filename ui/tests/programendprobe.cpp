// A program that ends by a signal as the programs do (kvui::ProgramEnd), run by programend_tests. Its
// argument says how:
//   queued  SIGTERM comes while the window's thread is held half a second by work nothing stops, and
//           meanwhile a call, a timer and a key are queued for it;
//   twice   SIGTERM ends it, and SIGINT, SIGHUP and SIGTERM come again once ProgramEnd has gone;
//   early   SIGTERM comes before the main event loop has started, while main still builds its window.
// It writes what ran, then "ended <code>" as main returns.
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <thread>

#include "ui/programend.h"

namespace {

void say(const char* what) {
    std::printf("%s\n", what);
    std::fflush(stdout);
}

int queued(QApplication& app) {
    const kvui::ProgramEnd end;
    QLineEdit edit;
    edit.show();
    edit.setFocus();
    QTimer::singleShot(0, &app, [&] {
        QMetaObject::invokeMethod(
            &app, [] { say("queued call ran"); }, Qt::QueuedConnection);
        QTimer::singleShot(1, &app, [] { say("timer ran"); });
        QCoreApplication::postEvent(&edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
        std::thread([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            ::kill(::getpid(), SIGTERM);
        }).detach();
        // the thread waits, as for a statement
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    });
    const int rc = QApplication::exec();
    if (!edit.text().isEmpty()) say("key typed");
    return rc;
}

int twice() {
    int rc = -1;
    {
        const kvui::ProgramEnd end;
        QTimer::singleShot(0, [] { ::raise(SIGTERM); });
        rc = QApplication::exec();
    }
    for (const int s : {SIGINT, SIGHUP, SIGTERM}) ::raise(s);
    say("alive");
    return rc;
}

int early() {
    const kvui::ProgramEnd end;
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ::kill(::getpid(), SIGTERM);
    }).detach();
    // main's work before its loop, and a window shown, its events sent outside any loop
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    QLineEdit edit;
    edit.show();
    QCoreApplication::sendPostedEvents();
    return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString how = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    int rc = 3;
    if (how == QLatin1String("queued"))
        rc = queued(app);
    else if (how == QLatin1String("twice"))
        rc = twice();
    else if (how == QLatin1String("early"))
        rc = early();
    else {
        std::fprintf(stderr, "usage: %s queued|twice|early\n", argv[0]);
        return 2;
    }
    std::printf("ended %d\n", rc);
    return rc;
}
