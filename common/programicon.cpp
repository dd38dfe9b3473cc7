/*
 * Builds a new icon on each call from five square PNG resources.
 */
#include "programicon.h"

namespace kv {

QIcon programIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64, 256})
        icon.addFile(QStringLiteral(":/icons/program-%1.png").arg(size), QSize(size, size));
    return icon;
}

}  // namespace kv
