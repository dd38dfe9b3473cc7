#include "ui/columnwidths.h"

#include <QAbstractItemDelegate>
#include <QFontMetrics>
#include <QHash>
#include <QSet>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <algorithm>
#include <functional>
#include <numeric>
#include <vector>

namespace kvui {

namespace {
constexpr int kRowsLookedAt = 1000;

// Widens each of `columns` that is shown to the widest of the cells that `rowsOf` names in it.
void widen(QTableView* grid, const QList<int>& columns, int cap,
           const std::function<std::vector<int>(int column)>& rowsOf) {
    const QAbstractItemModel* model = grid->model();
    if (!model) return;
    QStyleOptionViewItem option;
    option.initFrom(grid);
    // the grid line takes a pixel of the section
    const int line = grid->showGrid() ? 1 : 0;
    for (int c : columns) {
        if (c < 0 || c >= model->columnCount() || grid->isColumnHidden(c)) continue;
        int needed = 0;
        for (int r : rowsOf(c)) {
            const QModelIndex i = model->index(r, c);
            needed = std::max(needed, grid->itemDelegateForIndex(i)->sizeHint(option, i).width() + line);
        }
        if (cap > 0) needed = std::min(needed, cap);
        if (needed > grid->columnWidth(c)) grid->setColumnWidth(c, needed);
    }
}

int rowsLookedAt(const QTableView* grid, int rows) {
    return std::min(grid->model()->rowCount(), rows < 0 ? kRowsLookedAt : rows);
}

}  // namespace

void widenToContents(QTableView* grid, const QList<int>& columns, int cap, int rows) {
    if (!grid->model()) return;
    std::vector<int> all(size_t(rowsLookedAt(grid, rows)));
    std::iota(all.begin(), all.end(), 0);
    widen(grid, columns, cap, [&](int) { return all; });
}

void widenToTexts(QTableView* grid, const QList<int>& columns, int cap) {
    const QAbstractItemModel* model = grid->model();
    if (!model) return;
    const int rows = rowsLookedAt(grid, -1);
    // Laying a text out as the delegate does is what costs. A text's width by its characters' own
    // widths comes from what the font keeps; what the layout adds to it (kerning, joining) is a
    // pixel or two, so the few texts widest so hold the widest laid out, and only they are.
    const QFontMetrics metrics(grid->font());
    QHash<char16_t, int> charWidths;
    auto roughWidth = [&](const QString& text) {
        int width = 0;
        for (const QChar ch : text) {
            auto at = charWidths.constFind(ch.unicode());
            if (at == charWidths.constEnd())
                at = charWidths.insert(ch.unicode(), metrics.horizontalAdvance(ch));
            width += *at;
        }
        return width;
    };
    constexpr size_t kLaidOut = 8;
    widen(grid, columns, cap, [&](int column) {
        QSet<QString> seen;
        std::vector<std::pair<int, int>> widths;  // each text's rough width, and its row
        for (int r = 0; r < rows; ++r) {
            const QString text = model->index(r, column).data().toString();
            if (seen.contains(text)) continue;
            seen.insert(text);
            widths.emplace_back(roughWidth(text), r);
        }
        const size_t laidOut = std::min(kLaidOut, widths.size());
        std::partial_sort(widths.begin(), widths.begin() + qsizetype(laidOut), widths.end(),
                          [](const auto& a, const auto& b) { return a.first > b.first; });
        std::vector<int> widest;
        for (size_t k = 0; k < laidOut; ++k) widest.push_back(widths[k].second);
        return widest;
    });
}

}  // namespace kvui
