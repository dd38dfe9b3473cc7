// Lines taken from source bills into a bill window (a receipt from purchase-order lines, ...).
#include <QAction>
#include <QMenu>
#include <QSet>
#include <QSqlRecord>

#include "bills/framework/headervalue.h"
#include "bills/framework/window/billwindow.h"
#include "common/msgbox.h"
#include "common/rows.h"

namespace bills {

using SourceRow = QMap<QString, QVariant>;

// Lines read from a source bill's view, column names in lower case.
struct SourceRows {
    QList<SourceRow> rows;
    // Kept beside the rows because a missing column and a null value look alike in a row: both
    // come back as a null QVariant. Only this set tells them apart.
    QSet<QString> columns;
};

namespace {

// The asked name is lowered because the row's keys were; a name the view lacks gives an invalid
// QVariant, not an error.
QVariant valueOf(const SourceRow& row, const QString& name) { return row.value(name.toLower()); }

// The source lines (bill id, line id) the bill holds already.
QSet<QPair<qint64, qint64>> sourceLinesHeld(const BillLines& lines, int sourceKind) {
    QSet<QPair<qint64, qint64>> present;
    // Lines count from 1. A line without a source of this kind adds nothing, so typed lines never
    // block a pick.
    for (int r = 1; r <= lines.lastDataRow(); ++r)
        if (const auto src = lines.sourceOf(r, sourceKind)) present.insert(*src);
    return present;
}

// The picked source lines the bill does not hold yet, as a condition on the source view.
struct NotYetTaken {
    QString where;  // empty: every picked line is held already
    kv::Params params;
    bool skipped = false;  // some were
};

// Pairs the two lists by position, so both must have the same length; takeSourceLines checks that
// first. With bills 7,7 and entries 1,2 and (7,1) already held, the result is one condition with
// the parameters 7 and 2, and skipped is true.
NotYetTaken notYetTaken(const QStringList& bills, const QStringList& entries,
                        const QSet<QPair<qint64, qint64>>& present) {
    NotYetTaken out;
    for (qsizetype i = 0; i < bills.size(); ++i) {
        const QPair<qint64, qint64> pr(bills[i].trimmed().toLongLong(), entries[i].trimmed().toLongLong());
        if (present.contains(pr)) {
            out.skipped = true;
            continue;
        }
        // The values are bound in the order of their marks, bill before line, so text and
        // parameters must grow together. A pair picked twice only repeats its condition and still
        // finds its row once.
        out.where += (out.where.isEmpty() ? QString() : QStringLiteral(" OR ")) +
                     QStringLiteral("(finterid = ? AND fentryid = ?)");
        out.params.emplace_back(qlonglong(pr.first));
        out.params.emplace_back(qlonglong(pr.second));
    }
    return out;
}

// The view's name goes into the text, as a table name cannot be bound, so it must have passed
// isPlainIdentifier. The condition must not be empty, or the WHERE would stand without one.
SourceRows readSourceRows(kv::Database& db, const QString& view, const NotYetTaken& wanted) {
    SourceRows out;
    kv::Rows q = db.exec(
        QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY finterid, forderid").arg(view, wanted.where),
        wanted.params);
    // The names come from the record, not from a row, so the columns are known even when no row is
    // found.
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i) out.columns.insert(rec.fieldName(i).toLower());
    while (q.next()) {
        SourceRow row;
        for (int i = 0; i < rec.count(); ++i) row.insert(rec.fieldName(i).toLower(), q.value(i));
        out.rows << row;
    }
    return out;
}

// One partner per bill: the picked lines' and, once the bill has lines, the bill's. Says why not.
bool partnerAgrees(const BillKindDef& kind, const BillHeader& header, int itemRows, const SourceRows& src) {
    const QString partnerWord =
        kind.partner == Partner::Customer ? QStringLiteral("客户") : QStringLiteral("供应商");
    const QString partnerField = kind.partnerField.toLower();
    if (partnerField.isEmpty() || !src.columns.contains(partnerField)) return true;
    // Needs at least one row; takeSourceLines returns before this when none was found.
    const qint64 partner = src.rows.first().value(partnerField).toLongLong();
    for (const auto& row : src.rows)
        if (row.value(partnerField).toLongLong() != partner) {
            kv::msgBox(
                QStringLiteral("所选分录的") + partnerWord + QStringLiteral("不同,不能引用到同一张单据!"),
                QMessageBox::Warning);
            return false;
        }
    // No stored id counts as 0, which agrees with any partner. A bill with partner 12 and item
    // lines refuses lines of partner 15, but takes them while it has no item line.
    const qint64 billPartner = storedId(header.storedOf(partnerField)).value_or(0);
    if (itemRows > 0 && billPartner != 0 && billPartner != partner) {
        kv::msgBox(QStringLiteral("所选分录的") + partnerWord + QStringLiteral("与本单据的") + partnerWord +
                       QStringLiteral("不同,不能引用!"),
                   QMessageBox::Warning);
        return false;
    }
    return true;
}

}  // namespace

// Files the action in menus_ under its name as well, which is where menuAction looks it up.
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
    const QStringList bills = billIds.split(u',', Qt::SkipEmptyParts);
    const QStringList entries = lineIds.split(u',', Qt::SkipEmptyParts);
    if (!lines_->takesFrom(sourceKind) || !kv::isPlainIdentifier(view) || bills.size() != entries.size()) {
        kv::msgBox(QStringLiteral("所选分录无效!"), QMessageBox::Warning);
        return false;
    }
    const QSet<QPair<qint64, qint64>> present = sourceLinesHeld(*lines_, sourceKind);
    const NotYetTaken wanted = notYetTaken(bills, entries, present);
    if (wanted.where.isEmpty()) {
        kv::msgBox(QStringLiteral("所选分录已在本单据中,不能重复引用!"), QMessageBox::Warning);
        return false;
    }
    SourceRows src;
    try {
        withDb(s_, [&](kv::Database& db) { src = readSourceRows(db, view, wanted); });
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text(), QMessageBox::Warning);
        return false;
    }
    if (src.rows.isEmpty()) return false;
    if (!partnerAgrees(s_.kind, bill_.header(), lines_->itemRowCount(), src)) return false;
    // the header once: with the first source lines the bill takes
    if (present.isEmpty()) {
        const SourceRow& first = src.rows.first();
        showHeaderFields(bill_.header().takeSource([&](const QString& name) { return valueOf(first, name); },
                                                   src.columns));
    }
    appendSourceLines(sourceKind, src);
    if (wanted.skipped)
        kv::msgBox(QStringLiteral("所选分录中有分录已在本单据中,不再重复引用!"), QMessageBox::Information);
    return true;
}

void BillWindow::appendSourceLines(int sourceKind, const SourceRows& src) {
    int r = qMax(1, lines_->lastDataRow());
    if (lines_->hasItem(r)) ++r;
    auto has = [&src](const QString& name) { return src.columns.contains(name.toLower()); };
    for (const auto& row : src.rows) {
        lines_->loadSourceLine(
            r, [&](const QString& name) { return valueOf(row, name); }, has, sourceKind);
        showItemKindColumns(lines_->itemKind(r));
        ++r;
    }
    if (lines_->rowCount() < r + 10) lines_->setRowCount(r + 10);
    bill_.markChanged();
    refreshGrid();
}

}  // namespace bills
