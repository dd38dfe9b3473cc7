#pragma once

#include <QSize>

class QAbstractItemView;
class QWidget;

namespace kvui {

// The largest a window opens on its screen: the free area of the screen less its frame.
QSize screenRoom(const QWidget* window);

// Every row of a list, for showColumnsWhole.
inline constexpr int kEveryRow = -1;

// Grows `window` until every shown column of `list` lies whole inside the list's viewport and, when
// `rows` is not 0, its first `rows` rows (kEveryRow: all of them) do too, within its screen's room. It
// never shrinks and a maximised window is left as it is. A window that opens over its opener
// (kv::openOverOpener) stands over it again in its new size; another dialog stays centred where it
// was.
// Called while the window is being shown (its show event), once its list holds what it opens with.
void showColumnsWhole(QWidget* window, QAbstractItemView* list, int rows = 0);

// showColumnsWhole when `window` is first shown: for a window whose list is filled before it shows.
// A window calls it once for each list it opens with.
void openShowingColumns(QWidget* window, QAbstractItemView* list, int rows = 0);

// How much wider and higher `list`'s viewport must be to hold every shown column whole (a stretched
// last column at its contents' or heading's width), with room for its vertical scroll bar while that
// is hidden, and its first `rows` rows; 0 or less where it holds them.
QSize missingRoom(const QAbstractItemView* list, int rows = 0);

}  // namespace kvui
