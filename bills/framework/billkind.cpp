#include "bills/framework/billkind.h"

#include "bills/framework/billkindrecord.h"

namespace bills {

QList<int> finishedGoodsColumnRoles() { return {5, 13, 16, 17, 33, 34, 35, 32}; }

namespace {

QList<BillKindDef>& kindsStore() {
    static QList<BillKindDef> kinds = loadBillKindRecords();
    return kinds;
}

}  // namespace

const QList<BillKindDef>& allBillKinds() { return kindsStore(); }

QString BillKindDef::windowTitle(const QString& caption, bool newBill) const {
    const QString mode = newBill ? QStringLiteral("新增") : QStringLiteral("修改");
    return titleModeFirst ? mode + caption : caption + mode;
}

void setExtraCheck(int kind, std::function<QString(kv::Database&, qint64, const QString&, int)> check) {
    for (BillKindDef& d : kindsStore())
        if (d.kind == kind) d.extraCheck = std::move(check);
}

bool sharesHeaderTable(const BillKindDef& kind) {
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
