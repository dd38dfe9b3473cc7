#pragma once

#include <QMap>
#include <QString>

#include "common/decimal.h"

class QAction;
class QHBoxLayout;
class QKeyEvent;

class QDateEdit;
class QLabel;
class QSize;
class QStandardItemModel;
class QTableView;
class QVBoxLayout;
class QWidget;

namespace bills {

class BillLayout;
class HeadEdit;
class LineGridView;
struct HeaderFieldDef;

// Enter or Return with no modifier but the keypad's: the key that moves on as Tab does.
bool isPlainEnter(const QKeyEvent* k);

// The strip above a bill's header fields that the bill window and the read-only viewer both show:
// the title with the red and audited stamps, then the bill number and the date.
struct BillHeadStrip {
    enum class Look {
        Entry,  // the bill window: the number, then the date with its calendar
        View,   // the viewer: a larger title, the date first and read-only, the number on the right
    };

    QLabel* title = nullptr;
    QLabel* redStamp = nullptr;
    QLabel* checkStamp = nullptr;
    HeadEdit* billNo = nullptr;
    QDateEdit* date = nullptr;

    // Adds both rows to `root`, the widgets owned by `owner`; the stamps start hidden. An empty
    // `dateCaption` is "日期：".
    static BillHeadStrip add(QWidget* owner, QVBoxLayout* root, Look look, const QString& dateCaption = {});
};

// Gives the audit command of a bill window (or the viewer) its key, named in its tooltip. Ctrl+S saves
// there, F7 looks up and F2 edits a cell: F9 is free.
void setAuditKey(QAction* check);

// A read-only field of the window's own (bill number, operator, checker).
HeadEdit* newFixedField(QWidget* owner, const QString& name, const QString& caption);

// A header field of the layout, placed in `area`; look-up, read-only state and signals are the caller's.
HeadEdit* newHeaderField(QWidget* area, const HeaderFieldDef& h);
// Makes `area` tall enough for its fields.
void fitHeaderArea(QWidget* area, const QMap<int, HeadEdit*>& fields);

// The one-row totals grid under the lines, labelled 合计; its model is the grid's.
QTableView* newTotalsGrid(QWidget* owner);
// The row holding the totals under the lines: they end where the lines' columns end, left of the
// lines' vertical scroll bar while it shows, so both scroll alike up to the last column.
QHBoxLayout* newTotalsRow(QWidget* owner, LineGridView* grid, QTableView* totals);
// Sizes the layout's columns in both grids, gives both one row-header width (wide enough for 合计)
// and keeps the totals under their columns as the lines' columns are resized or scrolled.
void alignTotals(LineGridView* grid, QTableView* totals, const BillLayout& layout);
// Widens the text columns (source bill numbers, codes, names, dates) of the filled lines to their
// widest text, up to the bound for texts; the totals follow.
void widenTextColumns(LineGridView* grid, const BillLayout& layout);
// Widens the figure columns to their figures over the first `rows` lines and to their totals, so
// that neither is cut short; the totals follow the lines' columns.
void widenFigureColumns(LineGridView* grid, QTableView* totals, const BillLayout& layout, int rows);
// The size a bill window opens at: wide enough for every shown column of its lines and for its
// header fields, at least `least`, within the free area of the window's screen.
QSize openingSize(QWidget* window, LineGridView* grid, QWidget* headerArea, const QSize& least);
// Writes the column totals, right-aligned with each column's decimals; columns without a total are
// left empty.
void showTotals(QStandardItemModel* model, const BillLayout& layout, const QMap<int, kv::Decimal>& totals);

}  // namespace bills
