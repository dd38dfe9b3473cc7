#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "common/database.h"

namespace kvm {

// Creates `path` empty and readable by the owner only, replacing a file of that name, so nothing written
// into it afterwards is readable by others, not even for a moment. Throws kv::DbError on failure.
void createPrivateFile(const QString& path);

// Called between the steps of a long copy with its count (pages done of pages; 0 of 0 where nothing
// counts); false stops the copy, which then throws kv::Cancelled after removing what it wrote.
using CopyStep = std::function<bool(qint64 done, qint64 total)>;

// Copies the SQLite database open in `source` into a new owner-only file `target` (online backup: a
// consistent copy even while others use the source). Throws kv::DbError on failure; `target` is removed then.
void sqliteBackup(kv::Database& source, const QString& target, const CopyStep& step = {});

// The problems SQLite's full integrity check finds in the database open in `db`; empty when it is sound.
QStringList sqliteIntegrityProblems(kv::Database& db);

// Takes the write lock of an SQLite file at once, so no other session is in the middle of a change,
// and removes it with its side files. Throws kv::DbError when it is in use or cannot be removed.
void sqliteRemoveUnused(const QString& path);

// The full path of a PostgreSQL client program (pg_dump, pg_restore), or empty.
QString pgProgram(const QString& name);

// Runs pg_dump -Fc (into a new owner-only file) / pg_restore against `spec`; the password reaches the
// child only through its environment. Throws kv::DbError with the program's own message on failure.
// A stop ends the program.
void pgDump(const kv::ConnectionSpec& spec, const QString& password, const QString& file,
            const CopyStep& step = {});
void pgRestore(const kv::ConnectionSpec& spec, const QString& password, const QString& file,
               const CopyStep& step = {});

// Recognises a backup file by its first bytes.
enum class BackupKind { Unknown, SQLite, PgCustom };
BackupKind backupKind(const QString& file);

}  // namespace kvm
