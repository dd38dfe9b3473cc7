#pragma once

#include <QApplication>
#include <QEvent>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "resultwindow.h"

// Helpers of the report window tests.
namespace reporttest {

// Runs `fn` on the modal window named `name` once it is shown. A test that expects no such window
// deletes the returned timer itself, so that it neither leaks nor outlives what `fn` refers to.
inline QTimer* whenModal(const QString& name, std::function<void(QWidget*)> fn) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, name, fn] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w->objectName() != name) return;
        timer->stop();
        timer->deleteLater();
        fn(w);
    });
    timer->start();
    return timer;
}

// The visible top-level window of type T named `name`, or nullptr.
template <typename T>
T* visibleWindow(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            if (auto* t = qobject_cast<T*>(w)) return t;
    return nullptr;
}

inline void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// The stored cells `from` to `to` of a row, joined by "/".
inline QString cells(const reportframe::ReportResultWindow& w, int r, int from, int to) {
    QStringList s;
    for (int c = from; c <= to; ++c) s << w.model()->stored(r, c);
    return s.join(u'/');
}

}  // namespace reporttest
