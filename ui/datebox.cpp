#include "datebox.h"

namespace kv {

DateBox::DateBox(QWidget* parent) : QDateEdit(parent) {}

DateBox::DateBox(const QDate& date, QWidget* parent) : QDateEdit(date, parent) {}

// QDateTimeEdit steps through its sections here; the window's focus chain is wanted instead.
bool DateBox::focusNextPrevChild(bool next) { return QWidget::focusNextPrevChild(next); }

}  // namespace kv
