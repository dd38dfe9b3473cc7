/*
 * Holds the process's one Session and copies it to and from the per-user settings. Publishing
 * writes the connection and login keys first, then the SystemSetup keys; the latter can also be
 * written alone. Reading lays the published values over a copy of the in-process session. The key
 * names are spelled out separately on both sides and must match: a key renamed on one side only
 * makes the reader fall back to the in-process value without an error.
 */
#include "common/session.h"

#include "common/appsettings.h"
#include "common/inifile.h"

namespace kv {

namespace {
const QString kApp = QStringLiteral("Kvostrel");
const QString kSetup = QStringLiteral("SystemSetup");

void setupKey(QSettings& s, const char* key, const QString& value) {
    s.setValue(kSetup + u'/' + QLatin1String(key), value);
}
// Numbers are stored as decimal text, 2 as "2", the form the reader's toString().toInt() expects.
void setupKey(QSettings& s, const char* key, int value) { setupKey(s, key, QString::number(value)); }
}  // namespace

Session& session() {
    static Session s;
    return s;
}

QString sessionSettingsFile() {
    const QString folder = session().appPath;
    return settingsFileIn(folder.isEmpty() ? dataFolder() : folder);
}

QString shortDecimalText(Decimal d) { return d.toString(); }

void publishSystemSetup(const Session& x) {
    auto s = appSettings(kApp);
    setupKey(*s, "msgTitle", x.msgTitle);
    setupKey(*s, "gCurrentYear", x.currentYear);
    setupKey(*s, "gCurrentPeriod", x.currentPeriod);
    setupKey(*s, "gIsUpdateBillNo", x.isUpdateBillNo);
    setupKey(*s, "intZeroNumber", x.qtyDecimals);
    setupKey(*s, "intPriceNumber", x.priceDecimals);
    // No Session field stands behind this key or the next, so each publish resets both to 0.
    setupKey(*s, "gIsUpdateInPrice", 0);
    setupKey(*s, "gIsCloseStock", 0);
    setupKey(*s, "gSeekItem", x.seekItem);
    setupKey(*s, "gIsInit", x.isInit);
    setupKey(*s, "fTax1", shortDecimalText(x.taxRate));
    setupKey(*s, "gColor1", QString());
    setupKey(*s, "gColor2", QString());
    setupKey(*s, "gAppPath", x.appPath);
    setupKey(*s, "gIsAddDelNumber", x.isAddDelNumber);
    setupKey(*s, "gFPrice1", x.fPrice1);
    setupKey(*s, "gFPrice4", x.fPrice4);
    setupKey(*s, "gYXFKC", x.yxfkc);
    setupKey(*s, "gItemAllName", x.itemAllName);
    s->sync();
}

void publishSession(const Session& x) {
    {
        // The block releases this settings object, already synced, before publishSystemSetup opens
        // its own.
        auto s = appSettings(kApp);
        s->setValue(QStringLiteral("DBOperation/DBConnectionString"), x.connectionString);
        s->setValue(QStringLiteral("SystemLogin/gLoginUserId"), QString::number(x.userId));
        s->setValue(QStringLiteral("SystemLogin/gLoginUserName"), x.userName);
        s->setValue(QStringLiteral("SystemLogin/IsAdmin"),
                    x.isAdmin ? QStringLiteral("1") : QStringLiteral("0"));
        s->setValue(QStringLiteral("SystemLogin/UserType"), QString::number(x.userType));
        s->sync();
    }
    publishSystemSetup(x);
}

// The login fields, isInit, the start year and period and accountSetName are not read here, so
// they keep the in-process values. The result is a copy; session() itself stays unchanged.
Session readPublishedSession() {
    Session x = session();
    auto s = appSettings(kApp);
    auto str = [&](const QString& key, const QString& def) { return s->value(key, def).toString(); };
    auto num = [&](const QString& key, int def) {
        // The default covers only a missing key: stored text that is no integer gives 0, not def.
        return s->value(key, QString::number(def)).toString().toInt();
    };
    x.connectionString = str(QStringLiteral("DBOperation/DBConnectionString"), x.connectionString);
    x.msgTitle = str(kSetup + QStringLiteral("/msgTitle"), x.msgTitle);
    x.currentYear = num(kSetup + QStringLiteral("/gCurrentYear"), x.currentYear);
    x.currentPeriod = num(kSetup + QStringLiteral("/gCurrentPeriod"), x.currentPeriod);
    x.isUpdateBillNo = num(kSetup + QStringLiteral("/gIsUpdateBillNo"), x.isUpdateBillNo);
    x.qtyDecimals = num(kSetup + QStringLiteral("/intZeroNumber"), x.qtyDecimals);
    x.priceDecimals = num(kSetup + QStringLiteral("/intPriceNumber"), x.priceDecimals);
    x.isAddDelNumber = num(kSetup + QStringLiteral("/gIsAddDelNumber"), x.isAddDelNumber);
    x.fPrice1 = num(kSetup + QStringLiteral("/gFPrice1"), x.fPrice1);
    x.fPrice4 = num(kSetup + QStringLiteral("/gFPrice4"), x.fPrice4);
    x.yxfkc = num(kSetup + QStringLiteral("/gYXFKC"), x.yxfkc);
    x.taxRate = Decimal::parse(str(kSetup + QStringLiteral("/fTax1"), x.taxRate.toString()));
    x.seekItem = str(kSetup + QStringLiteral("/gSeekItem"), x.seekItem);
    x.itemAllName = str(kSetup + QStringLiteral("/gItemAllName"), x.itemAllName);
    x.appPath = str(kSetup + QStringLiteral("/gAppPath"), x.appPath);
    return x;
}

}  // namespace kv
