/*
 * Keeps a program's one shared Database in g_db, together with the string and password it is
 * opened with. The openers do nothing when it is already open, so a new string or password takes
 * effect only after closeDB and another open. The factories copy what they need and open
 * connections apart from g_db.
 */
#include "common/connection.h"

#include "common/appsettings.h"
#include "common/inifile.h"
#include "common/msgbox.h"

namespace kv {

namespace {
QString g_uri;
QString g_password;
// Tells an empty password that was set from none set: only the latter falls back to the settings
// file.
bool g_passwordSet = false;
Database g_db;

QString passwordForOpen() {
    if (g_passwordSet) return g_password;
    if (AppProfileName().isEmpty()) return {};
    return unprotectSecret(
        IniFile(AppProfileName()).read(QStringLiteral("Kvostrel"), QStringLiteral("DBPassword")));
}
}  // namespace

void setConnectionString(const QString& uri) { g_uri = uri; }
QString connectionString() { return g_uri; }

void setConnectionPassword(const QString& password) {
    g_password = password;
    g_passwordSet = true;
}

void clearConnectionPassword() {
    g_password.clear();
    g_passwordSet = false;
}

QString openFailureText(const DbError& e, OpenForm form) {
    const DbErrorKind kind = e.kind();
    // the open names the user the server lacks (the operating-system user libpq signed in as)
    if (kind == DbErrorKind::UnknownUser) return e.text();
    if (kind == DbErrorKind::AuthFailed) return QStringLiteral("用户名或密码错误!");
    if (form == OpenForm::Manager)
        return kind == DbErrorKind::Unreachable ? QStringLiteral("服务器不存在或服务器拒绝访问!")
                                                : QStringLiteral("数据库不存在或服务器拒绝访问!");
    return QStringLiteral("数据库文件不存在或读取错误!");
}

void openDBOrThrow() {
    if (g_db.isOpen()) return;
    g_db = Database::open(g_uri, passwordForOpen());
}

bool openDB(int timeoutMode, OpenForm form) {
    // A connection that is already open keeps the statement limit it has; timeoutMode counts only
    // for an open made here.
    if (g_db.isOpen()) return true;
    try {
        g_db = Database::open(g_uri, passwordForOpen());
        g_db.setStatementTimeout(timeoutMode == 0 ? 0 : 30);
        return true;
    } catch (const DbError& e) {
        // The limit is set after the open, so its failure can leave a connection open; it is
        // closed before the message waits for the user.
        g_db.close();
        msgBox(openFailureText(e, form), QMessageBox::Critical);
        return false;
    }
}

std::function<Database()> ownConnectionFactory() {
    // String and password are read now, so later changes of the globals do not reach the returned
    // function.
    return [uri = g_uri, password = passwordForOpen()] { return Database::open(uri, password); };
}

std::function<Database()> ownConnectionFactory(const Database& like) {
    return
        [spec = like.spec(), password = like.handle().password()] { return Database::open(spec, password); };
}

void closeDB() { g_db.close(); }

bool isDBOpen() { return g_db.isOpen(); }

Database& sharedDB() { return g_db; }

}  // namespace kv
