#include "reportengine/templatestore.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "reportengine/reporttemplate.h"

namespace kvreport {

namespace {

const QString kStockLedger = QStringLiteral("库存台账");
constexpr int kStockLedgerKey = 1000;

}  // namespace

bool isValidTemplate(const QByteArray& bytes, QString* error) {
    return ReportTemplate::fromJson(bytes, error).has_value();
}

QString TemplateStore::tableName() const {
    switch (table_) {
        case TemplateTable::Bill:
            return QStringLiteral("tblBillPrint");
        case TemplateTable::Report:
            return QStringLiteral("tblReportPrint");
        default:
            return QStringLiteral("tblReportPrintYCL");
    }
}

QList<TemplateListRow> TemplateStore::list() {
    QList<TemplateListRow> out;
    if (table_ == TemplateTable::Bill) {
        kv::Rows q =
            db_.exec(QStringLiteral("SELECT a.fTypeId, a.fFileName, b.fNewBillName FROM tblBillPrint a "
                                    "LEFT JOIN tblMaxBillNo b ON a.fTypeId = b.fTypeId ORDER BY a.fTypeId"));
        while (q.next()) {
            TemplateListRow r;
            r.key = q.value(0).toInt();
            if (r.key == kStockLedgerKey) {
                r.name = r.fileName = kStockLedger;
            } else {
                r.fileName = q.value(1).toString();
                r.name = q.value(2).toString();
            }
            out << r;
        }
        return out;
    }
    kv::Rows q = db_.exec(
        QStringLiteral("SELECT finterid, fReportName, fFileName FROM %1 ORDER BY finterid").arg(tableName()));
    while (q.next()) out << TemplateListRow{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()};
    return out;
}

std::optional<QByteArray> TemplateStore::content(int key) {
    const QString keyCol =
        table_ == TemplateTable::Bill ? QStringLiteral("fTypeId") : QStringLiteral("finterid");
    kv::Rows q =
        db_.exec(QStringLiteral("SELECT fcontent FROM %1 WHERE %2 = ?").arg(tableName(), keyCol), {key});
    if (!q.next()) return std::nullopt;
    return q.value(0).toByteArray();
}

QString TemplateStore::carriedValue(int key) {
    if (table_ == TemplateTable::Bill)
        return db_.scalar(QStringLiteral("SELECT fViewName FROM tblBillPrint WHERE fTypeId = ?"), {key})
            .toString();
    return db_.scalar(QStringLiteral("SELECT fReportName FROM %1 WHERE finterid = ?").arg(tableName()), {key})
        .toString();
}

QString TemplateStore::fileName(int key) {
    const QString keyCol =
        table_ == TemplateTable::Bill ? QStringLiteral("fTypeId") : QStringLiteral("finterid");
    return db_.scalar(QStringLiteral("SELECT fFileName FROM %1 WHERE %2 = ?").arg(tableName(), keyCol), {key})
        .toString();
}

void TemplateStore::store(int key, const QByteArray& bytes, std::optional<QString> newFileName) {
    const QString keyCol =
        table_ == TemplateTable::Bill ? QStringLiteral("fTypeId") : QStringLiteral("finterid");
    const QString carriedCol =
        table_ == TemplateTable::Bill ? QStringLiteral("fViewName") : QStringLiteral("fReportName");
    kv::Transaction tx(db_);
    QString carried, file;
    bool had = false;
    {
        kv::Rows q = db_.exec(
            QStringLiteral("SELECT %1, fFileName FROM %2 WHERE %3 = ?").arg(carriedCol, tableName(), keyCol),
            {key});
        if (q.next()) {
            had = true;
            carried = q.value(0).toString();
            file = q.value(1).toString();
        }
    }
    if (!had) {
        carried = newRow_.carried;
        file = newRow_.fileName;
    }
    if (newFileName) file = *newFileName;
    db_.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(tableName(), keyCol), {key});
    db_.exec(QStringLiteral("INSERT INTO %1 (%2, fFileName, %3, fcontent) VALUES (?, ?, ?, ?)")
                 .arg(tableName(), keyCol, carriedCol),
             {key, file, carried, QVariant(bytes)});
    tx.commit();
}

bool TemplateStore::exportToFile(int key, const QString& path, QString* error) {
    const std::optional<QByteArray> bytes = content(key);
    if (!bytes) {
        if (error) *error = QStringLiteral("模板已不存在!");
        return false;
    }
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(*bytes) != bytes->size() || !f.commit()) {
        if (error) *error = QStringLiteral("无法写入文件 %1: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}

bool TemplateStore::importFromFile(int key, const QString& path, QString* error) {
    // the name is stored as fFileName, VARCHAR(100) in every template table
    constexpr int kFileNameWidth = 100;
    const QString name = QFileInfo(path).fileName();
    if (name.toUcs4().size() > kFileNameWidth) {
        if (error) *error = QStringLiteral("模板文件名不能超过%1个字符！").arg(kFileNameWidth);
        return false;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("无法读取文件 %1: %2").arg(path, f.errorString());
        return false;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFile::NoError) {
        if (error) *error = QStringLiteral("无法读取文件 %1: %2").arg(path, f.errorString());
        return false;
    }
    QString why;
    if (!isValidTemplate(bytes, &why)) {
        if (error) *error = QStringLiteral("模板文件格式不正确: %1").arg(why);
        return false;
    }
    try {
        store(key, bytes, name);
    } catch (const kv::DbError& e) {
        if (error) *error = e.text();
        return false;
    }
    return true;
}

QList<FieldDescription> TemplateStore::fieldDescriptions(int key) {
    QList<FieldDescription> out;
    if (!db_.hasTable(QStringLiteral("tblViewDesc"))) return out;
    kv::Rows q =
        db_.exec(QStringLiteral("SELECT fFieldName, FFieldDesc FROM tblViewDesc WHERE fTypeId = ?"), {key});
    while (q.next())
        out << FieldDescription{q.value(0).toString(), q.value(1).toString().remove(QStringLiteral("："))};
    return out;
}

}  // namespace kvreport
