/*
 * Provides the two-column property table shared by the designer's dialogs, together with their
 * database helpers. Each row pairs a caption with an editor widget, and its entry in rows_ records
 * the kind, the number range and the lock. Callers add all rows first and then address them by a
 * 1-based number; the kind decides how a value is read from or written to the widget. Choice rows
 * work through positions and codes, and report a user's choice through picked.
 */
#include "setup/designer/propertygrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QIntValidator>
#include <QLineEdit>

#include "basedata/dbsource.h"
#include "common/msgbox.h"
#include "common/rows.h"
#include "setup/fieldsetupwindow.h"

namespace vusksetup {

// Each pair is name first, id second, the caption and code order that setEntries expects. Type 0
// goes to accounting and 1 to baseData; a row of another type appears in neither list.
ClassLists readClassLists(kv::Database& db) {
    ClassLists out;
    kv::Rows q = db.exec(
        QStringLiteral("SELECT fitemclassid, fItemName, fItemType FROM tblItemClass ORDER BY fitemclassid"));
    while (q.next()) {
        const QString type = q.value(2).toString().trimmed();
        const QPair<QString, QString> entry(q.value(1).toString(), q.value(0).toString().trimmed());
        if (type == QLatin1String("0"))
            out.accounting << entry;
        else if (type == QLatin1String("1"))
            out.baseData << entry;
    }
    return out;
}

// The lease lives until fn has returned, so fn must not keep the database reference. A kv::DbError
// is shown to the user and becomes false; other exceptions pass through to the caller.
bool runWithDb(kv::Database* fixed, const std::function<void(kv::Database&)>& fn) {
    try {
        kv::basedata::DbSource::Lease lease = kv::basedata::DbSource(fixed, QString()).lease();
        fn(lease.db());
        return true;
    } catch (const kv::DbError& e) {
        kv::msgBox(setupFailureText(e), QMessageBox::Critical);
        return false;
    }
}

PropertyGrid::PropertyGrid(QWidget* parent) : QTableWidget(0, 2, parent) {
    setHorizontalHeaderLabels({QStringLiteral("项目"), QStringLiteral("值")});
    horizontalHeader()->setStretchLastSection(true);
    setColumnWidth(0, 150);
    verticalHeader()->setVisible(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// Returns the 1-based number that the other methods take: the first row sits at table index 0 and
// returns 1. The entry has to be in rows_ before applyLock looks it up.
int PropertyGrid::addRow(const QString& caption, QWidget* editor, Row row) {
    const int r = rowCount();
    insertRow(r);
    auto* label = new QTableWidgetItem(caption);
    label->setFlags(Qt::ItemIsEnabled);
    setItem(r, 0, label);
    setCellWidget(r, 1, editor);
    rows_ << row;
    applyLock(r + 1);
    return r + 1;
}

void PropertyGrid::addText(const QString& caption, bool locked) {
    Row row;
    row.locked = locked;
    addRow(caption, new QLineEdit(this), row);
}

void PropertyGrid::addChoice(const QString& caption) {
    auto* box = new QComboBox(this);
    Row row;
    row.kind = Kind::Choice;
    const int r = addRow(caption, box, row);
    // activated fires only on a user's choice, not on setCurrentIndex, so filling the dialog does
    // not call picked.
    connect(box, &QComboBox::activated, this, [this, r](int position) {
        if (picked) picked(r, position);
    });
}

void PropertyGrid::addCheck(const QString& caption, const QString& boxText) {
    Row row;
    row.kind = Kind::Check;
    addRow(caption, new QCheckBox(boxText, this), row);
}

void PropertyGrid::addNumber(const QString& caption, int minimum, int maximum) {
    auto* edit = new QLineEdit(this);
    edit->setValidator(new QIntValidator(minimum, maximum, edit));
    Row row;
    row.kind = Kind::Number;
    row.minimum = minimum;
    row.maximum = maximum;
    const int r = addRow(caption, edit, row);
    // Rewrites the text in the form value returns, so 007 becomes 7.
    connect(edit, &QLineEdit::editingFinished, this, [this, r, edit] { edit->setText(value(r)); });
}

// The casts rely on the row's kind matching the widget that the add method created for it.
QString PropertyGrid::value(int row) const {
    const Row& d = rows_.at(row - 1);
    QWidget* w = editor(row);
    switch (d.kind) {
        case Kind::Text:
            return static_cast<QLineEdit*>(w)->text();
        case Kind::Number: {
            const QString t = static_cast<QLineEdit*>(w)->text().trimmed();
            bool ok = false;
            const int v = t.toInt(&ok);
            // With a range of 0 to 6, 9 gives "6" and -1 gives "0"; text that is not an integer
            // gives an empty string.
            return ok ? QString::number(qBound(d.minimum, v, d.maximum)) : QString();
        }
        case Kind::Check:
            return static_cast<QCheckBox*>(w)->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        case Kind::Choice:
            // This is the caption shown; the stored code comes from code().
            return static_cast<QComboBox*>(w)->currentText();
    }
    return {};
}

// Numbers are shown as given and limited only when read. Choice rows ignore the call, as they are
// set through choose or chooseCode.
void PropertyGrid::setValue(int row, const QString& value) {
    QWidget* w = editor(row);
    switch (rows_.at(row - 1).kind) {
        case Kind::Text:
        case Kind::Number:
            static_cast<QLineEdit*>(w)->setText(value);
            break;
        case Kind::Check:
            static_cast<QCheckBox*>(w)->setChecked(value.trimmed() == QLatin1String("1"));
            break;
        case Kind::Choice:
            break;
    }
}

void PropertyGrid::setEntries(int row, const QList<QPair<QString, QString>>& entries) {
    auto* box = static_cast<QComboBox*>(editor(row));
    box->clear();
    for (const auto& [caption, code] : entries) box->addItem(caption, code);
    // A combo box selects its first entry when it is filled, which would pass for a real choice,
    // so the selection is cleared.
    box->setCurrentIndex(-1);
}

int PropertyGrid::position(int row) const { return static_cast<QComboBox*>(editor(row))->currentIndex(); }

QString PropertyGrid::code(int row) const {
    auto* box = static_cast<QComboBox*>(editor(row));
    return box->currentIndex() < 0 ? QString() : box->currentData().toString();
}

// A position outside the list clears the selection; position 0 of an empty list does so too.
void PropertyGrid::choose(int row, int position) {
    auto* box = static_cast<QComboBox*>(editor(row));
    box->setCurrentIndex(position >= 0 && position < box->count() ? position : -1);
}

// An empty or unknown code clears the selection and returns false, which position then reports as
// -1.
bool PropertyGrid::chooseCode(int row, const QString& code) {
    auto* box = static_cast<QComboBox*>(editor(row));
    const int i = code.trimmed().isEmpty() ? -1 : box->findData(code.trimmed());
    box->setCurrentIndex(i);
    return i >= 0;
}

int PropertyGrid::entryCount(int row) const { return static_cast<QComboBox*>(editor(row))->count(); }

void PropertyGrid::setLocked(int row, bool locked) {
    rows_[row - 1].locked = locked;
    applyLock(row);
}

bool PropertyGrid::isLocked(int row) const { return rows_.at(row - 1).locked; }

// The rows' own locks are not touched, so switching this off brings them back as they were.
void PropertyGrid::setReadOnlyAll(bool readOnly) {
    readOnly_ = readOnly;
    for (int r = 1; r <= rows_.size(); ++r) applyLock(r);
}

// A line edit becomes read-only, so its text can still be selected and copied; check and combo
// boxes have no such state here and are disabled.
void PropertyGrid::applyLock(int row) {
    const bool locked = readOnly_ || rows_.at(row - 1).locked;
    QWidget* w = editor(row);
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->setReadOnly(locked);
    else if (w)
        w->setEnabled(!locked);
}

}  // namespace vusksetup
