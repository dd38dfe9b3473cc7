#include "ui/datebox.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace kv {

DateBox::DateBox(QWidget* parent) : QDateEdit(parent) {}

DateBox::DateBox(const QDate& date, QWidget* parent) : QDateEdit(date, parent) {}

// QDateTimeEdit steps through its sections here; the window's focus chain is wanted instead.
bool DateBox::focusNextPrevChild(bool next) { return QWidget::focusNextPrevChild(next); }

void DateBox::focusInEvent(QFocusEvent* e) {
    QDateEdit::focusInEvent(e);
    movedOn_ = false;
    // from either side, what is typed starts at the year
    const Qt::FocusReason r = e->reason();
    if (r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::ShortcutFocusReason) {
        setCurrentSectionIndex(0);
        setSelectedSection(currentSection());
    }
}

void DateBox::keyPressEvent(QKeyEvent* e) {
    const QString t = e->text();
    const bool plain = (e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == Qt::NoModifier;
    if (plain && t.size() == 1 && (t[0] == u'-' || t[0] == u'/' || t[0] == u'.')) {
        // the separator moves to the next part, unless the part just typed did so already; past
        // the last part it changes nothing (QDateTimeEdit would leave the box)
        if (!movedOn_ && currentSectionIndex() + 1 < sectionCount()) {
            setCurrentSectionIndex(currentSectionIndex() + 1);
            setSelectedSection(currentSection());
        }
        movedOn_ = false;
        e->accept();
        return;
    }
    const int before = currentSectionIndex();
    QDateEdit::keyPressEvent(e);
    movedOn_ = plain && t.size() == 1 && t[0].isDigit() && currentSectionIndex() > before;
}

}  // namespace kv
