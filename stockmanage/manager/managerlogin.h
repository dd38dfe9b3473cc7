#pragma once

#include <QString>

#include "stockmanage/manager/accountsetmanager.h"

namespace kvm {

// The manager's own users: per-user settings KvStock2007, section User, one salted hash per name.
bool hasManagerUsers();
bool managerUserExists(const QString& name);
// Checks a login: unknown names and wrong passwords are refused.
Result checkManagerLogin(const QString& userBox, const QString& password);
// First run only (no user yet): creates the administrator with a password.
Result createManagerAdministrator(const QString& userBox, const QString& password, const QString& confirm);
// Changes the logged-in user's password.
Result changeManagerPassword(const QString& user, const QString& oldPassword, const QString& newPassword,
                             const QString& confirm);

// Section KvStock2007 of the manager's settings file.
inline constexpr const char* kManagerSection = "KvStock2007";
// The settings file of the manager: setupInfo.ini in the data folder.
QString managerProfilePath();
// What the login writes after a successful check.
void saveLoginChoice(const QString& serverBox, const QString& userBox);
// Where the manager works for the server typed in the login window: the embedded catalog for
// the computer itself, else the PostgreSQL server with the settings' login (RZType 0) or the
// operating-system user (RZType 1).
ManagerServer managerServerFor(const QString& serverBox);

}  // namespace kvm
