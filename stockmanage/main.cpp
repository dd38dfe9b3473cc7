// The account-set manager.
#include <QApplication>

#include "accountsetmanager.h"
#include "inifile.h"
#include "keyentry.h"
#include "managerlogin.h"
#include "managerwindows.h"
#include "msgbox.h"
#include "programwindow.h"
#include "uilocale.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KvStockManage"));
    kv::installChineseUi(app);
    kv::installEnterPressesButtons(app);
    QApplication::setWindowIcon(kv::programIcon());
    kv::setMsgTitle(QString::fromUtf8(kvm::kManagerTitle));
    kv::setAppProfileName(kvm::managerProfilePath());

    kvm::LoginWindow login;
    if (login.exec() != QDialog::Accepted) return 0;
    kvm::AccountSetManager manager(login.server());
    kvm::ManagerFrame frame(manager, login.userName());
    kv::showFrame(frame);
    return app.exec();
}
