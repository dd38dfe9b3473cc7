#include "ui/programend.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <iterator>

#include "common/connection.h"
#include "common/msgbox.h"
#include "ui/longjob.h"

namespace kvui {

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The write end of the pipe the handler tells the event loop through; all a handler may safely do.
int g_signalled = -1;

extern "C" void onEndSignal(int) {
    const int saved = errno;
    const char byte = 1;
    if (::write(g_signalled, &byte, 1) < 0) {
        // the pipe is full: a signal is waiting to be read already
    }
    errno = saved;
}

}  // namespace

struct ProgramEnd::Watch {
    int pipe[2] = {-1, -1};
    struct sigaction previous[std::size(kEndSignals)] = {};
    std::unique_ptr<QSocketNotifier> notifier;

    Watch() {
        if (::pipe2(pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
            pipe[0] = pipe[1] = -1;
            return;
        }
        g_signalled = pipe[1];
        notifier = std::make_unique<QSocketNotifier>(pipe[0], QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(), [this] {
            char bytes[16];
            while (::read(pipe[0], bytes, sizeof bytes) > 0) {
            }
            endWithoutAsking();
        });
        struct sigaction action = {};
        action.sa_handler = onEndSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (size_t i = 0; i < std::size(kEndSignals); ++i)
            ::sigaction(kEndSignals[i], &action, &previous[i]);
    }

    ~Watch() {
        if (pipe[0] < 0) return;
        for (size_t i = 0; i < std::size(kEndSignals); ++i)
            ::sigaction(kEndSignals[i], &previous[i], nullptr);
        notifier.reset();
        g_signalled = -1;
        ::close(pipe[0]);
        ::close(pipe[1]);
    }
};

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
    LongJob::stopAll();
    // every event loop ends, the modal ones too, and none starts any more until main's has returned
    QCoreApplication::exit(kEndedBySignal);
}

}  // namespace kvui
