#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <stdexcept>

#include "common/database.h"

namespace selfreport {

// A check that stops a save before anything is written: the message and the field it is about.
class Refused : public std::runtime_error {
public:
    enum Field { None, Name, Sql, ProcName, ProcContent, TemplateFile, Key, KeyName, KeyClass };
    explicit Refused(const QString& text, Field field = None)
        : std::runtime_error(text.toStdString()), text_(text), field_(field) {}
    const QString& text() const { return text_; }
    Field field() const { return field_; }

private:
    QString text_;
    Field field_;
};

QString adminOnlyText();  // "请用系统管理员身份登陆!"

// Throws Refused(adminOnlyText()) unless the session's user is an administrator: only they define
// reports and keys, whichever window or caller asks.
void requireAdmin();

// Creates tblSelfReport and tblReportKey from the account-set schema script when the account set
// lacks them, and the rights group 6000 "自定义报表" when it is missing, in one transaction.
void ensureSchema(kv::Database& db);

inline constexpr int kRightsGroup = 6000;
QString rightCode(int reportId);  // "RSelf" + id

// One user-defined report.
struct ReportDef {
    enum Type { Query = 1, Procedure = 2 };
    int id = 0;
    QString name;
    int type = Query;
    QString sql;  // query report: the query; procedure report: the parameter list
    QString procName;
    QString procContent;  // procedure report: the one query it runs
    QByteArray module;    // the print template
};

struct ReportListRow {
    int id = 0;
    QString name;
};

// The template bytes of a chosen file: Refused (noTemplateFileText, missingTemplateFileText,
// "无法读取文件 …", "模板文件格式不正确: …") when none is chosen, it is not there, cannot be read or is no
// template.
QByteArray readTemplateFile(const QString& path);
QString noTemplateFileText();
QString missingTemplateFileText(const QString& path);

// tblSelfReport and the reports' rights. Writes are for administrators only; each runs in one
// transaction, so a refused or failed save leaves no report row, right or grant behind.
class ReportStore {
public:
    explicit ReportStore(kv::Database& db) : db_(db) {}

    QList<ReportListRow> list();
    std::optional<ReportDef> load(int id);

    // The checks of a save, in the order the editor shows them; throws Refused.
    void check(const ReportDef& d) const;
    // A new report (values trimmed) with its right RSelf<id> under group 6000; returns the id.
    // Throws Refused or kv::DbError.
    int insert(const ReportDef& d);
    // Changes report d.id in place; its right keeps the name given at creation. Refused
    // "报表已不存在!" when the report was deleted meanwhile.
    void update(const ReportDef& d);
    // Deletes the report, its right and every user's and group's grant of it.
    void remove(int id);

private:
    // Asks the engine, as the run would, whether the statement stays within reading (see cpp).
    void verifyStatement(const ReportDef& d);
    kv::Database& db_;
};

}  // namespace selfreport
