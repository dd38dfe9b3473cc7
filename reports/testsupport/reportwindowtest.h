#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "reportengine/designer.h"
#include "reportengine/report.h"
#include "reports/frame/criteriapanel.h"
#include "reports/frame/findwindow.h"
#include "reports/frame/reportprint.h"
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
        // typed keys go to the focus widget, which only an active window has
        if (!w || w->objectName() != name || !w->isActiveWindow()) return;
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

// The visible result windows named `name`, such as the detail windows drills opened.
inline QList<reportframe::ReportResultWindow*> visibleResults(const QString& name) {
    QList<reportframe::ReportResultWindow*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            if (auto* r = qobject_cast<reportframe::ReportResultWindow*>(w)) out << r;
    return out;
}

inline void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Drills from the cell (`row`, `column`) of a result window.
inline void drillCell(reportframe::ReportResultWindow* w, int row, int column) {
    w->grid()->setCurrentIndex(w->model()->index(row, column));
    w->drill();
}

// The shown detail windows that drills opened, and closing them.
inline QList<reportframe::ReportResultWindow*> drillWindows() {
    return visibleResults(QStringLiteral("frmGoodsInOutDetailResult"));
}
inline void closeDrills() {
    for (reportframe::ReportResultWindow* w : drillWindows()) w->close();
    flushDeletes();
}
// Closes the shown detail windows, drills from the cell (`row`, `column`) of `w` and gives the
// detail windows shown then.
inline QList<reportframe::ReportResultWindow*> drillAt(reportframe::ReportResultWindow* w, int row,
                                                       int column) {
    closeDrills();
    drillCell(w, row, column);
    return drillWindows();
}

// Types the date range `from`..`to` into a criteria window; the window.
inline reportframe::ReportFindWindow* setDates(reportframe::ReportFindWindow* f, const QDate& from,
                                               const QDate& to) {
    f->panel()->date(0)->setDate(from);
    f->panel()->date(1)->setDate(to);
    return f;
}

// Types the code range `from`..`to` into the criteria box `key`.
inline void setRange(reportframe::CriteriaPanel* p, reportframe::Criterion key, const char* from,
                     const char* to) {
    p->codeRange(key)->setRange({QString::fromUtf8(from), QString::fromUtf8(to)});
}

// Types a criterion into row `row` of a criteria window's grid: the field at `field` of its list,
// the comparison `word` and the value.
inline void typeCriterion(reportframe::ReportFindWindow* f, int row, int field, const QString& word,
                          const QString& value) {
    bills::CriteriaGrid* g = f->panel()->grid();
    g->chooseField(row, field);
    g->chooseWord(row, word);
    g->setValue(row, value);
}

// The label a field is read by: the label just before it in its row, or the caption of its row when
// it stands first; empty when there is none.
inline QString labelBefore(QWidget* field) {
    for (QLayout* l : field->window()->findChildren<QLayout*>()) {
        const int i = l->indexOf(field);
        if (i < 0) continue;
        if (i > 0) {
            auto* label = qobject_cast<QLabel*>(l->itemAt(i - 1)->widget());
            return label ? label->text() : QString();
        }
        if (auto* form = qobject_cast<QFormLayout*>(l->parent()))
            if (auto* label = qobject_cast<QLabel*>(form->labelForField(l))) return label->text();
        // the first box of a widget of its own (a code range) is read by that widget's caption
        if (QWidget* holder = l->parentWidget(); holder && holder != field->window() && holder->layout() == l)
            return labelBefore(holder);
        return {};
    }
    return {};
}

// The texts of the push buttons of a window, in the order they were made.
inline QStringList buttonTexts(QWidget* w) {
    QStringList out;
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (!b->isHidden()) out << b->text();
    return out;
}

// Runs a criteria window as it stands and shows the result; whether the run went through.
inline bool showRun(reportframe::ReportFindWindow* f) {
    if (!f->runQuery()) return false;
    f->resultWindow()->show();
    return true;
}

// Runs a criteria window with its date range set to `from`..`to` and shows the result; whether the run
// went through.
inline bool runShown(reportframe::ReportFindWindow* f, const QDate& from, const QDate& to) {
    setDates(f, from, to);
    return showRun(f);
}

// Closes a criteria window's result window, which takes the criteria window with it.
inline void closeShown(reportframe::ReportFindWindow* f) {
    f->resultWindow()->close();
    flushDeletes();
}

// Closes a criteria window: through its result window when that is shown, else on its own.
inline void closeFind(reportframe::ReportFindWindow* f) {
    if (f->resultWindow()->isVisible())
        f->resultWindow()->close();
    else
        f->unload();
    flushDeletes();
}

// Answers every question `w` asks for a text with `answer`, keeping the question in `prompt`.
inline void answerAsked(reportframe::ReportResultWindow* w, const QString& answer, QString* prompt) {
    w->askText = [answer, prompt](const QString& p, const QString&) -> std::optional<QString> {
        *prompt = p;
        return answer;
    };
}

// Adds the text `text` to the report header of the template open in the designer window `d` and
// stores the template; the designer.
inline kvreport::DesignerWindow* storeMarkedTemplate(QWidget* d, const QString& text) {
    auto* designer = qobject_cast<kvreport::DesignerWindow*>(d);
    kvreport::ReportItem mark;
    mark.rect = QRectF(150, 12, 60, 6);
    mark.text = text;
    designer->report().layout().reportHeader.items << mark;
    designer->store();
    return designer;
}

// The stored cells `from` to `to` of a row, joined by "/".
inline QString cells(const reportframe::ReportResultWindow& w, int r, int from, int to) {
    QStringList s;
    for (int c = from; c <= to; ++c) s << w.model()->stored(r, c);
    return s.join(u'/');
}

// The stored cells `from` to `to` of every row, each joined by "/".
inline QStringList gridRows(const reportframe::ReportResultWindow& w, int from, int to) {
    QStringList out;
    for (int r = 0; r < w.model()->rowCount(); ++r) out << cells(w, r, from, to);
    return out;
}

// The field a grid column prints to: "f" and its place among the shown columns (from 1).
inline QString printedField(const reportframe::ReportResultWindow& w, int column) {
    int n = 0;
    for (int c = 0; c <= column; ++c) n += w.grid()->isColumnHidden(c) ? 0 : 1;
    return QStringLiteral("f%1").arg(n);
}

// A printed cell: the value the window's template gets for grid row `row`, column `column`, as the
// detail grid prints it under its column's format.
inline QString printedCell(kv::Database& db, const reportframe::ReportResultWindow& w, int row, int column) {
    QString error;
    std::unique_ptr<kvreport::Report> report = reportframe::prepareReport(db, w.printRequest(), &error);
    if (!report) return QStringLiteral("(no template: ") + error + u')';
    report->prepare();
    // as the detail grid prints the field: under its column's format
    const QString field = printedField(w, column);
    QString format;
    for (const kvreport::DetailColumn& col : report->layout().detail.columns)
        if (col.field.compare(field, Qt::CaseInsensitive) == 0) format = col.format;
    return kvreport::Report::formatValue(report->value(row, field), format);
}

// Checks that every figure the window's template prints (a field of a shown column with a format)
// reads as the grid shows it, row by row; the number of figures compared.
inline int expectPrintedAsShown(kv::Database& db, const reportframe::ReportResultWindow& w) {
    QString error;
    std::unique_ptr<kvreport::Report> report = reportframe::prepareReport(db, w.printRequest(), &error);
    EXPECT_TRUE(report) << error.toStdString();
    if (!report) return 0;
    report->prepare();
    EXPECT_EQ(report->recordCount(), w.model()->rowCount());
    int figures = 0;
    for (int c = 0; c < w.model()->columnCount(); ++c) {
        if (w.grid()->isColumnHidden(c) || w.model()->format(c).isEmpty()) continue;
        const QString field = printedField(w, c);
        for (const kvreport::DetailColumn& col : report->layout().detail.columns) {
            if (col.field.compare(field, Qt::CaseInsensitive) != 0) continue;
            for (int r = 0; r < w.model()->rowCount(); ++r, ++figures)
                EXPECT_EQ(kvreport::Report::formatValue(report->value(r, field), col.format),
                          w.model()->shown(r, c))
                    << col.title.toStdString() << " row " << r;
        }
    }
    return figures;
}

}  // namespace reporttest
