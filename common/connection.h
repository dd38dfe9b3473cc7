#pragma once

#include <QString>
#include <functional>
#include <type_traits>

#include "common/database.h"

namespace kv {

// The one shared connection of a program. An operation opens it, runs its statements and
// closes it on every way out; nothing holds it while the program waits for the user.

// The connection string that openDB uses (the chosen account set, or the catalog while listing).
void setConnectionString(const QString& uri);
QString connectionString();
// The server password joined to the string at open. When none was set in memory, the
// protected DBPassword of section Kvostrel of the settings file is used.
void setConnectionPassword(const QString& password);
void clearConnectionPassword();

enum class OpenForm {
    MainProgram,  // messages of the main program
    Manager,      // messages of the account-set manager
};

// Main program and manager: true when the shared connection is open, false after a failure that
// was shown. timeoutMode 0: statements run without limit; otherwise each is limited to 30 seconds.
bool openDB(int timeoutMode = 0, OpenForm form = OpenForm::MainProgram);
// Library form: no message of its own; a failure throws DbError to the caller.
void openDBOrThrow();
void closeDB();
bool isDBOpen();
// The shared connection; openDB must have succeeded.
Database& sharedDB();
// Opens connections of their own on the same account set, for work that runs beside the shared
// one: taken on the calling thread, called on a worker thread, which then owns the connection.
// The returned function throws DbError when the connection cannot be opened.
std::function<Database()> ownConnectionFactory();
// The same for the account set of `like`, signed in as `like` was: same server, user and password
// (the password stays in memory). Taken on the thread that owns `like`.
std::function<Database()> ownConnectionFactory(const Database& like);

// The message a failed open shows.
QString openFailureText(const DbError& e, OpenForm form);

// Closes the shared connection when the scope ends (also on an exception).
struct DBScope {
    DBScope() = default;
    ~DBScope() { closeDB(); }
    DBScope(const DBScope&) = delete;
    DBScope& operator=(const DBScope&) = delete;
};

// Runs `fn` on `db` when one is given (tests), else on the shared connection, opened for it and
// closed after it; a failed open throws DbError.
template <class F>
auto onGivenOrSharedDb(Database* db, F&& fn) -> std::invoke_result_t<F, Database&> {
    if (db) return fn(*db);
    openDBOrThrow();
    DBScope scope;
    return fn(sharedDB());
}

}  // namespace kv
