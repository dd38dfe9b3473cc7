#include "clsostrelsetup.h"

#include "frminoutport.h"
#include "msgbox.h"
#include "session.h"

namespace vusksetup {

bool clsOSTRELSetup::imExportData(const QString& strSerialNo) {
    if (strSerialNo != QLatin1String(kImportExportCode)) return false;
    if (!kv::session().isAdmin) {
        kv::msgBox(QStringLiteral("请用系统管理员用户登陆进行设置!"), QMessageBox::Warning);
        return false;
    }
    FrmInOutport wizard(db_);
    wizard.exec();
    return false;
}

}  // namespace vusksetup
