#pragma once

#include <QIcon>
#include <QRect>
#include <QSize>

class QCoreApplication;
class QDialog;
class QScreen;
class QWidget;

namespace kv {

// The product's own icon, which every window of both programs carries.
QIcon programIcon();

// Shows a program's frame window maximized; where nothing maximizes it (a desktop without a window
// manager) it still opens over the whole screen.
void showFrame(QWidget& frame);

// What a fixed dialog may have otherwise than most.
struct FixedDialogSettings {
    // centred over the window of its owner (its parent), within the screen; else on the screen
    bool onOwner = false;
    // a close button on its title bar; without it the title bar holds no button at all
    bool closeButton = true;
    // an entry of its own in the taskbar; without it only its owner's stands there
    bool inTaskbar = true;
};

// Makes `dialog` a fixed dialog: a title bar with its close button and no minimise or maximise
// button, a size the user cannot change, and centred, frame included, on the available area of the
// screen it opens on every time it is shown. `size` is the size of its area; empty: the size it
// takes when first shown (its layout's, or what it was resized to). A size too small for what its
// layout holds grows to fit. `settings` change what a dialog asks otherwise. Call it before the
// dialog is first shown.
void makeFixedDialog(QDialog& dialog, QSize size = QSize(), FixedDialogSettings settings = {});

// Opens `window`, each time it is shown, centred over the window that opened it (`opener` where it
// is given, even hidden by then: where it stood; else its parent's window while that is shown, else
// the active window), moved into the free area of that window's screen as little as it must, its
// title bar kept on the screen when it is larger; opened by no shown window, in the middle of its own
// screen. For every window whose place nothing else gives; a maximised window is left as it is. Call
// it once, before the window is first shown.
void openOverOpener(QWidget* window, const QWidget* opener = nullptr);

// Places `window` by that rule at once, for code that resizes it while it is being shown; false, and
// nothing moved, for a window that does not open over its opener.
bool placeOverOpener(QWidget* window);

// Every top-level window and dialog of the program, each time it is shown, opens within the free area
// of its screen, frame included, with its title bar in reach: one larger than that area is made as
// small as it must (never below what its layout needs) about its centre, and moved in as little as it
// must, its left and top edges kept on the area when it is larger still; one narrower than its title
// bar needs for its title is widened, within the area. Placed again once the window system has framed
// it; a window nothing placed is left where the window system puts it while it stands inside the
// area. A maximised or full-screen window is left as it is. Both programs install it with their
// application object.
void keepWindowsOnScreen(QCoreApplication& app);

// The room the window system takes around a window (title bar and borders), left free when a window
// is placed before it has a frame.
inline constexpr QSize kFrameAllowance(16, 48);

// Where a window of `placed`'s size and place stands with its frame inside `screen`'s free area: moved
// in as little as it must, its left and top edges kept on the area when it is larger. No screen: as
// placed.
QPoint keptOnScreen(const QRect& placed, const QScreen* screen);

}  // namespace kv
