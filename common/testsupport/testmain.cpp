#include <QApplication>

#include "common/testsupport/kvtest.h"

// The main of the tests that may open a window.
int main(int argc, char** argv) {
    kvtest::useOffscreenPlatform();
    QApplication app(argc, argv);
    return kvtest::runTests(argc, argv);
}
