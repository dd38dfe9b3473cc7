#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <memory>

#include "reports/frame/findwindow.h"
#include "reports/frame/reportentry.h"

// What the criteria windows of a library show around their fields.
namespace reporttest {

// Builds each criteria window that the methods of `table` build and hands it to `f` with its key, the
// method and window name ("timeStock frmTimeStockFind").
template <class F>
void forEachCriteriaWindow(const reportframe::EntryTable& table, const reportframe::ReportEnv& env, F&& f) {
    for (const QString& name : table.methodsWithWindows()) {
        const reportframe::EntryMethod* m = table.find(name);
        if (!m || !m->make || m->shown == reportframe::Shown::AsBuilt) continue;
        std::unique_ptr<QDialog> w(m->make(env, nullptr));
        if (auto* find = qobject_cast<reportframe::ReportFindWindow*>(w.get()))
            f(name + u' ' + find->objectName(), *find);
    }
}

// The tab of every criteria window that the methods of `table` build, by its key
// (forEachCriteriaWindow): the caption of its one tab, which holds the window's panel ("" for a window
// without a tab). A tab control with another number of tabs, or one that does not hold the panel, reads
// "(fault)".
inline QMap<QString, QString> criteriaTabs(const reportframe::EntryTable& table,
                                           const reportframe::ReportEnv& env) {
    QMap<QString, QString> out;
    forEachCriteriaWindow(table, env, [&](const QString& key, reportframe::ReportFindWindow& f) {
        const auto* tabs = f.findChild<QTabWidget*>(QStringLiteral("SSTab1"));
        QString caption;
        if (tabs)
            caption = tabs->count() == 1 && tabs->widget(0) == f.panel() ? tabs->tabText(0)
                                                                         : QStringLiteral("(fault)");
        out.insert(key, caption);
    });
    return out;
}

// The lines "method window: caption" of `tabs`, to compare and read.
inline QStringList tabLines(const QMap<QString, QString>& tabs) {
    QStringList out;
    for (auto it = tabs.cbegin(); it != tabs.cend(); ++it)
        out << it.key() + QStringLiteral(": ") + it.value();
    return out;
}

// The widgets Tab visits in a shown window, from the focus widget on until it comes round again:
// their object names (the class name for an unnamed one).
inline QStringList tabWalk(QWidget* window, int most = 60) {
    QStringList out;
    QWidget* start = QApplication::focusWidget();
    if (!start) return out;
    QWidget* at = start;
    for (int i = 0; i < most; ++i) {
        out << (at->objectName().isEmpty() ? QString::fromLatin1(at->metaObject()->className())
                                           : at->objectName());
        QTest::keyClick(at, Qt::Key_Tab);
        at = QApplication::focusWidget();
        if (!at || at == start || !window->isAncestorOf(at)) break;
    }
    return out;
}

}  // namespace reporttest
