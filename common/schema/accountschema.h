#pragma once

#include <QString>
#include <QStringList>

#include "common/database.h"

namespace kv {

enum class AccountTemplate {
    Empty,  // kvrelNew.kv: tables and seed rows, not started
    Demo,   // kvrelYS.kv: a started small company
};

// The scripts of a template, in the order they run (stockmanage/schema, seed and demo, compiled in).
QStringList accountScripts(AccountTemplate t);
// The tables the schema scripts create (every account set must hold them).
QStringList accountTables();
// Runs the scripts of `t` in an empty database and creates the stock views over their tables (the
// movements, the summaries, the profile edition's movement lines), in the caller's transaction when one
// is open, else in its own. The views generated from the bill kinds are not made here: a whole account
// set is bills::buildAccountSet (bills/framework/accountset.h). Throws DbError.
void buildAccountSchema(Database& db, AccountTemplate t);

// Brings an account set made by an earlier release up to this one: the keys by which base-data codes
// are compared (fNumberKey of tblItem and tblSubType, common/codekey.h) added with their indexes and the
// triggers that clear a key whose code is written without it, where they are missing (then every stored
// key is checked against its code once), and written where a row lacks its key (a code an earlier
// release, which still opens the account set, wrote since); on PostgreSQL the room current stock keeps on
// its pages (a role that may not set it leaves it as it is). When nothing is missing it only looks (a few
// reads) and writes nothing; sessions that run it at once do the work once. Throws DbError.
void upgradeAccountSet(Database& db);
// Writes the key of every code stored without one (rows of the scripts, or of an earlier release), in
// the caller's transaction when one is open; a row whose code another session changes meanwhile keeps
// what that session wrote.
void fillCodeKeys(Database& db);

// What fills an empty database as an account set: buildAccountSchema, or all of bills::buildAccountSet.
using AccountSetBuild = void (*)(Database& db, AccountTemplate t);
// Writes a new SQLite account-set file at `path` (which must not exist yet) with `build`.
// False with `error` set when it fails; nothing is left behind then.
bool buildSqliteAccountSet(const QString& path, AccountTemplate t, AccountSetBuild build, QString* error);

// File names of the template account sets.
inline constexpr const char* kEmptyTemplateFile = "kvrelNew.kv";
inline constexpr const char* kDemoTemplateFile = "kvrelYS.kv";

}  // namespace kv
