#pragma once

#include <QIcon>
#include <QSize>

class QDialog;
class QWidget;

namespace kv {

// The product's own icon, which every window of both programs carries.
QIcon programIcon();

// Shows a program's frame window maximized; where nothing maximizes it (a desktop without a window
// manager) it still opens over the whole screen.
void showFrame(QWidget& frame);

// Makes `dialog` a fixed dialog: a title bar with its close button and no minimise or maximise
// button, a size the user cannot change, and centred, frame included, on the available area of the
// screen it opens on every time it is shown. `size` is the size of its area; empty: the size it
// takes when first shown (its layout's, or what it was resized to). A size too small for what its
// layout holds grows to fit. Call it before the dialog is first shown.
void makeFixedDialog(QDialog& dialog, QSize size = QSize());

}  // namespace kv
