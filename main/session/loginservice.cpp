/*
 * Lists the account sets of a server's catalog and logs a user into one of them. Both steps read
 * the same ini settings and build the connection in the same way, so the login goes to the server
 * the list came from. checkUser() works on a Session of its own, and login() copies it into the
 * global session and redirects the shared connection only after every check has passed. Failures
 * are shown here as message boxes; the caller gets false or an empty list, and focus_ names the
 * field to return to when there is one.
 */
#include "main/session/loginservice.h"

#include <QFileInfo>
#include <algorithm>

#include "common/appsettings.h"
#include "common/connection.h"
#include "common/inifile.h"
#include "common/msgbox.h"
#include "common/password.h"
#include "common/readonlyrun.h"
#include "common/rows.h"
#include "common/schema/accountschema.h"
#include "common/textcheck.h"

namespace vusk {

namespace {

const QString kSection = QStringLiteral("Kvostrel");

// A static inside the function is created on first use, so setting a resolver does not depend on
// the order in which file-level objects are initialised.
CatalogResolver& resolver() {
    static CatalogResolver r;
    return r;
}

void warn(const QString& text) { kv::msgBox(text, QMessageBox::Warning); }

// A blank value counts as 0. Text such as "2x" or "1.5", or a number too large for int, throws
// with the parameter's id in the message.
int toInt(const QString& value, int typeId) {
    const QString v = value.trimmed();
    if (v.isEmpty()) return 0;
    bool ok = false;
    const int n = v.toInt(&ok);
    if (!ok)
        throw kv::DbError(kv::DbErrorKind::Statement,
                          QStringLiteral("账套参数 %1 的值无效: %2").arg(typeId).arg(value));
    return n;
}

// The account set's parameters the session carries (tblSystemInfo, by type id); throws DbError on a
// value that is no number.
void readAccountSetInfo(kv::Database& db, kv::Session* s) {
    // A parameter without a row keeps the value the Session started with.
    kv::Rows info = db.exec(QStringLiteral(
        "SELECT fTypeId, fValue FROM tblSystemInfo "
        "WHERE fTypeId IN (1, 2, 4, 5, 7, 8, 14, 15, 19, 30, 31, 34, 42, 43) ORDER BY fTypeId"));
    while (info.next()) {
        const int id = info.value(0).toInt();
        const QString v = info.value(1).toString();
        // The cases and the id list in the query belong together: an id added only to the query
        // ends in the default branch, and a case added only here never runs.
        switch (id) {
            case 1:
                s->startYear = toInt(v, id);
                break;
            case 2:
                s->startPeriod = toInt(v, id);
                break;
            case 4:
                s->currentYear = toInt(v, id);
                break;
            case 5:
                s->currentPeriod = toInt(v, id);
                break;
            case 7:
                s->isUpdateBillNo = toInt(v, id);
                break;
            case 8:
                s->qtyDecimals = toInt(v, id);
                break;
            case 14:
                s->isInit = toInt(v, id);
                break;
            case 15:
                s->accountSetName = v;
                break;
            case 19:
                s->isAddDelNumber = toInt(v, id);
                break;
            case 30:
                s->priceDecimals = toInt(v, id);
                break;
            case 31:
                s->fPrice1 = toInt(v, id);
                break;
            case 34:
                s->fPrice4 = toInt(v, id);
                break;
            case 42:
                s->yxfkc = toInt(v, id);
                break;
            case 43: {
                // Parsed as a decimal and not through toInt(), so a rate with a fraction such as
                // 0.13 is kept.
                if (!kv::Decimal::tryParse(v.trimmed(), &s->taxRate))
                    throw kv::DbError(kv::DbErrorKind::Statement,
                                      QStringLiteral("账套参数 %1 的值无效: %2").arg(id).arg(v));
                break;
            }
            default:
                break;
        }
    }
}

}  // namespace

// The ini functions work on the file chosen here, so it has to be called before they read or
// write. Both loadAccountSets() and login() do so themselves.
void useMainSettingsFile() { kv::setAppProfileName(kv::settingsFileIn(kv::dataFolder())); }

// Replaces how a server name becomes a catalog connection. Setting an empty resolver brings the
// default back.
void setCatalogResolver(CatalogResolver r) { resolver() = std::move(r); }

kv::ConnectionSpec catalogFor(const QString& server, const QString& user) {
    if (resolver()) return resolver()(server, user);
    return kv::catalogSpecForServer(server, user);
}

// Without a stored RZType "1" applies, and the user and password read here are then left unused.
ServerSettings readServerSettings(const QString& server) {
    ServerSettings s;
    s.server = server;
    s.dbUserId = kv::GetIniS(kSection, QStringLiteral("DBUserId"), QStringLiteral("sa"));
    s.dbPassword = kv::GetIniSecret(kSection, QStringLiteral("DBPassword"));
    s.rzType = kv::GetIniS(kSection, QStringLiteral("RZType"), QStringLiteral("1"));
    return s;
}

kv::ConnectionSpec LoginService::catalogSpec(const ServerSettings& s) const {
    // "1": the server knows the account by itself (peer or trust); "0": the stored user and password.
    return catalogFor(s.server.trimmed(), s.rzType == QLatin1String("0") ? s.dbUserId : QString());
}

// Uses the same test as catalogSpec(), so the stored user and password are either both used or
// both left out.
QString LoginService::passwordFor(const ServerSettings& s) const {
    return s.rzType == QLatin1String("0") ? s.dbPassword : QString();
}

// `selected` must not be null. It stays -1 whenever the list comes back empty, whether there are
// no account sets or the catalog could not be read.
QList<AccountSetEntry> LoginService::loadAccountSets(const QString& server, int* selected) {
    useMainSettingsFile();
    *selected = -1;
    QList<AccountSetEntry> out;
    const ServerSettings s = readServerSettings(server);
    // Text that is no number reads as 0, which selects the first account set.
    const int selIndex = kv::GetIniS(kSection, QStringLiteral("StockSelIndex"), QStringLiteral("0")).toInt();
    const kv::ConnectionSpec spec = catalogSpec(s);
    // The embedded catalog is created with the first account set: none yet means an empty list.
    if (spec.engine == kv::Engine::SQLite && !QFileInfo::exists(spec.path)) return out;
    kv::Database catalog;
    // Opening has its own try block, because its errors get the wording of openFailureText(),
    // while a failed listing below shows the error's own text as a warning.
    try {
        catalog = kv::Database::open(spec, passwordFor(s));
        catalog.setStatementTimeout(30);
    } catch (const kv::DbError& e) {
        kv::msgBox(kv::openFailureText(e, kv::OpenForm::MainProgram), QMessageBox::Critical);
        return out;
    }
    try {
        QList<kv::AccountSetInfo> sets = kv::listAccountSets(catalog);
        // The remembered index is a position in this order. A stable sort keeps sets with equal
        // dates in the order the catalog gave them, so ties are not shuffled.
        std::stable_sort(
            sets.begin(), sets.end(),
            [](const kv::AccountSetInfo& a, const kv::AccountSetInfo& b) { return a.date < b.date; });
        for (const kv::AccountSetInfo& a : sets)
            out << AccountSetEntry{a.number + u'(' + a.name + u')', a.dbName, a.version};
    } catch (const kv::DbError& e) {
        warn(e.text());
    }
    // With three sets, a stored 1 selects the second, a stored 5 falls back to the first, and a
    // negative value selects none.
    if (!out.isEmpty() && selIndex >= 0) *selected = selIndex < out.size() ? selIndex : 0;
    return out;
}

// The first password of an administrator who has none; false (focus on the password) when none was
// given or another session set one meanwhile.
bool LoginService::setFirstPassword(kv::Database& db, int userId) {
    kv::msgBox(QStringLiteral("系统管理员尚未设置密码,请先设置登录密码。"), QMessageBox::Information);
    // Without a callback this counts as a cancelled prompt.
    const std::optional<QString> pw = askNewPassword ? askNewPassword() : std::nullopt;
    if (!pw || pw->trimmed().isEmpty()) {
        focus_ = LoginFocus::Password;
        return false;
    }
    const QString hash = kv::hashPassword(pw->trimmed());
    // An empty fpassword means that no password is set, so an empty hash must never reach the
    // table.
    if (hash.isEmpty()) throw kv::DbError(kv::DbErrorKind::Statement, QStringLiteral("密码加密失败"));
    // Only the empty password is replaced: another administrator may have set one meanwhile.
    if (db.execAffected(QStringLiteral("UPDATE tblUser SET fpassword = ? WHERE fuserid = ? AND "
                                       "(fpassword IS NULL OR fpassword = '')"),
                        {hash, userId}) != 1) {
        // No row changed, so the password was no longer empty. The one typed here is dropped and
        // the login has to be repeated.
        warn(QStringLiteral("密码不正确！"));
        focus_ = LoginFocus::Password;
        return false;
    }
    return true;
}

// Checks the user first, then the password, then the account set's parameters, and last asks for a
// missing administrator password. `out` is written at the very end, so a refusal leaves it as it
// was.
bool LoginService::checkUser(kv::Database& db, const QString& userName, const QString& password,
                             kv::Session* out) {
    if (kv::hasControlChars(userName)) {
        warn(kv::controlCharsText(QStringLiteral("用户名")));
        focus_ = LoginFocus::UserName;
        return false;
    }
    kv::Rows q = db.exec(QStringLiteral("SELECT fuserid, fusername, fpassword, fusertype, fdeleted, fType "
                                        "FROM tblUser WHERE fusername = ?"),
                         {userName});
    // An unknown user and a disabled one get the same message.
    if (!q.next() || q.value(4).toInt() == 1) {
        warn(QStringLiteral("用户名不存在或禁用！") + userName);
        focus_ = LoginFocus::UserName;
        return false;
    }
    const int userId = q.value(0).toInt();
    const QString stored = q.value(2).toString();
    if (!kv::verifyPassword(password, stored)) {
        warn(QStringLiteral("密码不正确！"));
        focus_ = LoginFocus::Password;
        return false;
    }
    kv::Session s;  // start-up defaults; the account set's rows replace them
    // login() sets the message title from the accepted session, so the current title has to be
    // carried over into the new one.
    s.msgTitle = kv::session().msgTitle;
    s.userId = userId;
    s.userName = q.value(1).toString();
    s.isAdmin = q.value(3).toInt() == 1;
    // A NULL fType counts as 1.
    s.userType = q.value(5).isNull() ? 1 : q.value(5).toInt();

    // Throws on a malformed parameter; login() catches that and shows it.
    readAccountSetInfo(db, &s);
    // A blank value reads as 0 too, so it also counts as an account set that was not started.
    // focus_ stays None here, as no field of the window can correct this.
    if (s.currentYear == 0) {
        warn(QStringLiteral("账套未启用,请在账套管理中启用当前账套!"));
        return false;
    }
    // No built-in password: an administrator without one sets it now, before getting in.
    if (s.isAdmin && stored.isEmpty() && !setFirstPassword(db, userId)) return false;
    // The path is kept without trailing slashes: "/data//" becomes "/data", while a lone "/"
    // stays.
    s.appPath = kv::dataFolder();
    while (s.appPath.size() > 1 && s.appPath.endsWith(u'/')) s.appPath.chop(1);
    *out = s;
    return true;
}

// `chosen` is an index into `sets`, which must be the list the user picked from. Accepts the login
// as a whole or returns false with the global session untouched.
bool LoginService::login(const QString& server, const QList<AccountSetEntry>& sets, int chosen,
                         const QString& userName, const QString& password) {
    focus_ = LoginFocus::None;
    if (kv::hasControlChars(userName.trimmed())) {  // before anything keeps it
        warn(kv::controlCharsText(QStringLiteral("用户名")));
        focus_ = LoginFocus::UserName;
        return false;
    }
    useMainSettingsFile();
    // Stored before the remaining checks, so the next start offers this server and user even when
    // the login fails.
    kv::SetIniS(kSection, QStringLiteral("StockServer"), server);
    kv::SetIniS(kSection, QStringLiteral("LoginUserName"), userName);
    const ServerSettings s = readServerSettings(server);
    // The range is tested before sets[chosen] is read; -1 is what an empty combo box passes.
    if (chosen < 0 || chosen >= sets.size() || sets[chosen].dbName.isEmpty()) {
        warn(QStringLiteral("请选择账套!"));
        focus_ = LoginFocus::AccountSet;
        return false;
    }
    const AccountSetEntry& set = sets[chosen];
    // The versions must match exactly: a newer account set is refused just like an older one.
    if (set.version != QLatin1String(kv::kProgramVersion)) {
        warn(QStringLiteral("版本不一致,请在账套管理中进行升级!"));
        focus_ = LoginFocus::AccountSet;
        return false;
    }
    // Remembered only for a set that passed the version check, but before the password is known to
    // be right.
    kv::SetIniS(kSection, QStringLiteral("StockSelIndex"), QString::number(chosen));

    // Same server and database login as for the catalog, with only the database name exchanged.
    const kv::ConnectionSpec spec = catalogSpec(s).withDatabase(set.dbName);
    const QString dbPassword = passwordFor(s);
    kv::Session accepted;
    try {
        // A separate connection for the checks. The shared one is not touched until the login is
        // accepted.
        kv::Database db;
        // The inner catch handles only a failed open, which has its own wording. Errors of the
        // later steps go to the outer catch and are shown with their own text.
        try {
            db = kv::Database::open(spec, dbPassword);
        } catch (const kv::DbError& e) {
            kv::msgBox(kv::openFailureText(e, kv::OpenForm::MainProgram), QMessageBox::Critical);
            return false;
        }
        if (!checkUser(db, userName.trimmed(), password.trimmed(), &accepted)) return false;
        // an account set of an earlier release gets what this one reads (the keys of its codes)
        kv::upgradeAccountSet(db);
        // the role user-defined reports run as, for an account set made before it existed
        try {
            kv::ensureReaderRole(db);
        } catch (const kv::DbError&) {  // without it those reports refuse to run and say so
        }
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text(), QMessageBox::Critical);
        return false;
    }
    // Accepted: only now does anything of the session change.
    accepted.connectionString = spec.uri();
    kv::session() = accepted;
    // The shared connection may still be open on the previous account set. Closing it makes the
    // next open use the address and password set below.
    kv::closeDB();
    kv::setConnectionString(accepted.connectionString);
    kv::setConnectionPassword(dbPassword);
    kv::setMsgTitle(accepted.msgTitle);
    kv::publishSession(accepted);
    return true;
}

}  // namespace vusk
