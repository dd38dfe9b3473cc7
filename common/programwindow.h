#pragma once

#include <QIcon>

class QWidget;

namespace kv {

// The product's own icon, which every window of both programs carries.
QIcon programIcon();

// Shows a program's frame window maximized; where nothing maximizes it (a desktop without a window
// manager) it still opens over the whole screen.
void showFrame(QWidget& frame);

}  // namespace kv
