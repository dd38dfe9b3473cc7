#include "ui/programend.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>

#include "common/connection.h"
#include "common/database.h"
#include "common/msgbox.h"
#include "ui/endsignals.h"
#include "ui/longjob.h"

namespace kvui {

namespace {

sigset_t endSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int s : kEndSignals) sigaddset(&set, s);
    return set;
}

// Whatever the window's thread held back before ProgramEnd was made comes now, to its handler if there
// is one. The threads made meanwhile keep them held back: the window's thread hears them.
void letSignalsThrough() {
    const sigset_t set = endSignals();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

// What goes through the pipe: a signal came; the watch ends.
constexpr char kSignalled = 1;
constexpr char kQuit = 0;

// The write end of the pipe the handler tells the listener through (-1: none), and the handlers running
// now: all a handler may safely touch.
std::atomic<int> g_signalled{-1};
std::atomic<int> g_inHandler{0};

// The window's thread has told its event loops to end. Set, and read before the listener's stop, under
// g_tellMutex: a stop sent after the window's thread is past its loops would cancel what the program
// does after them.
std::atomic<bool> g_loopsTold{false};
std::mutex g_tellMutex;

extern "C" void onEndSignal(int) {
    const int saved = errno;
    g_inHandler.fetch_add(1);
    const int fd = g_signalled.load();
    const char byte = kSignalled;
    if (fd >= 0 && ::write(fd, &byte, 1) < 0) {
        // the pipe is full: a signal is waiting to be read already
    }
    g_inHandler.fetch_sub(1);
    errno = saved;
}

const QEvent::Type kHeard = QEvent::Type(QEvent::registerEventType());

// Events that start work: input, timers and queued calls.
bool startsWork(const QEvent* e) {
    switch (e->type()) {
        case QEvent::Timer:
        case QEvent::MetaCall:
        case QEvent::Shortcut:
        case QEvent::Drop:
        case QEvent::InputMethod:
            return true;
        default:
            return e->isInputEvent();
    }
}

// Sees each event of the window's thread before anything else does. Once the end has begun, the first
// one an event loop delivers ends the event loops (an end asked for outside every loop would be lost as
// the main loop starts), and none that would start work goes through: a click, a key or a timer that was
// queued while the thread waited for a statement changes nothing.
class EndGate : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (!kv::endingWithoutAsking()) return false;
        if (!g_loopsTold && QThread::currentThread()->loopLevel() > 0) ProgramEnd::endWithoutAsking();
        return e->type() == kHeard || startsWork(e);
    }
};

}  // namespace

struct ProgramEnd::Watch {
    int pipe[2] = {-1, -1};
    EndGate* gate = nullptr;
    std::thread listener;

    Watch() {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app || ::pipe2(pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
            pipe[0] = pipe[1] = -1;
            letSignalsThrough();
            return;
        }
        gate = new EndGate;
        app->installEventFilter(gate);
        listener = std::thread([this] { listen(); });
        g_signalled = pipe[1];
        struct sigaction action = {};
        action.sa_handler = onEndSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (const int s : kEndSignals) ::sigaction(s, &action, nullptr);
        letSignalsThrough();
    }

    // The signals are heard here, not on the window's thread, which may be waiting for a statement: the
    // end stops every statement and tells the window's thread, which ends its loops once it is back in
    // one. Both go again every 100 ms until it has: on PostgreSQL a stop reaches only the statement
    // running when it is sent, and the thread may be outside every loop when it is told. A signal after
    // the first changes nothing.
    void listen() {
        bool heard = false;
        for (;;) {
            pollfd fd{pipe[0], POLLIN, 0};
            const int ready = ::poll(&fd, 1, heard && !g_loopsTold ? 100 : -1);
            char bytes[16];
            const ssize_t n = ready > 0 ? ::read(pipe[0], bytes, sizeof bytes) : 0;
            for (ssize_t i = 0; i < n; ++i)
                if (bytes[i] == kQuit) return;
            if (n > 0 && !heard) {
                heard = true;
                // no box asks from here on, and no event that starts work runs
                kv::endWithoutAsking();
            }
            if (heard) {
                const std::lock_guard<std::mutex> lock(g_tellMutex);
                if (!g_loopsTold) {
                    kv::stopEveryStatement();
                    QCoreApplication::postEvent(gate, new QEvent(kHeard), Qt::HighEventPriority);
                }
            }
        }
    }

    ~Watch() {
        if (pipe[0] < 0) return;
        // the program is past its end: from here to the process's end an end signal changes nothing
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        for (const int s : kEndSignals) ::sigaction(s, &ignore, nullptr);
        g_signalled = -1;
        while (g_inHandler.load() > 0) std::this_thread::yield();
        const char quit = kQuit;
        // a pipe full of signals is being read: the listener makes room
        while (::write(pipe[1], &quit, 1) < 0 && (errno == EINTR || errno == EAGAIN))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        listener.join();
        delete gate;
        ::close(pipe[0]);
        ::close(pipe[1]);
    }
};

void ProgramEnd::holdSignalsUntilMade() {
    const sigset_t set = endSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

ProgramEnd::ProgramEnd() : watch_(std::make_unique<Watch>()) {}

ProgramEnd::~ProgramEnd() {
    // a job still running ends before the connections and the application go; a signal meanwhile
    // changes nothing
    LongJob::waitForLeftJobs();
    kv::closeDB();
    watch_.reset();
}

void ProgramEnd::endWithoutAsking() {
    kv::endWithoutAsking();
    {
        const std::lock_guard<std::mutex> lock(g_tellMutex);
        kv::stopEveryStatement();
        LongJob::stopAll();
        g_loopsTold = true;
    }
    // every event loop ends, the modal ones too, and none starts any more until main's has returned
    QCoreApplication::exit(kEndedBySignal);
}

}  // namespace kvui
