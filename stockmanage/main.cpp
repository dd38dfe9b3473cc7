// The account-set manager.
#include <QApplication>

#include "common/freedmemory.h"
#include "common/inifile.h"
#include "common/keyentry.h"
#include "common/msgbox.h"
#include "common/programwindow.h"
#include "common/uilocale.h"
#include "stockmanage/manager/accountsetmanager.h"
#include "stockmanage/manager/managerlogin.h"
#include "stockmanage/manager/managerwindows.h"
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
    QApplication::setApplicationName(QStringLiteral("KvStockManage"));
    QApplication::setWindowIcon(kv::programIcon());
    kv::setMsgTitle(QString::fromUtf8(kvm::kManagerTitle));
    kv::setAppProfileName(kvm::managerProfilePath());

    kvm::LoginWindow login;
    if (login.exec() != QDialog::Accepted) return 0;
    kvm::AccountSetManager manager(login.server());
    kvm::ManagerFrame frame(manager, login.userName());
    kv::showFrame(frame);
    const int rc = app.exec();
    // what 取消 left running ends before the windows and the connections go
    kvui::LongJob::waitForLeftJobs();
    return rc;
}
