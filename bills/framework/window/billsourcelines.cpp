// Lines taken from source bills into a bill window (a receipt from purchase-order lines, ...).
#include <QAction>
#include <QMenu>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

#include "bills/framework/window/billheader.h"
#include "bills/framework/window/billwindow.h"
#include "bills/framework/window/headedit.h"
#include "common/msgbox.h"

namespace bills {

QAction* BillWindow::addEditCommand(const QString& name, const QString& text, std::function<void()> fn) {
    QAction* a = editMenu_->addAction(text);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, std::move(fn));
    menus_[name] = a;
    return a;
}

bool BillWindow::takeSourceLines(int sourceKind, const QString& billIds, const QString& lineIds) {
    if (readOnly_ || billIds.trimmed().isEmpty()) return false;
    const BillKindDef* source = billKind(sourceKind);
    const QString view = source ? source->view : QString();
    const QString partnerWord =
        s_.kind.partner == Partner::Customer ? QStringLiteral("客户") : QStringLiteral("供应商");
    const QStringList bills = billIds.split(u',', Qt::SkipEmptyParts);
    const QStringList entries = lineIds.split(u',', Qt::SkipEmptyParts);
    if (!lines_->takesFrom(sourceKind) || !kv::isPlainIdentifier(view) || bills.size() != entries.size()) {
        kv::msgBox(QStringLiteral("所选分录无效!"), QMessageBox::Warning);
        return false;
    }
    QList<QPair<qint64, qint64>> picked;
    for (qsizetype i = 0; i < bills.size(); ++i)
        picked << qMakePair(bills[i].trimmed().toLongLong(), entries[i].trimmed().toLongLong());

    // the source lines the bill already holds are not taken again
    QSet<QPair<qint64, qint64>> present;
    bool hasSourceLines = false;
    for (int r = 1; r <= lines_->lastDataRow(); ++r)
        if (const auto src = lines_->sourceOf(r, sourceKind)) {
            present.insert(*src);
            hasSourceLines = true;
        }
    bool skipped = false;
    QString where;
    kv::Params p;
    for (const auto& pr : picked) {
        if (present.contains(pr)) {
            skipped = true;
            continue;
        }
        where += (where.isEmpty() ? QString() : QStringLiteral(" OR ")) +
                 QStringLiteral("(finterid = ? AND fentryid = ?)");
        p.emplace_back(qlonglong(pr.first));
        p.emplace_back(qlonglong(pr.second));
    }
    if (where.isEmpty()) {
        kv::msgBox(QStringLiteral("所选分录已在本单据中,不能重复引用!"), QMessageBox::Warning);
        return false;
    }

    QList<QMap<QString, QVariant>> rows;
    QSet<QString> columns;
    try {
        withDb(s_, [&](kv::Database& db) {
            QSqlQuery q = db.exec(
                QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY finterid, forderid").arg(view, where), p);
            const QSqlRecord rec = q.record();
            for (int i = 0; i < rec.count(); ++i) columns.insert(rec.fieldName(i).toLower());
            while (q.next()) {
                QMap<QString, QVariant> row;
                for (int i = 0; i < rec.count(); ++i) row.insert(rec.fieldName(i).toLower(), q.value(i));
                rows << row;
            }
        });
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text(), QMessageBox::Warning);
        return false;
    }
    if (rows.isEmpty()) return false;

    // one partner per bill: the picked lines' and, once the bill has lines, the bill's
    const QString partnerField = s_.kind.partnerField.toLower();
    HeadEdit* partnerEdit = nullptr;
    for (HeadEdit* f : fields_)
        if (!partnerField.isEmpty() && f->fFieldName.compare(partnerField, Qt::CaseInsensitive) == 0)
            partnerEdit = f;
    if (!partnerField.isEmpty() && columns.contains(partnerField)) {
        const qint64 partner = rows.first().value(partnerField).toLongLong();
        for (const auto& row : rows)
            if (row.value(partnerField).toLongLong() != partner) {
                kv::msgBox(
                    QStringLiteral("所选分录的") + partnerWord + QStringLiteral("不同,不能引用到同一张单据!"),
                    QMessageBox::Warning);
                return false;
            }
        const qint64 billPartner = partnerEdit ? storedId(partnerEdit->fItemId).value_or(0) : 0;
        if (lines_->itemRowCount() > 0 && billPartner != 0 && billPartner != partner) {
            kv::msgBox(QStringLiteral("所选分录的") + partnerWord + QStringLiteral("与本单据的") +
                           partnerWord + QStringLiteral("不同,不能引用!"),
                       QMessageBox::Warning);
            return false;
        }
    }

    auto value = [](const QMap<QString, QVariant>& row, const QString& name) {
        return row.value(name.toLower());
    };
    auto text = [&](const QMap<QString, QVariant>& row, const QString& name) {
        const QVariant v = value(row, name);
        return v.isNull() ? QString() : v.toString().trimmed();
    };
    // the header once: with the first source lines the bill takes
    if (!hasSourceLines) {
        const QMap<QString, QVariant>& first = rows.first();
        for (HeadEdit* f : fields_) {
            if (f->fFieldName.isEmpty() || !columns.contains(f->fFieldName.toLower())) continue;
            if (f->fItemClassId != 0 && f->fFieldType != 0) {
                const QString id = text(first, f->fFieldName);
                if (id.isEmpty() || id == QLatin1String("0")) continue;
                f->setText(text(first, f->fFieldName + QStringLiteral("Name")));
                f->fItemId = id + kStoredSeparator +
                             text(first, f->fFieldName + (f->fFieldType == 5 ? QStringLiteral("Name")
                                                                             : QStringLiteral("Number")));
                f->setStoredName(f->text());
            } else {
                f->setText(text(first, f->fFieldName));
            }
        }
    }

    int r = qMax(1, lines_->lastDataRow());
    if (lines_->hasItem(r)) ++r;
    auto has = [&columns](const QString& name) { return columns.contains(name.toLower()); };
    for (const auto& row : rows) {
        lines_->loadSourceLine(
            r, [&](const QString& name) { return value(row, name); }, has, sourceKind);
        showItemKindColumns(lines_->itemKind(r));
        ++r;
    }
    if (lines_->rowCount() < r + 10) lines_->setRowCount(r + 10);
    billChanged_ = true;
    refreshGrid();
    if (skipped)
        kv::msgBox(QStringLiteral("所选分录中有分录已在本单据中,不再重复引用!"), QMessageBox::Information);
    return true;
}

}  // namespace bills
