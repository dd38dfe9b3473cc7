#include "clsostrelsetup.h"

#include "frmbillresult.h"
#include "frminoutport.h"
#include "msgbox.h"
#include "session.h"

namespace vusksetup {

namespace {

bool adminOnly() {
    if (kv::session().isAdmin) return true;
    kv::msgBox(QStringLiteral("请用系统管理员用户登陆进行设置!"), QMessageBox::Warning);
    return false;
}

}  // namespace

bool clsOSTRELSetup::imExportData(const QString& strSerialNo) {
    if (strSerialNo != QLatin1String(kImportExportCode)) return false;
    if (!adminOnly()) return false;
    FrmInOutport wizard(db_);
    wizard.exec();
    return false;
}

bool clsOSTRELSetup::selfResult(const QString& strSerialNo) {
    if (strSerialNo != QLatin1String(kResultSetupCode)) return false;
    if (!adminOnly()) return false;
    FrmBillResult list(SetupVariant::Bill, db_);
    list.exec();
    return false;
}

bool clsOSTRELSetup::selfResult1(const QString& strSerialNo) {
    if (strSerialNo != QLatin1String(kResultSetupCode)) return false;
    if (!adminOnly()) return false;
    FrmBillResult list(SetupVariant::BaseData, db_);
    list.exec();
    return false;
}

}  // namespace vusksetup
