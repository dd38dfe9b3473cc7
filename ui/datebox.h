#pragma once

#include <QDate>
#include <QDateEdit>

namespace kv {

// The date box of every window: Tab and Shift+Tab leave it as they leave any other field; the
// arrow keys and typing move between year, month and day.
class DateBox : public QDateEdit {
    Q_OBJECT
public:
    explicit DateBox(QWidget* parent = nullptr);
    explicit DateBox(const QDate& date, QWidget* parent = nullptr);

protected:
    bool focusNextPrevChild(bool next) override;
};

}  // namespace kv
