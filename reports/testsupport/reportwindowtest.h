#pragma once

#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QEvent>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "reportengine/report.h"
#include "reports/frame/findwindow.h"
#include "reports/frame/resultwindow.h"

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

// Runs a criteria window with its date range set to `from`..`to` and shows the result; whether the run
// went through.
inline bool runShown(reportframe::ReportFindWindow* f, const QDate& from, const QDate& to) {
    f->panel()->date(0)->setDate(from);
    f->panel()->date(1)->setDate(to);
    if (!f->runQuery()) return false;
    f->resultWindow()->show();
    return true;
}

// Closes a criteria window's result window, which takes the criteria window with it.
inline void closeShown(reportframe::ReportFindWindow* f) {
    f->resultWindow()->close();
    flushDeletes();
}

// The stored cells `from` to `to` of a row, joined by "/".
inline QString cells(const reportframe::ReportResultWindow& w, int r, int from, int to) {
    QStringList s;
    for (int c = from; c <= to; ++c) s << w.model()->stored(r, c);
    return s.join(u'/');
}

// The field a grid column prints to: "f" and its place among the shown columns (from 1).
inline QString printedField(const reportframe::ReportResultWindow& w, int column) {
    int n = 0;
    for (int c = 0; c <= column; ++c) n += w.grid()->isColumnHidden(c) ? 0 : 1;
    return QStringLiteral("f%1").arg(n);
}

// A printed cell: the value the window's template gets for grid row `row`, column `column`, as the
// engine shows a value without a format of its own.
inline QString printedCell(kv::Database& db, const reportframe::ReportResultWindow& w, int row, int column) {
    QString error;
    std::unique_ptr<kvreport::Report> report = reportframe::prepareReport(db, w.printRequest(), &error);
    if (!report) return QStringLiteral("(no template: ") + error + u')';
    report->prepare();
    return kvreport::Report::formatValue(report->value(row, printedField(w, column)), {});
}

}  // namespace reporttest
