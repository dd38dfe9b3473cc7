#pragma once

#include <QBoxLayout>
#include <QDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTableWidget>

#include "basedatastore.h"
#include "dbsource.h"
#include "msgbox.h"

namespace kv::basedata {

// A button that Enter in a text field does not press.
inline QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// A read-only list of whole rows, one chosen at a time.
inline QTableWidget* listTable(QWidget* parent, const char* name, const QStringList& headers) {
    auto* t = new QTableWidget(parent);
    t->setObjectName(QLatin1String(name));
    t->setColumnCount(int(headers.size()));
    t->setHorizontalHeaderLabels(headers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->horizontalHeader()->setStretchLastSection(true);
    t->verticalHeader()->hide();
    return t;
}

// 确定 and 取消 of a window opened for picking: 确定 runs `pick`, 取消 closes the window.
template <typename F>
void addPickButtons(QDialog* window, QBoxLayout* row, F pick) {
    auto* cmdOK = button(window, "cmdOK", QStringLiteral("确定"));
    auto* cmdCancel = button(window, "cmdCancel", QStringLiteral("取消"));
    row->addWidget(cmdOK);
    row->addWidget(cmdCancel);
    QObject::connect(cmdOK, &QPushButton::clicked, window, pick);
    QObject::connect(cmdCancel, &QPushButton::clicked, window, &QDialog::reject);
}

// Asks whether `what` is to be deleted; true on 是.
inline bool confirmDelete(const QString& what) {
    return msgBox(QStringLiteral("确定删除 %1 吗？").arg(what), QMessageBox::Question,
                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

// Runs one operation on a leased connection; a refusal or database error is shown.
template <typename F>
bool guarded(const DbSource& source, F&& f) {
    try {
        DbSource::Lease lease = source.lease();
        BaseDataStore store(lease.db());
        f(store);
        return true;
    } catch (const BaseDataError& e) {
        msgBox(e.text(), QMessageBox::Warning);
    } catch (const DbError& e) {
        msgBox(e.text(), QMessageBox::Critical);
    }
    return false;
}

}  // namespace kv::basedata
