#pragma once

#include <QLabel>
#include <QPushButton>
#include <chrono>
#include <semaphore>

#include "ui/longjob.h"

namespace kvuitest {

// Holds each long job's worker until its wait window has shown, notes what the window showed, and
// presses 取消 there when asked to. The job then runs with the stop already asked for.
class WaitWindowWatch {
public:
    explicit WaitWindowWatch(bool pressCancel) {
        kvui::LongJob::onWorkerStart() = [this] {
            // a window that never shows must not hang the test
            (void)seen_.try_acquire_for(std::chrono::seconds(30));
        };
        kvui::LongJob::onWait() = [this, pressCancel](kvui::WaitWindow* w) {
            ++shown;
            if (w->isVisible()) ++visible;
            if (auto* text = w->findChild<QLabel*>(QStringLiteral("Text1"))) lastText = text->text();
            if (pressCancel) w->cancelButton()->click();
            window_ = w;
            seen_.release();
        };
    }
    ~WaitWindowWatch() {
        kvui::LongJob::onWorkerStart() = {};
        kvui::LongJob::onWait() = {};
        kvui::LongJob::onProgress() = {};
    }

    // Presses 取消 instead once the job has counted `done` of its work: the window's thread presses it
    // while the job waits, so the job goes on with the stop asked for. The count then is pressedAt.
    void pressCancelAt(qint64 done) {
        kvui::LongJob::onProgress() = [this, done](qint64 counted, qint64) {
            if (counted < done || pressedAt >= 0 || !window_) return;
            pressedAt = counted;
            QPushButton* cancel = window_->cancelButton();
            QMetaObject::invokeMethod(
                cancel, [cancel] { cancel->click(); }, Qt::BlockingQueuedConnection);
        };
    }
    // The wait window shown last (for the worker once its job runs).
    kvui::WaitWindow* window() const { return window_; }
    WaitWindowWatch(const WaitWindowWatch&) = delete;
    WaitWindowWatch& operator=(const WaitWindowWatch&) = delete;

    int shown = 0;
    int visible = 0;
    QString lastText;
    qint64 pressedAt = -1;

private:
    std::counting_semaphore<> seen_{0};
    kvui::WaitWindow* window_ = nullptr;  // the last shown, seen by the worker after seen_
};

}  // namespace kvuitest
