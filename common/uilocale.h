#pragma once

#include <QApplication>

class QCoreApplication;

namespace kv {

// Simplified Chinese for Qt's own texts (standard buttons, file dialogs) and the default locale;
// file dialogs are Qt's own, whose texts and formats the program sets, not the platform's, which
// follow the desktop's language.
void installChineseUi(QCoreApplication& app);

// The application object of both programs: installChineseUi, every window kept on its screen
// (keepWindowsOnScreen), and Qt's system locale, in whose formats a file dialog lists dates and
// sizes, simplified Chinese whatever language the environment names. The environment itself (the C library's
// locale, what child processes get) is left as it was.
class ChineseApplication : public QApplication {
public:
    ChineseApplication(int& argc, char** argv);
};

}  // namespace kv
