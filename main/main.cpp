// The main program.
#include <QApplication>
#include <QTimer>

#include "common/appsettings.h"
#include "common/connection.h"
#include "common/freedmemory.h"
#include "common/keyentry.h"
#include "common/msgbox.h"
#include "common/programwindow.h"
#include "common/session.h"
#include "common/uilocale.h"
#include "main/session/mdimain.h"
#include "main/session/singleinstance.h"
#include "main/wiring.h"
#include "ui/longjob.h"
#include "ui/programend.h"

int main(int argc, char** argv) {
    // a signal while the application is made ends the program once its end is in place below
    kvui::ProgramEnd::holdSignalsUntilMade();
    kv::keepFreedMemory();
    kv::ChineseApplication app(argc, argv);
    kv::installEnterPressesButtons(app);
    // a signal ends it without asking; whichever way it ends, no job runs on into its teardown. Made after
    // the application's event filters, so that once the end has begun it sees every event first
    const kvui::ProgramEnd end;
    QApplication::setApplicationName(QStringLiteral("Vusk"));
    QApplication::setWindowIcon(kv::programIcon());
    kv::setMsgTitle(kv::Session{}.msgTitle);

    vusk::SingleInstance instance(kv::dataFolder() + QStringLiteral("/Vusk.lock"));
    if (!instance.acquired()) {
        kv::msgBox(QStringLiteral("系统已经运行!"), QMessageBox::Warning);
        return 0;
    }
    vusk::setStartupDefaults();
    vusk::wireMainProgram();

    // Smoke runs of the build close the login window by themselves.
    const int smokeMs = qEnvironmentVariableIntValue("VUSK_SMOKE_EXIT_MS");
    if (smokeMs > 0)
        QTimer::singleShot(smokeMs, &app, [] {
            if (QWidget* w = QApplication::activeModalWidget()) w->close();
        });
    if (vusk::runLogin() != vusk::LoginOutcome::Accepted) {
        kv::closeDB();
        return 0;
    }
    vusk::MdiMain frame;
    kv::showFrame(frame);
    frame.openLaunchPad();
    const int rc = app.exec();
    // what 取消 left running ends before the windows and the connections go
    kvui::LongJob::waitForLeftJobs();
    return rc;
}
