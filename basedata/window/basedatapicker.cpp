/*
 * Opens the base-data window for one class and turns its outcome into the Picked fields. The
 * access code is checked first, then the right when not picking, then that the class exists. A
 * single pick hands over the record itself, while a multiple one writes its rows to the session's
 * input buffer and hands over the key -1.
 */
#include "basedata/window/basedatapicker.h"

#include "basedata/window/basedatawindow.h"
#include "common/appsettings.h"
#include "common/msgbox.h"
#include "common/rights.h"
#include "common/session.h"

namespace kv::basedata {

bool BaseDataPicker::showBaseData(int classId, const QString& keyField, const QString& typedText,
                                  const QString& connectionString, int mode, const QString& accessCode,
                                  const QVariant&, const QVariant&, int*) {
    if (accessCode != QLatin1String(kBaseDataCode)) return false;
    ClassId = classId;
    if (!connectionString.isEmpty()) ConnectionString = connectionString;
    const DbSource source(db_, ConnectionString);
    if (mode == 1) {
        // a cancelled pick leaves no key; the text stays what the field held
        PickedKey.clear();
        PickedName.clear();
        PickedText = typedText;
    }

    std::optional<ClassInfo> cls;
    {
        // The lease ends with this block, so none from here is held while the window waits for the
        // user.
        DbSource::Lease lease = source.lease();
        // The 20 is appended after arg because Qt reads two-digit markers: in "Y%120" it would see
        // %12. Class 3 gives Y320.
        if (mode != 1 && !isHaveRight(lease.db(), QStringLiteral("Y%1").arg(classId) + QStringLiteral("20")))
            return false;
        cls = BaseDataStore(lease.db()).classInfo(classId);
    }
    if (!cls || !cls->isTree()) {
        msgBox(QStringLiteral("基础资料类别 %1 不存在！").arg(classId), QMessageBox::Warning);
        return false;
    }

    BaseDataWindow window(source, *cls, mode == 1 ? 1 : 0, keyField, typedText,
                          MultiPick && classId == kItems);
    // Must come before reload, which passes the item type on to the detail query.
    window.setItemType(ItemType);
    window.reload();
    if (window.exec() != QDialog::Accepted || mode != 1) return false;

    const QList<BaseDataWindow::Chosen> chosen = window.chosen();
    if (!chosen.isEmpty()) {
        // several items: they go to tblItemInput for this session, the key says so
        const int stockId = getAppSetting(QStringLiteral("Kvostrel"), QStringLiteral("SystemSetup"),
                                          QStringLiteral("intBillStock"), QStringLiteral("0"))
                                .toInt();
        DbSource::Lease lease = source.lease();
        Database& db = lease.db();
        QList<ItemInputRow> rows;
        for (const BaseDataWindow::Chosen& c : chosen) {
            ItemInputRow row;
            row.itemId = c.record.id;
            row.qty = c.qty;
            row.stockId = stockId;
            kv::Rows q =
                db.exec(QStringLiteral("SELECT ftype, fzsper, fzlper, fUnitId FROM ICItem WHERE fitemid = ?"),
                        {c.record.id});
            if (q.next()) {
                row.unitId = q.value(3).toInt();
                // With 3 boxes, fzsper 10 and fzlper 1.5, zs becomes 30 and weight 45. Other kinds
                // of item keep the row's initial zs and weight.
                if (q.value(0).toInt() == 1) {
                    // finished goods: boxes, pieces per box, square metres per piece
                    row.zs = c.qty * decimalAt(q, 1);
                    row.weight = row.zs * decimalAt(q, 2);
                }
            }
            rows << row;
        }
        // All rows are built first and written in one call, on the same lease that read the items.
        ItemInputBuffer::replace(db, session().userId, rows);
        PickedKey = QStringLiteral("-1");
        PickedText = chosen.first().record.number;
        PickedName = chosen.first().record.name;
        return true;
    }
    const Record r = window.picked();
    PickedKey = QString::number(r.id);
    PickedText = r.number;
    PickedName = r.name;
    return true;
}

}  // namespace kv::basedata
