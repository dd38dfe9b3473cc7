#include "common/testsupport/fixeddialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <memory>
#include <utility>

#include "common/programwindow.h"

namespace {

// A dialog with a few lines of text and a button, its layout's minimum well above 60 × 30.
std::unique_ptr<QDialog> dialogWithText(QWidget* parent = nullptr) {
    auto d = std::make_unique<QDialog>(parent);
    auto* lay = new QVBoxLayout(d.get());
    lay->addWidget(new QLabel(QStringLiteral("第一行说明文字，足够长，让窗口有它自己的宽度")));
    lay->addWidget(new QLabel(QStringLiteral("第二行")));
    lay->addWidget(new QPushButton(QStringLiteral("确定")));
    return d;
}

// Whatever the size comes from, a fixed dialog keeps it and opens centred on the screen, also the
// second time, after it was moved; one whose parent stands in a corner opens in the screen's middle,
// not over its parent.
TEST(FixedDialogTest, KeepsItsSizeAndOpensCentredEachTime) {
    QWidget corner;
    corner.setGeometry(0, 0, 200, 120);
    corner.show();
    struct Case {
        const char* name;
        std::function<std::unique_ptr<QDialog>()> make;
        std::function<QSize(const QDialog&)> size;
    };
    const Case cases[] = {
        {"its layout's size",
         [] {
             auto d = dialogWithText();
             kv::makeFixedDialog(*d);
             return d;
         },
         [](const QDialog& d) { return d.sizeHint(); }},
        {"the size it was resized to",
         [] {
             auto d = dialogWithText();
             d->resize(520, 240);
             kv::makeFixedDialog(*d);
             return d;
         },
         [](const QDialog&) { return QSize(520, 240); }},
        {"a size of its own",
         [] {
             auto d = dialogWithText();
             kv::makeFixedDialog(*d, QSize(400, 300));
             return d;
         },
         [](const QDialog&) { return QSize(400, 300); }},
        {"a size of its own too small for its layout",
         [] {
             auto d = dialogWithText();
             kv::makeFixedDialog(*d, QSize(60, 30));
             return d;
         },
         [](const QDialog& d) { return d.minimumSizeHint(); }},
        {"a parent in the screen's corner",
         [&corner] {
             auto d = dialogWithText(&corner);
             kv::makeFixedDialog(*d, QSize(300, 200));
             return d;
         },
         [](const QDialog&) { return QSize(300, 200); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QDialog> d = c.make();
        d->setObjectName(QLatin1String(c.name));
        d->ensurePolished();
        kvtest::expectFixedDialog(*d, c.size(*d));
    }
}

// The frame offers neither a minimise nor a maximise button, whatever the dialog had before.
TEST(FixedDialogTest, TakesAwayTheMinimiseAndMaximiseButtons) {
    QDialog d(nullptr, Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    kv::makeFixedDialog(d, QSize(200, 100));
    EXPECT_FALSE(d.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(d.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(d.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(d.windowType(), Qt::Dialog);
}

// A dialog that stands over its owner opens centred over the owner's window (the window its parent
// is part of) each time, and where the owner stands near the screen's edge it moves in as little as
// it must: its frame on the screen.
TEST(FixedDialogTest, OnItsOwnerOpensOverItWithinTheScreen) {
    const QRect free = QApplication::primaryScreen()->availableGeometry();
    QWidget owner;
    owner.setGeometry(free.left() + 350, free.top() + 250, 420, 300);
    auto* part = new QWidget(&owner);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    auto d = dialogWithText(part);
    d->setObjectName(QStringLiteral("over its owner"));
    kv::makeFixedDialog(*d, QSize(300, 200), {.onOwner = true});
    kvtest::expectFixedDialog(*d, QSize(300, 200), {.onOwner = true});

    owner.setGeometry(QRect(free.topLeft(), QSize(200, 120)));
    d->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
    EXPECT_EQ(d->frameGeometry().topLeft(), free.topLeft());
    EXPECT_TRUE(free.contains(d->frameGeometry()));
}

// The close button is there unless the dialog is made without it; minimise and maximise never are.
TEST(FixedDialogTest, CloseButtonAsAsked) {
    const std::pair<kv::FixedDialogSettings, bool> cases[] = {{{}, true}, {{.closeButton = false}, false}};
    for (const auto& [settings, close] : cases) {
        auto d = dialogWithText();
        kv::makeFixedDialog(*d, QSize(300, 200), settings);
        EXPECT_EQ(d->windowFlags().testFlag(Qt::WindowSystemMenuHint), close);
        kvtest::expectFixedDialog(*d, QSize(300, 200), settings);
    }
}

}  // namespace
