#pragma once

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <cstdlib>

// Where a window opens, for the tests of the windows that open over the window that opened them.
namespace kvuitest {

// `window`, frame included, lies within the free area of its screen: its title bar in reach, nothing
// of it under a task bar or past the screen's edge.
inline void expectWithinScreen(const QWidget* window) {
    ASSERT_NE(window->screen(), nullptr);
    const QRect free = window->screen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    EXPECT_TRUE(free.contains(frame))
        << window->objectName().toStdString() << " at " << frame.x() << "," << frame.y() << " "
        << frame.width() << "x" << frame.height() << " on " << free.width() << "x" << free.height();
}

// `window`, frame included, stands within the free area of the screen (`opener`'s, else its own) and,
// along each axis, centred over `opener` (nullptr: over the free area) where that fits; where it does
// not, against the edge it would pass, or at the area's left or top when it is larger.
inline void expectOverOpener(const QWidget* window, const QWidget* opener) {
    const QScreen* screen = opener ? opener->screen() : window->screen();
    ASSERT_NE(screen, nullptr);
    const QRect free = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    const QPoint over = opener ? opener->frameGeometry().center() : free.center();
    const auto axis = [](const char* name, int size, int start, int end, int centre, int freeStart,
                         int freeEnd) {
        SCOPED_TRACE(name);
        const int centredStart = centre - size / 2;
        if (size > freeEnd - freeStart + 1)
            EXPECT_EQ(start, freeStart);
        else if (centredStart < freeStart)
            EXPECT_EQ(start, freeStart);
        else if (centredStart + size - 1 > freeEnd)
            EXPECT_EQ(end, freeEnd);
        else  // the two centres are rounded
            EXPECT_LE(std::abs((start + end) / 2 - centre), 1) << start << ".." << end << " over " << centre;
    };
    axis("across", frame.width(), frame.left(), frame.right(), over.x(), free.left(), free.right());
    axis("down", frame.height(), frame.top(), frame.bottom(), over.y(), free.top(), free.bottom());
    if (frame.width() <= free.width() && frame.height() <= free.height()) {
        EXPECT_TRUE(free.contains(frame))
            << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    }
}

}  // namespace kvuitest
