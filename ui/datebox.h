#pragma once

#include <QDate>
#include <QDateEdit>

namespace kv {

// The date box of every window: Tab and Shift+Tab leave it as they leave any other field; the
// arrow keys and typing move between year, month and day. A date is typed whole from its year
// on: with "-", "/" or "." between the parts, or as digits alone ("20260201"); the box is left only
// by Tab or Enter. After a click the part under the caret takes what is typed afresh, unless more
// digits come than a month or a day holds: then they are a year and the date is typed whole.
class DateBox : public QDateEdit {
    Q_OBJECT
public:
    explicit DateBox(QWidget* parent = nullptr);
    explicit DateBox(const QDate& date, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    // One key as typed from the year on: a separator moves to the next part.
    void typeKey(QKeyEvent* e);
    // The keys typed since the click were a year: the date as it was then, typed again from the year.
    void typeAgainFromTheYear();
    void selectPart(int index);

    // The last key filled a part and moved on to the next: a separator typed now is passed over.
    bool movedOn_ = false;
    // Since the mouse put the caret into a part, digits only: the date and part at the first, and
    // the digits.
    bool clicked_ = false;
    QDate clickedDate_;
    int clickedPart_ = 0;
    QString typedSinceClick_;
};

}  // namespace kv
