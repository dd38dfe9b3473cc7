#include "bills/framework/codecheck.h"

#include "common/rows.h"

namespace bills {

namespace {
QString text(const QVariant& v, const QString& empty = {}) { return v.isNull() ? empty : v.toString(); }
}  // namespace

std::optional<CheckedRecord> checkItemNumber(kv::Database& db, int fieldType, int classId,
                                             const QString& code, int itemType) {
    QString sql;
    kv::Params p;
    const QString order = QStringLiteral(" ORDER BY CASE WHEN %1 = ? THEN 0 ELSE 1 END");
    if (fieldType == 1 && classId == 3) {
        sql = QStringLiteral(
                  "SELECT a.fitemid, a.fNumber, a.fName, a.fModel, a.fUnit, a.ftype, b.fA, b.fB, b.fC, b.fD, "
                  "b.fE, b.fF, "
                  "b.fG, b.fH, c.fNumber, c.fName, coalesce(b.fzsper, 0), coalesce(b.fzlper, 0), "
                  "coalesce(b.fInPrice, 0), coalesce(b.fOutPrice, 0) "
                  "FROM vICItem a LEFT JOIN ICItem b ON a.fitemid = b.fitemid LEFT JOIN tblItem c ON b.fH = "
                  "c.fitemid "
                  "WHERE coalesce(a.fislock, 0) = 0 AND lower(a.fNumber) = lower(?)") +
              (itemType != 0 ? QStringLiteral(" AND a.ftype = ?") : QString()) +
              order.arg(QStringLiteral("a.fNumber"));
        p = {code};
        if (itemType != 0) p.emplace_back(itemType);
        p.emplace_back(code);
    } else if (fieldType == 1) {
        sql = QStringLiteral(
                  "SELECT fitemid, fNumber, fName FROM tblItem WHERE fitemclassid = ? AND fisDetail = 1 "
                  "AND coalesce(fIsLock, 0) = 0 AND lower(fNumber) = lower(?)") +
              order.arg(QStringLiteral("fNumber"));
        p = {classId, code, code};
    } else if (fieldType == 2) {
        sql = QStringLiteral(
                  "SELECT fitemid, fNumber, fName FROM tblSubType WHERE fitemclassid = ? AND lower(fNumber) "
                  "= lower(?)") +
              order.arg(QStringLiteral("fNumber"));
        p = {classId, code, code};
    } else {
        throw kv::DbError(kv::DbErrorKind::Statement,
                          QStringLiteral("无效的基础资料类型：%1").arg(fieldType));
    }
    kv::Rows q = db.exec(sql, p);
    if (!q.next()) return std::nullopt;
    if (q.value(0).isNull() || q.value(1).isNull() || q.value(2).isNull())
        throw kv::DbError(kv::DbErrorKind::Statement, QStringLiteral("基础资料记录不完整：") + code);
    CheckedRecord r;
    r.id = q.value(0).toLongLong();
    r.number = q.value(1).toString();
    r.name = q.value(2).toString();
    if (fieldType == 1 && classId == 3) {
        if (q.value(5).isNull())
            throw kv::DbError(kv::DbErrorKind::Statement, QStringLiteral("货品没有类型：") + r.number);
        r.model = text(q.value(3));
        r.unit = text(q.value(4));
        r.itemType = q.value(5).toInt();
        r.userA = text(q.value(6));
        r.userB = text(q.value(7));
        r.userC = text(q.value(8));
        r.userD = q.value(9).isNull() ? QStringLiteral("0") : kv::Decimal::fromVariant(q.value(9)).toString();
        r.userE =
            q.value(10).isNull() ? QStringLiteral("0") : kv::Decimal::fromVariant(q.value(10)).toString();
        r.userF = q.value(11).isNull() ? QStringLiteral("1900-01-01") : q.value(11).toString().left(10);
        r.userG = q.value(12).isNull() ? QStringLiteral("1900-01-01") : q.value(12).toString().left(10);
        r.userH = text(q.value(13), QStringLiteral("0"));
        r.userHNumber = text(q.value(14));
        r.userHName = text(q.value(15));
        r.piecesPerBox = kv::Decimal::fromVariant(q.value(16)).toDouble();
        r.areaPerPiece = kv::Decimal::fromVariant(q.value(17)).toDouble();
        r.inPrice = kv::Decimal::fromVariant(q.value(18)).toString();
        r.outPrice = kv::Decimal::fromVariant(q.value(19)).toString();
    }
    // a code that equals several records' codes only but for the case of its letters names none of them
    if (r.number != code && q.next()) return std::nullopt;
    return r;
}

std::optional<kv::Decimal> stockPricePerArea(kv::Database& db, qint64 itemId) {
    const auto rows = db.select(
        QStringLiteral("SELECT coalesce(sum(fweight), 0), coalesce(sum(famount), 0) FROM tblTimeStock "
                       "WHERE fitemid = ?"),
        {itemId});
    if (rows.empty()) return std::nullopt;
    const kv::Decimal area = kv::decimalOf(rows[0][0]);
    if (area.isZero()) return std::nullopt;
    return kv::decimalOf(rows[0][1]) / area;
}

}  // namespace bills
