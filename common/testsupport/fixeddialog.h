#pragma once

#include <QSize>

class QDialog;

namespace kvtest {

// Checks that `dialog` is a fixed dialog (kv::makeFixedDialog): its close button and neither a
// minimise nor a maximise button, a size that cannot change (`size` when given, or larger where what
// it holds needs more), and its frame centred on its screen's available area each of the two times
// it is shown, though it was moved while it stood the first time. The dialog is shown modeless and
// hidden again.
void expectFixedDialog(QDialog& dialog, QSize size = QSize());

}  // namespace kvtest
