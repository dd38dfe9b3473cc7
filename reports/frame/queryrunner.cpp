#include "queryrunner.h"

#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>
#include <mutex>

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

WaitWindow::WaitWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmstatus"));
    setModal(true);
    auto* lay = new QVBoxLayout(this);
    auto* text = new QLabel(QStringLiteral("正在进行操作,请稍候..."), this);
    text->setObjectName(QStringLiteral("Text1"));
    QFont f = text->font();
    f.setPointSize(12);
    text->setFont(f);
    lay->addWidget(text);
    auto* row = new QHBoxLayout;
    row->addStretch();
    cancel_ = new QPushButton(QStringLiteral("取消"), this);
    cancel_->setObjectName(QStringLiteral("cmdCancel"));
    row->addWidget(cancel_);
    lay->addLayout(row);
    resize(400, 80);
}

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
