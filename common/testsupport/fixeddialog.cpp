#include "common/testsupport/fixeddialog.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <utility>

namespace kvtest {

namespace {

// A size as gtest prints it readably.
std::pair<int, int> wh(const QSize& s) { return {s.width(), s.height()}; }

}  // namespace

void expectFixedDialog(QDialog& dialog, QSize size, kv::FixedDialogSettings settings) {
    SCOPED_TRACE(dialog.objectName().toStdString());
    const Qt::WindowFlags flags = dialog.windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
    // the hints name the frame's buttons, none added by the window system's defaults
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_EQ(flags.testFlag(Qt::WindowCloseButtonHint), settings.closeButton);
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
        EXPECT_EQ(wh(dialog.minimumSize()), wh(dialog.maximumSize()));
        EXPECT_EQ(wh(dialog.size()), wh(dialog.minimumSize()));
        if (opening == 1) {
            first = dialog.size();
            // the size given, or larger where what the window holds needs more
            if (size.isValid()) {
                EXPECT_GE(first.width(), size.width());
                EXPECT_GE(first.height(), size.height());
                if (size.expandedTo(dialog.minimumSizeHint()) == size) {
                    EXPECT_EQ(wh(first), wh(size));
                }
            }
        }
        EXPECT_EQ(wh(dialog.size()), wh(first));
        const QWidget* owner =
            settings.onOwner && dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
        const QPoint centre =
            owner ? owner->frameGeometry().center() : dialog.screen()->availableGeometry().center();
        const QPoint at = dialog.frameGeometry().center();
        EXPECT_LE((at - centre).manhattanLength(), 2)
            << "centre " << at.x() << "," << at.y() << ", the " << (owner ? "owner's " : "screen's ")
            << centre.x() << "," << centre.y();
        // moved while it stands, as a user or a window manager's placement may move it
        dialog.move(dialog.pos() + QPoint(10, 40));
        dialog.hide();
    }
}

}  // namespace kvtest
