// The account-set manager.
#include <QApplication>
#include <QMainWindow>

#include "msgbox.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KvStockManage"));
    QMainWindow w;
    w.setObjectName(QStringLiteral("mdiMain"));
    w.setWindowTitle(QStringLiteral("账套管理"));
    w.show();
    return app.exec();
}
