#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMessageBox>
#include <QString>
#include <optional>

#include "bills/framework/accountset.h"
#include "common/cancel.h"
#include "common/catalog.h"
#include "common/database.h"
#include "stockmanage/manager/enginetools.h"

namespace kvm {

// The manager's message title and the version it writes into every registered account set.
inline constexpr const char* kManagerTitle = "Tovrel软件";

// Outcome of a manager command: what to show (empty: nothing) and which field gets the focus.
struct Result {
    bool ok = false;
    QString message;
    QMessageBox::Icon icon = QMessageBox::Warning;
    int field = -1;

    static Result fail(const QString& text, int field = -1, QMessageBox::Icon icon = QMessageBox::Warning) {
        return Result{false, text, icon, field};
    }
    static Result done(const QString& text = {}) { return Result{true, text, QMessageBox::Information, -1}; }
    static Result silent() { return Result{false, {}, QMessageBox::NoIcon, -1}; }
};

// Where the manager works: the catalog of account sets and the server password.
// On SQLite the catalog is a file; each account set is a file in a folder the user picks.
// On PostgreSQL the catalog is a database; each account set is a database on the same server.
struct ManagerServer {
    kv::ConnectionSpec catalog;
    QString password;

    bool isServer() const { return catalog.engine == kv::Engine::PostgreSQL; }
    kv::ConnectionSpec maintenance() const { return catalog.withDatabase(QStringLiteral("postgres")); }
};

// One period of an account set.
struct PeriodRow {
    int year = 0;
    int period = 0;
    QDate start;
    QDate end;
};

// 51 years of 12 periods from `startYear`. dayOfMonth 0: calendar months; N (1-28): months that
// begin on day N of the month before.
QList<PeriodRow> generatePeriods(int startYear, int dayOfMonth);

struct CreateRequest {
    QString code;
    QString name;
    QString dbName;
    QString folder;  // SQLite: where the file goes
    kv::AccountTemplate kind = kv::AccountTemplate::Empty;
};
// Fields of the creation window, for the focus of a refusal.
enum CreateField { CreateCode = 0, CreateName = 1, CreateDbName = 2 };

struct StartRequest {
    bool calendarMonths = true;
    QString day;  // "每个月 N 号"
    QString year;
    QString period;
    QString name;
};
enum StartField { StartYear = 0, StartPeriod = 1, StartName = 2, StartDay = 3 };

// What the start window shows for an account set.
struct StartState {
    bool loaded = false;
    bool started = false;
    int year = 0;
    int period = 0;
    QString name;
    bool calendarMonths = true;
    QString day;
};

struct RestoreRequest {
    QString code;
    QString name;
    QString backupFile;
    QString folder;  // SQLite: where the restored file goes
};
enum RestoreField { RestoreCode = 0, RestoreName = 1 };

// A long command run behind the wait window: the user's stop, and where its count goes (pages of
// an SQLite copy). A stopped command removes what it made and returns Result::silent().
struct LongCommand {
    kv::CancelToken* stop = nullptr;
    std::function<void(qint64 done, qint64 total)> progress;

    bool stopped() const { return stop && stop->cancelled(); }
    CopyStep step() const;
};

class AccountSetManager {
public:
    explicit AccountSetManager(ManagerServer server, QString templateDir = {});

    const ManagerServer& server() const { return server_; }

    // The registered account sets by date, then noid. A server without a catalog lists nothing.
    QList<kv::AccountSetInfo> list(Result* error = nullptr);

    // The stored fDBName of a new account set: the file path (SQLite) or the database name.
    QString locationFor(const QString& dbName, const QString& folder) const;
    kv::ConnectionSpec specFor(const kv::AccountSetInfo& info) const;

    // A stop before the new account set is registered takes its database away again.
    Result create(const CreateRequest& req, const LongCommand& run = {});
    // The database name the creation window proposes: the default of the hour, or, where a database
    // of that name is there already, the first of name_1, name_2, ... that is not.
    QString proposedDbName(const QDateTime& now, const QString& folder);
    StartState loadStart(const kv::AccountSetInfo& info, Result* error = nullptr);
    Result start(const kv::AccountSetInfo& info, const StartRequest& req);
    // Writes a .kv backup; an existing file (the user agreed to replace it) is replaced only
    // when the new backup is complete.
    Result backup(const kv::AccountSetInfo& info, const QString& file, const LongCommand& run = {});
    // Restores into a new database and registers it. `createdDbName` receives fDBName.
    Result restore(const RestoreRequest& req, QString* createdDbName = nullptr, const QDateTime& now = {},
                   const LongCommand& run = {});
    // Drops the database, then removes the registration (only after the drop succeeded).
    Result remove(const kv::AccountSetInfo& info);

    // The refusals of the creation window that need no database.
    static Result checkCreateFields(const CreateRequest& req);
    // The refusals of the restore window that come before the file is chosen.
    static Result checkRestoreFields(const RestoreRequest& req);
    static QString deleteQuestion(const kv::AccountSetInfo& info);
    // The file a backup is written to: a name without an extension gets ".kv", as the save dialog
    // does for its filter, so that the restore dialog (*.kv) shows it.
    static QString backupFileName(const QString& chosen);
    // The file name the backup dialog suggests: the account set's code and the day.
    static QString suggestedBackupName(const QString& code, const QDate& day);
    static QString defaultDbName(const QDateTime& now);
    static QString restoreDbName(const QDateTime& now);

private:
    kv::Database openCatalog(bool create);
    bool databaseExists(kv::Database& catalog, const QString& location);
    void makeDatabase(const QString& location, kv::AccountTemplate kind);
    void restoreDatabase(const QString& file, const QString& location, const LongCommand& run);
    void dropDatabase(const QString& location);
    // PostgreSQL: ends every session of a database this manager has just made and waits until they
    // have gone, so that it can be dropped.
    void endSessionsOf(const QString& location) noexcept;
    // Drops a database this manager made while a failure is on its way out: a second failure is not
    // reported over the first.
    void dropQuietly(const QString& location) noexcept;
    // After a failed create or restore: the database made (`made`) goes; a code another manager took
    // meanwhile is then the refusal, on `codeField`.
    std::optional<Result> undoMaking(kv::Database& cat, bool made, const QString& location,
                                     const QString& code, int codeField) noexcept;
    QString templatePath(kv::AccountTemplate kind) const;
    Result openError(const kv::DbError& e) const;

    ManagerServer server_;
    QString templateDir_;
};

}  // namespace kvm
