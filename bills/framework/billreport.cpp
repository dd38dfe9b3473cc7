#include "bills/framework/billreport.h"

#include <QHash>
#include <QSqlRecord>
#include <QTemporaryFile>
#include <optional>

#include "bills/framework/billkind.h"
#include "bills/framework/billlayout.h"
#include "bills/framework/billlines.h"
#include "reportengine/recordfetch.h"

namespace bills {

using kvreport::Report;

QString checkedPrintView(const QString& rowView, int kind, QString* error) {
    const BillKindDef* def = billKind(kind);
    if (!def) {
        if (error) *error = QStringLiteral("未知的单据类型 %1!").arg(kind);
        return {};
    }
    const QString name = rowView.trimmed();
    if (name.isEmpty()) return def->view;
    for (const BillKindDef& k : allBillKinds()) {
        // the known spelling goes into the statement, never the table's text
        if (k.view.compare(name, Qt::CaseInsensitive) == 0 && kv::isPlainIdentifier(k.view)) return k.view;
    }
    if (error) *error = QStringLiteral("打印模板的视图“%1”不是已知的单据视图!").arg(name);
    return {};
}

namespace {

// The figures of the kind's number columns print as its window shows them: with the column's own
// decimals (pieces whole, square metres with four), whatever the template's format says.
void showScreenDecimals(kv::Database& db, int kind, kvreport::ReportTemplate& t) {
    kv::Rows q = db.exec(
        QStringLiteral("SELECT fFieldName, fType, fNumberDec FROM tblBillInfoEntry WHERE fTypeId = ?"),
        {kind});
    while (q.next()) {
        const QString field = q.value(0).toString().trimmed();
        const int type = q.value(1).toInt();
        if (field.isEmpty()) continue;
        // integer, decimal and currency columns; percentages show their own way
        if (type == 1)
            t.setDecimals(field, 0);
        else if (type == 2 || type == 4)
            t.setDecimals(field, qBound(0, q.value(2).toInt(), 6));
    }
}

// The detail records of a bill from `q`, run after `layout` was read (PostgreSQL drops a result still
// being read when another statement runs): the view's columns the template names, and the template's
// fields that name a line column the layout computes but does not store (the notice's 税额), figured as
// the bill window figures them when it loads the line.
void fetchBillRecords(const BillKindDef& def, const std::optional<BillLayout>& layout, Report& r,
                      kv::Rows& q) {
    const QSqlRecord columns = q.record();
    QList<QPair<int, int>> pairs = kvreport::fieldColumns(r, columns);
    QList<int> computed;  // the line columns of the fields past the view's columns, in order
    for (int f = 1; layout && f <= r.fieldCount(); ++f) {
        const QString name = r.field(f).name;
        if (columns.indexOf(name) >= 0) continue;
        const int col = layout->fieldColumn(name);
        const LineColumnDef* d = layout->column(col);
        if (!d || d->isInsert) continue;
        pairs << qMakePair(f, int(columns.count() + computed.size()));
        computed << col;
    }
    if (computed.isEmpty()) {
        while (q.next()) r.addRecord(pairs, [&](int c) { return q.value(c); });
        return;
    }
    QHash<QString, int> index;
    for (int c = 0; c < columns.count(); ++c) index.insert(columns.fieldName(c).toLower(), c);
    BillLines lines(*layout, 1, &def);
    QList<QVariant> figures;
    while (q.next()) {
        lines.loadLine(1, [&](const QString& name) {
            const int c = index.value(name.toLower(), -1);
            return c < 0 ? QVariant() : q.value(c);
        });
        figures.clear();
        for (int col : computed) {
            const QString text = lines.text(1, col);
            figures << (text.trimmed().isEmpty()           ? QVariant()
                        : layout->column(col)->isNumeric() ? QVariant::fromValue(lines.number(1, col))
                                                           : QVariant(text));
        }
        r.addRecord(pairs, [&](int c) {
            return c < columns.count() ? q.value(c) : figures.value(c - int(columns.count()));
        });
    }
}

}  // namespace

std::unique_ptr<Report> prepareBillReport(kv::Database& db, int kind, qint64 billId, QString* error) {
    const BillKindDef* def = billKind(kind);
    if (!def) {
        if (error) *error = QStringLiteral("未知的单据类型 %1!").arg(kind);
        return nullptr;
    }
    QByteArray bytes;
    QString rowView;
    {
        kv::Rows q =
            db.exec(QStringLiteral("SELECT fcontent, fViewName FROM tblBillPrint WHERE fTypeId = ?"), {kind});
        if (!q.next()) {
            if (error) *error = QStringLiteral("没有找到%1的打印模板,请先设计打印模板!").arg(def->caption);
            return nullptr;
        }
        bytes = q.value(0).toByteArray();
        rowView = q.value(1).toString();
    }
    const QString view = checkedPrintView(rowView, kind, error);
    if (view.isEmpty()) return nullptr;

    // the template goes to the engine through a private temporary file, removed when loaded
    auto report = std::make_unique<Report>();
    {
        QTemporaryFile tmp;
        if (!tmp.open() || tmp.write(bytes) != bytes.size() || !tmp.flush()) {
            if (error) *error = tmp.errorString();
            return nullptr;
        }
        QString why;
        if (!report->loadFromFile(tmp.fileName(), &why)) {
            if (error) *error = QStringLiteral("%1的打印模板格式不正确: %2").arg(def->caption, why);
            return nullptr;
        }
    }
    showScreenDecimals(db, kind, report->layout());
    const QString caption =
        db.scalar(QStringLiteral("SELECT fNewBillName FROM tblMaxBillNo WHERE fTypeId = ?"), {kind})
            .toString();
    report->setTitle(caption.trimmed().isEmpty() ? def->caption : caption);

    // header-only kinds (money bills) have no line order
    const QString sql =
        def->lineTable.isEmpty()
            ? QStringLiteral("SELECT * FROM %1 WHERE finterid = ?").arg(view)
            : QStringLiteral("SELECT * FROM %1 WHERE finterid = ? ORDER BY forderid").arg(view);
    std::optional<BillLayout> layout;
    if (!def->lineTable.isEmpty()) layout = BillLayout::load(db, kind, 0, true);
    report->setFetchRecord([&db, def, &layout, sql, billId](Report& r) {
        kv::Rows q = db.exec(sql, {billId});
        fetchBillRecords(*def, layout, r, q);
    });
    report->prepare();
    report->setFetchRecord({});
    return report;
}

}  // namespace bills
