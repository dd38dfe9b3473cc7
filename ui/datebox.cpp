#include "ui/datebox.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace kv {

namespace {

bool isSeparator(QChar c) { return c == u'-' || c == u'/' || c == u'.'; }

// A key that types one character of a date: a digit or a separator, with no Ctrl or Alt.
QChar dateCharacter(const QKeyEvent* e) {
    const QString t = e->text();
    const bool plain = (e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == Qt::NoModifier;
    if (!plain || t.size() != 1 || !(t[0].isDigit() || isSeparator(t[0]))) return {};
    return t[0];
}

Qt::Key keyOf(QChar c) {
    if (c.isDigit()) return Qt::Key(Qt::Key_0 + c.digitValue());
    if (c == u'/') return Qt::Key_Slash;
    return c == u'.' ? Qt::Key_Period : Qt::Key_Minus;
}

// A month or a day holds two digits: a third one typed straight after the click is a year's.
constexpr int kDigitsOfAPart = 2;

}  // namespace

DateBox::DateBox(QWidget* parent) : QDateEdit(parent) { lineEdit()->installEventFilter(this); }

DateBox::DateBox(const QDate& date, QWidget* parent) : QDateEdit(date, parent) {
    lineEdit()->installEventFilter(this);
}

bool DateBox::eventFilter(QObject* o, QEvent* e) {
    // the caret is where the mouse left it (a double click selects the part): what comes next is
    // typed into that part, or, when it turns out to be a year, is the whole date
    const QEvent::Type t = e->type();
    if (o == lineEdit() && !isReadOnly() &&
        (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease ||
         t == QEvent::MouseButtonDblClick) &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        clicked_ = true;
        typedSinceClick_.clear();
        movedOn_ = false;
    }
    return QDateEdit::eventFilter(o, e);
}

// QDateTimeEdit steps through its sections here; the window's focus chain is wanted instead.
bool DateBox::focusNextPrevChild(bool next) { return QWidget::focusNextPrevChild(next); }

void DateBox::focusInEvent(QFocusEvent* e) {
    QDateEdit::focusInEvent(e);
    movedOn_ = false;
    clicked_ = false;
    // from either side, what is typed starts at the year
    const Qt::FocusReason r = e->reason();
    if (r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::ShortcutFocusReason) selectPart(0);
}

void DateBox::focusOutEvent(QFocusEvent* e) {
    clicked_ = false;
    QDateEdit::focusOutEvent(e);
}

void DateBox::selectPart(int index) {
    setCurrentSectionIndex(index);
    setSelectedSection(currentSection());
}

void DateBox::keyPressEvent(QKeyEvent* e) {
    if (!clicked_) {
        typeKey(e);
        return;
    }
    const QChar c = dateCharacter(e);
    if (c.isNull() || !c.isDigit()) {
        // a separator, an arrow, Backspace: the part is edited as the keys say
        clicked_ = false;
        typeKey(e);
        return;
    }
    if (typedSinceClick_.isEmpty()) {
        clickedDate_ = date();
        clickedPart_ = currentSectionIndex();
    }
    typedSinceClick_ += c;
    if (clickedPart_ > 0 && typedSinceClick_.size() > kDigitsOfAPart) {
        typeAgainFromTheYear();
        e->accept();
        return;
    }
    // the clicked part takes the digits afresh, as a part reached by Tab does
    if (typedSinceClick_.size() == 1) selectPart(clickedPart_);
    // from the year on the box takes the rest as it takes any date typed whole
    if (clickedPart_ == 0) clicked_ = false;
    typeKey(e);
}

void DateBox::typeAgainFromTheYear() {
    const QString typed = typedSinceClick_;
    clicked_ = false;
    setDate(clickedDate_);
    selectPart(0);
    movedOn_ = false;
    for (const QChar c : typed) {
        QKeyEvent k(QEvent::KeyPress, keyOf(c), Qt::NoModifier, QString(c));
        typeKey(&k);
    }
}

void DateBox::typeKey(QKeyEvent* e) {
    const QChar c = dateCharacter(e);
    if (!c.isNull() && isSeparator(c)) {
        // the separator moves to the next part, unless the part just typed did so already; past
        // the last part it changes nothing (QDateTimeEdit would leave the box)
        if (!movedOn_ && currentSectionIndex() + 1 < sectionCount()) selectPart(currentSectionIndex() + 1);
        movedOn_ = false;
        e->accept();
        return;
    }
    const int before = currentSectionIndex();
    QDateEdit::keyPressEvent(e);
    movedOn_ = !c.isNull() && currentSectionIndex() > before;
}

}  // namespace kv
