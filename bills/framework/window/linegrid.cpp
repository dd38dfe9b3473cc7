/*
 * Shows and edits bill lines in a table, with a second table lying over the first columns to keep
 * them in place. Typed text goes from the delegate's editor through the model's setData, which
 * checks it, writes it to the shared BillLines and emits cellEdited. The view decides where the
 * cursor goes: its moves pass through currentChanged, where leaveCell may send the cursor back.
 * Enter and Tab go through advance, which looks for cells that take input. The frozen overlay
 * shares model and selection with its base, so both have one current cell. Lines and columns count
 * from 1 in BillLines and the callbacks, from 0 in Qt indexes.
 */
#include "bills/framework/window/linegrid.h"

#include <QApplication>
#include <QDateEdit>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>

#include "common/msgbox.h"
#include "common/textcheck.h"

namespace bills {

// Only a reference is kept, so the lines have to outlive the model.
LineGridModel::LineGridModel(BillLines& lines, QObject* parent)
    : QAbstractTableModel(parent), lines_(lines) {}

QVariant LineGridModel::data(const QModelIndex& i, int role) const {
    if (!i.isValid()) return {};
    const int row = i.row() + 1, col = i.column() + 1;
    const LineColumnDef* d = lines_.layout().column(col);
    switch (role) {
        case Qt::DisplayRole:
            return lines_.displayText(row, col);
        case Qt::EditRole: {
            const LineCell& c = lines_.cell(row, col);
            // A look-up cell with a code is edited by that code, though it displays displayText.
            // setData compares against the same code, so committing an untouched editor counts as
            // no change.
            return d && d->isLookup() && !c.code.isEmpty() ? c.code : c.text;
        }
        case Qt::ForegroundRole:
            return red_ ? QColor(255, 0, 0) : QColor(0, 0, 0);
        case Qt::BackgroundRole:
            // The lock colour is tested first, so a locked cell keeps it on the current row too.
            if (lines_.isLocked(row, col)) return QColor(244, 244, 217);
            if (row == currentRow_) return QColor(188, 244, 254);
            return QColor(255, 255, 255);
        case Qt::ToolTipRole:
            if (showTip_ && d && d->isLookup()) return lookUpTip();
            return {};
        case Qt::TextAlignmentRole:
            if (d && d->isNumeric() && !d->isLookup()) return int(Qt::AlignRight | Qt::AlignVCenter);
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return {};
    }
}

QString LineGridModel::lookUpTip() {
    return QStringLiteral("请按下拉按钮、F7或点击工具栏中的查看按钮进行选择(可通过代码或名称实现模糊查询)");
}

// Checks run from general to specific, and the first that fails gives the message. Blank text
// passes, so a cell can be emptied, and so does text in a look-up column, which is not checked
// here. For a column of type 7, "100" passes the range test and "100.5" is refused by it.
QString LineGridModel::refusal(int col, const QString& text) const {
    const LineColumnDef* d = lines_.layout().column(col);
    const QString t = text.trimmed();
    if (!d || d->isLookup() || t.isEmpty()) return {};
    if (d->isNumeric()) {
        kv::Decimal v;
        if (!kv::Decimal::tryParse(t, &v))
            return kv::Decimal::isTooLarge(t) ? lines_.tooLargeText() : QStringLiteral("请输入数字");
        if (const QString why = lines_.boundRefusal(d->role, v); !why.isEmpty()) return why;
        if (d->role == RoleDiscount && v > kv::Decimal(1)) return QStringLiteral("请输入0到1之间的数");
        if (d->type == 7 && (v.isNegative() || v > kv::Decimal(100)))
            return QStringLiteral("请输入0到100之间的数");
        if (!lines_.fitsStored(v)) return lines_.tooLargeText();
    }
    return {};
}

// Returns true both for a stored change and for an unchanged text, but only a real change emits
// cellEdited. On a refusal the cell keeps its old content.
bool LineGridModel::setData(const QModelIndex& i, const QVariant& v, int role) {
    if (!i.isValid() || role != Qt::EditRole || readOnly_) return false;
    const int row = i.row() + 1, col = i.column() + 1;
    if (lines_.isLocked(row, col)) return false;
    // Converted before the checks and comparisons, so they see the text that would be stored.
    const QString t = kv::storableText(v.toString());  // the cell shows what the save stores
    if (const QString why = refusal(col, t); !why.isEmpty()) {
        // a figure too large to store is told, as one the line would compute from it is
        if (why == lines_.tooLargeText()) kv::msgBox(why, QMessageBox::Warning);
        return false;
    }
    LineCell& c = lines_.cell(row, col);
    const LineColumnDef* d = lines_.layout().column(col);
    if (d && d->isLookup()) {
        // unchanged: the code the editor offered, or the text the cell holds (an emptied cell whose
        // typed text named no record has no code to match, and is taken empty)
        if ((!c.code.isEmpty() && t == c.code) || t == c.text) return true;
    } else if (t == c.text) {
        return true;
    } else if (d && d->isNumeric() && lines_.changeOverflows(row, col, t)) {
        // a figure the line computes from it would not fit: the typed value is not taken
        kv::msgBox(lines_.tooLargeText(), QMessageBox::Warning);
        return false;
    }
    c.text = t;
    // Emitted after the text is in place, so a handler reads the new value. The row is announced
    // afterwards, which also repaints other cells of it that a handler changed.
    emit cellEdited(row, col);
    rowChanged(row);
    return true;
}

Qt::ItemFlags LineGridModel::flags(const QModelIndex& i) const {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!readOnly_ && !lines_.isLocked(i.row() + 1, i.column() + 1)) f |= Qt::ItemIsEditable;
    return f;
}

QVariant LineGridModel::headerData(int section, Qt::Orientation o, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (o == Qt::Vertical) return section + 1;
    const LineColumnDef* d = lines_.layout().column(section + 1);
    return d ? d->caption : QString();
}

void LineGridModel::setRed(bool red) {
    red_ = red;
    // An empty grid has no valid corner index to announce, so the signal is skipped.
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// The new number is set before either row is announced, since data() compares with it: the old row
// then loses the highlight and the new one gains it. The old row may be gone by now, hence the
// range test.
void LineGridModel::setCurrentRow(int row) {
    const int old = currentRow_;
    currentRow_ = row;
    if (old > 0 && old <= rowCount()) rowChanged(old);
    if (row > 0 && row <= rowCount()) rowChanged(row);
}

// Views drop their current cell and selection on a reset, so a caller that wants the cursor kept
// has to set it again. The frozen overlay copies its sizes again on the same signal.
void LineGridModel::reset() {
    beginResetModel();
    endResetModel();
}

void LineGridModel::rowChanged(int row) {
    if (row >= 1 && row <= rowCount()) emit dataChanged(index(row - 1, 0), index(row - 1, columnCount() - 1));
}

// Only grows. Going from 5 to 8 rows announces the 0-based rows 5 to 7, and the announcement has
// to enclose the change to the lines.
void LineGridModel::growTo(int rows) {
    if (rows <= lines_.rowCount()) return;
    beginInsertRows(QModelIndex(), lines_.rowCount(), rows - 1);
    lines_.setRowCount(rows);
    endInsertRows();
}

LineGridDelegate::LineGridDelegate(LineGridView* view) : QStyledItemDelegate(view), view_(view) {}

QWidget* LineGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& o,
                                        const QModelIndex& i) const {
    const auto* m = qobject_cast<const LineGridModel*>(i.model());
    QWidget* w = QStyledItemDelegate::createEditor(parent, o, i);
    if (auto* e = qobject_cast<QLineEdit*>(w); e && m) {
        // a text the column refuses is not taken: the editor keeps only acceptable input
        const int col = i.column() + 1;
        connect(e, &QLineEdit::textEdited, e, [e, m, col](const QString& t) {
            // The colour is only a warning while typing; setData does the refusing on commit. The
            // editor is the context of the connection, so it ends with the editor.
            e->setStyleSheet(m->refusal(col, t).isEmpty() ? QString() : QStringLiteral("color: red"));
        });
    }
    return w;
}

bool LineGridDelegate::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::FocusOut) {
        // the menu bar or a menu taking the keyboard: what was typed is taken, and the editor stays
        // open for the keyboard to come back to
        const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
        if (auto* editor = qobject_cast<QWidget*>(o);
            editor && (why == Qt::MenuBarFocusReason || why == Qt::PopupFocusReason)) {
            // Only commitData is emitted, without closeEditor, and returning false lets the editor
            // handle the event itself.
            emit commitData(editor);
            return false;
        }
    }
    if (e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        // The keypad flag is masked out so that Enter on the number pad counts as plain. Shift
        // with an arrow is not plain and still selects text in the editor.
        const bool plain = (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && plain) {
            // The base class answers Tab by committing and then closing with EditNextItem, which
            // LineGridView::closeEditor turns into a move.
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            return QStyledItemDelegate::eventFilter(o, &tab);
        }
        const bool arrow = k->key() == Qt::Key_Left || k->key() == Qt::Key_Right || k->key() == Qt::Key_Up ||
                           k->key() == Qt::Key_Down;
        auto* editor = qobject_cast<QWidget*>(o);
        if (arrow && plain && editor && view_ && !view_->editsInside()) {
            view_->leaveEditorByArrow(editor, k->key());
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(o, e);
}

LineGridView::LineGridView(QWidget* parent) : QTableView(parent) {
    setItemDelegate(new LineGridDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    // a cell is edited by typing (which replaces its value), F2 or a double click; moving onto a
    // cell opens no editor, so the arrows move between cells
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::DoubleClicked);
}

bool LineGridView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // a double click on a cell the cursor was refused (a line below one without an item) edits nothing
    if (trigger == DoubleClicked && index != currentIndex()) return false;
    // Kept in editsInside_ only once the editor is open, so a refused attempt does not change how
    // an open editor treats the arrows.
    const bool inside = trigger == EditKeyPressed || trigger == DoubleClicked;
    // the double click is not handed on: it would select the word under the mouse
    if (!QTableView::edit(index, trigger, trigger == DoubleClicked ? nullptr : event)) return false;
    editsInside_ = inside;
    // Qt selects the whole text of a new editor. Moving to the end without a selection lets typing
    // add to the value instead of replacing it.
    if (auto* e = qobject_cast<QLineEdit*>(indexWidget(index)); e && inside) e->end(false);
    return true;
}

// The order matters: the value is in the model and the editor closed before the key reaches the
// view, so leaveCell sees the new value. NoHint keeps closeEditor from making a move of its own.
void LineGridView::leaveEditorByArrow(QWidget* editor, int key) {
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    QKeyEvent arrow(QEvent::KeyPress, key, Qt::NoModifier);
    keyPressEvent(&arrow);
}

void LineGridView::setCurrentQuietly(const QModelIndex& i) {
    quiet_ = true;
    setCurrentIndex(i);
    quiet_ = false;
}

void LineGridView::commitEditor() {
    // The overlay has its own editing state, so it is asked first, before the early return for
    // this view.
    if (frozenView) frozenView->commitEditor();
    if (state() != QAbstractItemView::EditingState) return;
    // The editor is found through the keyboard focus, and only a widget inside this view is taken.
    QWidget* ed = QApplication::focusWidget();
    if (ed && isAncestorOf(ed)) {
        commitData(ed);
        closeEditor(ed, QAbstractItemDelegate::NoHint);
    }
}

// Runs when the cursor has already moved, so a refusal means moving it back. Going from index row
// 0, column 2 to row 1, column 0 calls leaveCell(3, 1, 1, 2). The way back is quiet, as otherwise
// it would ask leaveCell again.
void LineGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (quiet_ || !leaveCell || !previous.isValid() || !current.isValid()) return;
    if (leaveCell(previous.column() + 1, previous.row() + 1, current.column() + 1, current.row() + 1)) {
        setCurrentQuietly(previous);  // refused: back to the cell that was left
        return;
    }
    // an item accepted on the way may have locked the cell reached: on to the next one
    if (advancing_ != 0 && movesThroughEditableCells() && !(current.flags() & Qt::ItemIsEditable)) {
        const QModelIndex next = editableCell(current, advancing_ > 0);
        // This enters currentChanged again with advancing_ still set, so several locked cells in a
        // row are passed over, with leaveCell asked at each step.
        if (next.isValid()) setCurrentIndex(next);
    }
}

void LineGridView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) {
    // the highlight is the cursor's: a click on a cell it was refused leaves both where they were
    const QModelIndex current = currentIndex();
    // Qt selects the clicked cell even after currentChanged has put the cursor back. When the
    // rectangle's centre is not on the current cell, the current cell is selected instead.
    if (current.isValid() && indexAt(rect.center()) != current) {
        selectionModel()->select(current, QItemSelectionModel::ClearAndSelect);
        return;
    }
    QTableView::setSelection(rect, flags);
}

bool LineGridView::movesThroughEditableCells() const {
    const auto* m = qobject_cast<const LineGridModel*>(model());
    return m && !m->readOnly();
}

// Steps cell by cell, changing line at either end. With 3 columns, forward from (0, 2) gives (1,
// 0), and backward from (1, 0) gives (0, 2). It does not wrap from the last line to the first, and
// the count of rows times columns bounds the search.
QModelIndex LineGridView::editableCell(const QModelIndex& from, bool forward) const {
    const QAbstractItemModel* m = model();
    if (!m) return {};
    // The overlay hides the columns that are not frozen, so visibility is asked of the base grid.
    // That lets Tab in the overlay go on into the columns beside it.
    const QTableView* shown = baseView ? baseView : this;
    const int rows = m->rowCount(), cols = m->columnCount();
    int r = from.isValid() ? from.row() : 0;
    // Column -1 makes the first step land on cell (0, 0), so that cell is tested too.
    int c = from.isValid() ? from.column() : -1;
    if (!from.isValid() && !forward) return {};
    for (qint64 n = qint64(rows) * cols; n > 0; --n) {
        c += forward ? 1 : -1;
        if (c >= cols) {
            c = 0;
            ++r;
        } else if (c < 0) {
            c = cols - 1;
            --r;
        }
        if (r < 0 || r >= rows) return {};
        const QModelIndex i = m->index(r, c);
        if (!shown->isColumnHidden(c) && (i.flags() & Qt::ItemIsEditable)) return i;
    }
    return {};
}

// Next and previous give an invalid index when no editable cell is left; the other moves, such as
// the arrows, stay with QTableView and can reach locked cells.
QModelIndex LineGridView::moveCursor(CursorAction a, Qt::KeyboardModifiers m) {
    if ((a == MoveNext || a == MovePrevious) && movesThroughEditableCells())
        return editableCell(currentIndex(), a == MoveNext);
    return QTableView::moveCursor(a, m);
}

void LineGridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    editsInside_ = false;
    // Tab and Enter from an editor move on without opening the next cell's editor
    if (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem) {
        // Closed with NoHint because the base class would otherwise move and open the next editor
        // itself. The delegate has committed by now, so leaveCell sees the typed value.
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        if (movesThroughEditableCells()) {
            advance(hint == QAbstractItemDelegate::EditNextItem);
        } else {
            const QModelIndex next =
                moveCursor(hint == QAbstractItemDelegate::EditNextItem ? MoveNext : MovePrevious, {});
            if (next.isValid()) setCurrentIndex(next);
        }
        return;
    }
    QTableView::closeEditor(editor, hint);
}

void LineGridView::advance(bool forward) {
    const QModelIndex next = editableCell(currentIndex(), forward);
    if (!next.isValid()) return;
    // Set only around this one move, so a click or an arrow onto a locked cell stays there and is
    // not carried further.
    advancing_ = forward ? 1 : -1;
    setCurrentIndex(next);
    advancing_ = 0;
}

void LineGridView::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F7 && lookUp) {
        lookUp(currentIndex().column() + 1);
        return;
    }
    // Enter on a cell that is not being edited moves on as Tab does
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
        (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && movesThroughEditableCells()) {
        // On the last editable cell this does nothing and the key counts as handled, so Enter
        // keeps the focus in the grid, unlike Tab below.
        advance(true);
        return;
    }
    // Delete or Backspace clears the cell, as in a spreadsheet
    if ((e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace) && e->modifiers() == Qt::NoModifier &&
        state() != EditingState && currentIndex().isValid() && edit(currentIndex(), AnyKeyPressed, e))
        return;
    if ((e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) && movesThroughEditableCells()) {
        const bool forward = e->key() == Qt::Key_Tab && !(e->modifiers() & Qt::ShiftModifier);
        if (!editableCell(currentIndex(), forward).isValid()) {
            e->ignore();  // past the last cell: the focus moves on
            return;
        }
        advance(forward);
        return;
    }
    QTableView::keyPressEvent(e);
}

// Only a Tab-type focus change jumps, which includes focusNextChild as HeadEdit calls it on Enter.
// A click or a returning window leaves the cursor alone, and so does the overlay.
void LineGridView::focusInEvent(QFocusEvent* e) {
    QTableView::focusInEvent(e);
    if (e->reason() != Qt::TabFocusReason || baseView || !movesThroughEditableCells()) return;
    const QModelIndex first = editableCell({}, true);
    if (first.isValid() && first != currentIndex()) setCurrentIndex(first);
}

FrozenColumns::FrozenColumns(QTableView* base, QTableView* overlay)
    : QObject(base), base_(base), overlay_(overlay) {
    overlay_->setParent(base_);
    overlay_->setModel(base_->model());
    // Has to follow setModel, which gives the view a new selection model of its own. Sharing the
    // base's makes the current cell and the highlight the same in both views.
    overlay_->setSelectionModel(base_->selectionModel());
    overlay_->setFocusPolicy(base_->focusPolicy());
    overlay_->verticalHeader()->hide();
    overlay_->horizontalHeader()->setVisible(base_->horizontalHeader()->isVisible());
    overlay_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    overlay_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    overlay_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    overlay_->setFrameShape(QFrame::NoFrame);
    overlay_->setStyleSheet(QStringLiteral("QTableView { border-right: 1px solid gray; }"));
    overlay_->hide();
    // columns slide beneath the overlay instead of jumping a whole column
    base_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Both scroll bars must count in the same unit, rows or pixels, because their values are
    // copied across below.
    overlay_->setVerticalScrollMode(base_->verticalScrollMode());
    // Linked both ways so that scrolling over either view moves both. It cannot loop, since a
    // scroll bar emits valueChanged only when its value differs.
    connect(base_->verticalScrollBar(), &QScrollBar::valueChanged, overlay_->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(overlay_->verticalScrollBar(), &QScrollBar::valueChanged, base_->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(base_->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { sync(); });
    connect(base_->verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int i, int, int h) { overlay_->setRowHeight(i, h); });
    connect(base_->model(), &QAbstractItemModel::modelReset, this, [this] { sync(); });
    connect(base_->model(), &QAbstractItemModel::rowsInserted, this, [this] { sync(); });
    base_->installEventFilter(this);
}

void FrozenColumns::setCount(int n) {
    count_ = qMax(0, n);
    sync();
}

void FrozenColumns::sync() {
    const int cols = base_->model() ? base_->model()->columnCount() : 0;
    for (int c = 0; c < cols; ++c) {
        // Column numbers are the same in both views, so freezing only hides the rest: with a count
        // of 2, columns 0 and 1 show unless the base hides them.
        overlay_->setColumnHidden(c, c >= count_ || base_->isColumnHidden(c));
        overlay_->setColumnWidth(c, base_->columnWidth(c));
    }
    const int rows = base_->model() ? base_->model()->rowCount() : 0;
    for (int r = 0; r < rows; ++r) overlay_->setRowHeight(r, base_->rowHeight(r));
    // Set after the row heights, which determine how far the overlay can scroll.
    overlay_->verticalScrollBar()->setValue(base_->verticalScrollBar()->value());
    place();
}

// Covers the frozen columns and their header but leaves the base's row numbers visible. With a
// frame of 1, row numbers 30 wide and columns of 40 and 80, the overlay starts at 31 and is 120
// wide. If no frozen column is visible, it is hidden.
void FrozenColumns::place() {
    int width = 0;
    for (int c = 0; c < count_; ++c)
        if (!base_->isColumnHidden(c)) width += base_->columnWidth(c);
    if (count_ <= 0 || width <= 0) {
        overlay_->hide();
        return;
    }
    const int x = base_->verticalHeader()->isVisible() ? base_->verticalHeader()->width() : 0;
    const int header = base_->horizontalHeader()->isVisible() ? base_->horizontalHeader()->height() : 0;
    overlay_->setGeometry(base_->frameWidth() + x, base_->frameWidth(), width,
                          base_->viewport()->height() + header);
    overlay_->show();
    overlay_->raise();
}

bool FrozenColumns::eventFilter(QObject* o, QEvent* e) {
    if (o == base_ && (e->type() == QEvent::Resize || e->type() == QEvent::Show)) place();
    return QObject::eventFilter(o, e);
}

}  // namespace bills
