#include <QApplication>

#include "common/programwindow.h"
#include "common/testsupport/kvtest.h"

// The main of the tests that may open a window: every window kept on its screen, as the programs keep
// theirs.
int main(int argc, char** argv) {
    kvtest::useOffscreenPlatform();
    QApplication app(argc, argv);
    kv::keepWindowsOnScreen(app);
    return kvtest::runTests(argc, argv);
}
