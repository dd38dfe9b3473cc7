/*
 * Makes Enter lead from field to field and, in one variant, press a button at the last one, while
 * the buttons made here are kept from answering Enter themselves.
 */
#include "main/session/widgets.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace vusk {

void enterMovesFocus(const QList<QWidget*>& fields) {
    for (QWidget* w : fields)
        if (auto* e = qobject_cast<QLineEdit*>(w))
            QObject::connect(e, &QLineEdit::returnPressed, e, [e] {
                QWidget* next = e->nextInFocusChain();
                // Skips widgets that Tab does not stop at; coming back to e ends the walk when
                // nothing else takes the focus.
                while (next && next != e && !(next->focusPolicy() & Qt::TabFocus))
                    next = next->nextInFocusChain();
                if (next) next->setFocus(Qt::TabFocusReason);
            });
}

void enterMovesFocus(const QList<QWidget*>& fields, QPushButton* finish) {
    if (fields.isEmpty()) return;
    enterMovesFocus(fields.mid(0, fields.size() - 1));
    if (auto* last = qobject_cast<QLineEdit*>(fields.last()))
        QObject::connect(last, &QLineEdit::returnPressed, finish, [finish] {
            // click() would also work on a hidden button, hence the second test.
            if (finish->isEnabled() && finish->isVisible()) finish->click();
        });
}

QPushButton* plainButton(const QString& text, const QString& objectName, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(objectName);
    // In a QDialog a push button is auto-default unless told otherwise.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

QHBoxLayout* buttonRow(const QList<QPushButton*>& buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons) row->addWidget(b);
    return row;
}

}  // namespace vusk
