#pragma once

#include <QString>

#include "common/database.h"
#include "common/schema/accountschema.h"

namespace bills {

// Creates every table, view and seed row of an account set in an empty database, in one transaction:
// the schema (kv::buildAccountSchema), then what the framework generates from the kinds: each kind's
// bill view with its column descriptions, and the partner moves.
void buildAccountSet(kv::Database& db, kv::AccountTemplate t);
// Writes a new SQLite account-set file at `path` (which must not exist yet).
// False with `error` set when it fails; nothing is left behind then.
bool buildSqliteAccountSet(const QString& path, kv::AccountTemplate t, QString* error);

}  // namespace bills
