#pragma once

class QCoreApplication;

namespace kv {

// Simplified Chinese for Qt's own texts (standard buttons, file dialogs) and the default locale.
void installChineseUi(QCoreApplication& app);

}  // namespace kv
