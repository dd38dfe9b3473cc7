#include "ui/longjob.h"

#include <QEventLoop>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <exception>

namespace kvui {

std::function<void(WaitWindow*)>& LongJob::onWait() {
    static std::function<void(WaitWindow*)> hook;
    return hook;
}

std::function<void()>& LongJob::onWorkerStart() {
    static std::function<void()> hook;
    return hook;
}

bool LongJob::run(QWidget* parent, const std::function<void(JobControl&)>& job) {
    JobControl control;
    std::exception_ptr failure;
    const std::function<void()> startHook = onWorkerStart();
    QThread* worker = QThread::create([&] {
        try {
            if (startHook) startHook();
            job(control);
        } catch (...) {
            failure = std::current_exception();
        }
    });

    QEventLoop loop;
    WaitWindow wait(parent);
    bool pressed = false;
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QObject::connect(wait.cancelButton(), &QPushButton::clicked, &wait, [&] {
        pressed = true;
        wait.cancelButton()->setEnabled(false);
        control.token_.cancel();
    });
    // the count, and on PostgreSQL the stop again for a statement that started after the last one
    QTimer tick;
    tick.setInterval(100);
    QObject::connect(&tick, &QTimer::timeout, &wait, [&] {
        if (control.total_ > 0) wait.setProgress(int(control.done_), int(control.total_));
        if (pressed) control.token_.cancel();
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
    worker->wait();
    delete worker;
    tick.stop();
    wait.hide();
    if (failure) std::rethrow_exception(failure);
    return pressed;
}

bool LongJob::run(QWidget* parent, const std::function<kv::Database()>& connect,
                  const std::function<void(JobControl&, kv::Database&)>& job) {
    return run(parent, [&](JobControl& c) {
        kv::Database db = connect();
        const kv::CancelToken::Watch watch = c.watch(db);
        c.check();
        job(c, db);
    });
}

}  // namespace kvui
