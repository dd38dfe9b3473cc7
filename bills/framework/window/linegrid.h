#pragma once

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>

#include "bills/framework/billlines.h"

namespace bills {

// The line grid's model over BillLines: view column i is line column i + 1.
class LineGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    LineGridModel(BillLines& lines, QObject* parent = nullptr);

    int rowCount(const QModelIndex& = {}) const override { return lines_.rowCount(); }
    int columnCount(const QModelIndex& = {}) const override { return lines_.columnCount(); }
    QVariant data(const QModelIndex& i, int role) const override;
    bool setData(const QModelIndex& i, const QVariant& v, int role) override;
    Qt::ItemFlags flags(const QModelIndex& i) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

    void setReadOnly(bool ro) { readOnly_ = ro; }
    // The look-up hint over look-up cells.
    void setShowTip(bool on) { showTip_ = on; }
    static QString lookUpTip();
    bool readOnly() const { return readOnly_; }
    void setRed(bool red);
    void setCurrentRow(int row);  // 1-based, 0 none
    // The lines changed outside the model (load, row commands, formulas).
    void reset();
    void rowChanged(int row);
    // Adds blank rows at the end up to `rows`.
    void growTo(int rows);

    // Why a typed text is refused by its column; empty when accepted.
    QString refusal(int col, const QString& text) const;

signals:
    // The user changed cell (row, col), 1-based.
    void cellEdited(int row, int col);

private:
    BillLines& lines_;
    bool readOnly_ = false;
    bool red_ = false;
    bool showTip_ = true;
    int currentRow_ = 0;
};

class LineGridView;

class LineGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit LineGridDelegate(LineGridView* view);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& o,
                          const QModelIndex& i) const override;

protected:
    // Enter in a cell's editor commits the cell and moves on, as Tab does; so do the arrows in an
    // editor that typing opened.
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    LineGridView* view_;
};

// The line grid: tells the window before the current cell moves (it may refuse the move) and
// hands F7 to it. Enter and Tab move through the cells a user can type into, line by line. As in
// a spreadsheet, the arrows move between cells, typing replaces a cell's value and Delete or
// Backspace clears it; F2 or a double click edits inside the value, where the left and right arrows
// move the cursor.
class LineGridView : public QTableView {
    Q_OBJECT
public:
    explicit LineGridView(QWidget* parent = nullptr);
    // (col, row, newCol, newRow), 1-based; returns true to refuse the move.
    std::function<bool(int, int, int, int)> leaveCell;
    std::function<void(int col)> lookUp;
    // Moves the current cell without the leave handling.
    void setCurrentQuietly(const QModelIndex& i);
    // Puts the text of an open editor into the model and closes the editor.
    void commitEditor();
    // The overlay showing the frozen leading columns, whose editor is committed as well.
    LineGridView* frozenView = nullptr;
    // For the overlay: the grid it lies on, whose columns it moves through.
    LineGridView* baseView = nullptr;

    // The next (or previous) cell after `from` that is shown and can be typed into, in line order:
    // the rest of the line, then the following lines. An invalid `from` gives the first such cell
    // of line 1. Invalid when there is none.
    QModelIndex editableCell(const QModelIndex& from, bool forward) const;

    // True while the open editor was opened to edit inside its value (F2, a double click).
    bool editsInside() const { return editsInside_; }
    // Commits and closes `editor`, then moves the current cell as the arrow `key` does.
    void leaveEditorByArrow(QWidget* editor, int key);

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* e) override;
    QModelIndex moveCursor(CursorAction a, Qt::KeyboardModifiers m) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    // Coming in with Tab or Enter from the header: the first cell of line 1.
    void focusInEvent(QFocusEvent* e) override;

private:
    // Tab and Enter move through editable cells unless the whole grid is read-only.
    bool movesThroughEditableCells() const;
    // Moves the cursor on with the leave handling; a cell locked by what the move accepted
    // (an item's kind) is passed over as well.
    void advance(bool forward);
    bool quiet_ = false;
    bool editsInside_ = false;
    int advancing_ = 0;  // +1 or -1 while Tab or Enter moves the cursor
};

// Frozen leading columns: an overlay view over the first columns of `base`, sharing its model
// and selection; the other columns scroll beneath it.
class FrozenColumns : public QObject {
    Q_OBJECT
public:
    // Takes `overlay` as a child of `base`; call after the base has its model.
    FrozenColumns(QTableView* base, QTableView* overlay);
    // 0 unfreezes.
    void setCount(int n);
    int count() const { return count_; }
    QTableView* overlay() const { return overlay_; }
    // Widths, hidden columns and row heights copied from the base again.
    void sync();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void place();
    QTableView* base_;
    QTableView* overlay_;
    int count_ = 0;
};

}  // namespace bills
