#include "common/keyentry.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Shows `w` as the active window, so that its focused child has the keyboard.
void activate(QWidget& w) {
    w.show();
    QApplication::setActiveWindow(&w);
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

void enter(Qt::Key key = Qt::Key_Return, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, m);
}

// Enter on a focused button presses it, whatever window holds it; a text field passing Enter on
// to its window presses nothing.
TEST(KeyEntry, EnterPressesTheFocusedButtonInDialogsAndWindows) {
    kv::installEnterPressesButtons(*qApp);

    // a plain window (a launch pad, a maintenance window): Qt presses nothing on Enter there
    QWidget window;
    auto* lay = new QHBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    auto* push = new QPushButton(QStringLiteral("确定"), &window);
    auto* tool = new QToolButton(&window);
    tool->setFocusPolicy(Qt::TabFocus);
    lay->addWidget(field);
    lay->addWidget(push);
    lay->addWidget(tool);
    int pushed = 0, tooled = 0;
    QObject::connect(push, &QPushButton::clicked, [&] { ++pushed; });
    QObject::connect(tool, &QToolButton::clicked, [&] { ++tooled; });
    // Enter in the field moves on to the button, as the login's fields do
    QObject::connect(field, &QLineEdit::returnPressed, [&] { push->setFocus(Qt::TabFocusReason); });
    activate(window);
    field->setFocus();
    enter();
    EXPECT_EQ(QApplication::focusWidget(), push);
    EXPECT_EQ(pushed, 0);  // the key that moved the focus presses nothing
    enter();
    EXPECT_EQ(pushed, 1);
    enter(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(pushed, 2);
    enter(Qt::Key_Return, Qt::ControlModifier);  // not plain Enter
    EXPECT_EQ(pushed, 2);
    tool->setFocus();
    enter();
    EXPECT_EQ(tooled, 1);
    push->setEnabled(false);
    QTest::keyClick(push, Qt::Key_Return);
    EXPECT_EQ(pushed, 2);
    window.hide();

    // a dialog whose buttons Enter in a field must not press: the focused one is pressed, once
    QDialog dialog;
    auto* dl = new QHBoxLayout(&dialog);
    auto* ok = new QPushButton(QStringLiteral("确定"), &dialog);
    auto* cancel = new QPushButton(QStringLiteral("取消"), &dialog);
    for (QPushButton* b : {ok, cancel}) {
        b->setAutoDefault(false);
        dl->addWidget(b);
    }
    int oks = 0, cancels = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++oks; });
    QObject::connect(cancel, &QPushButton::clicked, [&] { ++cancels; });
    activate(dialog);
    cancel->setFocus();
    enter();
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(oks, 0);
    ok->setFocus();
    enter();
    EXPECT_EQ(oks, 1);
    EXPECT_EQ(cancels, 1);
}

}  // namespace
