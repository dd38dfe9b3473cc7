/*
 * Builds a header field from a label, a line edit and a button, and turns what happens in the edit
 * into signals for its window. One event filter on the edit drives it: entering emits focusGained,
 * leaving first asks through validate and then either emits focusLost or takes the focus back,
 * while F7 and the button both emit lookUpRequested.
 */
#include "bills/framework/window/headedit.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

namespace bills {

HeadEdit::HeadEdit(QWidget* parent) : QWidget(parent) {
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(2);
    label_ = new QLabel(this);
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("edit"));
    button_ = new QToolButton(this);
    button_->setText(QStringLiteral("…"));
    // Without a focus of its own, a click on the button does not take the keyboard from the edit,
    // so it starts no validate and no focusLost.
    button_->setFocusPolicy(Qt::NoFocus);
    button_->hide();
    lay->addWidget(label_);
    lay->addWidget(edit_, 1);
    lay->addWidget(button_);
    setFocusProxy(edit_);
    edit_->installEventFilter(this);
    connect(button_, &QToolButton::clicked, this, [this] { emit lookUpRequested(this); });
}

QString HeadEdit::caption() const { return label_->text(); }
void HeadEdit::setCaption(const QString& c) { label_->setText(c); }
QString HeadEdit::text() const { return edit_->text(); }
void HeadEdit::setText(const QString& t) { edit_->setText(t); }
void HeadEdit::setReadOnly(bool ro) { edit_->setReadOnly(ro); }
void HeadEdit::setLookup(bool on) { button_->setVisible(on); }

void HeadEdit::place(int left, int top, int width) {
    // the layout's width is the whole field's, as the designer's box that wrote it shows it
    setGeometry(left, top, width, sizeHint().height());
}

bool HeadEdit::eventFilter(QObject* o, QEvent* e) {
    if (o == edit_) {
        // a menu or popup opening over the field does not leave it, nor does another window taking
        // the keyboard (the picker F7 opens): the field is left for another control of its window
        if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) {
            const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
            if (why == Qt::PopupFocusReason || (why == Qt::ActiveWindowFocusReason && entered_))
                return QWidget::eventFilter(o, e);
        }
        if (e->type() == QEvent::FocusIn && !refocusing_) {
            entered_ = true;
            emit focusGained(this);
        } else if (e->type() == QEvent::FocusOut && !refocusing_) {
            bool cancel = false;
            // cancel is a local read right after the emit, so a slot has to be connected directly
            // and answer before it returns.
            emit validate(this, &cancel);
            if (cancel) {
                // The focus is still changing here, so it is taken back from the event loop. Until
                // then refocusing_ mutes both focus branches, and entered_ stays true because the
                // field was not left.
                refocusing_ = true;
                QTimer::singleShot(0, this, [this] {
                    edit_->setFocus();
                    edit_->selectAll();
                    refocusing_ = false;
                });
            } else {
                entered_ = false;
                emit focusLost(this);
            }
        } else if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_F7) {
                emit lookUpRequested(this);
                return true;
            }
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                // Moving on causes a FocusOut, so Enter passes through validate as Tab does.
                focusNextChild();
                return true;
            }
        }
    }
    return QWidget::eventFilter(o, e);
}

}  // namespace bills
