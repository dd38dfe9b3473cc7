#include "common/testsupport/fixeddialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <functional>
#include <memory>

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

}  // namespace
