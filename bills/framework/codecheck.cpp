/*
 * Resolves a typed base-data code to at most one stored record, and works out an item's stock
 * value per unit of area. The code check picks a query by field type and walks the candidate rows.
 * For items it loads each candidate's full record, which may reject it on kind, before deciding
 * whether the remaining match is unique. The stock price is a separate query that shares nothing
 * with the check but the database handle.
 */
#include "bills/framework/codecheck.h"

#include "common/codekey.h"
#include "common/rows.h"

namespace bills {

namespace {
// Only a null takes the fallback.
QString text(const QVariant& v, const QString& empty = {}) { return v.isNull() ? empty : v.toString(); }
}  // namespace

namespace {

// An item's record by its id, with what a new line takes from it; none when it is no item, or (`itemType`
// other than 0) an item of another kind.
std::optional<CheckedRecord> itemRecord(kv::Database& db, qint64 id, const QString& code, int itemType) {
    // The left joins keep an item that has no ICItem row or no fH record. Fields are read below by
    // position, so the select list and the indexes must change together.
    kv::Rows q = db.exec(
        QStringLiteral(
            "SELECT a.fitemid, a.fNumber, a.fName, a.fModel, a.fUnit, a.ftype, b.fA, b.fB, b.fC, b.fD, b.fE, "
            "b.fF, b.fG, b.fH, c.fNumber, c.fName, coalesce(b.fzsper, 0), coalesce(b.fzlper, 0), "
            "coalesce(b.fInPrice, 0), coalesce(b.fOutPrice, 0) FROM vICItem a LEFT JOIN ICItem b ON "
            "a.fitemid = b.fitemid LEFT JOIN tblItem c ON b.fH = c.fitemid WHERE a.fitemid = ?"),
        {id});
    // This test runs before the checks that throw: with a kind asked for, an item without a type
    // is simply not found, while with `itemType` 0 it reaches the throw below.
    if (!q.next() || (itemType != 0 && (q.value(5).isNull() || q.value(5).toInt() != itemType)))
        return std::nullopt;
    if (q.value(0).isNull() || q.value(1).isNull() || q.value(2).isNull())
        throw kv::DbError(kv::DbErrorKind::Statement, QStringLiteral("基础资料记录不完整：") + code);
    CheckedRecord r;
    r.id = q.value(0).toLongLong();
    r.number = q.value(1).toString();
    r.name = q.value(2).toString();
    if (q.value(5).isNull())
        throw kv::DbError(kv::DbErrorKind::Statement, QStringLiteral("货品没有类型：") + r.number);
    r.model = text(q.value(3));
    r.unit = text(q.value(4));
    r.itemType = q.value(5).toInt();
    r.userA = text(q.value(6));
    r.userB = text(q.value(7));
    r.userC = text(q.value(8));
    r.userD = q.value(9).isNull() ? QStringLiteral("0") : kv::Decimal::fromVariant(q.value(9)).toString();
    r.userE = q.value(10).isNull() ? QStringLiteral("0") : kv::Decimal::fromVariant(q.value(10)).toString();
    // The first ten characters keep the date and drop a time: 2026-01-05T08:30:00 gives
    // 2026-01-05.
    r.userF = q.value(11).isNull() ? QStringLiteral("1900-01-01") : q.value(11).toString().left(10);
    r.userG = q.value(12).isNull() ? QStringLiteral("1900-01-01") : q.value(12).toString().left(10);
    r.userH = text(q.value(13), QStringLiteral("0"));
    r.userHNumber = text(q.value(14));
    r.userHName = text(q.value(15));
    r.piecesPerBox = kv::Decimal::fromVariant(q.value(16)).toDouble();
    r.areaPerPiece = kv::Decimal::fromVariant(q.value(17)).toDouble();
    r.inPrice = kv::Decimal::fromVariant(q.value(18)).toString();
    r.outPrice = kv::Decimal::fromVariant(q.value(19)).toString();
    return r;
}

}  // namespace

std::optional<CheckedRecord> checkItemNumber(kv::Database& db, int fieldType, int classId,
                                             const QString& code, int itemType) {
    QString sql;
    if (fieldType == 1) {
        // A null lock flag counts as unlocked.
        sql = QStringLiteral(
            "SELECT fitemid, fNumber, fName FROM tblItem WHERE fitemclassid + 0 = ? AND fisDetail = 1 AND "
            "coalesce(fIsLock, 0) = 0 AND %1");
    } else if (fieldType == 2) {
        sql = QStringLiteral(
            "SELECT fitemid, fNumber, fName FROM tblSubType WHERE fitemclassid + 0 = ? AND %1");
    } else {
        throw kv::DbError(kv::DbErrorKind::Statement,
                          QStringLiteral("无效的基础资料类型：%1").arg(fieldType));
    }
    // the records of the code whatever the case of its letters, the exact one first; the class is a
    // filter, not the index's condition (common/codekey.h)
    std::vector<CheckedRecord> found;
    for (const QVariantList& row :
         kv::rowsOfCode(db, sql, QStringLiteral("fNumberKey"), {classId}, code, 1)) {
        if (row[0].isNull() || row[1].isNull() || row[2].isNull())
            throw kv::DbError(kv::DbErrorKind::Statement, QStringLiteral("基础资料记录不完整：") + code);
        std::optional<CheckedRecord> r;
        // Other classes ignore `itemType` and keep the defaults in the item fields.
        if (fieldType == 1 && classId == 3) {
            r = itemRecord(db, row[0].toLongLong(), code, itemType);
        } else {
            r.emplace();
            r->id = row[0].toLongLong();
            r->number = row[1].toString();
            r->name = row[2].toString();
        }
        // A rejected item does not count as a rival: for ab1 with `itemType` 2, a stored AB1 of
        // type 1 drops out and Ab1 of type 2 is found.
        if (r) found.push_back(std::move(*r));
        // the exact code names its record; a code that equals several records' codes only but for the
        // case of its letters names none of them
        if (found.size() == 1 && found[0].number == code) return found[0];
        // Relies on the exact code coming first; arriving second, it would end here as ambiguous.
        if (found.size() > 1) return std::nullopt;
    }
    if (found.empty()) return std::nullopt;
    // `number` may differ from the typed code in letter case.
    return found[0];
}

std::optional<kv::Decimal> stockPricePerArea(kv::Database& db, qint64 itemId) {
    // An aggregate without grouping gives one row even when nothing matches, so an item without
    // stock shows up as area 0.
    const auto rows = db.select(
        QStringLiteral("SELECT coalesce(sum(fweight), 0), coalesce(sum(famount), 0) FROM tblTimeStock "
                       "WHERE fitemid = ?"),
        {itemId});
    if (rows.empty()) return std::nullopt;
    const kv::Decimal area = kv::decimalOf(rows[0][0]);
    // Also prevents a division by zero when lines cancel out, such as 10 and -10.
    if (area.isZero()) return std::nullopt;
    // An amount of 5000 over an area of 250 gives 20.
    return kv::decimalOf(rows[0][1]) / area;
}

}  // namespace bills
