// The main program.
#include <QApplication>
#include <QTimer>

#include "appsettings.h"
#include "mdimain.h"
#include "msgbox.h"
#include "singleinstance.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vusk"));
    kv::setMsgTitle(QStringLiteral("TovrelVX8系列(地板)"));

    vusk::SingleInstance instance(kv::dataFolder() + QStringLiteral("/Vusk.lock"));
    if (!instance.acquired()) {
        kv::msgBox(QStringLiteral("系统已经运行!"), QMessageBox::Warning);
        return 0;
    }
    kv::saveAppSetting(QStringLiteral("Kvostrel"), QStringLiteral("SystemSetup"), QStringLiteral("msgTitle"),
                       kv::msgTitle());

    vusk::MdiMain frame;
    frame.showMaximized();
    // Smoke runs of the build close the frame by themselves.
    const int smokeMs = qEnvironmentVariableIntValue("VUSK_SMOKE_EXIT_MS");
    if (smokeMs > 0) QTimer::singleShot(smokeMs, &frame, &QWidget::close);
    return app.exec();
}
