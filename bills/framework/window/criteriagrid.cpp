/*
 * Shows query conditions as a table, one per row, and keeps hidden columns in step with the
 * visible choices. Editing goes through a delegate that picks the editor by column and by the
 * row's field type, and hands combo box and date results to the grid's own methods, which also
 * fill the hidden cells. rows() and setRows() carry the conditions out and back in. Moves by
 * mouse, keyboard or code pass one check that can hold the user until the rows above are complete.
 * Methods taking a row from outside count from 1, the cell helpers from 0.
 */
#include "bills/framework/window/criteriagrid.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QStyledItemDelegate>

#include "common/msgbox.h"
#include "ui/datebox.h"

namespace bills {

namespace {

// Chooses and reads the editors. Combo box and date results go through CriteriaGrid, because a
// choice in one cell changes others in its row; plain text is written straight to the model.
class CriteriaDelegate : public QStyledItemDelegate {
public:
    // The grid is also the QObject parent, so it deletes the delegate and g_ stays valid for the
    // delegate's life.
    explicit CriteriaDelegate(CriteriaGrid* g) : QStyledItemDelegate(g), g_(g) {}

    // Returning nullptr leaves the cell without an editor, which is how cells that make no sense
    // yet are kept closed.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        const int row = index.row(), col = index.column();
        // Read from the row's hidden type cell. A row without a field has empty text there, which
        // toInt() turns into 0.
        const int type = index.model()->index(row, CriteriaGrid::cType).data().toString().toInt();
        if (col == CriteriaGrid::cJoin) {
            // The first condition has nothing before it to be joined to; setJoin() keeps the same
            // rule.
            if (row == 0) return nullptr;
            auto* c = new QComboBox(parent);
            c->addItems({QString(), QStringLiteral("与"), QStringLiteral("或")});
            return c;
        }
        if (col == CriteriaGrid::cCaption) {
            auto* c = new QComboBox(parent);
            // This entry takes position 0, so the fields start at 1 and the combo box index can go
            // to chooseField() unchanged: index 2 is the second field.
            c->addItem(QStringLiteral("无"));
            for (const QueryField& f : g_->fields()) c->addItem(f.caption);
            return c;
        }
        if (col == CriteriaGrid::cWord) {
            // Comparison words exist here for types 1 to 3, so a field must be chosen before its
            // comparison.
            if (type < 1 || type > 3) return nullptr;
            auto* c = new QComboBox(parent);
            c->addItems(comparisonWords(type));
            return c;
        }
        // Tested before the class below, so a date field gets the calendar even if it has a class.
        if (col == CriteriaGrid::cValue && type == 3) {
            auto* d = new kv::DateBox(parent);
            d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
            d->setCalendarPopup(true);
            return d;
        }
        if (col == CriteriaGrid::cValue &&
            index.model()->index(row, CriteriaGrid::cClass).data().toString().toInt() != 0) {
            // the value of a field with a class: typed, or picked with the button
            auto* e = new QLineEdit(parent);
            QAction* look =
                e->addAction(e->style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
            look->setObjectName(QStringLiteral("lookup"));
            // The editor is the connection's context, so the connection ends with it. The captured
            // row counts from 0 and pickValue() from 1.
            connect(look, &QAction::triggered, e, [this, row] { g_->pickValue(row + 1); });
            return e;
        }
        if (col == CriteriaGrid::cValue) return QStyledItemDelegate::createEditor(parent, option, index);
        return nullptr;
    }

    // Text that an editor cannot show falls back to a default: a combo box goes to its first
    // entry, so an empty caption shows as 无, and a date editor goes to today.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        const QString text = index.data().toString();
        if (auto* c = qobject_cast<QComboBox*>(editor)) {
            const int i = c->findText(text);
            c->setCurrentIndex(i < 0 ? 0 : i);
        } else if (auto* d = qobject_cast<QDateEdit*>(editor)) {
            // An impossible date such as 2024-02-30 parses as invalid and so opens as today.
            const QDate date = QDate::fromString(text, Qt::ISODate);
            d->setDate(date.isValid() ? date : QDate::currentDate());
        } else {
            QStyledItemDelegate::setEditorData(editor, index);
        }
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        const int row = index.row() + 1;
        if (auto* c = qobject_cast<QComboBox*>(editor)) {
            if (index.column() == CriteriaGrid::cCaption) {
                // Acts on a real change alone. chooseField() clears the comparison and may reset
                // the value, so closing the editor on the same caption would otherwise wipe the
                // rest of the row.
                if (c->currentText() != index.data().toString()) g_->chooseField(row, c->currentIndex());
            } else if (index.column() == CriteriaGrid::cWord) {
                g_->chooseWord(row, c->currentText());
            } else {
                g_->setJoin(row, c->currentText());
            }
        } else if (auto* d = qobject_cast<QDateEdit*>(editor)) {
            // Stored as ISO text, the form setEditorData() parses when the cell is opened again.
            g_->setValue(row, d->date().toString(Qt::ISODate));
        } else {
            QStyledItemDelegate::setModelData(editor, model, index);
        }
    }

private:
    CriteriaGrid* g_;
};

}  // namespace

// The ten labels follow the order of the column constants, so a new column means changing both,
// and the loops that run to 10 or 8 as well.
CriteriaGrid::CriteriaGrid(QWidget* parent) : QTableWidget(kRows, 10, parent) {
    setObjectName(QStringLiteral("fps1"));
    setHorizontalHeaderLabels({QStringLiteral("逻辑"), QStringLiteral("名称"), QStringLiteral("字段名称"),
                               QStringLiteral("字段类型"), QStringLiteral("比较关系"),
                               QStringLiteral("比较关系的值"), QStringLiteral("数值"),
                               QStringLiteral("FIntemClassId"), QStringLiteral("取代码或名称"),
                               QStringLiteral("核算项目或基础资料")});
    // These columns hold what the chosen field and comparison stand for. They are filled by code
    // and stay out of the user's sight.
    for (int c : {cField, cType, cOp, cClass, cNumberName, cClassKind}) setColumnHidden(c, true);
    setItemDelegate(new CriteriaDelegate(this));
    // With every trigger on, a cell opens its editor as soon as it becomes current, without a
    // double click.
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    setColumnWidth(cCaption, 160);
    setColumnWidth(cWord, 100);
    horizontalHeader()->setStretchLastSection(false);
    setColumnWidth(cValue, 200);
}

// A cell with no item yet reads as empty text, so callers need no null test.
QString CriteriaGrid::cellText(int row0, int col) const {
    const QTableWidgetItem* it = item(row0, col);
    return it ? it->text() : QString();
}

// Creates the item on first use; the table owns it after setItem().
void CriteriaGrid::setCellText(int row0, int col, const QString& text) {
    QTableWidgetItem* it = item(row0, col);
    if (!it) {
        it = new QTableWidgetItem;
        setItem(row0, col, it);
    }
    it->setText(text);
}

// Rows already in the grid are not touched. Call this before setRows(), which looks up its fields
// in this list.
void CriteriaGrid::setFields(QList<QueryField> fields) { fields_ = std::move(fields); }

// Returns kRows rows, with blank ones included as empty cells, so positions match the grid.
QList<CriteriaRow> CriteriaGrid::rows() const {
    QList<CriteriaRow> out;
    for (int r = 0; r < kRows; ++r) {
        CriteriaRow row;
        for (int c = 0; c < 10; ++c) row.cells[c] = cellText(r, c);
        out << row;
    }
    return out;
}

// Replaces the whole content; rows beyond kRows are dropped. The first eight cells are copied as
// given, and the last two stay empty unless the row's field is found in fields_.
void CriteriaGrid::setRows(const QList<CriteriaRow>& rows) {
    clearCriteria();
    for (int r = 0; r < kRows && r < rows.size(); ++r) {
        for (int c = 0; c < 8; ++c) setCellText(r, c, rows[r].cells[c]);
        // a restored row takes its field's type, class and flags again
        if (const QueryField* f = ConditionBuilder(fields_).field(rows[r].at(3))) {
            setCellText(r, cType, QString::number(f->numType));
            setCellText(r, cClass, QString::number(f->classId));
            setCellText(r, cNumberName, QString::number(f->numberName));
            setCellText(r, cClassKind, QString::number(f->classKind));
        }
    }
}

void CriteriaGrid::clearCriteria() {
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < 10; ++c) setCellText(r, c, QString());
    // Row 0 is never below the row being left, so this move passes mayMoveTo() even though the
    // rows have just been emptied.
    setCurrentCell(0, cCaption);
}

// Sets a row's field by its position in the caption list, where 0 is 无 and 1 is fields_[0]. A row
// outside the grid is ignored.
void CriteriaGrid::chooseField(int row, int fieldIndex) {
    const int r = row - 1;
    if (r < 0 || r >= kRows) return;
    // The words and operators on offer depend on the field's type, so the old pair must go before
    // the new type comes in.
    setCellText(r, cWord, QString());
    setCellText(r, cOp, QString());
    if (fieldIndex <= 0 || fieldIndex > fields_.size()) {
        // Choosing 无 empties the caption; an index outside the list keeps it. Both clear the
        // hidden field data, after which the row has type 0 and offers no comparison.
        setCellText(r, cCaption, fieldIndex == 0 ? QString() : cellText(r, cCaption));
        for (int c : {cField, cType, cClass, cNumberName, cClassKind}) setCellText(r, c, QString());
        return;
    }
    const QueryField& f = fields_[fieldIndex - 1];
    setCellText(r, cCaption, f.caption);
    setCellText(r, cField, f.fieldName);
    setCellText(r, cType, QString::number(f.numType));
    setCellText(r, cClass, QString::number(f.classId));
    setCellText(r, cNumberName, QString::number(f.numberName));
    setCellText(r, cClassKind, QString::number(f.classKind));
    // Each of the three types gets its own starting value: "0", empty text or today's date.
    // Another type keeps what the cell held.
    if (f.numType == 1) setCellText(r, cValue, QStringLiteral("0"));
    if (f.numType == 2) setCellText(r, cValue, QString());
    if (f.numType == 3) setCellText(r, cValue, QDate::currentDate().toString(Qt::ISODate));
}

// Sets the word shown and its operator together. The two lists are parallel, so the position of
// the word for the row's type also finds the operator. A word unknown to that type empties both
// cells.
void CriteriaGrid::chooseWord(int row, const QString& word) {
    const int r = row - 1;
    if (r < 0 || r >= kRows) return;
    const int type = cellText(r, cType).toInt();
    const qsizetype i = comparisonWords(type).indexOf(word);
    setCellText(r, cWord, i < 0 ? QString() : word);
    setCellText(r, cOp, i < 0 ? QString() : comparisonOperators(type)[i]);
}

// Rows count from 1 and the first takes no join word, so row 1 is ignored like a row outside the
// grid.
void CriteriaGrid::setJoin(int row, const QString& word) {
    if (row >= 2 && row <= kRows) setCellText(row - 1, cJoin, word);
}

void CriteriaGrid::setValue(int row, const QString& value) {
    if (row >= 1 && row <= kRows) setCellText(row - 1, cValue, value);
}

// Fills the value cell through lookupValue. False means that nothing was picked because the row,
// the callback or the class is missing, or because of a database error. A cancelled pick returns
// true.
bool CriteriaGrid::pickValue(int row) {
    const int r = row - 1;
    if (r < 0 || r >= kRows || !lookupValue) return false;
    // the row's own class, flag and class kind: several fields may share a column
    QueryField f;
    f.caption = cellText(r, cCaption);
    f.fieldName = cellText(r, cField);
    f.numType = cellText(r, cType).toInt();
    f.classId = cellText(r, cClass).trimmed().toInt();
    f.numberName = cellText(r, cNumberName).trimmed().toInt();
    f.classKind = cellText(r, cClassKind).trimmed().toInt();
    if (f.classId == 0) return false;
    try {
        const std::optional<QString> picked = lookupValue(f);
        // On cancel the flag decides: with it the old value stays, without it the cell is emptied
        // below.
        if (!picked && keepOnCancel_) return true;
        const QString v = picked.value_or(QString());
        setCellText(r, cValue, v);
        // an editor still open on the cell would write its old text back when it closes
        if (auto* e = qobject_cast<QLineEdit*>(indexWidget(model()->index(r, cValue)))) e->setText(v);
        return true;
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text(), QMessageBox::Critical);
        return false;
    }
}

// Rows count from 0 here. Moving up or within a row is free. Moving down requires a caption and a
// comparison in each row above the target, plus a join word from the second row on. Going from row
// 0 to row 2 tests rows 0 and 1. An empty value does not hold the user back.
bool CriteriaGrid::mayMoveTo(int fromRow, int toRow) const {
    if (!checkLeave_ || toRow <= fromRow) return true;
    for (int r = 0; r < toRow && r < kRows; ++r) {
        if (r > 0 && cellText(r, cJoin).trimmed().isEmpty()) return false;
        if (cellText(r, cCaption).trimmed().isEmpty() || cellText(r, cWord).trimmed().isEmpty()) return false;
    }
    return true;
}

// Catches moves that reach the table by a way other than the mouse and cursor overrides below,
// such as a call from code.
void CriteriaGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableWidget::currentChanged(current, previous);
    if (reverting_ || !previous.isValid() || !current.isValid()) return;
    if (!mayMoveTo(previous.row(), current.row())) {
        reverting_ = true;  // refused without a message: back to the cell that was left
        // This calls currentChanged() again before it returns; reverting_ makes that inner call
        // stop after the base class has done its part.
        setCurrentIndex(previous);
        reverting_ = false;
    }
}

// F7 on the value column does the same as the lookup button. The key is accepted in the other
// columns too, so it does not reach the table.
void CriteriaGrid::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F7) {
        if (currentColumn() == cValue) pickValue(currentRow() + 1);
        e->accept();
        return;
    }
    QTableWidget::keyPressEvent(e);
}

// A refused press is swallowed before the base class sees it, so neither the selection nor an
// editor changes.
void CriteriaGrid::mousePressEvent(QMouseEvent* e) {
    const QModelIndex target = indexAt(e->position().toPoint());
    if (target.isValid() && currentIndex().isValid() && !mayMoveTo(currentRow(), target.row())) {
        e->accept();
        return;
    }
    QTableWidget::mousePressEvent(e);
}

// Keyboard navigation asks here for its target. Answering with the current index leaves the cursor
// where it is, so a refused move does not first jump and then come back.
QModelIndex CriteriaGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex next = QTableWidget::moveCursor(action, modifiers);
    if (next.isValid() && currentIndex().isValid() && !mayMoveTo(currentRow(), next.row()))
        return currentIndex();
    return next;
}

}  // namespace bills
