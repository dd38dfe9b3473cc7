#pragma once

#include <QList>

class QHBoxLayout;
class QPushButton;
class QString;
class QWidget;

namespace vusk {

// Enter in each field moves the focus on, as Tab does.
void enterMovesFocus(const QList<QWidget*>& fields);

// As above, except that Enter in the last field presses `finish` (the window's 确定): a filled-in
// window is done without a second key.
void enterMovesFocus(const QList<QWidget*>& fields, QPushButton* finish);

// A button that Enter in a text field does not press.
QPushButton* plainButton(const QString& text, const QString& objectName, QWidget* parent);

// The row of buttons at the foot of a dialog, aligned right.
QHBoxLayout* buttonRow(const QList<QPushButton*>& buttons);

}  // namespace vusk
