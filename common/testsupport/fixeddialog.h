#pragma once

#include <QSize>

#include "common/programwindow.h"

class QDialog;

namespace kvtest {

// Checks that `dialog` is a fixed dialog (kv::makeFixedDialog) of `settings`: its close button (or
// none) and neither a minimise nor a maximise button, a size that cannot change (`size` when given, or
// larger where what it holds needs more), and its frame centred on its screen's available area (or
// over its owner's window, which the caller shows where the dialog fits around its centre) each of
// the two times it is shown, though it was moved while it stood the first time. The dialog is shown
// modeless and hidden again.
void expectFixedDialog(QDialog& dialog, QSize size = QSize(), kv::FixedDialogSettings settings = {});

}  // namespace kvtest
