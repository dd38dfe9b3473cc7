#pragma once

#include <QBoxLayout>
#include <QCoreApplication>
#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <QTableWidget>
#include <functional>

#include "basedata/basedatastore.h"
#include "basedata/dbsource.h"
#include "common/msgbox.h"
#include "common/rights.h"

namespace kv::basedata {

// A button that Enter in a text field does not press.
inline QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// A list of whole rows, read-only, one chosen at a time.
inline void makeList(QTableView* t, const char* name) {
    t->setObjectName(QLatin1String(name));
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the list for the window's buttons instead of walking its cells
    t->setTabKeyNavigation(false);
    t->horizontalHeader()->setStretchLastSection(true);
    t->verticalHeader()->hide();
}

inline QTableWidget* listTable(QWidget* parent, const char* name, const QStringList& headers) {
    auto* t = new QTableWidget(parent);
    t->setColumnCount(int(headers.size()));
    t->setHorizontalHeaderLabels(headers);
    makeList(t, name);
    return t;
}

// The same list over a model of its own.
inline QTableView* listView(QWidget* parent, const char* name, QAbstractItemModel* model) {
    auto* t = new QTableView(parent);
    t->setModel(model);
    makeList(t, name);
    return t;
}

inline int currentRow(const QTableView* list) {
    return list->currentIndex().isValid() ? list->currentIndex().row() : -1;
}

// Enter on the chosen row of a list does what a double click on it does.
class ListEnterKey : public QObject {
public:
    ListEnterKey(QTableView* list, std::function<void()> run)
        : QObject(list), list_(list), run_(std::move(run)) {
        list->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == list_ && e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
                (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && currentRow(list_) >= 0) {
                run_();
                return true;
            }
        }
        return QObject::eventFilter(o, e);
    }

private:
    QTableView* list_;
    std::function<void()> run_;
};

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

// Names take the room the other columns of a list leave, each of which is as wide as its texts.
inline void namesTakeTheRoom(QTableView* list, int nameColumn) {
    QHeaderView* h = list->horizontalHeader();
    h->setStretchLastSection(false);
    for (int c = 0; c < list->model()->columnCount(); ++c)
        h->setSectionResizeMode(c, c == nameColumn ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
}

// The keyboard of a pick list: the list has the cursor on its first row when the window opens,
// the arrows move it, Enter picks, and typing goes on in the search box, from which Down comes
// back to the list. Names take the room the other columns leave.
class PickListKeys : public QObject {
public:
    PickListKeys(QTableView* list, QLineEdit* search, int nameColumn, std::function<void()> pick)
        : QObject(list), list_(list), search_(search), pick_(std::move(pick)) {
        namesTakeTheRoom(list, nameColumn);
        list->installEventFilter(this);
        if (search_) search_->installEventFilter(this);
        list->setFocus();
    }
    // After the rows were filled: the cursor on the chosen row, else the first.
    void placeCursor() const {
        if (list_->model()->rowCount() > 0 && currentRow(list_) < 0)
            list_->setCurrentIndex(list_->model()->index(0, 0));
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return QObject::eventFilter(o, e);
        auto* k = static_cast<QKeyEvent*>(e);
        const bool plain = (k->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) == Qt::NoModifier;
        if (o == list_) {
            if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && plain) {
                if (currentRow(list_) >= 0) pick_();
                return true;
            }
            if (search_ && plain && !k->text().isEmpty() && k->text().at(0).isPrint()) {
                search_->setFocus();
                search_->deselect();
                search_->end(false);
                QCoreApplication::sendEvent(search_, e);
                return true;
            }
        } else if (o == search_ && k->key() == Qt::Key_Down && plain) {
            list_->setFocus();
            placeCursor();
            return true;
        }
        return QObject::eventFilter(o, e);
    }

private:
    QTableView* list_;
    QLineEdit* search_;
    std::function<void()> pick_;
};

// Asks whether `what` is to be deleted; true on 是.
inline bool confirmDelete(const QString& what) {
    return msgBox(QStringLiteral("确定删除 %1 吗？").arg(what), QMessageBox::Question,
                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

// 新增, 修改, 删除 and 关闭 of a maintenance window; a double click on the list changes its row.
template <typename W>
void addMaintenanceButtons(W* window, QBoxLayout* row, QTableWidget* list, void (W::*add)(),
                           void (W::*edit)(), void (W::*remove)()) {
    auto* cmdAdd = button(window, "cmdAdd", QStringLiteral("新增"));
    auto* cmdEdit = button(window, "cmdEdit", QStringLiteral("修改"));
    auto* cmdDelete = button(window, "cmdDelete", QStringLiteral("删除"));
    auto* cmdClose = button(window, "cmdClose", QStringLiteral("关闭"));
    for (QPushButton* b : {cmdAdd, cmdEdit, cmdDelete, cmdClose}) row->addWidget(b);
    QObject::connect(cmdAdd, &QPushButton::clicked, window, add);
    QObject::connect(cmdEdit, &QPushButton::clicked, window, edit);
    QObject::connect(cmdDelete, &QPushButton::clicked, window, remove);
    QObject::connect(cmdClose, &QPushButton::clicked, window, &QDialog::reject);
    QObject::connect(list, &QTableWidget::cellDoubleClicked, window, [window, edit] { (window->*edit)(); });
}

// Opens the maintenance window `W` (mode 0) when the session's user holds `right`; a refused right
// has been shown.
template <typename W>
void showMaintenance(const DbSource& source, const QString& right) {
    {
        DbSource::Lease lease = source.lease();
        if (!isHaveRight(lease.db(), right)) return;
    }
    W window(source, 0);
    window.reload();
    window.exec();
}

// Runs one operation on a leased connection with the rules of `Store`; a refusal or database
// error is shown.
template <typename Store = BaseDataStore, typename F>
bool guarded(const DbSource& source, F&& f) {
    try {
        DbSource::Lease lease = source.lease();
        Store store(lease.db());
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
