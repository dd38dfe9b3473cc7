#pragma once

#include <QDateEdit>
#include <QLineEdit>
#include <QTest>

// A click into a date box's text, as the mouse gives it.
namespace uitest {

// Where a click leaves the caret: before the character at `position` of the shown text.
inline QPoint caretPoint(QDateEdit* box, int position) {
    auto* edit = box->findChild<QLineEdit*>();
    const int old = edit->cursorPosition();
    edit->setCursorPosition(position);
    const QPoint p(edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x(), edit->height() / 2);
    edit->setCursorPosition(old);
    return p;
}

// The caret right after the part `section` of the shown text ("2026|-02-19" for the year).
inline int positionAfter(QDateEdit* box, QDateTimeEdit::Section section) {
    const QString format = box->displayFormat();
    const QChar letter = section == QDateTimeEdit::YearSection    ? u'y'
                         : section == QDateTimeEdit::MonthSection ? u'M'
                                                                  : u'd';
    return int(format.lastIndexOf(letter)) + 1;
}

// A click (or a double click) at `position` of the box's text.
inline void clickAt(QDateEdit* box, int position, bool twice = false) {
    auto* edit = box->findChild<QLineEdit*>();
    const QPoint p = caretPoint(box, position);
    if (twice)
        QTest::mouseDClick(edit, Qt::LeftButton, {}, p);
    else
        QTest::mouseClick(edit, Qt::LeftButton, {}, p);
}

}  // namespace uitest
