#pragma once

#include <QInputDialog>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace kv {

// Title of every message box of this program (the session's msgTitle).
void setMsgTitle(const QString& title);
QString msgTitle();

// The program was told to end (a signal): from here on no box shows or waits, and each gives the answer that
// changes nothing: 取消, else 否, else the one button it offers. A box open at that moment answers so too.
void endWithoutAsking();
bool endingWithoutAsking();

// Every message of the system goes through here. Returns the button pressed.
QMessageBox::StandardButton msgBox(const QString& text, QMessageBox::Icon icon = QMessageBox::Information,
                                   QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                   QMessageBox::StandardButton def = QMessageBox::NoButton);

// The box msgBox shows, built and not yet shown: the program's title, the system's button texts with
// their letters (是(&Y), 否(&N), 取消(&C), 确定) and room for the whole title in the window's title bar.
std::unique_ptr<QMessageBox> makeMsgBox(const QString& text, QMessageBox::Icon icon,
                                        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton def,
                                        QWidget* parent);

// The width a title bar needs for `title`: its text in the title font, drawn bold as window managers
// commonly draw it, and room for the window's icon and its three title-bar buttons.
int titleBarWidth(const QString& title);

// Every box that asks for a text: titled `title` (the program's title when empty), offering `proposed`;
// the text typed, nothing on Cancel.
std::optional<QString> inputText(QWidget* parent, const QString& prompt, const QString& proposed = {},
                                 const QString& title = {});

// The box inputText shows, built and not yet shown: the system's button texts and room for the whole
// title in the title bar and for the whole prompt.
std::unique_ptr<QInputDialog> makeInputBox(const QString& title, const QString& prompt,
                                           const QString& proposed, QWidget* parent);

struct ShownMessage {
    QString title;
    QString text;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
};

// Tests install an answerer: each box is recorded and answered without showing anything.
class MsgBoxScript {
public:
    MsgBoxScript();
    ~MsgBoxScript();
    MsgBoxScript(const MsgBoxScript&) = delete;
    MsgBoxScript& operator=(const MsgBoxScript&) = delete;

    // Answers in order; when they run out, the default button (or the first offered) is pressed.
    void answer(QMessageBox::StandardButton b) { answers_ << int(b); }
    const QList<ShownMessage>& shown() const { return shown_; }
    QStringList texts() const;
    QString last() const { return shown_.isEmpty() ? QString() : shown_.last().text; }
    void clear() { shown_.clear(); }
    // Runs `look` as each box is recorded, while the program waits for its answer: what stands behind
    // the box can be looked at then.
    void whenShown(std::function<void(const ShownMessage&)> look) { look_ = std::move(look); }

private:
    friend QMessageBox::StandardButton msgBox(const QString&, QMessageBox::Icon, QMessageBox::StandardButtons,
                                              QMessageBox::StandardButton);
    QList<int> answers_;
    QList<ShownMessage> shown_;
    std::function<void(const ShownMessage&)> look_;
    MsgBoxScript* previous_;
};

}  // namespace kv
