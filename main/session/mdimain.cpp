#include "mdimain.h"

#include <QApplication>
#include <QMdiArea>
#include <QMenuBar>

namespace vusk {

MdiMain::MdiMain(QWidget* parent) : QMainWindow(parent), area_(new QMdiArea(this)) {
    setObjectName(QStringLiteral("mdiMain"));
    setWindowTitle(QStringLiteral("Tovrel软件"));
    setCentralWidget(area_);
    QMenu* system = menuBar()->addMenu(QStringLiteral("系统(&S)"));
    QAction* change = system->addAction(QStringLiteral("更换操作员"));
    change->setObjectName(QStringLiteral("MenuChangeUser"));
    connect(change, &QAction::triggered, this, &MdiMain::changeUserRequested);
    QAction* quit = system->addAction(QStringLiteral("退出"));
    quit->setObjectName(QStringLiteral("MenuSystemExit"));
    connect(quit, &QAction::triggered, qApp, &QApplication::quit);
}

}  // namespace vusk
