#pragma once

#include <QAbstractItemView>
#include <QHeaderView>
#include <QStringList>
#include <QTableView>
#include <QTreeView>

// What a list shows without scrolling, for the tests of the windows that open with one.
namespace kvuitest {

// The headings of the shown columns of `list` that are not wholly inside its viewport, or narrower
// than what they hold.
inline QStringList cutColumns(const QAbstractItemView* list) {
    const QHeaderView* h = nullptr;
    if (auto* t = qobject_cast<const QTableView*>(list)) h = t->horizontalHeader();
    if (auto* t = qobject_cast<const QTreeView*>(list)) h = t->header();
    QStringList cut;
    for (int c = 0; h && c < h->count(); ++c) {
        if (h->isSectionHidden(c)) continue;
        const int left = h->sectionViewportPosition(c);
        if (left < 0 || left + h->sectionSize(c) > list->viewport()->width() ||
            h->sectionSize(c) < list->sizeHintForColumn(c))
            cut << list->model()->headerData(c, Qt::Horizontal).toString();
    }
    return cut;
}

// How many rows of `list`, from the first, are wholly inside its viewport.
inline int rowsInSight(const QTableView* list) {
    int rows = 0;
    while (rows < list->model()->rowCount() && list->rowViewportPosition(rows) >= 0 &&
           list->rowViewportPosition(rows) + list->rowHeight(rows) <= list->viewport()->height())
        ++rows;
    return rows;
}

}  // namespace kvuitest
