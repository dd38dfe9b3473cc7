#pragma once

#include <QItemSelectionModel>

namespace kvui {

// A selection model that holds adjacent or overlapping marked ranges of the same columns as one range.
// Rows marked one at a time (Ctrl+click, Space, a program marking row by row) would otherwise stay one
// range each, and every question a view asks of its selection, the header's at each repaint among them,
// walks all of them for every row. The marks themselves are those the plain model would hold.
class RowSelection : public QItemSelectionModel {
public:
    using QItemSelectionModel::QItemSelectionModel;
    using QItemSelectionModel::select;

    void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override;

    // `selection` with its adjacent or overlapping ranges of the same parent and columns joined; the
    // others keep their order.
    static QItemSelection joined(const QItemSelection& selection);
};

}  // namespace kvui
