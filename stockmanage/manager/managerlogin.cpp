/*
 * Keeps the manager's users as name and hash pairs in the application settings, and turns the
 * login window's server text into a ManagerServer. The checks return a Result whose field number
 * is the index of the box to focus in the calling window, so the numbers here and the arrays there
 * must stay in step. Names are trimmed before they are looked up or stored.
 */
#include "stockmanage/manager/managerlogin.h"

#include <QSysInfo>

#include "common/appsettings.h"
#include "common/catalog.h"
#include "common/inifile.h"
#include "common/password.h"

namespace kvm {

namespace {

const QString kApp = QStringLiteral("KvStock2007");
const QString kUserGroup = QStringLiteral("User");

// Names with a settings path separator cannot be keys of their own.
bool usableName(const QString& name) {
    // QSettings reads a slash as a group separator, so such a name would land in a subgroup and be
    // missed by childKeys in hasManagerUsers.
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\');
}

QString storedHash(const QString& name) {
    auto s = kv::appSettings(kApp);
    s->beginGroup(kUserGroup);
    return s->value(name).toString();
}

void storeHash(const QString& name, const QString& hash) {
    auto s = kv::privateAppSettings(kApp);
    s->beginGroup(kUserGroup);
    s->setValue(name, hash);
    s->endGroup();
    // Writes the change out at once instead of leaving it to a later event loop pass.
    s->sync();
}

}  // namespace

bool hasManagerUsers() {
    auto s = kv::appSettings(kApp);
    s->beginGroup(kUserGroup);
    return !s->childKeys().isEmpty();
}

bool managerUserExists(const QString& name) {
    if (!usableName(name)) return false;
    auto s = kv::appSettings(kApp);
    s->beginGroup(kUserGroup);
    return s->contains(name);
}

Result checkManagerLogin(const QString& userBox, const QString& password) {
    const QString name = userBox.trimmed();
    // Field numbers follow LoginWindow::onOk: 1 is the user, 2 the password, 3 the confirmation.
    if (!managerUserExists(name)) return Result::fail(QStringLiteral("用户名不存在！"), 1);
    if (!kv::verifyPassword(password, storedHash(name)))
        return Result::fail(QStringLiteral("密码不正确！"), 2);
    return Result::done();
}

Result createManagerAdministrator(const QString& userBox, const QString& password, const QString& confirm) {
    const QString name = userBox.trimmed();
    // Asked again here although the window has already looked: once a user exists, this path must
    // not add another administrator.
    if (hasManagerUsers()) return Result::fail(QStringLiteral("用户名不存在！"), 1);
    if (name.isEmpty()) return Result::fail(QStringLiteral("请输入用户名!"), 1);
    if (!usableName(name)) return Result::fail(QStringLiteral("用户名不能包含“/”或“\\”!"), 1);
    if (password.isEmpty()) return Result::fail(QStringLiteral("请输入密码!"), 2);
    if (password != confirm)
        return Result::fail(QStringLiteral("两次输入的密码不一致！"), 3, QMessageBox::Critical);
    const QString hash = kv::hashPassword(password);
    // An empty hash means hashing failed; it is caught before storeHash, so it is never saved as a
    // user's entry.
    if (hash.isEmpty()) return Result::fail(QStringLiteral("密码保存失败!"), 2, QMessageBox::Critical);
    storeHash(name, hash);
    return Result::done();
}

Result changeManagerPassword(const QString& user, const QString& oldPassword, const QString& newPassword,
                             const QString& confirm) {
    if (newPassword != confirm)
        return Result::fail(QStringLiteral("两次输入的密码不一致！"), 1, QMessageBox::Critical);
    const QString name = user.trimmed();
    // An unknown user and a wrong old password get the same answer. Fields here count from 0: old,
    // new, confirmation.
    if (!managerUserExists(name) || !kv::verifyPassword(oldPassword.trimmed(), storedHash(name)))
        return Result::fail(QStringLiteral("旧密码输入错误！"), 0, QMessageBox::Critical);
    const QString plain = newPassword.trimmed();
    if (plain.isEmpty()) return Result::fail(QStringLiteral("请输入新密码!"), 1, QMessageBox::Critical);
    const QString hash = kv::hashPassword(plain);
    if (hash.isEmpty()) return Result::fail(QStringLiteral("密码保存失败!"), 1, QMessageBox::Critical);
    storeHash(name, hash);
    return Result::done(QStringLiteral("密码修改成功！"));
}

QString managerProfilePath() { return kv::settingsFileIn(kv::dataFolder()); }

void saveLoginChoice(const QString& serverBox, const QString& userBox) {
    const QString section = QLatin1String(kManagerSection);
    kv::SetIniS(section, QStringLiteral("StockServer"), serverBox);
    kv::SetIniS(section, QStringLiteral("LoginUserName"), userBox);
}

ManagerServer managerServerFor(const QString& serverBox) {
    const QString section = QLatin1String(kManagerSection);
    const QString rzType = kv::GetIniS(section, QStringLiteral("RZType"), QStringLiteral("1"));
    const QString user = kv::GetIniS(section, QStringLiteral("DBUserId"), QStringLiteral("sa"));
    const QString password = kv::GetIniSecret(section, QStringLiteral("DBPassword"));
    ManagerServer s;
    // Only "0" selects the login by name and password. With any other value the user stays empty
    // and the stored password is not handed on.
    const bool sqlAuth = rzType.trimmed() == QLatin1String("0");
    s.catalog = kv::catalogSpecForServer(serverBox, sqlAuth ? user.trimmed() : QString());
    if (sqlAuth) s.password = password;
    return s;
}

}  // namespace kvm
