#pragma once

#include <QDate>
#include <QDateEdit>

namespace kv {

// The date box of every window: Tab and Shift+Tab leave it as they leave any other field; the
// arrow keys and typing move between year, month and day. A date is typed whole from its year
// on: with "-", "/" or "." between the parts, or as digits alone ("20260201"); the box is left only
// by Tab or Enter.
class DateBox : public QDateEdit {
    Q_OBJECT
public:
    explicit DateBox(QWidget* parent = nullptr);
    explicit DateBox(const QDate& date, QWidget* parent = nullptr);

protected:
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    // The last key filled a part and moved on to the next: a separator typed now is passed over.
    bool movedOn_ = false;
};

}  // namespace kv
