#include "ui/longjob.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

namespace kvui {

namespace {

// What the worker and the window's thread share: with OnCancel::ReturnAtOnce the worker may outlive
// the wait.
struct SharedRun {
    JobControl control;
    std::exception_ptr failure;
    std::atomic<bool> finished{false};
};

// Workers that 取消 left to end on their own (OnCancel::ReturnAtOnce), deleted once they have ended (at
// the next run, or when the application goes). Never destroyed itself: a worker still running when the
// program ends stays reachable.
std::vector<QThread*>& leftRunning() {
    static auto* threads = new std::vector<QThread*>;
    return *threads;
}

void deleteEnded() {
    auto& threads = leftRunning();
    threads.erase(std::remove_if(threads.begin(), threads.end(),
                                 [](QThread* t) {
                                     if (!t->isFinished()) return false;
                                     t->wait();
                                     delete t;
                                     return true;
                                 }),
                  threads.end());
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

}  // namespace

std::function<void(WaitWindow*)>& LongJob::onWait() {
    static std::function<void(WaitWindow*)> hook;
    return hook;
}

std::function<void()>& LongJob::onWorkerStart() {
    static std::function<void()> hook;
    return hook;
}

bool LongJob::run(QWidget* parent, const std::function<void(JobControl&)>& job, OnCancel onCancel) {
    deleteEnded();
    auto run = std::make_shared<SharedRun>();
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
    // a frameless window is not placed by every window manager: it goes over the window it waits for
    if (parent) wait.move(parent->window()->frameGeometry().center() - wait.rect().center());
    wait.show();
    tick.start();
    if (onWait()) {
        QPointer<WaitWindow> w(&wait);
        QTimer::singleShot(0, &loop, [w] {
            if (w && onWait()) onWait()(w.data());
        });
    }
    if (!worker->isFinished()) loop.exec();
    tick.stop();
    wait.hide();
    if (pressed && onCancel == OnCancel::ReturnAtOnce && !worker->isFinished()) {
        // the job ends on its own, its statement stopped; what it would have given is dropped
        keepStopping(run);
        if (leftRunning().empty()) qAddPostRoutine(deleteEnded);
        leftRunning().push_back(worker);
        return true;
    }
    worker->wait();
    delete worker;
    if (run->failure) std::rethrow_exception(run->failure);
    return pressed;
}

bool LongJob::run(QWidget* parent, const std::function<kv::Database()>& connect,
                  const std::function<void(JobControl&, kv::Database&)>& job, OnCancel onCancel) {
    return run(
        parent,
        [connect, job](JobControl& c) {
            kv::Database db = connect();
            const kv::CancelToken::Watch watch = c.watch(db);
            c.check();
            job(c, db);
        },
        onCancel);
}

}  // namespace kvui
