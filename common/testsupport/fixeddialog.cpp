#include "common/testsupport/fixeddialog.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QScreen>
#include <QTest>

namespace kvtest {

void expectFixedDialog(QDialog& dialog, QSize size) {
    SCOPED_TRACE(dialog.objectName().toStdString());
    const Qt::WindowFlags flags = dialog.windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
    // the hints name the frame's buttons, none added by the window system's defaults
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    QSize first;
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening == 1 ? "first opening" : "second opening");
        dialog.show();
        if (!QTest::qWaitForWindowExposed(&dialog)) {
            ADD_FAILURE() << "never shown";
            return;
        }
        EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
        EXPECT_EQ(dialog.size(), dialog.minimumSize());
        if (size.isValid()) {
            EXPECT_EQ(dialog.size(), size);
        }
        if (opening == 1) first = dialog.size();
        EXPECT_EQ(dialog.size(), first);
        const QPoint centre = dialog.screen()->availableGeometry().center();
        const QPoint at = dialog.frameGeometry().center();
        EXPECT_LE((at - centre).manhattanLength(), 2)
            << "centre " << at.x() << "," << at.y() << ", the screen's " << centre.x() << "," << centre.y();
        // moved while it stands, as a user or a window manager's placement may move it
        dialog.move(dialog.pos() + QPoint(10, 40));
        dialog.hide();
    }
}

}  // namespace kvtest
