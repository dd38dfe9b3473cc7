#pragma once

#include <QList>

class QWidget;

namespace vusk {

// Enter in each field moves the focus on, as Tab does.
void enterMovesFocus(const QList<QWidget*>& fields);

}  // namespace vusk

class QHBoxLayout;
class QPushButton;
class QString;

namespace vusk {

// A button that Enter in a text field does not press.
QPushButton* plainButton(const QString& text, const QString& objectName, QWidget* parent);

// The row of buttons at the foot of a dialog, aligned right.
QHBoxLayout* buttonRow(const QList<QPushButton*>& buttons);

}  // namespace vusk
