#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "common/msgbox.h"
#include "common/programwindow.h"

namespace {

QRect freeArea() { return QApplication::primaryScreen()->availableGeometry(); }

std::string described(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// A dialog whose layout needs `least`.
std::unique_ptr<QWidget> needing(QSize least) {
    auto d = std::make_unique<QDialog>();
    auto* lay = new QVBoxLayout(d.get());
    auto* part = new QLabel(QStringLiteral("内容"));
    part->setMinimumSize(least);
    lay->addWidget(part);
    d->resize(300, 300);
    return d;
}

}  // namespace

// Whatever size and place a window asks for, it opens within the free area of its screen, frame
// included, made as small as it must about its centre and moved in as little as it must; a window whose
// layout needs more than the area keeps what it needs, its title bar on the area.
TEST(KeepWindowsOnScreen, EveryWindowOpensWithinTheScreen) {
    const QRect free = freeArea();
    QWidget parent;
    parent.setGeometry(free.adjusted(40, 60, -40, -40));
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    struct Case {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> make;
        bool fits;  // false: its layout needs more than the area
    };
    const Case cases[] = {
        {"a window larger than the screen",
         [] {
             auto w = std::make_unique<QWidget>();
             w->resize(freeArea().size() + QSize(300, 200));
             return w;
         },
         true},
        {"a dialog of a parent, larger than the screen",
         [&parent] {
             auto d = std::make_unique<QDialog>(&parent);
             d->resize(freeArea().size() + QSize(200, 100));
             return std::unique_ptr<QWidget>(std::move(d));
         },
         true},
        {"a dialog taller than the screen",
         [] {
             auto d = std::make_unique<QDialog>();
             d->resize(400, freeArea().height());
             return std::unique_ptr<QWidget>(std::move(d));
         },
         true},
        {"a dialog placed with its title bar above the screen",
         [] {
             auto d = std::make_unique<QDialog>();
             d->setGeometry(QRect(freeArea().topLeft() + QPoint(100, 0), QSize(400, 300)));
             return std::unique_ptr<QWidget>(std::move(d));
         },
         true},
        {"a window placed past the screen's right and bottom edges",
         [] {
             auto w = std::make_unique<QWidget>();
             w->setGeometry(QRect(freeArea().bottomRight() - QPoint(200, 150), QSize(400, 300)));
             return w;
         },
         true},
        {"a dialog whose layout needs more than the screen",
         [] { return needing(QSize(freeArea().width() + 100, 200)); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> w = c.make();
        const QPoint asked = w->geometry().center();
        const QSize askedSize = w->size();
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        const QRect frame = w->frameGeometry();
        if (c.fits) {
            EXPECT_TRUE(free.contains(frame)) << described(frame) << " in " << described(free);
        } else {
            // across it needs more than there is: from the area's left edge, as wide as it needs
            EXPECT_EQ(frame.left(), free.left()) << described(frame);
            EXPECT_EQ(w->width(), w->minimumWidth());
            EXPECT_TRUE(frame.top() >= free.top() && frame.bottom() <= free.bottom()) << described(frame);
        }
        // no smaller than it must be: by the room kept for a frame not yet known at most, and about
        // the centre where it fits there
        const QSize slack = kv::kFrameAllowance;
        if (askedSize.width() > free.width()) {
            EXPECT_GE(frame.width(), free.width() - slack.width());
        } else if (c.fits) {
            EXPECT_EQ(w->width(), askedSize.width());
        }
        if (askedSize.height() >= free.height()) {
            EXPECT_GE(frame.height(), free.height() - slack.height());
        } else {
            EXPECT_EQ(w->height(), askedSize.height());
        }
        QRect there(QPoint(), frame.size());
        there.moveCenter(asked);
        if (c.fits && free.contains(there)) {
            EXPECT_LE((w->geometry().center() - asked).manhattanLength(), 2);
        }
    }
}

// Opened again after it was moved past the screen's edge, a window stands within the screen again; a
// maximised window is left as it is.
TEST(KeepWindowsOnScreen, EachOpeningAndNotTheMaximised) {
    const QRect free = freeArea();
    QDialog d;
    d.resize(300, 200);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    EXPECT_TRUE(free.contains(d.frameGeometry())) << described(d.frameGeometry());
    d.move(free.right() - 100, free.top() - 50);
    d.hide();
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    EXPECT_TRUE(free.contains(d.frameGeometry())) << described(d.frameGeometry());

    QWidget big;
    big.resize(free.size() * 2);
    big.showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&big));
    EXPECT_TRUE(big.isMaximized());
}

// A window opens wide enough for its whole title in the window manager's title bar, within the
// screen; a dialog of a fixed size too.
TEST(KeepWindowsOnScreen, AWindowIsWideEnoughForItsTitle) {
    const QString title = QStringLiteral("设置系统管理员密码");
    const QString longTitle = QString(200, QChar(0x6C49));
    QDialog plain;
    plain.setWindowTitle(title);
    plain.resize(120, 80);
    QDialog fixed;
    fixed.setWindowTitle(title);
    kv::makeFixedDialog(fixed, QSize(120, 80));
    QDialog tooLong;
    tooLong.setWindowTitle(longTitle);
    tooLong.resize(120, 80);
    for (QDialog* d : {&plain, &fixed, &tooLong}) {
        SCOPED_TRACE(d->windowTitle().size());
        d->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
        const int wanted = std::min(kv::titleBarWidth(d->windowTitle()), freeArea().width());
        EXPECT_GE(d->frameGeometry().width(), wanted);
        EXPECT_LE(d->frameGeometry().width(), freeArea().width());
        EXPECT_TRUE(freeArea().contains(d->frameGeometry())) << described(d->frameGeometry());
        EXPECT_EQ(d->height(), 80);
    }
}
