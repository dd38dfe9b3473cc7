#include "billnumbering.h"

#include <QSqlQuery>

#include "counters.h"

namespace bills {

namespace {

bool isZeroOrEmpty(const QString& s) {
    for (QChar c : s)
        if (c != u'0' && !c.isSpace()) return false;
    return true;
}

// Lowest freed sequence of a kind in numeric order (texts of digits).
std::optional<QString> lowestFreed(kv::Database& db, int kind) {
    const QVariant v =
        db.scalar(QStringLiteral("SELECT finterid FROM tblBillNoAdd WHERE fTypeId = ? "
                                 "ORDER BY length(ltrim(finterid, '0')), ltrim(finterid, '0') LIMIT 1"),
                  {kind});
    if (!v.isValid()) return std::nullopt;
    return v.toString();
}

}  // namespace

std::optional<NumberRule> BillNumbering::rule(kv::Database& db, int kind) {
    const auto rows = db.select(
        QStringLiteral("SELECT fPreLetter, fBillNo, fLength, fYLength, fNewBillName, fDefaultBillName "
                       "FROM tblMaxBillNo WHERE fTypeId = ?"),
        {kind});
    if (rows.empty()) return std::nullopt;
    const QVariantList& q = rows[0];
    NumberRule r;
    r.kind = kind;
    r.pattern = q[0].toString();
    r.lastNo = q[1].toLongLong();
    r.length = q[2].toInt();
    r.yearDigits = q[3].isNull() ? 2 : q[3].toInt();
    r.caption = q[4].toString().trimmed();
    if (r.caption.isEmpty()) r.caption = q[5].toString();
    return r;
}

QString BillNumbering::pad(qint64 n, int length) {
    QString s = QString::number(n);
    return s.size() >= length ? s : s.rightJustified(length, u'0');
}

QString BillNumbering::repad(const QString& sequence, int length) {
    QString digits = sequence.trimmed();
    while (digits.size() > 1 && digits.startsWith(u'0')) digits.remove(0, 1);
    return digits.size() >= length ? digits : digits.rightJustified(length, u'0');
}

QString BillNumbering::fill(const QString& pattern, const QDate& date, int yearDigits,
                            const QString& sequence) {
    QString out = pattern;
    out.replace(QStringLiteral("月"), QStringLiteral("%1").arg(date.month(), 2, 10, QChar(u'0')));
    out.replace(QStringLiteral("日"), QStringLiteral("%1").arg(date.day(), 2, 10, QChar(u'0')));
    const QString year = QString::number(date.year()).rightJustified(4, u'0');
    const int digits = qBound(0, yearDigits, 4);
    out.replace(QStringLiteral("年"), year.right(digits));
    out.replace(QStringLiteral("序号"), sequence);
    return out;
}

BillNumber BillNumbering::preview(kv::Database& db, int kind, const QDate& date, bool reuseFreed) {
    BillNumber n;
    auto r = rule(db, kind);
    if (!r) return n;
    n.sequence = pad(r->lastNo + 1, r->length);
    if (reuseFreed) {
        if (auto freed = lowestFreed(db, kind)) {
            n.sequence = repad(*freed, r->length);
            n.reused = true;
        }
    }
    n.billNo = fill(r->pattern, date, r->yearDigits, n.sequence);
    return n;
}

QString BillNumbering::numberFor(kv::Database& db, int kind, const QDate& date, const QString& sequence) {
    auto r = rule(db, kind);
    if (!r) return {};
    return fill(r->pattern, date, r->yearDigits, sequence);
}

BillNumber BillNumbering::draw(kv::Database& db, int kind, const QDate& date, bool reuseFreed) {
    auto noRule = [kind] {
        return kv::DbError(kv::DbErrorKind::Statement, QStringLiteral("单据类型%1没有编号规则").arg(kind));
    };
    BillNumber n;
    if (reuseFreed) {
        auto r = rule(db, kind);
        if (!r) throw noRule();
        // Another session may take the same freed number first: its delete then finds no row.
        for (int attempt = 0; attempt < 20 && !n.reused; ++attempt) {
            auto freed = lowestFreed(db, kind);
            if (!freed) break;
            if (db.execAffected(QStringLiteral("DELETE FROM tblBillNoAdd WHERE fTypeId = ? AND finterid = ?"),
                                {kind, *freed}) > 0) {
                n.sequence = repad(*freed, r->length);
                n.reused = true;
            }
        }
        if (n.reused) {
            n.billNo = fill(r->pattern, date, r->yearDigits, n.sequence);
            return n;
        }
    }
    // The counter is advanced and the rule read in one statement; on PostgreSQL a freed copy of the
    // number just given (no longer free) goes in the same statement.
    const QString advance = QStringLiteral(
        "UPDATE tblMaxBillNo SET fBillNo = fBillNo + 1 WHERE fTypeId = ? RETURNING fBillNo, fPreLetter, "
        "fLength, "
        "fYLength");
    const auto rows =
        db.engine() == kv::Engine::PostgreSQL
            ? db.select(QStringLiteral(
                            "WITH n AS (%1), d AS (DELETE FROM tblBillNoAdd b USING n WHERE b.fTypeId = ? "
                            "AND ltrim(b.finterid, '0') = CAST(n.fBillNo AS VARCHAR(20))) "
                            "SELECT fBillNo, fPreLetter, fLength, fYLength FROM n")
                            .arg(advance),
                        {kind, kind})
            : db.select(advance, {kind});
    if (rows.empty()) throw noRule();
    const QVariantList& q = rows[0];
    const qint64 number = q[0].toLongLong();
    if (db.engine() != kv::Engine::PostgreSQL)
        db.execAffected(
            QStringLiteral("DELETE FROM tblBillNoAdd WHERE fTypeId = ? AND ltrim(finterid, '0') = ?"),
            {kind, QString::number(number)});
    n.sequence = pad(number, q[2].toInt());
    n.billNo = fill(q[1].toString(), date, q[3].isNull() ? 2 : q[3].toInt(), n.sequence);
    return n;
}

std::pair<qint64, BillNumber> BillNumbering::drawWithId(kv::Database& db, int kind, const QDate& date,
                                                        bool reuseFreed, const QString& idCounter,
                                                        const std::function<qint64()>& highestInUse) {
    if (reuseFreed || db.engine() != kv::Engine::PostgreSQL) {
        const qint64 id = kv::nextId(db, idCounter, highestInUse);
        return {id, draw(db, kind, date, reuseFreed)};
    }
    // Both counters advance in one statement; the number's row is read even when the identifier's
    // counter row is missing (that one is then made as nextId makes it).
    const auto rows = db.select(
        QStringLiteral(
            "WITH i AS (UPDATE tblMaxNum SET fmaxnum = fmaxnum + 1 WHERE lower(ftablename) = lower(?) "
            "RETURNING "
            "fmaxnum), n AS (UPDATE tblMaxBillNo SET fBillNo = fBillNo + 1 WHERE fTypeId = ? RETURNING "
            "fBillNo, "
            "fPreLetter, fLength, fYLength), d AS (DELETE FROM tblBillNoAdd b USING n WHERE b.fTypeId = ? "
            "AND "
            "ltrim(b.finterid, '0') = CAST(n.fBillNo AS VARCHAR(20))) "
            "SELECT n.fBillNo, n.fPreLetter, n.fLength, n.fYLength, i.fmaxnum FROM n LEFT JOIN i ON 1 = 1"),
        {idCounter, kind, kind});
    if (rows.empty())
        throw kv::DbError(kv::DbErrorKind::Statement, QStringLiteral("单据类型%1没有编号规则").arg(kind));
    const QVariantList& q = rows[0];
    BillNumber n;
    n.sequence = pad(q[0].toLongLong(), q[2].toInt());
    n.billNo = fill(q[1].toString(), date, q[3].isNull() ? 2 : q[3].toInt(), n.sequence);
    const qint64 id = q[4].isNull() ? kv::nextId(db, idCounter, highestInUse) : q[4].toLongLong();
    return {id, n};
}

void BillNumbering::release(kv::Database& db, int kind, const QString& sequence) {
    const QString s = sequence.trimmed();
    if (isZeroOrEmpty(s)) return;
    db.execAffected(QStringLiteral("INSERT INTO tblBillNoAdd (fTypeId, finterid) VALUES (?, ?)"), {kind, s});
}

}  // namespace bills
