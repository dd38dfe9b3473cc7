#include "ui/longjob.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "common/msgbox.h"

namespace kvui {

namespace {

// What the worker and the window's thread share: with OnCancel::ReturnAtOnce the worker may outlive
// the wait.
struct SharedRun {
    JobControl control;
    std::exception_ptr failure;
    std::atomic<bool> finished{false};
};

// A job that 取消 left to end on its own (OnCancel::ReturnAtOnce).
struct LeftJob {
    QThread* worker;
    std::shared_ptr<SharedRun> run;
};

// The jobs left running, deleted once they have ended (at the next run, or when the program ends,
// which waits for them). Never destroyed itself: the list stays reachable to the end.
std::vector<LeftJob>& leftRunning() {
    static auto* jobs = new std::vector<LeftJob>;
    return *jobs;
}

// The jobs whose run still waits for them, in the wait window or behind an event loop that is ending.
struct RunningJob {
    QThread* worker;
    std::shared_ptr<SharedRun> run;
};
std::vector<RunningJob>& running() {
    static auto* jobs = new std::vector<RunningJob>;
    return *jobs;
}

// exit() tears down the statics (the program's and Qt's) without the application's end: every job is
// stopped and waited for first.
void stopAndWaitAtExit() {
    LongJob::stopAll();
    const QThread* self = QThread::currentThread();
    for (const RunningJob& j : running())
        if (j.worker != self)
            while (!j.worker->wait(100)) j.run->control.token().cancel();
    LongJob::waitForLeftJobs();
}

// exit() on the window's thread, which starts the jobs, ends that thread's objects before any static,
// those a job's work makes after it was left included (a connection that opens makes Qt's list of them):
// the wait goes there. For an exit() on another thread it is registered with exit() too, and again with each
// job left, so that it runs before the statics made up to then.
struct WaitAsTheThreadEnds {
    ~WaitAsTheThreadEnds() { stopAndWaitAtExit(); }
};

void registerExitWait() {
    const QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) {
        thread_local const WaitAsTheThreadEnds atTheThreadsEnd;
        (void)atTheThreadsEnd;
    }
    static const bool once = [] { return std::atexit(stopAndWaitAtExit) == 0; }();
    (void)once;
}

void deleteEnded() {
    auto& jobs = leftRunning();
    jobs.erase(std::remove_if(jobs.begin(), jobs.end(),
                              [](const LeftJob& j) {
                                  if (!j.worker->isFinished()) return false;
                                  j.worker->wait();
                                  delete j.worker;
                                  return true;
                              }),
               jobs.end());
}

// On PostgreSQL a stop reaches only the statement running when it is sent: a job left running is
// asked again until it has ended.
void keepStopping(const std::shared_ptr<SharedRun>& run) {
    // owned by the application, so that it goes with it should the job outlive it
    auto* again = new QTimer(QCoreApplication::instance());
    again->setInterval(100);
    QObject::connect(again, &QTimer::timeout, again, [run, again] {
        if (run->finished) {
            again->deleteLater();
            return;
        }
        run->control.token().cancel();
    });
    again->start();
}

// While it is installed the user's input goes nowhere, as it goes nowhere behind a modal window: a
// click, a key, a shortcut or a close from the title bar; repaints, timers and queued calls still run.
class InputHeld : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
            case QEvent::Shortcut:
            case QEvent::InputMethod:
            case QEvent::ContextMenu:
            case QEvent::DragEnter:
            case QEvent::DragMove:
            case QEvent::Drop:
                return true;
            case QEvent::Close:
                return e->spontaneous();
            default:
                return e->isInputEvent();
        }
    }
};

}  // namespace

std::function<void(WaitWindow*)>& LongJob::onWait() {
    static std::function<void(WaitWindow*)> hook;
    return hook;
}

std::function<void()>& LongJob::onWorkerStart() {
    static std::function<void()> hook;
    return hook;
}

std::function<void(qint64, qint64)>& LongJob::onProgress() {
    static std::function<void(qint64, qint64)> hook;
    return hook;
}

void JobControl::setProgress(qint64 done, qint64 total) {
    total_ = total;
    done_ = done;
    if (counted_) counted_(done, total);
}

bool LongJob::run(QWidget* parent, const std::function<void(JobControl&)>& job, OnCancel onCancel,
                  ShowWait show) {
    deleteEnded();
    // a program that ends starts nothing more: the job counts as stopped before it began
    if (kv::endingWithoutAsking()) return true;
    registerExitWait();
    auto run = std::make_shared<SharedRun>();
    run->control.counted_ = onProgress();
    const std::function<void()> startHook = onWorkerStart();
    QThread* worker = QThread::create([run, job, startHook] {
        try {
            if (startHook) startHook();
            job(run->control);
        } catch (...) {
            run->failure = std::current_exception();
        }
        run->finished = true;
    });

    QEventLoop loop;
    WaitWindow wait(parent);
    bool pressed = false;
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QObject::connect(wait.cancelButton(), &QPushButton::clicked, &wait, [&] {
        pressed = true;
        wait.cancelButton()->setEnabled(false);
        run->control.stopped_ = true;
        run->control.token_.cancel();
        if (onCancel == OnCancel::ReturnAtOnce) loop.quit();
    });
    // the count, and on PostgreSQL the stop again for a statement that started after the last one
    QTimer tick;
    tick.setInterval(100);
    QObject::connect(&tick, &QTimer::timeout, &wait, [&] {
        const JobControl& c = run->control;
        if (c.total_ > 0) wait.setProgress(int(c.done_), int(c.total_));
        if (pressed) run->control.token_.cancel();
    });
    worker->start();
    running().push_back({worker, run});
    struct NoLongerRunning {
        QThread* worker;
        ~NoLongerRunning() {
            auto& jobs = running();
            jobs.erase(std::remove_if(jobs.begin(), jobs.end(),
                                      [this](const RunningJob& j) { return j.worker == worker; }),
                       jobs.end());
        }
    } noLongerRunning{worker};
    // until the wait window shows, no input reaches a window
    std::optional<InputHeld> held;
    auto showWait = [&] {
        if (held) QCoreApplication::instance()->removeEventFilter(&*held);
        held.reset();
        wait.show();
        if (onWait()) {
            QPointer<WaitWindow> w(&wait);
            QTimer::singleShot(0, &loop, [w] {
                if (w && onWait()) onWait()(w.data());
            });
        }
    };
    QTimer moment;
    moment.setSingleShot(true);
    moment.setTimerType(Qt::PreciseTimer);  // a coarse one may end the moment early
    if (show == ShowWait::AtOnce) {
        showWait();
    } else {
        held.emplace();
        QCoreApplication::instance()->installEventFilter(&*held);
        QObject::connect(&moment, &QTimer::timeout, &wait, showWait);
        moment.start(kMomentMs);
    }
    tick.start();
    if (!worker->isFinished()) loop.exec();
    moment.stop();
    if (held) QCoreApplication::instance()->removeEventFilter(&*held);
    held.reset();
    tick.stop();
    wait.hide();
    // the program ends (its event loops with it): the job is stopped as by 取消
    if (kv::endingWithoutAsking() && !worker->isFinished()) {
        pressed = true;
        run->control.stopped_ = true;
        run->control.token_.cancel();
    }
    if (pressed && onCancel == OnCancel::ReturnAtOnce && !worker->isFinished()) {
        // the job ends on its own, its statement stopped; what it would have given is dropped
        keepStopping(run);
        // the application waits for it as it goes, and so does exit(): no job runs on in a program being
        // torn down
        qRemovePostRoutine(waitForLeftJobs);
        qAddPostRoutine(waitForLeftJobs);
        std::atexit(stopAndWaitAtExit);
        leftRunning().push_back({worker, run});
        return true;
    }
    // on PostgreSQL a stop reaches only the statement running when it was sent
    while (!worker->wait(100))
        if (pressed) run->control.token_.cancel();
    delete worker;
    if (run->failure) std::rethrow_exception(run->failure);
    return pressed;
}

void LongJob::stopAll() {
    for (const RunningJob& j : running()) {
        j.run->control.stopped_ = true;
        j.run->control.token_.cancel();
    }
    for (const LeftJob& j : leftRunning()) j.run->control.token_.cancel();
}

void LongJob::waitForLeftJobs() {
    const QThread* self = QThread::currentThread();
    for (const LeftJob& j : leftRunning()) {
        if (j.worker == self) continue;  // exit() called by the job itself
        // its statement was stopped at 取消; on PostgreSQL one it started since is stopped here
        while (!j.worker->wait(100)) j.run->control.token().cancel();
        delete j.worker;
    }
    leftRunning().clear();
}

bool LongJob::run(QWidget* parent, const std::function<kv::Database()>& connect,
                  const std::function<void(JobControl&, kv::Database&)>& job, OnCancel onCancel,
                  ShowWait show) {
    return run(
        parent,
        [connect, job](JobControl& c) {
            kv::Database db = connect();
            const kv::CancelToken::Watch watch = c.watch(db);
            c.check();
            job(c, db);
        },
        onCancel, show);
}

}  // namespace kvui
