#pragma once

#include <QString>
#include <QStringList>

#include "common/database.h"

namespace kv {

enum class AccountTemplate {
    Empty,  // kvrelNew.kv: tables and seed rows, not started
    Demo,   // kvrelYS.kv: a started small company
};

// The scripts of a template, in the order they run.
QStringList accountScripts(AccountTemplate t);
// The tables the schema scripts create (every account set must hold them).
QStringList accountTables();
// Creates every table, view and seed row of an account set in an empty database, in one transaction.
void buildAccountSet(Database& db, AccountTemplate t);
// Writes a new SQLite account-set file at `path` (which must not exist yet).
// False with `error` set when it fails; nothing is left behind then.
bool buildSqliteAccountSet(const QString& path, AccountTemplate t, QString* error);

// File names of the template account sets.
inline constexpr const char* kEmptyTemplateFile = "kvrelNew.kv";
inline constexpr const char* kDemoTemplateFile = "kvrelYS.kv";

}  // namespace kv
