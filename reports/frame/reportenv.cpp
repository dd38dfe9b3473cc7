/*
 * Gathers what a report window needs from its surroundings: settings read into a plain value, with
 * the user taken from the login session, and helpers that check a right, pick a base-data record
 * or supply a connection. Those helpers first use what the environment carries, its connection or
 * hook, and otherwise fall back on the program's own.
 */
#include "reports/frame/reportenv.h"

#include "basedata/window/basedatapicker.h"
#include "common/appsettings.h"
#include "common/inifile.h"
#include "common/rights.h"
#include "common/rows.h"
#include "common/session.h"

namespace reportframe {

LibraryValues LibraryValues::read() {
    LibraryValues v;
    auto s = kv::appSettings(QStringLiteral("Kvostrel"));
    auto text = [&](const char* key, const QString& def) {
        return s->value(QStringLiteral("SystemSetup/") + QLatin1String(key), def).toString();
    };
    // Text that is no whole number gives the default rather than 0: " 4 " reads as 4, while "abc"
    // for intPriceNumber gives 2.
    auto number = [&](const char* key, int def) {
        bool ok = false;
        const int n = text(key, QString::number(def)).trimmed().toInt(&ok);
        return ok ? n : def;
    };
    v.msgTitle = text("msgTitle", v.msgTitle);
    v.qtyDecimals = number("intZeroNumber", v.qtyDecimals);
    v.priceDecimals = number("intPriceNumber", v.priceDecimals);
    v.currentYear = number("gCurrentYear", v.currentYear);
    v.currentPeriod = number("gCurrentPeriod", v.currentPeriod);
    v.itemWord = text("gItemAllName", v.itemWord);
    // Stays empty when nothing is published; settingsFile then uses the program's data folder.
    v.appPath = text("gAppPath", QString());
    // who the user is comes from the login, never from the published keys
    v.userId = kv::session().userId;
    v.userName = kv::session().userName;
    return v;
}

QString LibraryValues::settingsFile() const {
    const QString folder = appPath.isEmpty() ? kv::dataFolder() : appPath;
    return kv::settingsFileIn(folder);
}

// The empty text of an administrator and the lone comma of a user without rights mean opposite
// things, so the two must stay distinct. Commas at both ends let a code be matched whole: ",A01,"
// is not found in ",A011,".
QString sessionRightsText(kv::Database& db) {
    if (kv::session().isAdmin) return {};
    const int user = kv::session().userId;
    // The user id is bound twice, for rights given directly and for those given through groups.
    // EXISTS keeps a right held both ways to one row, where joins could repeat it.
    kv::Rows q =
        db.exec(QStringLiteral(
                    "SELECT b.fNumber FROM tblSystemPrivillenge b WHERE "
                    "EXISTS (SELECT 1 FROM tblUserPrivillenge a WHERE a.fuserid = ? AND a.fPrivillengeId = "
                    "b.fitemid) OR EXISTS (SELECT 1 FROM tblGroupPrivillenge g JOIN tblUserGroupRelation r "
                    "ON r.fGroupId = g.fuserid WHERE r.fUserId = ? AND g.fPrivillengeId = b.fitemid) "
                    "ORDER BY b.fNumber"),
                {user, user});
    QStringList codes;
    while (q.next()) codes << q.value(0).toString().trimmed();
    return codes.isEmpty() ? QStringLiteral(",") : u',' + codes.join(u',') + u',';
}

std::optional<QString> pickRecord(const ReportEnv& env, int classId, bool wantName) {
    if (env.pick) return env.pick(classId, wantName);
    kv::basedata::BaseDataPicker p;
    p.RightText = withDb(env, [](kv::Database& db) { return sessionRightsText(db); });
    p.setDatabase(env.db);
    p.ClassId = classId;
    if (!p.showBaseData(classId, QStringLiteral("fNumber"), QString(), QString(), 1,
                        QString::fromLatin1(kv::basedata::kBaseDataCode)))
        return std::nullopt;
    return wantName ? p.PickedName : p.PickedText;
}

std::function<kv::Database()> connectionFactory(const ReportEnv& env) {
    return env.connect ? env.connect : kv::ownConnectionFactory();
}

bool hasRight(const ReportEnv& env, const char* right) {
    const QString code = QString::fromLatin1(right);
    return env.db ? kv::isHaveRight(*env.db, code) : kv::isHaveRight(code);
}

}  // namespace reportframe
