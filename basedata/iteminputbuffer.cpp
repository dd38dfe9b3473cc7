/*
 * Keeps one set of picked item rows in tblItemInput for the running program, told apart from other
 * programs' rows by a random key made once per process. Storing swaps the whole set in a single
 * transaction, and reading returns it by entry number.
 */
#include "basedata/iteminputbuffer.h"

#include <QUuid>

#include "common/rows.h"
#include "common/transaction.h"

namespace kv::basedata {

QString ItemInputBuffer::sessionKey() {
    // Made on the first call and kept until the process ends, so rows left by an earlier run carry
    // another key and are not met here.
    static const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return key;
}

void ItemInputBuffer::replace(Database& db, int userId, const QList<ItemInputRow>& rows) {
    kv::inRetriedTransaction(db, [&](JoiningTransaction& tx) {
        db.exec(QStringLiteral("DELETE FROM tblItemInput WHERE fsessionid = ?"), {sessionKey()});
        // Counted inside the retried body, so another attempt starts from 1 again.
        int entry = 0;
        for (const ItemInputRow& r : rows)
            db.exec(
                QStringLiteral(
                    "INSERT INTO tblItemInput (fsessionid, fuserid, fEntryId, fitemid, fqty, fZS, fWeight, "
                    "fstockid, funitid) VALUES (?, ?, ?, ?, round(?, 6), round(?, 6), round(?, 6), ?, ?)"),
                {sessionKey(), userId, ++entry, r.itemId, r.qty, r.zs, r.weight, r.stockId, r.unitId});
        tx.commit();
    });
}

QList<ItemInputRow> ItemInputBuffer::read(Database& db) {
    QList<ItemInputRow> out;
    kv::Rows q =
        db.exec(QStringLiteral("SELECT fitemid, fqty, fZS, fWeight, fstockid, funitid FROM tblItemInput "
                               "WHERE fsessionid = ? ORDER BY fEntryId"),
                {sessionKey()});
    while (q.next())
        out << ItemInputRow{q.value(0).toInt(), decimalAt(q, 1),    decimalAt(q, 2),
                            decimalAt(q, 3),    q.value(4).toInt(), q.value(5).toInt()};
    return out;
}

void ItemInputBuffer::clear(Database& db) {
    db.exec(QStringLiteral("DELETE FROM tblItemInput WHERE fsessionid = ?"), {sessionKey()});
}

}  // namespace kv::basedata
