#include "bills/framework/columngroups.h"

namespace bills {

ColumnGroups::ColumnGroups(const BillKindDef& kind, const BillLayout& layout, int userItemType)
    : kind_(&kind) {
    for (int role : kind.finishedGoodsRoles)
        if (const int c = layout.roleColumn(role)) finished_ << c;
    for (int role : kind.rawMaterialRoles)
        if (const int c = layout.roleColumn(role)) raw_ << c;
    if (kind.columnGroupsByUserItemType) {
        // a user of finished goods works without the raw materials' columns, and the other way round
        finishedShown_ = userItemType != 2;
        rawShown_ = userItemType != 1;
    }
}

bool ColumnGroups::hidden(int col, bool hiddenByLayout) const {
    const bool inFinished = finished_.contains(col), inRaw = raw_.contains(col);
    if (!inFinished && !inRaw) return hiddenByLayout;
    const bool shown = (!inFinished || finishedShown_) && (!inRaw || rawShown_);
    // by the restriction the group decides alone; otherwise it only hides more
    if (kind_->columnGroupsByUserItemType) return !shown;
    return hiddenByLayout || !shown;
}

bool ColumnGroups::reveal(int itemType) {
    if (itemType != 1 && itemType != 2) return false;
    if (kind_->columnGroupsByUserItemType && !kind_->groupRevealingItemKinds.contains(itemType)) return false;
    bool& shown = itemType == 1 ? finishedShown_ : rawShown_;
    if (shown) return false;
    shown = true;
    return true;
}

int userItemType(kv::Database& db, int userId, bool isAdmin) {
    if (isAdmin) return 0;
    const QVariant v = db.scalar(QStringLiteral("SELECT fitemtype FROM tblUser WHERE fuserid = ?"), {userId});
    return v.isNull() ? 0 : v.toInt();
}

}  // namespace bills
