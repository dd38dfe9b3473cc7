#include "setup/clsostrelsetup.h"

#include "common/msgbox.h"
#include "common/session.h"
#include "setup/designer/frmmainbillself.h"
#include "setup/frmbillresult.h"
#include "setup/frminoutport.h"

namespace vusksetup {

namespace {

bool adminOnly() {
    if (kv::session().isAdmin) return true;
    kv::msgBox(QStringLiteral("请用系统管理员用户登陆进行设置!"), QMessageBox::Warning);
    return false;
}

}  // namespace

bool clsOSTRELSetup::designer(bills::LayoutFamily family, int kind, const QString& billName,
                              const QString& viewName, const QString& pre, const QString& code) {
    if (code != QLatin1String(kLayoutDesignerCode)) return false;
    if (!adminOnly()) return false;
    FrmMainBillSelf window(family, DesignerCall{kind, billName, viewName, pre}, db_);
    window.exec();
    return false;
}

bool clsOSTRELSetup::selfBill(int intTypeId, const QString& strBillName, const QString& strViewName,
                              const QString& strPre, const QString& strSerialNo) {
    return designer(bills::LayoutFamily::Stock, intTypeId, strBillName, strViewName, strPre, strSerialNo);
}

bool clsOSTRELSetup::selfBillD(int intTypeId, const QString& strBillName, const QString& strViewName,
                               const QString& strPre, const QString& strSerialNo) {
    return designer(bills::LayoutFamily::Order, intTypeId, strBillName, strViewName, strPre, strSerialNo);
}

bool clsOSTRELSetup::selfBillP(int intTypeId, const QString& strBillName, const QString& strViewName,
                               const QString& strPre, const QString& strSerialNo) {
    return designer(bills::LayoutFamily::Notice, intTypeId, strBillName, strViewName, strPre, strSerialNo);
}

bool clsOSTRELSetup::selfBillFP(int intTypeId, const QString& strBillName, const QString& strViewName,
                                const QString& strPre, const QString& strSerialNo) {
    return designer(bills::LayoutFamily::Invoice, intTypeId, strBillName, strViewName, strPre, strSerialNo);
}

bool clsOSTRELSetup::selfBillQ(int intTypeId, const QString& strBillName, const QString& strViewName,
                               const QString& strPre, const QString& strSerialNo) {
    return designer(bills::LayoutFamily::Money, intTypeId, strBillName, strViewName, strPre, strSerialNo);
}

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
