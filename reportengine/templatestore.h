#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

#include "common/database.h"

namespace kvreport {

// The three template tables: bill templates by kind, report templates and raw-material report
// templates by report id. Each key holds one row; its fcontent is a whole template file.
enum class TemplateTable { Bill, Report, ReportYCL };

struct TemplateListRow {
    int key = 0;
    QString name;      // bill caption (tblMaxBillNo), report name; "库存台账" for bill key 1000
    QString fileName;  // fFileName ("库存台账" for bill key 1000)
};

// What a template row gets when its key has none yet: the carried value (a bill kind's print view)
// and the file name. The engine knows no bill kinds; whoever opens a template for a kind says.
struct NewTemplateRow {
    QString carried;
    QString fileName;
};

struct FieldDescription {
    QString name;
    QString description;  // full-width colons removed
};

class TemplateStore {
public:
    TemplateStore(kv::Database& db, TemplateTable table, NewTemplateRow newRow = {})
        : db_(db), table_(table), newRow_(std::move(newRow)) {}

    QString tableName() const;
    QList<TemplateListRow> list();
    // The stored bytes of a key; nullopt when the key has no row.
    std::optional<QByteArray> content(int key);
    // The row's view name (bills) or report name (reports) and file name; empty when none.
    QString carriedValue(int key);
    QString fileName(int key);

    // Replaces the key's template in one transaction: every row of the key goes, one new row takes
    // the bytes, keeps the view name (bills) or report name (reports) and gets `fileName`, or
    // keeps the stored file name when `fileName` is nullopt. A key without a row takes the values
    // given for a new row. Throws kv::DbError; nothing changes then.
    void store(int key, const QByteArray& bytes, std::optional<QString> fileName = std::nullopt);

    // Writes the key's template to `path`; false with `error` when the key has no row or the file
    // cannot be written (an existing file is then left as it was).
    bool exportToFile(int key, const QString& path, QString* error);
    // Replaces the key's template from a template file, taking its name without folder as
    // fFileName. False with `error` when the file cannot be read, is no valid template, or the
    // store fails; the table is then unchanged.
    bool importFromFile(int key, const QString& path, QString* error);

    // tblViewDesc rows of a kind in the order read; empty when the table does not exist.
    QList<FieldDescription> fieldDescriptions(int key);

private:
    kv::Database& db_;
    TemplateTable table_;
    NewTemplateRow newRow_;
};

// True when the bytes are a template this engine reads.
bool isValidTemplate(const QByteArray& bytes, QString* error = nullptr);

}  // namespace kvreport
