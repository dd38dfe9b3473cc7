/*
 * Copies, checks and deletes SQLite files through the sqlite3 C API, and runs pg_dump and
 * pg_restore as child processes for PostgreSQL. Failures are thrown by fail() as kv::DbError with
 * a message text, and a stop leaves as kv::Cancelled. Both kinds of copy poll a CopyStep while
 * they run: sqliteBackup gives it page counts, runPg only 0 of 0. Backup targets are made by
 * createPrivateFile before data goes in, and that order keeps them owner-only.
 */
#include "stockmanage/manager/enginetools.h"

#include <sqlite3.h>

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDriver>
#include <QStandardPaths>

#include "common/cancel.h"
#include "common/rows.h"

namespace kvm {

namespace {

[[noreturn]] void fail(const QString& text) { throw kv::DbError(kv::DbErrorKind::Statement, text); }

// Without a handle there is no stored message, so the general text of the result code is used.
QString sqliteText(sqlite3* db, int rc) {
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
}

QStringList pgConnectionArgs(const kv::ConnectionSpec& spec) {
    QStringList args;
    if (!spec.host.isEmpty()) args << QStringLiteral("--host=") + spec.host;
    args << QStringLiteral("--port=") + QString::number(spec.port);
    if (!spec.user.isEmpty()) args << QStringLiteral("--username=") + spec.user;
    // Makes the program fail at once instead of waiting at a password prompt that nobody could
    // answer.
    args << QStringLiteral("--no-password");
    return args;
}

void runPg(const QString& program, const QStringList& args, const QString& password, const CopyStep& step) {
    const QString exe = pgProgram(program);
    if (exe.isEmpty()) fail(QStringLiteral("找不到程序 %1").arg(program));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A PGPASSWORD inherited from the manager's own environment would otherwise be used when no
    // password is given.
    env.remove(QStringLiteral("PGPASSWORD"));
    if (!password.isEmpty()) env.insert(QStringLiteral("PGPASSWORD"), password);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(exe, args);
    if (!p.waitForStarted(30000)) fail(QStringLiteral("%1: %2").arg(program, p.errorString()));
    p.closeWriteChannel();
    // Wakes every 100 ms to ask `step`. waitForFinished also returns false for a process that has
    // already ended, so the state is tested too, or the loop would go on.
    while (!p.waitForFinished(100) && p.state() != QProcess::NotRunning) {
        if (step && !step(0, 0)) {
            p.kill();
            // Waits until the killed child has really gone, so that it no longer holds its file or
            // database session when the caller cleans up.
            p.waitForFinished(-1);
            throw kv::Cancelled();
        }
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
        if (err.isEmpty()) err = QStringLiteral("%1 exit code %2").arg(program).arg(p.exitCode());
        fail(err);
    }
}

}  // namespace

void createPrivateFile(const QString& path) {
    // NewOnly refuses an existing file, so the old one goes first; a file that could not be
    // removed makes the open below fail.
    QFile::remove(path);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        fail(f.errorString());
}

void sqliteBackup(kv::Database& source, const QString& target, const CopyStep& step) {
    QVariant h = source.handle().driver()->handle();
    // The type name is compared because the cast below is only valid for the handle of Qt's SQLite
    // driver.
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        fail(QStringLiteral("not an SQLite connection"));
    sqlite3* src = *static_cast<sqlite3* const*>(h.constData());
    createPrivateFile(target);
    sqlite3* dst = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(target).constData(), &dst,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    QString error;
    bool stopped = false;
    if (rc == SQLITE_OK) {
        sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
        if (!b) {
            error = sqliteText(dst, rc);
        } else {
            // a whole copy in one step would leave nothing to count and no moment to stop
            const int kPagesPerStep = step ? 1024 : -1;
            int busyTries = 0;
            for (;;) {
                rc = sqlite3_backup_step(b, kPagesPerStep);
                const bool busy = rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
                if (rc != SQLITE_OK && !busy) break;
                if (busy) {
                    // The count runs over the whole copy and is not reset by a good step: 300 busy
                    // answers with 100 ms between them give up after about 30 seconds. `step` is
                    // still asked after each wait, so a stop works while the source is locked.
                    if (++busyTries >= 300) break;
                    sqlite3_sleep(100);
                }
                const int total = sqlite3_backup_pagecount(b);
                if (step && !step(total - sqlite3_backup_remaining(b), total)) {
                    stopped = true;
                    break;
                }
            }
            // Needed on every way out of the loop: it frees the backup object, which must happen
            // before `dst` is closed.
            const int frc = sqlite3_backup_finish(b);
            if (!stopped && rc != SQLITE_DONE)
                error = QString::fromUtf8(sqlite3_errstr(rc));
            else if (!stopped && frc != SQLITE_OK)
                error = sqliteText(dst, frc);
        }
    } else {
        error = sqliteText(dst, rc);
    }
    // Also runs after a failed open, since SQLite normally hands back a handle even then, and it
    // comes before the target is removed.
    sqlite3_close(dst);
    if (stopped) {
        QFile::remove(target);
        throw kv::Cancelled();
    }
    if (!error.isEmpty()) {
        QFile::remove(target);
        fail(error);
    }
}

QStringList sqliteIntegrityProblems(kv::Database& db) {
    QStringList out;
    kv::Rows q = db.exec(QStringLiteral("PRAGMA integrity_check"));
    while (q.next()) {
        const QString line = q.value(0).toString();
        if (line != QLatin1String("ok")) out << line;
    }
    return out;
}

void sqliteRemoveUnused(const QString& path) {
    if (!QFile::exists(path)) return;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        const QString t = sqliteText(db, rc);
        sqlite3_close(db);
        fail(t);
    }
    sqlite3_busy_timeout(db, 1000);
    char* msg = nullptr;
    // An exclusive transaction is refused while another connection reads or writes, after up to
    // one second of waiting.
    rc = sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) {
        const QString t = msg ? QString::fromUtf8(msg) : sqliteText(db, rc);
        sqlite3_free(msg);
        sqlite3_close(db);
        fail(t);
    }
    QFile f(path);
    // The file goes while the lock is still held, so no session can start a change between the
    // check and the removal. The reason is kept before the lock is released.
    const bool removed = f.remove();
    const QString why = f.errorString();
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    if (!removed) fail(why);
    for (const char* side : {"-journal", "-wal", "-shm"}) QFile::remove(path + QLatin1String(side));
}

QString pgProgram(const QString& name) {
    QDir root(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCollator numeric;
    numeric.setNumericMode(true);
    // Newest version first by number: 16 comes before 9, where a plain text sort would put 9
    // first.
    std::sort(versions.begin(), versions.end(),
              [&](const QString& a, const QString& b) { return numeric.compare(a, b) > 0; });
    for (const QString& v : versions) {
        const QString p = root.filePath(v + QStringLiteral("/bin/") + name);
        if (QFile::exists(p)) return p;
    }
    return QStandardPaths::findExecutable(name);
}

void pgDump(const kv::ConnectionSpec& spec, const QString& password, const QString& file,
            const CopyStep& step) {
    QStringList args = pgConnectionArgs(spec);
    // pg_dump then writes into this existing file, which keeps its owner-only permissions.
    createPrivateFile(file);
    args << QStringLiteral("--format=custom") << QStringLiteral("--file=") + file
         << QStringLiteral("--dbname=") + spec.database;
    runPg(QStringLiteral("pg_dump"), args, password, step);
}

void pgRestore(const kv::ConnectionSpec& spec, const QString& password, const QString& file,
               const CopyStep& step) {
    QStringList args = pgConnectionArgs(spec);
    // Objects end up owned by the connecting user, and the first error rolls the whole restore
    // back.
    args << QStringLiteral("--no-owner") << QStringLiteral("--no-privileges")
         << QStringLiteral("--exit-on-error") << QStringLiteral("--single-transaction")
         << QStringLiteral("--dbname=") + spec.database << file;
    runPg(QStringLiteral("pg_restore"), args, password, step);
}

BackupKind backupKind(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return BackupKind::Unknown;
    // A file shorter than a signature simply matches neither and counts as Unknown.
    const QByteArray head = f.read(16);
    if (head.startsWith(QByteArrayLiteral("SQLite format 3"))) return BackupKind::SQLite;
    if (head.startsWith(QByteArrayLiteral("PGDMP"))) return BackupKind::PgCustom;
    return BackupKind::Unknown;
}

}  // namespace kvm
