#include "ui/windowsize.h"

#include <QDialog>
#include <QEvent>
#include <QHeaderView>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTreeView>
#include <algorithm>
#include <cmath>

#include "common/programwindow.h"

namespace kvui {

namespace {

QHeaderView* columnsOf(const QAbstractItemView* list) {
    if (auto* t = qobject_cast<const QTableView*>(list)) return t->horizontalHeader();
    if (auto* t = qobject_cast<const QTreeView*>(list)) return t->header();
    return nullptr;
}

// The height of the first `rows` rows of `list` (kEveryRow: all of them); a tree counts the rows its
// open branches show.
int rowsHeight(const QAbstractItemView* list, int rows) {
    int height = 0;
    if (auto* t = qobject_cast<const QTableView*>(list)) {
        const int count = rows < 0 ? t->model()->rowCount() : std::min(rows, t->model()->rowCount());
        for (int r = 0; r < count; ++r) height += t->isRowHidden(r) ? 0 : t->rowHeight(r);
    } else if (auto* t = qobject_cast<const QTreeView*>(list)) {
        QModelIndex i = t->model()->index(0, 0, t->rootIndex());
        for (int r = 0; i.isValid() && (rows < 0 || r < rows); ++r, i = t->indexBelow(i))
            height += t->visualRect(i).height();
    }
    return height;
}

// Sizes the window at its first show event, where the layout has placed every widget and the window
// is not yet on screen.
class OpenShowingColumns : public QObject {
public:
    OpenShowingColumns(QWidget* window, QAbstractItemView* list, int rows)
        : QObject(window), window_(window), list_(list), rows_(rows) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o != window_ || e->type() != QEvent::Show) return false;
        window_->removeEventFilter(this);
        if (list_) showColumnsWhole(window_, list_, rows_);
        deleteLater();
        return false;
    }

private:
    QWidget* window_;
    QPointer<QAbstractItemView> list_;
    int rows_;
};

}  // namespace

QSize screenRoom(const QWidget* window) {
    const QScreen* screen = window->screen();
    if (!screen) return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    return screen->availableGeometry().size() - kv::kFrameAllowance;
}

QSize missingRoom(const QAbstractItemView* list, int rows) {
    const QHeaderView* header = columnsOf(list);
    if (!header || !list->model()) return {};
    int last = -1;
    for (int v = header->count() - 1; v >= 0 && last < 0; --v)
        if (!header->isSectionHidden(header->logicalIndex(v))) last = header->logicalIndex(v);
    int columns = 0;
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c)) continue;
        // a stretched column takes what is left, but never less than its contents or heading need,
        // nor than a width the header keeps of its own: the column holds on to the width it has
        const bool stretched = header->sectionResizeMode(c) == QHeaderView::Stretch ||
                               (c == last && header->stretchLastSection());
        columns += stretched ? std::max({header->sectionSizeHint(c), list->sizeHintForColumn(c),
                                         header->minimumSectionSize(), header->sectionSize(c)})
                             : header->sectionSize(c);
    }
    // a list that has no rows to scroll yet (one filled after it opens) keeps room for the scroll bar
    // it will have
    const QScrollBar* bar = list->verticalScrollBar();
    if (!bar->isVisible() && list->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        columns += bar->sizeHint().width();
    // where the columns already pass the viewport, the header says by how much
    const int viewport = list->viewport()->width();
    QSize missing(std::max(columns - viewport, header->length() - viewport), 0);
    if (rows != 0) missing.setHeight(rowsHeight(list, rows) - list->viewport()->height());
    return missing;
}

void showColumnsWhole(QWidget* window, QAbstractItemView* list, int rows) {
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return;
    const QSize room = screenRoom(window);
    const QPoint centre = window->geometry().center();
    // A few rounds, each measuring the list where the layout placed it in the window's new size. The
    // list may take only a share of what the window gains (a splitter, a layout's stretch): each
    // round asks for what is missing in proportion to what the last one gave the list.
    QSize missing = missingRoom(list, rows).expandedTo(QSize(0, 0));
    QSizeF share(1, 1);
    for (int round = 0; round < 4 && !missing.isNull(); ++round) {
        const QSize before = window->size();
        // a side that gave the list nothing last round is not grown again
        const auto stepOf = [](int lacking, double part) {
            return part > 0 ? int(std::ceil(lacking / part)) : 0;
        };
        const QSize step(stepOf(missing.width(), share.width()), stepOf(missing.height(), share.height()));
        window->resize((before + step).boundedTo(room).expandedTo(before));
        const QSize grown = window->size() - before;
        const QSize left = missingRoom(list, rows).expandedTo(QSize(0, 0));
        if (grown.isNull()) break;
        const auto gained = [](int grew, int was, int is) {
            return grew <= 0 ? 1.0 : was > is ? double(was - is) / grew : 0.0;
        };
        share = QSizeF(gained(grown.width(), missing.width(), left.width()),
                       gained(grown.height(), missing.height(), left.height()));
        missing = left;
    }
    if (kv::placeOverOpener(window) || !qobject_cast<QDialog*>(window)) return;
    // a dialog was placed centred over the window it belongs to; it stays so, within the screen
    QRect placed(QPoint(), window->size());
    placed.moveCenter(centre);
    window->move(kv::keptOnScreen(placed, window->screen()));
}

void openShowingColumns(QWidget* window, QAbstractItemView* list, int rows) {
    new OpenShowingColumns(window, list, rows);
}

}  // namespace kvui
