/*
 * Loads the bill kinds' records once, on first use, and answers questions about them by scanning
 * that list.
 */
#include "bills/framework/billkind.h"

#include "bills/framework/billkindrecord.h"

namespace bills {

QList<int> finishedGoodsColumnRoles() { return {5, 13, 16, 17, 33, 34, 35, 32}; }

const QList<BillKindDef>& allBillKinds() {
    // The list is const and lives until the program exits, so callers can keep the pointers
    // billKind hands out.
    static const QList<BillKindDef> kinds = loadBillKindRecords();
    return kinds;
}

QString BillKindDef::windowTitle(const QString& caption, bool newBill) const {
    const QString mode = newBill ? QStringLiteral("新增") : QStringLiteral("修改");
    return titleModeFirst ? mode + caption : caption + mode;
}

bool sharesHeaderTable(const BillKindDef& kind) {
    // A kind's own entry is skipped by number, or it would match itself.
    for (const BillKindDef& d : allBillKinds())
        if (d.kind != kind.kind && d.headerTable.compare(kind.headerTable, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

const BillKindDef* billKind(int kind) {
    for (const BillKindDef& d : allBillKinds())
        if (d.kind == kind) return &d;
    return nullptr;
}

}  // namespace bills
