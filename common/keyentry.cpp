#include "common/keyentry.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

namespace kv {

namespace {

class EnterPressesButtons : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) return false;
        if ((k->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
        // only the button the key was sent to: a key passed on from a text field to its parents
        // never reaches a button
        auto* b = qobject_cast<QAbstractButton*>(o);
        if (!b || !(qobject_cast<QPushButton*>(b) || qobject_cast<QToolButton*>(b))) return false;
        if (!b->hasFocus() || !b->isEnabled() || !b->isVisible()) return false;
        if (!k->isAutoRepeat()) b->click();
        return true;
    }
};

}  // namespace

void installEnterPressesButtons(QApplication& app) {
    static EnterPressesButtons* filter = nullptr;
    if (filter) return;
    filter = new EnterPressesButtons(&app);
    app.installEventFilter(filter);
}

}  // namespace kv
