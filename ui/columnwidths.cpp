#include "ui/columnwidths.h"

#include <QAbstractItemDelegate>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <algorithm>

namespace kvui {

namespace {
constexpr int kRowsLookedAt = 1000;
}

void widenToContents(QTableView* grid, const QList<int>& columns, int cap, int rowsLookedAt) {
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
            needed = std::max(needed, grid->itemDelegateForIndex(i)->sizeHint(option, i).width() + line);
        }
        if (cap > 0) needed = std::min(needed, cap);
        if (needed > grid->columnWidth(c)) grid->setColumnWidth(c, needed);
    }
}

}  // namespace kvui
