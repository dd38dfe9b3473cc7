#pragma once

#include <QList>

class QTableView;

namespace kvui {

// The widest a text column opens to show its values whole; a longer text (a long remark) stays cut
// short there, and shows whole when the user widens the column.
inline constexpr int kTextColumnCap = 400;

// Widens each of `columns` (0-based) that is shown and narrower than its widest value, looked at
// over the first 1000 rows (or the first `rows`, when not negative), to that value's width, at most
// `cap` pixels (no bound when 0). A column is never narrowed: a width the user chose wider stays.
// Grids call it after they are filled and after stored or preset widths were put on them, so that
// neither cuts a value short.
void widenToContents(QTableView* grid, const QList<int>& columns, int cap = 0, int rows = -1);
// widenToContents over the first 1000 rows, for a model whose cells of one column differ in nothing
// that sizes them but their text (shown in the grid's font, no decoration or check mark): only the
// widest texts of a column are laid out as the delegate lays them out.
void widenToTexts(QTableView* grid, const QList<int>& columns, int cap = 0);

}  // namespace kvui
