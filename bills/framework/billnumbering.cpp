#include "bills/framework/billnumbering.h"

#include <QSqlQuery>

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
    auto noRule = [kind] { return kv::DbError(kv::DbErrorKind::Statement, noRuleText(kind)); };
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

QString BillNumbering::noRuleText(int kind) { return QStringLiteral("单据类型%1没有编号规则").arg(kind); }

BillNumbering::DrawSql BillNumbering::drawSql(int kind, const QDate& date, bool reuseFreed) {
    DrawSql out;
    QStringList with;
    QString unlessFreed;
    if (reuseFreed) {
        // a freed number another saver holds is skipped, never waited for
        with << QStringLiteral(
            "f AS (DELETE FROM tblBillNoAdd WHERE fTypeId = ? AND ltrim(finterid, '0') = (SELECT "
            "ltrim(finterid, '0') FROM tblBillNoAdd WHERE fTypeId = ? ORDER BY "
            "length(ltrim(finterid, '0')), ltrim(finterid, '0') LIMIT 1 FOR UPDATE SKIP LOCKED) "
            "RETURNING finterid)");
        out.params.insert(out.params.end(), {kind, kind});
        unlessFreed += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM f)");
    }
    with << QStringLiteral(
                "n AS (UPDATE tblMaxBillNo SET fBillNo = fBillNo + 1 WHERE fTypeId = ?%1 RETURNING fBillNo, "
                "fPreLetter, fLength, fYLength)")
                .arg(unlessFreed);
    out.params.emplace_back(kind);
    // a freed copy of the number the counter gives is no longer free
    with << QStringLiteral(
        "d AS (DELETE FROM tblBillNoAdd b USING n WHERE b.fTypeId = ? AND ltrim(b.finterid, '0') = "
        "CAST(n.fBillNo AS VARCHAR(20)))");
    out.params.emplace_back(kind);
    QString source;
    if (reuseFreed) {
        with << QStringLiteral(
            "r AS (SELECT fPreLetter, fLength, fYLength FROM tblMaxBillNo WHERE fTypeId = ?)");
        out.params.emplace_back(kind);
        source = QStringLiteral(
            "SELECT coalesce(g.v, CAST(n.fBillNo AS VARCHAR(20))) AS v, r.fLength AS l, r.fPreLetter AS p, "
            "r.fYLength AS y FROM r LEFT JOIN (SELECT coalesce(nullif(max(ltrim(trim(finterid), '0')), "
            "''), '0') AS v FROM f HAVING count(*) > 0) g ON 1 = 1 LEFT JOIN n ON 1 = 1");
    } else {
        source = QStringLiteral(
            "SELECT CAST(fBillNo AS VARCHAR(20)) AS v, fLength AS l, fPreLetter AS p, fYLength AS y FROM n");
    }
    // the number as fill() and pad() make it: the sequence padded, never cut; the pattern's tokens
    with << QStringLiteral(
                "s AS (SELECT x.q AS seq, replace(replace(replace(replace(coalesce(x.p, ''), '月', ?), "
                "'日', ?), '年', right(?, greatest(0, least(4, coalesce(x.y, 2))))), '序号', x.q) AS "
                "billno FROM (SELECT CASE WHEN length(z.v) >= z.l THEN z.v ELSE lpad(z.v, z.l, '0') END "
                "AS q, z.p, z.y FROM (%1) z) x)")
                .arg(source);
    out.params.insert(out.params.end(), {QStringLiteral("%1").arg(date.month(), 2, 10, QChar(u'0')),
                                         QStringLiteral("%1").arg(date.day(), 2, 10, QChar(u'0')),
                                         QString::number(date.year()).rightJustified(4, u'0')});
    out.with = with.join(QStringLiteral(", "));
    out.billNo = QStringLiteral("(SELECT billno FROM s)");
    out.sequence = QStringLiteral("(SELECT seq FROM s)");
    return out;
}

void BillNumbering::release(kv::Database& db, int kind, const QString& sequence) {
    const QString s = sequence.trimmed();
    if (isZeroOrEmpty(s)) return;
    db.execAffected(QStringLiteral("INSERT INTO tblBillNoAdd (fTypeId, finterid) VALUES (?, ?)"), {kind, s});
}

}  // namespace bills
