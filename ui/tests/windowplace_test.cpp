#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "common/msgbox.h"
#include "common/programwindow.h"
#include "ui/testsupport/listinsight.h"
#include "ui/testsupport/placement.h"
#include "ui/waitwindow.h"
#include "ui/windowsize.h"

namespace {

QRect freeArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// A window standing where a user left it, active.
std::unique_ptr<QWidget> openerAt(const QRect& where) {
    auto w = std::make_unique<QWidget>();
    w->setWindowTitle(QStringLiteral("opener"));
    w->setGeometry(where);
    w->show();
    w->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
    return w;
}

// A dialog of no parent that opens over its opener, `size` large.
std::unique_ptr<QDialog> dialogOf(QSize size, QWidget* parent = nullptr) {
    auto d = std::make_unique<QDialog>(parent);
    d->resize(size);
    kv::openOverOpener(d.get());
    return d;
}

void showAndWait(QWidget* w) {
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
}

}  // namespace

// A window opens centred over the window that opened it, and within the screen: wherever that
// window stands, in its corner, low on the right, or larger than the screen's room.
TEST(OpenOverOpener, OpensCentredOverItsOpenerWithinTheScreen) {
    ASSERT_EQ(QGuiApplication::primaryScreen()->size(), QSize(1280, 800));
    const QRect free = freeArea();
    struct Case {
        const char* name;
        QRect opener;
        QSize window;
    };
    const Case cases[] = {
        {"an opener in the middle", QRect(390, 250, 500, 300), QSize(420, 260)},
        {"an opener low on the right", QRect(880, 520, 380, 260), QSize(500, 300)},
        {"an opener in the top left corner", QRect(free.topLeft(), QSize(200, 150)), QSize(500, 300)},
        {"a window wider than the opener's side of the screen", QRect(1000, 100, 260, 200), QSize(1100, 400)},
        {"a window larger than the screen", QRect(390, 250, 500, 300), QSize(1500, 1000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto opener = openerAt(c.opener);
        auto d = dialogOf(c.window);
        showAndWait(d.get());
        kvuitest::expectOverOpener(d.get(), opener.get());
        if (c.window.width() > free.width()) {
            EXPECT_EQ(d->frameGeometry().topLeft(), free.topLeft());
        }
    }
}

// Its parent, while shown, is the window it opens over, whichever window is active; a parent that
// is hidden gives way to the active window, and with neither it opens in the middle of the screen.
TEST(OpenOverOpener, OverItsParentElseTheActiveWindowElseTheScreen) {
    auto parent = openerAt(QRect(40, 60, 400, 300));
    auto active = openerAt(QRect(820, 440, 400, 300));
    auto d = dialogOf(QSize(300, 200), parent.get());
    showAndWait(d.get());
    kvuitest::expectOverOpener(d.get(), parent.get());
    d->hide();

    parent->hide();
    active->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(active.get()));
    showAndWait(d.get());
    kvuitest::expectOverOpener(d.get(), active.get());
    d->hide();

    active->hide();
    QApplication::processEvents();
    auto alone = dialogOf(QSize(300, 200));
    showAndWait(alone.get());
    kvuitest::expectOverOpener(alone.get(), nullptr);
}

// Opened again after the user moved it, or from an opener that moved, it stands over its opener again.
TEST(OpenOverOpener, EachOpeningStandsOverTheOpener) {
    auto opener = openerAt(QRect(100, 100, 400, 300));
    auto d = dialogOf(QSize(300, 200));
    showAndWait(d.get());
    kvuitest::expectOverOpener(d.get(), opener.get());
    d->move(900, 560);
    d->hide();
    opener->move(760, 420);
    opener->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(opener.get()));
    showAndWait(d.get());
    kvuitest::expectOverOpener(d.get(), opener.get());
}

// A window named as its opener stands over it even when that window has hidden itself meanwhile, as a
// query does when its list opens; one never shown is no opener.
TEST(OpenOverOpener, OverANamedOpenerThatHidItself) {
    auto frame = openerAt(QRect(0, 0, 300, 200));
    auto query = dialogOf(QSize(400, 300));
    query->move(820, 440);
    query->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(query.get()));
    query->move(820, 440);
    const QRect stood = query->frameGeometry();
    query->hide();
    auto list = std::make_unique<QDialog>();
    list->resize(500, 300);
    kv::openOverOpener(list.get(), query.get());
    showAndWait(list.get());
    ASSERT_EQ(query->frameGeometry(), stood);
    kvuitest::expectOverOpener(list.get(), query.get());
    list->hide();

    QDialog never;
    auto other = std::make_unique<QDialog>();
    other->resize(500, 300);
    kv::openOverOpener(other.get(), &never);
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    showAndWait(other.get());
    kvuitest::expectOverOpener(other.get(), frame.get());
}

// A window that grows as it opens to show its list's columns whole stands over its opener in its new
// size, within the screen.
TEST(OpenOverOpener, AWindowGrownForItsColumnsStandsOverItsOpener) {
    auto opener = openerAt(QRect(880, 520, 380, 260));
    QDialog d;
    auto* lay = new QVBoxLayout(&d);
    auto* list = new QTableWidget(3, 9, &d);
    for (int c = 0; c < list->columnCount(); ++c) list->setColumnWidth(c, 110);
    lay->addWidget(list);
    d.resize(300, 200);
    kv::openOverOpener(&d);
    kvui::openShowingColumns(&d, list);
    showAndWait(&d);
    EXPECT_GT(d.width(), 990);
    EXPECT_EQ(kvuitest::cutColumns(list), QStringList());
    kvuitest::expectOverOpener(&d, opener.get());
}

// The wait window has no caption of its own: the window list and the taskbar show the program's
// message title. It stands over the window it waits for, within the screen.
TEST(OpenOverOpener, TheWaitWindowIsTitledAndStandsOverTheWindowItWaitsFor) {
    const QString before = kv::msgTitle();
    kv::setMsgTitle(QStringLiteral("Tovrel进销存"));
    auto waitsFor = openerAt(QRect(1000, 600, 280, 200));
    kvui::WaitWindow w(waitsFor.get());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Tovrel进销存"));
    showAndWait(&w);
    kvuitest::expectOverOpener(&w, waitsFor.get());
    kv::setMsgTitle(before);
}
