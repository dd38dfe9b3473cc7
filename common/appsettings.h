#pragma once

#include <QSettings>
#include <QString>
#include <memory>

namespace kv {

inline constexpr const char* kOrganization = "Tovrel";

// Per-user application settings by application name ("Kvostrel", "Kvrel", a window's own name).
std::unique_ptr<QSettings> appSettings(const QString& appName);
// The same settings for a file that holds a secret (the account-set manager's password hashes): the
// file is made the owner's alone first, created so or tightened when it was readable by others. Qt
// rewrites a settings file through a copy that takes the old file's mode, so it stays owner-only.
std::unique_ptr<QSettings> privateAppSettings(const QString& appName);
QString getAppSetting(const QString& app, const QString& section, const QString& key,
                      const QString& def = {});
void saveAppSetting(const QString& app, const QString& section, const QString& key, const QString& value);

// Points every per-user setting at `folder` (tests use a temporary folder).
void setAppSettingsRoot(const QString& folder);

// The program's writable data folder (gAppPath): VUSK_DATA_DIR when set, else the setting
// "DataFolder" of application "Vusk", else a folder under the user's data directory.
QString dataFolder();
void setDataFolder(const QString& folder);  // stored as the setting

// Protects a server password for the settings file; unprotect gives it back only on this
// account (the key lives in the user's data folder, readable by the owner only).
QString protectSecret(const QString& plain);
QString unprotectSecret(const QString& stored);
// Whether a stored value is in the protected form (a settings file holding one is owner-only).
bool isProtectedSecret(const QString& stored);

// A protected secret (a server password) under `key` of the program's settings file, read and written
// whole: its protected form is longer than the 143 characters GetIniS keeps. Reading a missing key writes
// it empty, as GetIniS does; an empty secret is stored empty.
QString GetIniSecret(const QString& section, const QString& key);
void SetIniSecret(const QString& section, const QString& key, const QString& plain);

}  // namespace kv
