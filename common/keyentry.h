#pragma once

class QApplication;

namespace kv {

// Enter on a focused push or tool button presses it, in every dialog and window of the program
// (Qt itself presses only a dialog's default button, and Space any focused button). The programs
// install it once, beside the Chinese texts.
void installEnterPressesButtons(QApplication& app);

}  // namespace kv
