#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

namespace bills {

// A bill header field: caption, edit and, for a look-up field, a look-up button. Carries what the
// window needs to know of the field: the header column, the look-up kind and class, whether it
// may stay empty, and the stored value of a look-up ("id,%,code").
class HeadEdit : public QWidget {
    Q_OBJECT
public:
    explicit HeadEdit(QWidget* parent = nullptr);

    QString caption() const;
    void setCaption(const QString& c);
    QString text() const;
    void setText(const QString& t);
    void setReadOnly(bool ro);
    // Places the whole field, its caption and look-up button included, `width` pixels wide.
    void place(int left, int top, int width);

    QLineEdit* edit() const { return edit_; }
    QToolButton* lookUpButton() const { return button_; }

    int index = 0;
    QString fFieldName;
    int fFieldType = 0;
    int fItemClassId = 0;
    bool fCanNull = true;
    QString fItemId;  // stored value
    QString tag;
    bool isLookup() const { return fItemClassId != 0 && fFieldType != 0; }
    void setLookup(bool on);
    // The name of the record the stored value names, as the field shows it when left; empty once
    // fItemId names another record.
    void setStoredName(const QString& name) {
        storedName_ = name;
        namedValue_ = fItemId;
    }
    QString storedName() const { return namedValue_ == fItemId ? storedName_ : QString(); }

signals:
    void focusGained(HeadEdit* self);
    void focusLost(HeadEdit* self);
    // Before the focus leaves: setting *cancel keeps it in the field.
    void validate(HeadEdit* self, bool* cancel);
    void lookUpRequested(HeadEdit* self);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QLabel* label_;
    QLineEdit* edit_;
    QToolButton* button_;
    bool refocusing_ = false;
    // Entered and not yet left: the keyboard going to another window and back neither leaves the
    // field nor prepares it again.
    bool entered_ = false;
    QString storedName_, namedValue_;
};

}  // namespace bills
