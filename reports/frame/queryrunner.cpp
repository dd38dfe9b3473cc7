#include "reports/frame/queryrunner.h"

#include <QEventLoop>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <memory>
#include <mutex>

#include "common/resultbound.h"

namespace reportframe {

namespace {

// What the worker and the waiting window share; the worker may outlive the wait (cancel).
struct SharedRun {
    CancelFlag cancelled{false};
    std::mutex mutex;
    bool done = false;
    QueryOutcome outcome;
};

}  // namespace

std::function<void(WaitWindow*)>& QueryRunner::onWait() {
    static std::function<void(WaitWindow*)> hook;
    return hook;
}

QueryOutcome QueryRunner::run(QWidget* parent, const std::function<kv::Database()>& connect, Job job) {
    auto shared = std::make_shared<SharedRun>();
    QThread* worker = QThread::create([shared, connect, job] {
        QueryOutcome out;
        try {
            kv::Database db = connect();
            // the rows a report reads for its criteria take no more than the bound; past it the job throws
            // and what it read goes with it
            kv::ResultBudget bound;
            out.result = job(db, shared->cancelled);
            out.ok = !shared->cancelled;
            out.cancelled = shared->cancelled;
        } catch (const kv::DbError& e) {
            out.error = e.text();
        } catch (const std::exception& e) {
            out.error = QString::fromUtf8(e.what());
        }
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->outcome = std::move(out);
        shared->done = true;
    });
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);

    QEventLoop loop;
    WaitWindow wait(parent);
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    QObject::connect(wait.cancelButton(), &QPushButton::clicked, &loop, [&] {
        shared->cancelled = true;
        loop.quit();
    });
    worker->start();
    wait.show();
    if (onWait()) {
        QPointer<WaitWindow> w(&wait);
        QTimer::singleShot(0, &loop, [w] {
            if (w && onWait()) onWait()(w.data());
        });
    }
    // the loop ends when the worker finishes or the user cancels
    bool finished = false;
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        finished = shared->done;
    }
    if (!finished) loop.exec();
    wait.hide();

    if (shared->cancelled) {
        QueryOutcome out;
        out.cancelled = true;
        return out;
    }
    std::lock_guard<std::mutex> lock(shared->mutex);
    return shared->outcome;
}

}  // namespace reportframe
