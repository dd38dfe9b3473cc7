/*
 * Drives kvui::RowSelection and a plain QItemSelectionModel through the same selection commands
 * and compares the outcome. A table of short command sequences goes through one helper, which
 * builds a fresh item model per sequence, so no selection carries over between cases. The marked
 * cells must agree exactly, while the number of ranges holding them is checked against a figure
 * worked out by hand. A second test marks a long list row by row and expects a single range.
 */
#include "ui/rowselection.h"

#include <gtest/gtest.h>

#include <QItemSelectionModel>
#include <QStandardItemModel>
#include <functional>
#include <set>

namespace {

using Flags = QItemSelectionModel::SelectionFlags;

// Rows top to bottom, both included; check() adds the Rows flag to the command.
struct Step {
    int top, bottom;
    Flags command;
};

// A set drops order and duplicates, so two selections compare equal however their ranges are cut.
std::set<std::pair<int, int>> cells(const QItemSelectionModel& m) {
    std::set<std::pair<int, int>> out;
    for (const QModelIndex& i : m.selectedIndexes()) out.insert({i.row(), i.column()});
    return out;
}

// Runs the same marking on the plain selection model and on the joining one: the joining one marks the
// same cells in at most as many ranges, and in `ranges` of them.
void check(const char* name, const std::vector<Step>& steps, qsizetype ranges) {
    // Steps must stay within rows 0 to 11, as an index outside the model is invalid.
    QStandardItemModel model(12, 3);
    QItemSelectionModel plain(&model);
    kvui::RowSelection joining(&model);
    for (const Step& s : steps)
        for (QItemSelectionModel* m : {&plain, static_cast<QItemSelectionModel*>(&joining)})
            m->select(QItemSelection(model.index(s.top, 0), model.index(s.bottom, 0)),
                      s.command | QItemSelectionModel::Rows);
    EXPECT_EQ(cells(joining), cells(plain)) << name;
    EXPECT_EQ(joining.selection().size(), ranges) << name;
    EXPECT_LE(joining.selection().size(), plain.selection().size()) << name;
}

TEST(RowSelection, AdjacentMarksAreHeldAsOneRangeAndMarkWhatThePlainModelMarks) {
    const Flags sel = QItemSelectionModel::Select, tog = QItemSelectionModel::Toggle,
                des = QItemSelectionModel::Deselect, ext = QItemSelectionModel::SelectCurrent;
    check("down one by one", {{0, 0, sel}, {1, 1, sel}, {2, 2, sel}, {3, 3, sel}}, 1);
    check("up one by one", {{5, 5, sel}, {4, 4, sel}, {3, 3, sel}}, 1);
    check("every other row, then the gaps", {{0, 0, sel}, {2, 2, sel}, {4, 4, sel}}, 3);
    check("gaps filled", {{0, 0, sel}, {2, 2, sel}, {4, 4, sel}, {3, 3, sel}, {1, 1, sel}}, 1);
    check("overlapping blocks", {{0, 4, sel}, {3, 7, sel}, {8, 9, sel}}, 1);
    // Toggling row 1 off splits 0..2 into 0 and 2, hence two ranges.
    check("toggled on and off", {{0, 0, tog}, {1, 1, tog}, {2, 2, tog}, {1, 1, tog}}, 2);
    check("toggled back", {{0, 0, tog}, {1, 1, tog}, {2, 2, tog}, {1, 1, tog}, {1, 1, tog}}, 1);
    check("a row dropped from a block", {{0, 0, sel}, {1, 1, sel}, {2, 2, sel}, {1, 1, des}}, 2);
    // an extension stays its own range while it grows, and joins when the next mark ends it
    check("extended", {{0, 0, sel}, {1, 1, sel}, {1, 2, ext}, {1, 3, ext}}, 2);
    check("extended, then marked on", {{0, 0, sel}, {1, 1, sel}, {1, 3, ext}, {4, 4, sel}}, 1);
    // SelectCurrent replaces the current range: shrinking 1..3 to 1..2 unmarks row 3, yet rows 0
    // and 1 stay marked.
    check("extension after a join keeps the block", {{0, 0, sel}, {1, 1, sel}, {1, 3, ext}, {1, 2, ext}}, 2);
}

TEST(RowSelection, TenThousandRowsMarkedOneByOneAreOneRange) {
    QStandardItemModel model(10000, 4);
    kvui::RowSelection m(&model);
    for (int r = 0; r < model.rowCount(); ++r)
        m.select(model.index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(m.selection().size(), 1);
    // Each select names column 0 alone; the Rows flag widens it to column 2 as well.
    EXPECT_TRUE(m.isColumnSelected(2, {}));
    EXPECT_EQ(m.selectedRows().size(), 10000);
}

}  // namespace
