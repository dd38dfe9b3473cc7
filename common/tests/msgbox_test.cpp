#include "common/msgbox.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace {

// Shows the box as msgBox does, presses `key` with `mods` once it is up and returns its answer and
// its width as shown.
std::pair<int, int> answerShown(QMessageBox& box, Qt::Key key, Qt::KeyboardModifiers mods) {
    int width = 0;
    QTimer::singleShot(0, &box, [&] {
        QApplication::setActiveWindow(&box);
        box.activateWindow();
        if (!QTest::qWaitForWindowActive(&box)) ADD_FAILURE() << "the box never became active";
        width = box.width();
        QTest::keyClick(&box, key, mods);
        // a key that presses nothing leaves the box up: closed unanswered
        QTimer::singleShot(2000, &box, [&box] { box.done(-1); });
    });
    const int answer = box.exec();
    return {answer, width};
}

// The title as a title bar draws it (bold in the title font) and room for the window's icon and
// three buttons, each at least as wide as the font is high.
int titleNeeds(const QString& title) {
    QFont f = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    f.setBold(true);
    const QFontMetrics fm(f);
    return fm.horizontalAdvance(title) + 4 * fm.height();
}

}  // namespace

// Every box is wide enough for its whole title and its text, whatever the text's length.
TEST(MsgBox, ABoxIsWideEnoughForItsTitleAndItsText) {
    const QString saved = kv::msgTitle();
    const QMessageBox::StandardButtons yesNo = QMessageBox::Yes | QMessageBox::No;
    const struct {
        const char* title;
        const char* text;
        QMessageBox::StandardButtons buttons;
    } cases[] = {
        {"TovrelVX8系列(地板)", "删除成功!", QMessageBox::Ok},
        {"TovrelVX8系列(地板)", "是否退出?", yesNo},
        {"一个很长很长的账套标题TovrelVX8系列(地板)", "确定要删除所选定的单据吗?",
         yesNo | QMessageBox::Cancel},
        {"TovrelVX8系列(地板)", "单据已经改变，是否保存？单据已经改变，是否保存？单据已经改变，是否保存？",
         yesNo | QMessageBox::Cancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        kv::setMsgTitle(QString::fromUtf8(c.title));
        std::unique_ptr<QMessageBox> box = kv::makeMsgBox(QString::fromUtf8(c.text), QMessageBox::Question,
                                                          c.buttons, QMessageBox::NoButton, nullptr);
        EXPECT_EQ(box->windowTitle(), QString::fromUtf8(c.title));
        const int width = answerShown(*box, Qt::Key_Escape, Qt::NoModifier).second;
        EXPECT_GE(width, titleNeeds(QString::fromUtf8(c.title)));
        // the text on one line where it fits, else wrapped within the box, never cut
        const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        const int textWidth = QFontMetrics(label->font()).horizontalAdvance(QString::fromUtf8(c.text));
        if (label->wordWrap()) {
            EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        } else {
            EXPECT_GE(label->width(), textWidth);
        }
        EXPECT_LE(label->geometry().right(), width);
    }
    kv::setMsgTitle(saved);
}

// The buttons carry the system's texts and answer to their letters, with Alt as in every window and
// without it; Enter presses the default button.
TEST(MsgBox, TheButtonsAnswerToTheirLetters) {
    const QMessageBox::StandardButtons yesNoCancel = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    {
        std::unique_ptr<QMessageBox> box =
            kv::makeMsgBox(QStringLiteral("是否保存？"), QMessageBox::Question, yesNoCancel | QMessageBox::Ok,
                           QMessageBox::NoButton, nullptr);
        EXPECT_EQ(box->button(QMessageBox::Yes)->text(), QStringLiteral("是(&Y)"));
        EXPECT_EQ(box->button(QMessageBox::No)->text(), QStringLiteral("否(&N)"));
        EXPECT_EQ(box->button(QMessageBox::Cancel)->text(), QStringLiteral("取消(&C)"));
        EXPECT_EQ(box->button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
    }
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        QMessageBox::StandardButton def;
        QMessageBox::StandardButton pressed;
    } cases[] = {
        {Qt::Key_Y, Qt::AltModifier, QMessageBox::No, QMessageBox::Yes},
        {Qt::Key_N, Qt::AltModifier, QMessageBox::Yes, QMessageBox::No},
        {Qt::Key_C, Qt::AltModifier, QMessageBox::Yes, QMessageBox::Cancel},
        {Qt::Key_Y, Qt::NoModifier, QMessageBox::No, QMessageBox::Yes},
        {Qt::Key_N, Qt::NoModifier, QMessageBox::Yes, QMessageBox::No},
        {Qt::Key_Return, Qt::NoModifier, QMessageBox::No, QMessageBox::No},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QKeySequence(int(c.key) | int(c.mods)).toString().toStdString());
        std::unique_ptr<QMessageBox> box =
            kv::makeMsgBox(QStringLiteral("是否保存？"), QMessageBox::Question, yesNoCancel, c.def, nullptr);
        EXPECT_EQ(answerShown(*box, c.key, c.mods).first, c.pressed);
    }
}

// Tests answer boxes without showing them, as before.
TEST(MsgBox, AScriptAnswersWithoutShowingABox) {
    kv::MsgBoxScript script;
    script.answer(QMessageBox::No);
    EXPECT_EQ(kv::msgBox(QStringLiteral("确定要删除吗?"), QMessageBox::Question,
                         QMessageBox::Yes | QMessageBox::No),
              QMessageBox::No);
    EXPECT_EQ(kv::msgBox(QStringLiteral("删除成功!")), QMessageBox::Ok);
    EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("确定要删除吗?"), QStringLiteral("删除成功!")}));
    EXPECT_EQ(script.shown().first().title, kv::msgTitle());
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<QMessageBox*>(w), nullptr);
}

// An input box opens wide enough for its whole title and its whole prompt, and answers with what it
// holds, or nothing when it is cancelled.
TEST(MsgBox, AnInputBoxIsWideEnoughForItsTitleAndItsPrompt) {
    const QString saved = kv::msgTitle();
    kv::setMsgTitle(QStringLiteral("TovrelVX8系列(地板)"));
    const struct {
        const char* title;  // empty: the program's
        const char* prompt;
    } cases[] = {
        {"", "请输入锁定列数(整型)"},
        {"Tovrel软件", "请输入审核意见"},
        {"", "请输入方案名称"},
        {"", "请输入一个很长很长的提示文字，请输入一个很长很长的提示文字，请输入一个很长很长的提示文字"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prompt);
        const QString title = *c.title ? QString::fromUtf8(c.title) : kv::msgTitle();
        for (const bool accept : {true, false}) {
            int width = 0, labelRight = 0, labelWidth = 0;
            QString shownTitle;
            QTimer::singleShot(0, [&] {
                auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
                if (!box) {
                    ADD_FAILURE() << "no input box";
                    return;
                }
                width = box->width();
                shownTitle = box->windowTitle();
                for (const QLabel* l : box->findChildren<QLabel*>())
                    if (l->text() == QString::fromUtf8(c.prompt)) {
                        labelRight = l->geometry().right();
                        labelWidth = l->width();
                    }
                if (auto* edit = box->findChild<QLineEdit*>()) edit->setText(QStringLiteral("23"));
                if (accept)
                    box->accept();
                else
                    box->reject();
            });
            const std::optional<QString> typed = kv::inputText(
                nullptr, QString::fromUtf8(c.prompt), QStringLiteral("2"), QString::fromUtf8(c.title));
            EXPECT_EQ(shownTitle, title);
            EXPECT_GE(width, titleNeeds(title));
            EXPECT_GE(labelWidth,
                      QFontMetrics(QApplication::font()).horizontalAdvance(QString::fromUtf8(c.prompt)));
            EXPECT_LE(labelRight, width);
            EXPECT_EQ(typed, accept ? std::optional<QString>(QStringLiteral("23")) : std::nullopt);
        }
    }
    kv::setMsgTitle(saved);
}
