/*
 * Carries out the work behind the account-set manager's windows: listing, creating, starting,
 * backing up, restoring and deleting account sets, each a SQLite file or a PostgreSQL database. A
 * catalog table, tblKvStockInfo, holds one row per account set, and its fDBName is the file path
 * or database name the data is reached by. create() and restore() follow one path: check the
 * fields, open the catalog, find the place free, make the data, then register it. The row is
 * written last, so a failure or stop before it is undone by dropping what was made. Inner helpers
 * throw kv::DbError, and the public operations turn that into a Result.
 */
#include "stockmanage/manager/accountsetmanager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QThread>
#include <filesystem>

#include "bills/framework/demobills.h"
#include "common/appsettings.h"
#include "common/connection.h"
#include "common/readonlyrun.h"
#include "stockmanage/manager/enginetools.h"

namespace kvm {

namespace {

const QString kCodeExists = QStringLiteral("账套代码已经存在,请重新输入!");
// Also serves as a mark: create() compares a failure's text with this one to point the user at the
// database name field, so makeDatabase() has to throw exactly this text.
const QString kDbExists = QStringLiteral("数据库名称已经存在!请重新输入");
const QString kBadBackup = QStringLiteral("不是有效的账套备份文件!");
const QString kDamagedBackup = QStringLiteral("账套备份文件已损坏,不能恢复!");

// Raises a refusal as a DbError, so the handlers that catch database failures also clean up after
// it and show its text.
[[noreturn]] void fail(const QString& text) { throw kv::DbError(kv::DbErrorKind::Statement, text); }

// Adds the quotes but does not double any inside, so callers pass plain identifiers only. The
// quotes keep capitals: PostgreSQL would fold an unquoted KV2024 to kv2024, and later opens by the
// registered name would miss it.
QString quoted(const QString& identifier) { return u'"' + identifier + u'"'; }

// The work file lies beside its target, so the final rename stays on one file system. The process
// id keeps two running managers apart: for process 4711, a.kv is written as a.kv.part4711.
QString partFile(const QString& path) {
    return path + QStringLiteral(".part%1").arg(QCoreApplication::applicationPid());
}

// A catalog without its table yet counts as holding no codes, so this can be asked before the
// table is made.
bool codeExists(kv::Database& cat, const QString& code) {
    if (!cat.hasTable(QStringLiteral("tblKvStockInfo"))) return false;
    return cat.scalar(QStringLiteral("SELECT count(*) FROM tblKvStockInfo WHERE fNumber = ?"), {code})
               .toInt() > 0;
}

// Adds the columns that an older catalog table lacks.
void upgradeCatalog(kv::Database& cat) {
    // The condition is never true, so no row is read; the query serves only to get the column
    // names, in a way that works on both engines.
    kv::Rows q = cat.exec(QStringLiteral("SELECT * FROM tblKvStockInfo WHERE 1 = 0"));
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i)
        if (r.fieldName(i).compare(QLatin1String("noid"), Qt::CaseInsensitive) == 0) return;
    // noid alone decides whether the table is up to date: when it is found, the loop above returns
    // and neither column is added.
    cat.exec(QStringLiteral("ALTER TABLE tblKvStockInfo ADD noid INTEGER"));
    cat.exec(QStringLiteral("ALTER TABLE tblKvStockInfo ADD fInUse INTEGER"));
}

// Updates the row of this type id, and inserts it only when the update touched none, so a template
// that already holds the row gets no second one. The label goes into both the name and the
// description.
void putSystemInfo(kv::Database& db, int typeId, const QString& label, const QString& value) {
    if (db.execAffected(QStringLiteral("UPDATE tblSystemInfo SET fName = ?, fValue = ?, fDescription = ? "
                                       "WHERE fTypeId = ?"),
                        {label, value, label, typeId}) > 0)
        return;
    db.exec(QStringLiteral(
                "INSERT INTO tblSystemInfo (fTypeId, fName, fValue, fDescription) VALUES (?, ?, ?, ?)"),
            {typeId, label, value, label});
}

// Reads a restored copy through before it is registered: SQLite's full integrity check, then every table
// an account set holds, each read to its end. Throws the refusal the user is shown.
void checkRestoredCopy(kv::Database& db) {
    // Findings are gathered first and judged at the end, so damage takes precedence over missing
    // tables: a file that cannot be read is reported as damaged, not as the wrong kind of file.
    bool sound = true;
    QStringList missing;
    try {
        if (db.engine() == kv::Engine::SQLite) sound = sqliteIntegrityProblems(db).isEmpty();
        for (const QString& table : kv::accountTables()) {
            if (!sound) break;
            // The name is joined into the SQL text below, since a table name cannot be bound as a
            // parameter.
            if (!kv::isPlainIdentifier(table)) continue;
            if (!db.hasTable(table)) {
                missing << table;
                continue;
            }
            // The count itself is not used. Counting makes the engine go through the table, and an
            // unreadable page then surfaces as a DbError.
            db.exec(QStringLiteral("SELECT count(*) FROM ") + table);
        }
    } catch (const kv::DbError&) {
        sound = false;
    }
    if (!sound) fail(kDamagedBackup);
    if (!missing.isEmpty()) fail(kBadBackup);
}

// ANALYZE of the tables a restore wrote, which belong to the role that restored them. A bare ANALYZE
// also takes the server's shared catalogs, which only a superuser may analyse: the server warns of
// each one it skips.
void analyseRestoredTables(kv::Database& db) {
    kv::Rows q = db.exec(
        QStringLiteral("SELECT format('%I.%I', n.nspname, c.relname) FROM pg_class c "
                       "JOIN pg_namespace n ON n.oid = c.relnamespace "
                       "WHERE c.relkind IN ('r', 'm', 'p') AND pg_get_userbyid(c.relowner) = current_user "
                       "AND n.nspname <> 'information_schema' AND n.nspname NOT LIKE 'pg\\_%' ORDER BY 1"));
    QStringList tables;
    while (q.next()) tables << q.value(0).toString();
    // With an empty list the statement would shrink to a bare ANALYZE, which covers the whole
    // database.
    if (!tables.isEmpty()) db.exec(QStringLiteral("ANALYZE ") + tables.join(QStringLiteral(", ")));
}

// The reading role that user-defined reports run as. Without the right to make roles the account set
// still opens; its reports then refuse to run and say so.
void makeReaderRole(kv::Database& db) noexcept {
    // Called from noexcept code and after the real work is done, so a failure of any kind is
    // dropped here instead of undoing a finished account set.
    try {
        kv::ensureReaderRole(db);
    } catch (...) {
    }
}

// Removes the side files along with the database: a journal or WAL left under the same name could
// be taken by SQLite as belonging to the next file written there.
void removeSqliteFile(const QString& path) {
    for (const char* side : {"", "-journal", "-wal", "-shm"}) QFile::remove(path + QLatin1String(side));
}

}  // namespace

// Builds 12 periods for the start year and each of the 50 years after it, 612 rows in order of
// year and period. start() relies on that order and on the count being a multiple of 12.
// dayOfMonth is 0 for calendar months, otherwise 1 to 28.
QList<PeriodRow> generatePeriods(int startYear, int dayOfMonth) {
    QList<PeriodRow> out;
    out.reserve(51 * 12);
    for (int y = startYear; y <= startYear + 50; ++y) {
        for (int p = 1; p <= 12; ++p) {
            PeriodRow r;
            r.year = y;
            r.period = p;
            if (dayOfMonth == 0) {
                // Going to the next month's first day and one day back gives the right month end
                // in leap years too: 2024-02-01 becomes 2024-03-01, then 2024-02-29.
                r.start = QDate(y, p, 1);
                r.end = r.start.addMonths(1).addDays(-1);
            } else {
                // A period is named after the month it ends in. With day 26, period 1 of 2024 runs
                // from 2023-12-26 to 2024-01-25, and period 2 starts on 2024-01-26. The limit of
                // 28 keeps the date valid in February.
                const QDate d(y, p, dayOfMonth);
                r.end = d.addDays(-1);
                r.start = d.addMonths(-1);
            }
            out << r;
        }
    }
    return out;
}

AccountSetManager::AccountSetManager(ManagerServer server, QString templateDir)
    : server_(std::move(server)), templateDir_(std::move(templateDir)) {
    // The default is the program's own folder, which Qt can tell only once the application object
    // exists.
    if (templateDir_.isEmpty()) templateDir_ = QCoreApplication::applicationDirPath();
}

// Exact to the hour: 2024-03-05 14:07 gives KV2024030514. A second account set within that hour
// meets the same name, which proposedDbName() resolves with a suffix.
QString AccountSetManager::defaultDbName(const QDateTime& now) {
    return QStringLiteral("KV") + now.toString(QStringLiteral("yyyyMMddHH"));
}

// Exact to the second: 2024-03-05 14:07:09 gives Kv20240305140709.
QString AccountSetManager::restoreDbName(const QDateTime& now) {
    return QStringLiteral("Kv") + now.toString(QStringLiteral("yyyyMMddHHmmss"));
}

// Adds .kv only to a name without a suffix: "stock" becomes "stock.kv", while "stock.bak" stays. A
// blank name is returned unchanged, and backup() then does nothing.
QString AccountSetManager::backupFileName(const QString& chosen) {
    if (chosen.trimmed().isEmpty() || !QFileInfo(chosen).suffix().isEmpty()) return chosen;
    return chosen + QStringLiteral(".kv");
}

// Code "A/1" on 2024-03-05 gives A_1_20240305.kv.
QString AccountSetManager::suggestedBackupName(const QString& code, const QDate& day) {
    QString name = code.trimmed();
    // a code may hold what a file name cannot
    name.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]")), QStringLiteral("_"));
    return name + u'_' + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".kv");
}

QString AccountSetManager::deleteQuestion(const kv::AccountSetInfo& info) {
    // Both values go into one arg() call, which replaces the markers in a single pass. Chained
    // calls would also replace a "%2" that happened to stand in the account-set code.
    return QStringLiteral("确定要删除该账套吗?\n账套代码:%1  账套名称:%2\n提示:在账套删除前建议进行账套备份!")
        .arg(info.number, info.name);
}

// Returns the value that is stored in fDBName: the bare name on a server, an absolute path for
// SQLite. The path is made absolute because the row must still find the file when the program runs
// from another working directory.
QString AccountSetManager::locationFor(const QString& dbName, const QString& folder) const {
    if (server_.isServer()) return dbName;
    const QString dir = folder.trimmed().isEmpty() ? kv::dataFolder() + QStringLiteral("/accounts") : folder;
    return QDir(dir).absoluteFilePath(dbName + QStringLiteral(".kv"));
}

kv::ConnectionSpec AccountSetManager::specFor(const kv::AccountSetInfo& info) const {
    return kv::accountSetSpec(server_.catalog, info);
}

QString AccountSetManager::templatePath(kv::AccountTemplate kind) const {
    return QDir(templateDir_)
        .filePath(QLatin1String(kind == kv::AccountTemplate::Demo ? kv::kDemoTemplateFile
                                                                  : kv::kEmptyTemplateFile));
}

Result AccountSetManager::openError(const kv::DbError& e) const {
    return Result::fail(kv::openFailureText(e, kv::OpenForm::Manager), -1, QMessageBox::Critical);
}

// Opens the catalog, and with create set makes an empty one when there is none. Its table is not
// made here: create() and restore() call ensureCatalog() next, and readers check hasTable() first.
kv::Database AccountSetManager::openCatalog(bool create) {
    const kv::ConnectionSpec& spec = server_.catalog;
    if (!server_.isServer()) {
        if (create && !QFileInfo::exists(spec.path)) {
            QDir().mkpath(QFileInfo(spec.path).absolutePath());
            // A file of zero length is a valid empty SQLite database, so making the file is
            // enough.
            QFile f(spec.path);
            if (!f.open(QIODevice::WriteOnly)) fail(f.errorString());
        }
        return kv::Database::open(spec);
    }
    try {
        return kv::Database::open(spec, server_.password);
    } catch (const kv::DbError& e) {
        // Only a missing database leads on to creating one. A wrong password or an unreachable
        // server is passed to the caller as it is.
        if (!create || e.kind() != kv::DbErrorKind::DatabaseMissing) throw;
    }
    if (!kv::isPlainIdentifier(spec.database)) fail(QStringLiteral("catalog name: ") + spec.database);
    {
        // A database cannot be created over a connection to itself, so the statement goes through
        // the maintenance database. The block ends that connection before the new catalog is
        // opened.
        kv::Database admin = kv::Database::open(server_.maintenance(), server_.password);
        admin.exec(QStringLiteral("CREATE DATABASE ") + quoted(spec.database));
    }
    return kv::Database::open(spec, server_.password);
}

// A catalog that does not exist yet is no error and gives an empty list. error is written only on
// a failure, so the caller sets its starting value; rows read before a failure are still returned.
QList<kv::AccountSetInfo> AccountSetManager::list(Result* error) {
    QList<kv::AccountSetInfo> out;
    if (!server_.isServer() && !QFileInfo::exists(server_.catalog.path)) return out;
    kv::Database cat;
    try {
        cat = openCatalog(false);
    } catch (const kv::DbError& e) {
        if (server_.isServer() && e.kind() == kv::DbErrorKind::DatabaseMissing) return out;
        if (error) *error = openError(e);
        return out;
    }
    try {
        if (!cat.hasTable(QStringLiteral("tblKvStockInfo"))) return out;
        // Runs before the query, which names noid and would fail on a table without it.
        upgradeCatalog(cat);
        // Within one date, rows without a noid come first and the others follow by number. The
        // CASE is needed because SQLite sorts nulls first and PostgreSQL last.
        kv::Rows q = cat.exec(QStringLiteral(
            "SELECT fNumber, fName, fDescription, fDBName, fDate, fVersion, noid FROM tblKvStockInfo "
            "ORDER BY fDate, CASE WHEN noid IS NULL THEN 0 ELSE 1 END, noid"));
        while (q.next()) {
            kv::AccountSetInfo a;
            a.number = q.value(0).toString();
            a.name = q.value(1).toString();
            a.description = q.value(2).toString();
            a.dbName = q.value(3).toString();
            a.date = kv::dateFromDb(q.value(4));
            a.version = q.value(5).isNull() ? QString() : q.value(5).toString();
            a.noid = q.value(6).toInt();
            out << a;
        }
    } catch (const kv::DbError& e) {
        if (error) *error = Result::fail(e.text());
    }
    return out;
}

// A location is taken if the catalog lists it or if the file or database is really there. Both are
// asked, because a listed database may be gone and an existing one may never have been registered.
// Case is ignored in the database queries, so KV1 and kv1 count as the same name.
bool AccountSetManager::databaseExists(kv::Database& cat, const QString& location) {
    if (cat.hasTable(QStringLiteral("tblKvStockInfo")) &&
        cat.scalar(QStringLiteral("SELECT count(*) FROM tblKvStockInfo WHERE lower(fDBName) = lower(?)"),
                   {location})
                .toInt() > 0)
        return true;
    if (!server_.isServer()) return QFileInfo::exists(location);
    return cat.scalar(QStringLiteral("SELECT count(*) FROM pg_database WHERE lower(datname) = lower(?)"),
                      {location})
               .toInt() > 0;
}

// Makes the data at a free location and either finishes or leaves nothing of its own there. The
// caller may therefore set its made flag after the return and need not clean up when this throws.
void AccountSetManager::makeDatabase(const QString& location, kv::AccountTemplate kind) {
    if (!server_.isServer()) {
        const QString tmpl = templatePath(kind);
        if (!QFileInfo::exists(tmpl)) fail(QStringLiteral("找不到账套模板文件 %1").arg(tmpl));
        QDir().mkpath(QFileInfo(location).absolutePath());
        // The template is copied to a work file first, so a half-written copy never appears under
        // the final name.
        const QString tmp = partFile(location);
        QFile::remove(tmp);
        QFile src(tmpl);
        if (!src.copy(tmp)) fail(src.errorString());
        // QFile::copy() takes over the template's permissions, and an installed template may be
        // read-only. The account set must be writable by its owner.
        QFile::setPermissions(tmp, QFile::ReadOwner | QFile::WriteOwner);
        QFile part(tmp);
        if (!part.rename(location)) {  // never over an existing file
            QFile::remove(tmp);
            fail(kDbExists);
        }
        return;
    }
    {
        kv::Database admin = kv::Database::open(server_.maintenance(), server_.password);
        admin.exec(QStringLiteral("CREATE DATABASE ") + quoted(location));
    }
    try {
        // Declared inside the try, so the connection is gone before the handler drops the
        // database; PostgreSQL refuses to drop one that still has sessions.
        kv::Database db = kv::Database::open(server_.catalog.withDatabase(location), server_.password);
        bills::buildAccountSet(db, kind);
        // the SQLite template file holds these bills already
        if (kind == kv::AccountTemplate::Demo) kv::addDemoBills(db);
        makeReaderRole(db);
    } catch (const kv::DbError&) {
        dropQuietly(location);
        throw;
    }
}

// Turns the command into the callback the copying helpers call as they go: it reports progress, if
// wanted, and answers false once a stop was asked for. It captures this, so the LongCommand must
// outlive the copy.
CopyStep LongCommand::step() const {
    return [this](qint64 done, qint64 total) {
        if (progress) progress(done, total);
        return !stopped();
    };
}

// Brings a backup to a free location, checks it there and throws if it is unfit or the run is
// stopped. The backup's kind must match the engine in use; a SQLite backup cannot be restored to a
// server, nor a server's dump to a file. On a throw the new file or database is removed again.
void AccountSetManager::restoreDatabase(const QString& file, const QString& location,
                                        const LongCommand& run) {
    const BackupKind kind = backupKind(file);
    if (!server_.isServer()) {
        if (kind != BackupKind::SQLite) fail(kBadBackup);
        QDir().mkpath(QFileInfo(location).absolutePath());
        const QString tmp = partFile(location);
        removeSqliteFile(tmp);
        try {
            {
                kv::ConnectionSpec src;
                src.engine = kv::Engine::SQLite;
                src.path = file;
                kv::Database from = kv::Database::open(src);
                // Any SQLite file would open, so two tables of an account set are looked for
                // before time is spent on the copy.
                if (!from.hasTable(QStringLiteral("tblSystemInfo")) ||
                    !from.hasTable(QStringLiteral("tblPeriod")))
                    fail(kBadBackup);
                sqliteBackup(from, tmp, run.step());
            }
            kv::ConnectionSpec copy;
            copy.engine = kv::Engine::SQLite;
            copy.path = tmp;
            // Lives only inside the try, so the checking connection is closed before the work file
            // is removed or renamed.
            kv::Database restored = kv::Database::open(copy);
            {
                // the integrity check of a large copy takes a while: a stop ends it
                std::optional<kv::CancelToken::Watch> watch;
                if (run.stop) watch.emplace(run.stop->watch(restored));
                checkRestoredCopy(restored);
            }
            if (run.stopped()) throw kv::Cancelled();
        } catch (const kv::DbError& e) {
            removeSqliteFile(tmp);
            // A stop that interrupts the check also surfaces as a database error. Asking for the
            // stop first keeps the user from being told that the file is damaged.
            if (run.stopped()) throw kv::Cancelled();
            // it starts as an SQLite file, so a file that will not open as one is damaged
            fail(e.kind() == kv::DbErrorKind::DatabaseMissing ? kDamagedBackup : e.text());
        }
        QFile::setPermissions(tmp, QFile::ReadOwner | QFile::WriteOwner);
        QFile part(tmp);
        // QFile::rename() does not replace an existing file, so a file that appeared at the
        // location since the name was chosen is kept and the restore gives way.
        if (!part.rename(location)) {
            removeSqliteFile(tmp);
            fail(kDbExists);
        }
        return;
    }
    if (kind != BackupKind::PgCustom) fail(kBadBackup);
    {
        kv::Database admin = kv::Database::open(server_.maintenance(), server_.password);
        admin.exec(QStringLiteral("CREATE DATABASE ") + quoted(location));
    }
    try {
        try {
            // A stop passes through unchanged; any other failure is reported as a damaged backup,
            // with the tool's own text below.
            pgRestore(server_.catalog.withDatabase(location), server_.password, file, run.step());
        } catch (const kv::Cancelled&) {
            throw;
        } catch (const kv::DbError& e) {
            fail(kDamagedBackup + u'\n' + e.text());
        }
        kv::Database restored = kv::Database::open(server_.catalog.withDatabase(location), server_.password);
        checkRestoredCopy(restored);
        {
            // pg_restore brings no statistics: the planner would guess until autovacuum comes by
            std::optional<kv::CancelToken::Watch> watch;
            if (run.stop) watch.emplace(run.stop->watch(restored));
            analyseRestoredTables(restored);
        }
        if (run.stopped()) throw kv::Cancelled();
        makeReaderRole(restored);
    } catch (const kv::DbError&) {
        // a stopped pg_restore's session may still be on its way out: the new database is ours alone
        if (run.stopped()) endSessionsOf(location);
        // CREATE DATABASE cannot run inside a transaction, so there is no rollback to lean on and
        // the database has to be dropped explicitly.
        dropQuietly(location);
        if (run.stopped()) throw kv::Cancelled();
        throw;
    }
}

// pg_terminate_backend() only sends a signal, so the sessions are counted until they are gone, at
// most 100 times with 50 ms between, about 5 seconds. Without the wait the DROP DATABASE that
// follows could still find one connected.
void AccountSetManager::endSessionsOf(const QString& location) noexcept {
    try {
        kv::Database admin = kv::Database::open(server_.maintenance(), server_.password);
        const QString others =
            QStringLiteral("FROM pg_stat_activity WHERE datname = ? AND pid <> pg_backend_pid()");
        admin.exec(QStringLiteral("SELECT pg_terminate_backend(pid) ") + others, {location});
        for (int k = 0;
             k < 100 && admin.scalar(QStringLiteral("SELECT count(*) ") + others, {location}).toInt() > 0;
             ++k)
            QThread::msleep(50);
    } catch (...) {
    }
}

// For clean-up after a failure: the first error is the one to report, so one from the drop is
// swallowed.
void AccountSetManager::dropQuietly(const QString& location) noexcept {
    try {
        dropDatabase(location);
    } catch (...) {
    }
}

// Undoes a failed create() or restore(). With made false nothing is dropped, because whatever lies
// at the location may belong to someone else. If the code is in the catalog by now, as when
// another manager registered it after the first check, that becomes the answer; otherwise the
// caller reports its own error.
std::optional<Result> AccountSetManager::undoMaking(kv::Database& cat, bool made, const QString& location,
                                                    const QString& code, int codeField) noexcept {
    if (made) dropQuietly(location);
    try {
        if (codeExists(cat, code)) return Result::fail(kCodeExists, codeField);
    } catch (...) {
    }
    return std::nullopt;
}

void AccountSetManager::dropDatabase(const QString& location) {
    if (!server_.isServer()) {
        sqliteRemoveUnused(location);
        return;
    }
    static const QStringList reserved{QStringLiteral("postgres"), QStringLiteral("template0"),
                                      QStringLiteral("template1")};
    // The location may come from a catalog row, so it is checked again here. The server's own
    // databases and the catalog itself are refused in any spelling of upper and lower case.
    if (!kv::isPlainIdentifier(location) || reserved.contains(location, Qt::CaseInsensitive) ||
        location.compare(server_.catalog.database, Qt::CaseInsensitive) == 0)
        fail(QStringLiteral("数据库名称不正确: %1").arg(location));
    kv::Database admin = kv::Database::open(server_.maintenance(), server_.password);
    admin.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + quoted(location));
    // The role goes after the database: PostgreSQL will not drop a role while rights in a database
    // still depend on it.
    kv::dropReaderRole(admin, location);
}

// Answers with the first field that fails, so the window can put the user there. create() runs it
// again, whether or not the window did.
Result AccountSetManager::checkCreateFields(const CreateRequest& req) {
    if (req.code.trimmed().isEmpty()) return Result::fail(QStringLiteral("请输入账套代码!"), CreateCode);
    if (req.name.trimmed().isEmpty()) return Result::fail(QStringLiteral("请输入账套名称!"), CreateName);
    const QString dbName = req.dbName.trimmed();
    if (dbName.isEmpty()) return Result::fail(QStringLiteral("请输入数据库名称!"), CreateDbName);
    // On a server the name goes into CREATE DATABASE, with SQLite it becomes the file name; the
    // plain form fits both.
    if (!kv::isPlainIdentifier(dbName))
        return Result::fail(QStringLiteral("数据库名称只能由字母、数字和下划线组成,且不能以数字开头!"),
                            CreateDbName);
    return Result::done();
}

// Offers the hourly name, or the first free one with a suffix: if KV2024030514 and KV2024030514_1
// are taken, it gives KV2024030514_2. The name is not reserved, so create() checks it again.
QString AccountSetManager::proposedDbName(const QDateTime& now, const QString& folder) {
    const QString base = defaultDbName(now);
    try {
        std::optional<kv::Database> cat;
        // A SQLite catalog that does not exist yet is not created just for a proposal; only the
        // target file is then looked for.
        if (server_.isServer() || QFileInfo::exists(server_.catalog.path)) cat.emplace(openCatalog(false));
        auto taken = [&](const QString& dbName) {
            const QString location = locationFor(dbName, folder);
            return cat ? databaseExists(*cat, location) : QFileInfo::exists(location);
        };
        QString proposal = base;
        for (int k = 1; taken(proposal); ++k) proposal = base + QStringLiteral("_%1").arg(k);
        return proposal;
    } catch (const kv::DbError&) {
        // the creation itself tells what is wrong with the server
        return base;
    }
}

Result AccountSetManager::create(const CreateRequest& req, const LongCommand& run) {
    const Result fields = checkCreateFields(req);
    if (!fields.ok) return fields;
    const QString code = req.code.trimmed();
    const QString name = req.name.trimmed();
    const QString dbName = req.dbName.trimmed();
    const QString location = locationFor(dbName, req.folder);

    kv::Database cat;
    try {
        cat = openCatalog(true);
    } catch (const kv::DbError& e) {
        return openError(e);
    }
    bool made = false;
    try {
        if (databaseExists(cat, location)) return Result::fail(kDbExists, CreateDbName);
        kv::ensureCatalog(cat);
        if (codeExists(cat, code)) return Result::fail(kCodeExists, CreateCode);
        makeDatabase(location, req.kind);
        // Set only after makeDatabase() has returned: from here on a failure has to drop the
        // database, before this point it must not.
        made = true;
        // The making itself is not interrupted. A stop asked for meanwhile takes effect here,
        // before the account set is registered.
        if (run.stopped()) throw kv::Cancelled();
        // The number is worked out within the INSERT: 1 in an empty catalog, 8 when the highest so
        // far is 7.
        cat.exec(QStringLiteral(
                     "INSERT INTO tblKvStockInfo (fNumber, fName, fDescription, fDBName, fUserName, "
                     "fPassword, fDate, fVersion, fInUse, noid) VALUES (?, ?, '', ?, 'sa', '', ?, ?, 1, "
                     "(SELECT coalesce(max(noid), 0) + 1 FROM tblKvStockInfo))"),
                 {code, name, location, QDate::currentDate(), QString::fromLatin1(kv::kProgramVersion)});
    } catch (const kv::DbError& e) {
        if (std::optional<Result> r = undoMaking(cat, made, location, code, CreateCode)) return *r;
        if (run.stopped()) return Result::silent();
        return Result::fail(e.text(), e.text() == kDbExists ? CreateDbName : -1);
    }
    return Result::done(QStringLiteral("账套新建成功！"));
}

// loaded tells only that the database could be opened. If reading the settings then fails, loaded
// stays true and error is set, so callers look at both.
StartState AccountSetManager::loadStart(const kv::AccountSetInfo& info, Result* error) {
    StartState s;
    kv::Database db;
    try {
        db = kv::Database::open(specFor(info), server_.password);
    } catch (const kv::DbError& e) {
        if (error) *error = openError(e);
        return s;
    }
    s.loaded = true;
    makeReaderRole(db);
    try {
        kv::Rows q = db.exec(
            QStringLiteral("SELECT fTypeId, fValue FROM tblSystemInfo WHERE fTypeId IN (1, 2, 15, 50)"));
        while (q.next()) {
            const QString v = q.value(1).toString();
            switch (q.value(0).toInt()) {
                case 1:
                    // The value is stored as text and read as a number with decimals, so "2024.0"
                    // gives 2024 too. The mere presence of this row means the account set is
                    // started.
                    s.year = qRound(v.toDouble());
                    s.started = true;
                    break;
                case 2:
                    s.period = qRound(v.toDouble());
                    break;
                case 15:
                    s.name = v;
                    break;
                case 50:
                    // "0" stands for calendar months, as start() writes it; another value is the
                    // day of the month on which periods start.
                    s.calendarMonths = v.trimmed() == QLatin1String("0");
                    s.day = s.calendarMonths ? QString() : v;
                    break;
                default:
                    break;
            }
        }
    } catch (const kv::DbError& e) {
        if (error) *error = Result::fail(e.text());
    }
    return s;
}

// Starts an account set once: writes the start year and period, makes them the current ones and
// fills the period table. Everything is written in one transaction, so a failure on the way does
// not leave an account set that counts as started but lacks periods.
Result AccountSetManager::start(const kv::AccountSetInfo& info, const StartRequest& req) {
    const QString name = req.name.trimmed();
    const QString yearText = req.year.trimmed();
    const QString periodText = req.period.trimmed();
    if (name.isEmpty()) return Result::fail(QStringLiteral("请输入账套名称!"), StartName);
    if (yearText.isEmpty()) return Result::fail(QStringLiteral("请输入启用年份!"), StartYear);
    if (periodText.isEmpty()) return Result::fail(QStringLiteral("请输入启用期间!"), StartPeriod);
    bool ok = false;
    const double y = yearText.toDouble(&ok);
    if (!ok) return Result::fail(QStringLiteral("请输入数字!"), StartYear);
    const double p = periodText.toDouble(&ok);
    if (!ok) return Result::fail(QStringLiteral("请输入数字!"), StartPeriod);
    if (y < 1980 || y > 2100) return Result::fail(QStringLiteral("启用年份应在1980-2100之间"), StartYear);
    if (p < 1 || p > 12) return Result::fail(QStringLiteral("启用期间应在1-12之间"), StartPeriod);
    // The range is checked before rounding, so 12.4 is refused as a period while 1.5 is taken as
    // 2.
    const int year = qRound(y);
    const int period = qRound(p);
    // Stays 0 for calendar months, which is how generatePeriods() tells the two cases apart.
    int day = 0;
    const QString dayText = req.day.trimmed();
    if (!req.calendarMonths) {
        day = dayText.toInt(&ok);
        if (!ok || day < 1 || day > 28)
            return Result::fail(QStringLiteral("每月起始日应在1-28之间"), StartDay);
    }

    kv::Database db;
    try {
        db = kv::Database::open(specFor(info), server_.password);
    } catch (const kv::DbError& e) {
        return openError(e);
    }
    try {
        kv::Transaction tx(db);
        // This lock mode conflicts with itself but not with plain reads. A second start waits here
        // until the first has ended, and its count below then sees the year row.
        if (db.engine() == kv::Engine::PostgreSQL)
            db.exec(QStringLiteral("LOCK TABLE tblSystemInfo IN SHARE ROW EXCLUSIVE MODE"));
        if (db.scalar(QStringLiteral("SELECT count(*) FROM tblSystemInfo WHERE fTypeId = 1")).toInt() > 0)
            return Result::fail(QStringLiteral("账套已经启用!"));
        putSystemInfo(db, 1, QStringLiteral("账套启用年份"), QString::number(year));
        putSystemInfo(db, 2, QStringLiteral("账套启用期间"), QString::number(period));
        putSystemInfo(db, 3, QStringLiteral("期间数"), QStringLiteral("12"));
        putSystemInfo(db, 4, QStringLiteral("当前年份"), QString::number(year));
        putSystemInfo(db, 5, QStringLiteral("当前期间"), QString::number(period));
        putSystemInfo(db, 15, QStringLiteral("账套名称"), name);
        // Clears periods of this type that are already there, so the new rows do not stand beside
        // old ones.
        db.exec(QStringLiteral("DELETE FROM tblPeriod WHERE fTypeId = 1"));
        putSystemInfo(db, 50, QStringLiteral("账套期间"), req.calendarMonths ? QStringLiteral("0") : dayText);

        const QList<PeriodRow> rows = generatePeriods(year, day);
        QString sql =
            QStringLiteral("INSERT INTO tblPeriod (fYear, fPeriod, fStartDate, fEndDate, fTypeId) VALUES ");
        for (int i = 0; i < 12; ++i)
            sql += (i ? QStringLiteral(", ") : QString()) + QStringLiteral("(?, ?, ?, ?, 1)");
        // One statement takes a whole year: 12 rows of 4 values, 48 parameters. The 612 rows thus
        // need 51 statements.
        for (int i = 0; i < rows.size(); i += 12) {
            kv::Params params;
            for (int k = i; k < i + 12; ++k) {
                const PeriodRow& r = rows[k];
                params.insert(params.end(), {r.year, r.period, r.start, r.end});
            }
            db.exec(sql, params);
        }
        tx.commit();
    } catch (const kv::DbError& e) {
        return Result::fail(e.text());
    }
    return Result::done(QStringLiteral("账套启用成功!"));
}

// Writes the backup to a work file and moves it into place at the end, so an earlier backup under
// the chosen name survives a failure or a stop. A blank file name ends it without a message.
Result AccountSetManager::backup(const kv::AccountSetInfo& info, const QString& file,
                                 const LongCommand& run) {
    if (file.trimmed().isEmpty()) return Result::silent();
    const QString tmp = partFile(file);
    QFile::remove(tmp);
    try {
        if (server_.isServer()) {
            pgDump(specFor(info), server_.password, tmp, run.step());
        } else {
            kv::Database src = kv::Database::open(specFor(info));
            sqliteBackup(src, tmp, run.step());
        }
        // from here on the backup is whole: a stop no longer undoes it
        if (run.stopped()) throw kv::Cancelled();
        QFile::setPermissions(tmp, QFile::ReadOwner | QFile::WriteOwner);
        std::error_code ec;
        // Unlike QFile::rename(), this replaces an existing file, which a backup to the same name
        // needs.
        std::filesystem::rename(QFile::encodeName(tmp).toStdString(), QFile::encodeName(file).toStdString(),
                                ec);
        if (ec) fail(QString::fromLocal8Bit(ec.message().c_str()));
    } catch (const kv::DbError& e) {
        QFile::remove(tmp);
        if (run.stopped()) return Result::silent();
        return Result::fail(QStringLiteral("备份失败!\n") + e.text());
    }
    return Result::done(QStringLiteral("备份成功!"));
}

Result AccountSetManager::checkRestoreFields(const RestoreRequest& req) {
    if (req.code.trimmed().isEmpty()) return Result::fail(QStringLiteral("请输入账套代码!"), RestoreCode);
    if (req.name.trimmed().isEmpty()) return Result::fail(QStringLiteral("请输入账套名称!"), RestoreName);
    return Result::done();
}

// Restores a backup as a new account set and never into an existing one. An invalid now means the
// current time. createdDbName is written only on success and receives the full location, a path
// for SQLite.
Result AccountSetManager::restore(const RestoreRequest& req, QString* createdDbName, const QDateTime& now,
                                  const LongCommand& run) {
    const Result fields = checkRestoreFields(req);
    if (!fields.ok) return fields;
    const QString code = req.code.trimmed();
    const QString name = req.name.trimmed();
    if (req.backupFile.trimmed().isEmpty()) return Result::silent();

    kv::Database cat;
    try {
        cat = openCatalog(true);
    } catch (const kv::DbError& e) {
        return openError(e);
    }
    QString location;
    bool made = false;
    try {
        kv::ensureCatalog(cat);
        if (codeExists(cat, code)) return Result::fail(kCodeExists, RestoreCode);
        const QString base = restoreDbName(now.isValid() ? now : QDateTime::currentDateTime());
        location = locationFor(base, req.folder);
        // Tries the plain name, then _1, _2 and so on until neither the catalog nor the disk or
        // server knows the location.
        for (int k = 1; databaseExists(cat, location); ++k)
            location = locationFor(base + QStringLiteral("_%1").arg(k), req.folder);
        restoreDatabase(req.backupFile, location, run);
        made = true;
        cat.exec(
            QStringLiteral("INSERT INTO tblKvStockInfo (fNumber, fName, fDescription, fDBName, fUserName, "
                           "fPassword, fDate, fVersion) VALUES (?, ?, '', ?, 'sa', '', ?, ?)"),
            {code, name, location, QDate::currentDate(), QString::fromLatin1(kv::kProgramVersion)});
    } catch (const kv::DbError& e) {
        if (std::optional<Result> r = undoMaking(cat, made, location, code, RestoreCode)) return *r;
        if (run.stopped()) return Result::silent();
        return Result::fail(e.text());
    }
    if (createdDbName) *createdDbName = location;
    return Result::done(QStringLiteral("账套恢复成功!"));
}

// The catalog is opened first, so when it cannot be reached the data is left alone. The data goes
// before the row: if the drop fails, the account set stays listed and the deletion can be tried
// again.
Result AccountSetManager::remove(const kv::AccountSetInfo& info) {
    kv::Database cat;
    try {
        cat = openCatalog(false);
    } catch (const kv::DbError& e) {
        return openError(e);
    }
    try {
        dropDatabase(info.dbName);
    } catch (const kv::DbError& e) {
        return Result::fail(e.text());
    }
    try {
        cat.exec(QStringLiteral("DELETE FROM tblKvStockInfo WHERE fNumber = ?"), {info.number});
    } catch (const kv::DbError& e) {
        return Result::fail(e.text());
    }
    return Result::done(QStringLiteral("账套删除成功"));
}

}  // namespace kvm
