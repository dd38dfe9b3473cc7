#include "ui/columnwidths.h"

#include <QAbstractItemDelegate>
#include <QSet>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <algorithm>

namespace kvui {

namespace {
constexpr int kRowsLookedAt = 1000;
}

namespace {

// Widens each of `columns` to the widest of its cells that `measured` lets through.
template <typename Measured>
void widen(QTableView* grid, const QList<int>& columns, int cap, int rowsLookedAt, Measured measured) {
    const QAbstractItemModel* model = grid->model();
    if (!model) return;
    QStyleOptionViewItem option;
    option.initFrom(grid);
    const int rows = std::min(model->rowCount(), rowsLookedAt < 0 ? kRowsLookedAt : rowsLookedAt);
    // the grid line takes a pixel of the section
    const int line = grid->showGrid() ? 1 : 0;
    for (int c : columns) {
        if (c < 0 || c >= model->columnCount() || grid->isColumnHidden(c)) continue;
        int needed = 0;
        for (int r = 0; r < rows; ++r) {
            const QModelIndex i = model->index(r, c);
            if (!measured(i)) continue;
            needed = std::max(needed, grid->itemDelegateForIndex(i)->sizeHint(option, i).width() + line);
        }
        if (cap > 0) needed = std::min(needed, cap);
        if (needed > grid->columnWidth(c)) grid->setColumnWidth(c, needed);
    }
}

}  // namespace

void widenToContents(QTableView* grid, const QList<int>& columns, int cap, int rowsLookedAt) {
    widen(grid, columns, cap, rowsLookedAt, [](const QModelIndex&) { return true; });
}

void widenToTexts(QTableView* grid, const QList<int>& columns, int cap) {
    // laying a text out is what costs: a text met before in the column is as wide again
    QSet<QString> seen;
    int column = -1;
    widen(grid, columns, cap, -1, [&](const QModelIndex& i) {
        if (i.column() != column) {
            seen.clear();
            column = i.column();
        }
        const QString text = i.data().toString();
        if (seen.contains(text)) return false;
        seen.insert(text);
        return true;
    });
}

}  // namespace kvui
