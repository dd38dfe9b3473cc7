#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "common/catalog.h"
#include "common/database.h"
#include "common/session.h"

namespace vusk {

// Values of section Kvostrel of setupInfo.ini that build the connection.
struct ServerSettings {
    QString server;      // StockServer
    QString dbUserId;    // DBUserId
    QString dbPassword;  // DBPassword, unprotected
    QString rzType;      // RZType: "1" no password (peer), "0" user and password
};

// The settings file of the main program: setupInfo.ini in the data folder.
void useMainSettingsFile();

// Where the account-set catalog of a server lives. Tests point it at their own catalog.
using CatalogResolver = std::function<kv::ConnectionSpec(const QString& server, const QString& user)>;
void setCatalogResolver(CatalogResolver r);  // an empty function restores the default
kv::ConnectionSpec catalogFor(const QString& server, const QString& user);

// One entry of the login's account-set list.
struct AccountSetEntry {
    QString text;  // fNumber(fName)
    QString dbName;
    QString version;
};

// Which field a refusal sends the focus to.
enum class LoginFocus { None, AccountSet, UserName, Password };

// The login: lists the account sets, checks the user and, only when accepted, installs and
// publishes the session. Every refusal is shown through kv::msgBox.
class LoginService {
public:
    // Asks an administrator without a password for a new one (nullopt: abandoned).
    std::function<std::optional<QString>()> askNewPassword;

    // Reads the connection keys (DBUserId, DBPassword, RZType, StockSelIndex) and lists the account
    // sets of `server`; `selected` gets the entry to select (-1 none).
    QList<AccountSetEntry> loadAccountSets(const QString& server, int* selected);

    // OK of the login window. `chosen` is -1 when no entry is selected.
    bool login(const QString& server, const QList<AccountSetEntry>& sets, int chosen, const QString& userName,
               const QString& password);
    LoginFocus focus() const { return focus_; }

    // Checks the user on an open account set and fills `out` from tblUser and tblSystemInfo.
    bool checkUser(kv::Database& db, const QString& userName, const QString& password, kv::Session* out);

private:
    kv::ConnectionSpec catalogSpec(const ServerSettings& s) const;
    QString passwordFor(const ServerSettings& s) const;
    bool setFirstPassword(kv::Database& db, int userId);
    LoginFocus focus_ = LoginFocus::None;
};

ServerSettings readServerSettings(const QString& serverDefault);

}  // namespace vusk
