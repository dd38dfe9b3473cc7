#include "ui/rowselection.h"

#include <algorithm>
#include <tuple>
#include <vector>

namespace kvui {

QItemSelection RowSelection::joined(const QItemSelection& selection) {
    struct Piece {
        QModelIndex parent;
        int left, right, top, bottom;
        qsizetype place;  // of the first range joined into it
    };
    std::vector<Piece> pieces;
    pieces.reserve(size_t(selection.size()));
    for (qsizetype i = 0; i < selection.size(); ++i) {
        const QItemSelectionRange& r = selection[i];
        if (r.isValid()) pieces.push_back({r.parent(), r.left(), r.right(), r.top(), r.bottom(), i});
    }
    auto columns = [](const Piece& p) { return std::make_tuple(p.parent, p.left, p.right); };
    std::sort(pieces.begin(), pieces.end(), [&](const Piece& a, const Piece& b) {
        return std::make_tuple(a.parent, a.left, a.right, a.top) <
               std::make_tuple(b.parent, b.left, b.right, b.top);
    });
    std::vector<Piece> out;
    for (const Piece& p : pieces) {
        if (!out.empty() && columns(out.back()) == columns(p) && p.top <= out.back().bottom + 1) {
            out.back().bottom = std::max(out.back().bottom, p.bottom);
            out.back().place = std::min(out.back().place, p.place);
        } else {
            out.push_back(p);
        }
    }
    // in the order the ranges had, so that the model's own comparison of old and new stays a walk
    std::sort(out.begin(), out.end(), [](const Piece& a, const Piece& b) { return a.place < b.place; });
    QItemSelection result;
    result.reserve(qsizetype(out.size()));
    const QAbstractItemModel* m = selection.isEmpty() ? nullptr : selection.first().model();
    for (const Piece& p : out)
        result.append(
            QItemSelectionRange(m->index(p.top, p.left, p.parent), m->index(p.bottom, p.right, p.parent)));
    return result;
}

void RowSelection::select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) {
    QItemSelectionModel::select(selection, command);
    // a selection being extended (Shift with the arrows or a drag) stays a range of its own until it ends
    if (command & Current) return;
    const QItemSelection now = this->selection();
    if (now.size() < 2) return;
    const QItemSelection fewer = joined(now);
    if (fewer.size() == now.size()) return;
    QItemSelectionModel::select(fewer, ClearAndSelect);
    // held as done, so that a Shift extension that follows adds to it instead of replacing it
    QItemSelectionModel::select(QItemSelection(), Rows);
}

}  // namespace kvui
