/*
 * Stores user-defined reports in tblSelfReport and keeps one right for each new report in
 * tblSystemPrivillenge. Saving passes through fixed stages: the administrator check, the field
 * checks, a trial planning of the statement by the engine, and only then the transaction that
 * writes. A report and its right are tied by the report's id, through both the right's number and
 * its code. On a database that lacks the tables or the rights group, ensureSchema has to run
 * before the other operations.
 */
#include "reports/selfreport/selfreportstore.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "common/session.h"
#include "reportengine/templatestore.h"
#include "reports/selfreport/querycheck.h"
#include "reports/selfreport/reportrun.h"

namespace selfreport {

namespace {

constexpr int kNameMax = 60;  // the right's fName column
constexpr int kProcNameMax = 100;

// The table a statement of the schema script creates or indexes.
QString tableOf(const QString& statement) {
    static const QRegularExpression create(QStringLiteral("^\\s*CREATE\\s+TABLE\\s+([A-Za-z_][A-Za-z0-9_]*)"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression index(QStringLiteral("\\bON\\s+([A-Za-z_][A-Za-z0-9_]*)\\s*\\("),
                                          QRegularExpression::CaseInsensitiveOption);
    // A table statement is recognised by its beginning, an index by the name after ON: CREATE
    // INDEX i ON tblReportKey (fKey) gives tblReportKey. Other statements give an empty name.
    QRegularExpressionMatch m = create.match(statement);
    if (m.hasMatch()) return m.captured(1);
    m = index.match(statement);
    return m.hasMatch() ? m.captured(1) : QString();
}

// Another writer waits until this transaction ends, so max + 1 is taken once (SQLite's write
// transaction already holds the file's write lock).
void lockForNewId(kv::Database& db, const QString& table) {
    // Must be called inside the transaction and before MAX is read, as PostgreSQL holds the lock
    // until the transaction ends. This mode still lets others read the table. The name is put into
    // the text because an identifier cannot be bound, so pass constants only.
    if (db.engine() == kv::Engine::PostgreSQL)
        db.exec(QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(table));
}

}  // namespace

QString adminOnlyText() { return QStringLiteral("请用系统管理员身份登陆!"); }

void requireAdmin() {
    if (!kv::session().isAdmin) throw Refused(adminOnlyText());
}

// Report 7 has the code RSelf7. remove() finds the right by this code, so changing the format
// would orphan the rights already stored.
QString rightCode(int reportId) { return QStringLiteral("RSelf%1").arg(reportId); }

void ensureSchema(kv::Database& db) {
    // The two tables and the group row are tested separately, so a partly built schema is
    // completed without creating again what exists.
    const bool reports = db.hasTable(QStringLiteral("tblSelfReport"));
    const bool keys = db.hasTable(QStringLiteral("tblReportKey"));
    const bool group =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM tblSystemPrivillenge WHERE fitemid = ?"),
                  {kRightsGroup})
            .toInt() > 0;
    if (reports && keys && group) return;
    QStringList missing;
    if (!reports || !keys) {
        QFile f(QStringLiteral(":/selfreport/950_self_reports.sql"));
        if (!f.open(QIODevice::ReadOnly))
            throw kv::DbError(kv::DbErrorKind::Statement, QStringLiteral("缺少自定义报表的建表脚本"));
        for (const QString& s : kv::splitScript(QString::fromUtf8(f.readAll()))) {
            const QString table = tableOf(s);
            // Statements on tblSelfReport run when that table is missing; all others, including
            // those whose table was not recognised, count as belonging to tblReportKey.
            if (table.compare(QLatin1String("tblSelfReport"), Qt::CaseInsensitive) == 0 ? !reports : !keys)
                missing << s;
        }
    }
    // The tables and the group row are committed together.
    kv::Transaction tx(db);
    if (!missing.isEmpty()) db.execScript(missing.join(QStringLiteral(";\n")) + QStringLiteral(";\n"));
    if (!group)
        db.exec(
            QStringLiteral("INSERT INTO tblSystemPrivillenge (fitemid, fNumber, fName, fisDetail, fParentId) "
                           "VALUES (?, 'RSelf', ?, 0, 0)"),
            {kRightsGroup, QStringLiteral("自定义报表")});
    tx.commit();
}

QString noTemplateFileText() {
    return QStringLiteral("没有选择报表模板文件。请点“文件(F)”选择一个报表模板文件(*.grf)后再保存!");
}

QString missingTemplateFileText(const QString& path) {
    return QStringLiteral("报表模板文件不存在：%1\n请点“文件(F)”重新选择报表模板文件(*.grf)后再保存!")
        .arg(path);
}

// Goes from the simplest cause to the deepest, so the user gets the most exact message. Each
// refusal carries the TemplateFile field, which tells the caller what input it concerns.
QByteArray readTemplateFile(const QString& path) {
    if (path.trimmed().isEmpty()) throw Refused(noTemplateFileText(), Refused::TemplateFile);
    if (!QFileInfo(path).isFile()) throw Refused(missingTemplateFileText(path), Refused::TemplateFile);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Refused(QStringLiteral("无法读取文件 %1: %2").arg(path, f.errorString()),
                      Refused::TemplateFile);
    const QByteArray bytes = f.readAll();
    // readAll returns whatever it got before an error, so the error state has to be tested or a
    // truncated file could go on as the template.
    if (f.error() != QFile::NoError)
        throw Refused(QStringLiteral("无法读取文件 %1: %2").arg(path, f.errorString()),
                      Refused::TemplateFile);
    QString why;
    if (!kvreport::isValidTemplate(bytes, &why))
        throw Refused(QStringLiteral("模板文件格式不正确: %1").arg(why), Refused::TemplateFile);
    return bytes;
}

QList<ReportListRow> ReportStore::list() {
    QList<ReportListRow> out;
    for (const QVariantList& r :
         db_.select(QStringLiteral("SELECT noid, fReportName FROM tblSelfReport ORDER BY noid")))
        out << ReportListRow{r[0].toInt(), r[1].toString()};
    return out;
}

std::optional<ReportDef> ReportStore::load(int id) {
    const auto rows =
        db_.select(QStringLiteral("SELECT noid, fReportName, fType, fSQL, fProcName, fProcContent, "
                                  "fModuleName FROM tblSelfReport WHERE noid = ?"),
                   {id});
    // An id without a row is an ordinary result here, not an error; planReport turns it into its
    // own refusal.
    if (rows.empty()) return std::nullopt;
    const QVariantList& r = rows.front();
    ReportDef d;
    d.id = r[0].toInt();
    d.name = r[1].toString();
    // A NULL type counts as a query; any value other than Query is read as a procedure.
    d.type = r[2].isNull() || r[2].toInt() == ReportDef::Query ? ReportDef::Query : ReportDef::Procedure;
    d.sql = r[3].toString();
    d.procName = r[4].toString();
    d.procContent = r[5].toString();
    d.module = r[6].toByteArray();
    return d;
}

// Throws at the first problem, with the field it belongs to. Lengths are measured after trimming
// because insert and update store the trimmed texts, so spaces around a name of 60 characters do
// no harm.
void ReportStore::check(const ReportDef& d) const {
    const QString name = d.name.trimmed();
    if (name.isEmpty()) throw Refused(QStringLiteral("请输入报表名称!"), Refused::Name);
    if (name.size() > kNameMax) throw Refused(QStringLiteral("报表名称不能超过60个字符!"), Refused::Name);
    // Applies to both types: for a procedure report this field is the parameter list.
    if (d.sql.trimmed().isEmpty()) throw Refused(QStringLiteral("请输入SQL语句!"), Refused::Sql);
    if (d.type == ReportDef::Procedure) {
        if (d.procName.trimmed().isEmpty())
            throw Refused(QStringLiteral("请输入存储过程名称！"), Refused::ProcName);
        if (d.procName.trimmed().size() > kProcNameMax)
            throw Refused(QStringLiteral("存储过程名称不能超过100个字符!"), Refused::ProcName);
        if (d.procContent.trimmed().isEmpty())
            throw Refused(QStringLiteral("请输入存储过程内容！"), Refused::ProcContent);
        // The text checked is the one that will run: `procContent` for a procedure report, `sql`
        // for a query report.
        if (const QueryCheck c = checkQuery(d.procContent, db_.engine()); !c.ok)
            throw Refused(c.refusal, Refused::ProcContent);
    } else if (const QueryCheck c = checkQuery(d.sql, db_.engine()); !c.ok) {
        throw Refused(c.refusal, Refused::Sql);
    }
}

// The statement with neutral values is explained (planned, never run) in the run's read-only scope as the
// reading role: on PostgreSQL a write, or a table or function the role may not use, fails there; on SQLite
// the authorizer refuses them when the statement is prepared. That refuses the save. A procedure report's
// statement must also plan on this account set; a query report's other failures show when it runs.
void ReportStore::verifyStatement(const ReportDef& d) {
    const bool query = d.type == ReportDef::Query;
    const Refused::Field field = query ? Refused::Sql : Refused::ProcContent;
    // For a procedure report `sql` is passed last, as the parameter list that supplies the types
    // of the :strSqlN names.
    const QString text = query ? neutralStatement(d.sql, true, allKeys(db_))
                               : neutralStatement(d.procContent, false, allKeys(db_), d.sql);
    try {
        CheckedQuery checked(db_, text);
        db_.exec(QStringLiteral("EXPLAIN ") + checked.statement());
    } catch (const kv::DbError& e) {
        if (kv::ReadOnlyRun::refusedByScope(e) || e.text() == readOnlyText())
            throw Refused(readOnlyText(), field);
        if (e.text() == kv::ReadOnlyRun::readerUnavailableText()) throw Refused(e.text(), field);
        // For a query the error is dropped and the save goes on, since a neutral constant can fail
        // where a real value would not: PostgreSQL rejects '' compared with an integer column.
        if (!query) throw;
    }
}

int ReportStore::insert(const ReportDef& d) {
    requireAdmin();
    check(d);
    verifyStatement(d);
    // The checks stay outside, so a retry repeats only the writes. The block may run more than
    // once, which is why the id is worked out inside it.
    return kv::inRetriedTransaction(db_, [&](kv::JoiningTransaction& tx) {
        lockForNewId(db_, QStringLiteral("tblSelfReport"));
        // The first report gets 1; after a highest id of 7 comes 8. Deleting the highest report
        // frees its id for the next one.
        const int id =
            db_.scalar(QStringLiteral("SELECT COALESCE(MAX(noid), 0) + 1 FROM tblSelfReport")).toInt();
        db_.exec(
            QStringLiteral("INSERT INTO tblSelfReport (noid, fReportName, fReportType, fModuleName, fSQL, "
                           "fType, fProcName, fProcContent) VALUES (?, ?, 1, ?, ?, ?, ?, ?)"),
            {id, d.name.trimmed(), QVariant(d.module), d.sql.trimmed(), d.type, d.procName.trimmed(),
             d.procContent.trimmed()});
        // Written in the same transaction as the report, so a new report is not stored without its
        // right.
        db_.exec(
            QStringLiteral("INSERT INTO tblSystemPrivillenge (fitemid, fNumber, fName, fisDetail, fParentId) "
                           "VALUES (?, ?, ?, 1, ?)"),
            {kRightsGroup + id, rightCode(id), d.name.trimmed(), kRightsGroup});
        tx.commit();
        return id;
    });
}

void ReportStore::update(const ReportDef& d) {
    requireAdmin();
    check(d);
    verifyStatement(d);
    kv::inRetriedTransaction(db_, [&](kv::JoiningTransaction& tx) {
        const int n = db_.execAffected(
            QStringLiteral(
                "UPDATE tblSelfReport SET fReportName = ?, fReportType = 1, fModuleName = ?, fSQL = ?, "
                "fType = ?, fProcName = ?, fProcContent = ? WHERE noid = ?"),
            {d.name.trimmed(), QVariant(d.module), d.sql.trimmed(), d.type, d.procName.trimmed(),
             d.procContent.trimmed(), d.id});
        // No row matched, so the report was deleted in the meantime. Throwing here skips the
        // commit.
        if (n == 0) throw Refused(QStringLiteral("报表已不存在!"));
        tx.commit();
    });
}

void ReportStore::remove(int id) {
    requireAdmin();
    kv::inRetriedTransaction(db_, [&](kv::JoiningTransaction& tx) {
        // The count is ignored: removing a report that is already gone is no error and still
        // clears rights left under its code.
        db_.execAffected(QStringLiteral("DELETE FROM tblSelfReport WHERE noid = ?"), {id});
        const auto rights = db_.select(
            QStringLiteral("SELECT fitemid FROM tblSystemPrivillenge WHERE fNumber = ?"), {rightCode(id)});
        for (const QVariantList& r : rights) {
            const int right = r[0].toInt();
            // Grants to users and groups go together with the right. Since insert can hand out the
            // same id again, a grant left behind would apply to an unrelated new report.
            db_.execAffected(QStringLiteral("DELETE FROM tblUserPrivillenge WHERE fPrivillengeId = ?"),
                             {right});
            db_.execAffected(QStringLiteral("DELETE FROM tblGroupPrivillenge WHERE fPrivillengeId = ?"),
                             {right});
            db_.execAffected(QStringLiteral("DELETE FROM tblSystemPrivillenge WHERE fitemid = ?"), {right});
        }
        tx.commit();
    });
}

}  // namespace selfreport
