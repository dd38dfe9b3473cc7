#pragma once

#include <QList>

#include "bills/framework/billkind.h"
#include "bills/framework/billlayout.h"
#include "common/database.h"

namespace bills {

// The two column groups of a kind's line grid, the finished-goods measures
// (BillKindDef::finishedGoodsRoles) and the raw-material ones (rawMaterialRoles): which columns they
// hide now, and what a line of an item kind brings back. Each group either waits for a line of its
// item kind, or starts from the user's item-type restriction (BillKindDef::columnGroupsByUserItemType).
class ColumnGroups {
public:
    // `userItemType`: the restriction of the user who opens the window (see userItemType()).
    ColumnGroups(const BillKindDef& kind, const BillLayout& layout, int userItemType);

    // Whether column `col` is hidden, given what the layout and the user's hidden columns say of it.
    bool hidden(int col, bool hiddenByLayout) const;
    // A line of item kind `itemType` (1 finished goods, 2 raw material) is in the bill; true when a
    // group came back. A group once back stays for the window's life.
    bool reveal(int itemType);

    bool finishedShown() const { return finishedShown_; }
    bool rawShown() const { return rawShown_; }

private:
    const BillKindDef* kind_;
    QList<int> finished_, raw_;  // columns of each group
    bool finishedShown_ = false;
    bool rawShown_ = false;
};

// The item kinds a user may handle: tblUser.fitemtype (0 all, 1 finished goods, 2 raw materials), 0
// when null or the user has no row, and always 0 for administrators. Throws DbError.
int userItemType(kv::Database& db, int userId, bool isAdmin);

}  // namespace bills
