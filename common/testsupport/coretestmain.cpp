#include <QCoreApplication>

#include "common/testsupport/kvtest.h"

// The main of a model's tests: no window can open.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return kvtest::runTests(argc, argv);
}
