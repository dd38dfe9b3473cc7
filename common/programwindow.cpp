#include "common/programwindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace kv {

QIcon programIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64, 256})
        icon.addFile(QStringLiteral(":/icons/program-%1.png").arg(size), QSize(size, size));
    return icon;
}

void showFrame(QWidget& frame) {
    if (const QScreen* sc = frame.screen() ? frame.screen() : QGuiApplication::primaryScreen())
        frame.setGeometry(sc->availableGeometry());
    frame.showMaximized();
}

}  // namespace kv
