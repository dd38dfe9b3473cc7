#include "ui/waitwindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

namespace {

// True when `w` lies whole inside `window`, clear of its border.
bool holds(QWidget& window, QWidget* w, int border) {
    const QRect r(w->mapTo(&window, QPoint(0, 0)), w->size());
    return window.rect().adjusted(border, border, -border, -border).contains(r);
}

}  // namespace

// The wait window stands out from the window it covers: a border around a face of its own colour,
// and room for its whole text (and the count once it shows).
TEST(WaitWindow, HasABorderAFaceOfItsOwnAndRoomForItsText) {
    kvui::WaitWindow w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto* text = w.findChild<QLabel*>(QStringLiteral("Text1"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("正在进行操作,请稍候..."));

    for (const bool counting : {false, true}) {
        if (counting) w.setProgress(3, 10);
        QCoreApplication::processEvents();
        SCOPED_TRACE(counting ? "with the count" : "text alone");
        EXPECT_GE(text->width(), text->sizeHint().width());
        EXPECT_GE(text->height(), text->sizeHint().height());
        EXPECT_TRUE(holds(w, text, 2));
        EXPECT_TRUE(holds(w, w.cancelButton(), 2));
        if (counting) {
            EXPECT_TRUE(w.progressBar()->isVisible());
            EXPECT_TRUE(holds(w, w.progressBar(), 2));
        }

        const QImage shot = w.grab().toImage();
        const int mid = shot.height() / 2;
        const QString edge = shot.pixelColor(0, mid).name();
        const QString face = shot.pixelColor(8, mid).name();
        EXPECT_NE(edge, face) << "no border";
        EXPECT_NE(face, qApp->palette().color(QPalette::Window).name()) << "the face of the window under it";
        EXPECT_EQ(shot.pixelColor(shot.width() - 1, mid).name(), edge);
        EXPECT_EQ(shot.pixelColor(shot.width() / 2, 0).name(), edge);
        EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() - 1).name(), edge);
    }
}
