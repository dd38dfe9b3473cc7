#include "bills/framework/billnumbering.h"

#include <QHash>
#include <QMutex>
#include <functional>
#include <limits>

#include "bills/framework/billkind.h"
#include "bills/framework/billsave.h"
#include "bills/framework/textwidths.h"
#include "common/rows.h"

namespace bills {

namespace {

bool isZeroOrEmpty(const QString& s) {
    for (QChar c : s)
        if (c != u'0' && !c.isSpace()) return false;
    return true;
}

// The table whose unique index a kind's numbers must pass: kinds sharing a header table share it.
QString numberTable(int kind) {
    const BillKindDef* def = billKind(kind);
    return def ? def->headerTable : QString();
}

// A bill of any kind in `table` carries the number.
bool isTaken(kv::Database& db, const QString& table, const QString& billNo) {
    if (table.isEmpty()) return false;
    return db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE fbillno = ? LIMIT 1").arg(table), {billNo})
        .isValid();
}

// The first sequence from `first` on whose number no bill of `table` carries. Distinct sequences give
// distinct numbers when the pattern has 序号, so among the table's n bills and n + 1 sequences one is
// free: the search ends there at the latest. Without 序号 every sequence gives the one number, and
// `first` is given, taken or not.
qint64 firstFree(kv::Database& db, const QString& table, const QString& pattern, const QDate& date,
                 int yearDigits, int length, qint64 first) {
    if (!BillNumbering::hasSequence(pattern)) return first;
    std::optional<qint64> last;
    qint64 n = first;
    while (
        isTaken(db, table, BillNumbering::fill(pattern, date, yearDigits, BillNumbering::pad(n, length)))) {
        if (!last)
            last = first + db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toLongLong();
        if (n >= *last) break;
        ++n;
    }
    return n;
}

// The kind's freed sequences in numeric order (texts of digits).
QStringList freedInOrder(kv::Database& db, int kind) {
    QStringList out;
    for (const QVariantList& r :
         db.select(QStringLiteral("SELECT finterid FROM tblBillNoAdd WHERE fTypeId = ? "
                                  "ORDER BY length(ltrim(finterid, '0')), ltrim(finterid, '0')"),
                   {kind}))
        out << r[0].toString();
    return out;
}

// The lowest freed sequence whose number, for the date, no bill carries.
std::optional<QString> lowestFreeFreed(kv::Database& db, const NumberRule& r, const QDate& date) {
    const QString table = numberTable(r.kind);
    for (const QString& freed : freedInOrder(db, r.kind))
        if (!isTaken(
                db, table,
                BillNumbering::fill(r.pattern, date, r.yearDigits, BillNumbering::repad(freed, r.length))))
            return freed;
    return std::nullopt;
}

// SQL of fill() and pad(): `pattern`, `yearDigits`, `length` and `digits` are expressions; the date's
// parts are added to `params` in the order the text uses them.
// The values a draw statement binds, in the order its text takes them: the kind, the date's month,
// day and year, or fbillno's width and the refusal of a number past it. The text depends on the kind
// alone, so it is built once and the values each time.
struct DrawValues {
    enum Role : char { Kind, Month, Day, Year, Width, LongText };
    std::vector<Role> roles;
    void kind() { roles.push_back(Kind); }
    void date() { roles.insert(roles.end(), {Month, Day, Year}); }
    void width() { roles.insert(roles.end(), {Width, LongText}); }
    kv::Params of(int kindNo, const QDate& date, int width) const {
        kv::Params p;
        p.reserve(roles.size());
        for (Role r : roles) switch (r) {
                case Kind:
                    p.emplace_back(kindNo);
                    break;
                case Width:  // no width: no number is too long
                    p.emplace_back(width > 0 ? width : std::numeric_limits<int>::max());
                    break;
                case LongText:
                    p.emplace_back(BillNumbering::longNumberText(width));
                    break;
                case Month:
                    p.emplace_back(QStringLiteral("%1").arg(date.month(), 2, 10, QChar(u'0')));
                    break;
                case Day:
                    p.emplace_back(QStringLiteral("%1").arg(date.day(), 2, 10, QChar(u'0')));
                    break;
                case Year:
                    p.emplace_back(QString::number(date.year()).rightJustified(4, u'0'));
                    break;
            }
        return p;
    }
};

QString fillSql(const QString& pattern, const QString& yearDigits, const QString& sequence, DrawValues& v) {
    v.date();
    return QStringLiteral(
               "replace(replace(replace(replace(coalesce(%1, ''), '月', ?), '日', ?), '年', right(?, "
               "greatest(0, least(4, coalesce(%2, 2))))), '序号', %3)")
        .arg(pattern, yearDigits, sequence);
}
QString padSql(const QString& digits, const QString& length) {
    return QStringLiteral("CASE WHEN length(%1) >= %2 THEN %1 ELSE lpad(%1, %2, '0') END")
        .arg(digits, length);
}

// The parts of the one statement that draws a number on PostgreSQL (BillNumbering::drawSql), each
// adding its bound values to `p` in the order its text takes them.

// A bill of `table` (any kind that shares its unique index) carries the number `billNo()` gives;
// OFFSET 0 keeps the test a probe of that index, which the planner would otherwise make a hash join
// over the whole table.
QString takenSql(const QString& table, const std::function<QString()>& billNo) {
    if (table.isEmpty()) return QStringLiteral("FALSE");
    return QStringLiteral("EXISTS (SELECT 1 FROM %1 t WHERE t.fbillno = %2 OFFSET 0)").arg(table, billNo());
}

// f: the lowest freed number whose bill number is free, taken; one another saver holds is skipped,
// never waited for.
QString freedCte(const QString& table, DrawValues& p) {
    p.kind();
    p.kind();
    const QString freedTaken = takenSql(table, [&] {
        return fillSql(QStringLiteral("m.fPreLetter"), QStringLiteral("m.fYLength"),
                       padSql(QStringLiteral("coalesce(nullif(ltrim(trim(b.finterid), '0'), ''), '0')"),
                              QStringLiteral("m.fLength")),
                       p);
    });
    return QStringLiteral(
               "f AS (DELETE FROM tblBillNoAdd WHERE fTypeId = ? AND ltrim(finterid, '0') = (SELECT "
               "ltrim(b.finterid, '0') FROM tblBillNoAdd b JOIN tblMaxBillNo m ON m.fTypeId = b.fTypeId "
               "WHERE b.fTypeId = ? AND NOT %1 ORDER BY length(ltrim(b.finterid, '0')), "
               "ltrim(b.finterid, '0') LIMIT 1 FOR UPDATE OF b SKIP LOCKED) RETURNING finterid)")
        .arg(freedTaken);
}

// n, d: the counter's row moved to the first number at or after counter + 1 that no bill carries, as
// the row stands after any other saver's commit (unless a freed number was taken): counter + 1 is
// probed first, and only when it is taken are the numbers after it walked; then a freed copy of that
// number, no longer free, removed.
QStringList counterCtes(const QString& table, const QString& unlessFreed, DrawValues& p) {
    auto taken = [&](const QString& value) {
        return takenSql(table, [&] {
            return fillSql(
                QStringLiteral("m.fPreLetter"), QStringLiteral("m.fYLength"),
                padSql(QStringLiteral("CAST(%1 AS VARCHAR(20))").arg(value), QStringLiteral("m.fLength")), p);
        });
    };
    // A pattern without 序号 gives one number whatever the sequence: nothing to walk, and `carried`
    // tells that it is taken. With 序号 the walk ends after as many steps as the table holds bills, as
    // one of counter + 1 to counter + 1 + that many is then free.
    const QString noSequence = QStringLiteral("strpos(coalesce(m.fPreLetter, ''), '序号') = 0");
    const QString next = taken(QStringLiteral("m.fBillNo + 1"));
    const QString walked = taken(QStringLiteral("w.v"));
    const QString billCount =
        table.isEmpty() ? QStringLiteral("0") : QStringLiteral("(SELECT count(*) FROM %1)").arg(table);
    p.kind();
    const QString carried = taken(QStringLiteral("m.fBillNo"));
    QStringList with;
    with << QStringLiteral(
                "n AS (UPDATE tblMaxBillNo m SET fBillNo = CASE WHEN %1 THEN m.fBillNo + 1 WHEN NOT %2 THEN "
                "m.fBillNo + 1 ELSE (WITH RECURSIVE w(v) AS (SELECT m.fBillNo + 2 UNION ALL SELECT w.v + 1 "
                "FROM w WHERE w.v <= m.fBillNo + %3 AND %4) SELECT max(v) FROM w) END WHERE m.fTypeId = "
                "?%5 RETURNING m.fBillNo, m.fPreLetter, m.fLength, m.fYLength, CASE WHEN %1 THEN %6 ELSE "
                "FALSE END AS carried)")
                .arg(noSequence, next, billCount, walked, unlessFreed, carried);
    p.kind();
    with << QStringLiteral(
        "d AS (DELETE FROM tblBillNoAdd b WHERE b.fTypeId = ? AND ltrim(b.finterid, '0') = (SELECT "
        "CAST(fBillNo AS VARCHAR(20)) FROM n))");
    return with;
}

// s: the number as fill() and pad() make it (the sequence padded, never cut; the pattern's tokens),
// from the freed number taken or else the counter's, and the refusal of one fbillno cannot hold.
QString numberCte(bool reuseFreed, DrawValues& p) {
    QString prefix;
    QString source;
    if (reuseFreed) {
        p.kind();
        prefix = QStringLiteral(
            "r AS (SELECT fPreLetter, fLength, fYLength FROM tblMaxBillNo WHERE fTypeId = ?), ");
        source = QStringLiteral(
            "SELECT coalesce(g.v, CAST(n.fBillNo AS VARCHAR(20))) AS v, r.fLength AS l, r.fPreLetter AS p, "
            "r.fYLength AS y, coalesce(n.carried, FALSE) AS t FROM r LEFT JOIN (SELECT "
            "coalesce(nullif(max(ltrim(trim(finterid), '0')), ''), '0') AS v FROM f HAVING count(*) > 0) g "
            "ON 1 = 1 LEFT JOIN n ON 1 = 1");
    } else {
        source = QStringLiteral(
            "SELECT CAST(fBillNo AS VARCHAR(20)) AS v, fLength AS l, fPreLetter AS p, fYLength AS y, carried "
            "AS t FROM n");
    }
    p.width();
    const QString number = fillSql(QStringLiteral("x.p"), QStringLiteral("x.y"), QStringLiteral("x.q"), p);
    return prefix + QStringLiteral(
                        "s AS (SELECT y.seq, y.billno, y.carried, CASE WHEN length(y.billno) > ? THEN CAST(? "
                        "AS VARCHAR(200)) END AS toolong FROM (SELECT x.q AS seq, %1 AS billno, x.t AS "
                        "carried FROM (SELECT %2 AS q, z.p, z.y, z.t FROM (%3) z) x) y)")
                        .arg(number, padSql(QStringLiteral("z.v"), QStringLiteral("z.l")), source);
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

bool BillNumbering::hasSequence(const QString& pattern) { return pattern.contains(QStringLiteral("序号")); }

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
    if (reuseFreed) {
        if (auto freed = lowestFreeFreed(db, *r, date)) {
            n.sequence = repad(*freed, r->length);
            n.reused = true;
            n.billNo = fill(r->pattern, date, r->yearDigits, n.sequence);
            return n;
        }
    }
    // as the draw gives it: past the numbers bills already carry
    const qint64 next =
        firstFree(db, numberTable(kind), r->pattern, date, r->yearDigits, r->length, r->lastNo + 1);
    n.sequence = pad(next, r->length);
    n.billNo = fill(r->pattern, date, r->yearDigits, n.sequence);
    return n;
}

QString BillNumbering::numberFor(kv::Database& db, int kind, const QDate& date, const QString& sequence) {
    auto r = rule(db, kind);
    if (!r) return {};
    return fill(r->pattern, date, r->yearDigits, sequence);
}

QString BillNumbering::numberOnDateChange(kv::Database& db, int kind, const QString& stored,
                                          const QString& sequence, const QDate& storedDate,
                                          const QDate& date) {
    if (sequence.isEmpty()) return stored;
    auto r = rule(db, kind);
    if (!r) return stored;
    const QString moved = fill(r->pattern, date, r->yearDigits, sequence);
    return moved == fill(r->pattern, storedDate, r->yearDigits, sequence) ? stored : moved;
}

BillNumber BillNumbering::draw(kv::Database& db, int kind, const QDate& date, bool reuseFreed) {
    auto noRule = [kind] { return kv::DbError(kv::DbErrorKind::Statement, noRuleText(kind)); };
    BillNumber n;
    if (reuseFreed) {
        auto r = rule(db, kind);
        if (!r) throw noRule();
        // Another session may take the same freed number first: its delete then finds no row.
        for (int attempt = 0; attempt < 20 && !n.reused; ++attempt) {
            auto freed = lowestFreeFreed(db, *r, date);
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
    // The counter is advanced and the rule read in one statement, which holds the counter's row; the
    // numbers other bills carry (typed ones) are then passed and the counter set past them.
    const auto rows =
        db.select(QStringLiteral("UPDATE tblMaxBillNo SET fBillNo = fBillNo + 1 WHERE fTypeId = ? "
                                 "RETURNING fBillNo, fPreLetter, fLength, fYLength"),
                  {kind});
    if (rows.empty()) throw noRule();
    const QVariantList& q = rows[0];
    const QString pattern = q[1].toString();
    const int length = q[2].toInt();
    const int yearDigits = q[3].isNull() ? 2 : q[3].toInt();
    const qint64 first = q[0].toLongLong();
    const qint64 number = firstFree(db, numberTable(kind), pattern, date, yearDigits, length, first);
    if (number != first)
        db.execAffected(QStringLiteral("UPDATE tblMaxBillNo SET fBillNo = ? WHERE fTypeId = ?"),
                        {qlonglong(number), kind});
    // a freed copy of the number given is no longer free
    db.execAffected(QStringLiteral("DELETE FROM tblBillNoAdd WHERE fTypeId = ? AND ltrim(finterid, '0') = ?"),
                    {kind, QString::number(number)});
    n.sequence = pad(number, length);
    n.billNo = fill(pattern, date, yearDigits, n.sequence);
    n.carried = !hasSequence(pattern) && isTaken(db, numberTable(kind), n.billNo);
    return n;
}

int BillNumbering::longestNumber(const QString& pattern, int length) {
    struct Token {
        QString text;
        int longest;
    };
    const Token tokens[] = {{QStringLiteral("年"), 4},
                            {QStringLiteral("月"), 2},
                            {QStringLiteral("日"), 2},
                            {QStringLiteral("序号"), qMax(length, kCounterDigits)}};
    int n = int(pattern.toUcs4().size());
    for (const Token& t : tokens) n += int(pattern.count(t.text)) * (t.longest - int(t.text.size()));
    return n;
}

std::pair<QString, kv::Params> BillNumbering::numberWidthRead(kv::Database& db, const QString& headerTable) {
    return {db.pick(QStringLiteral("SELECT type FROM pragma_table_info(?) WHERE lower(name) = 'fbillno'"),
                    QStringLiteral("SELECT atttypmod - 4 FROM pg_attribute WHERE attrelid = to_regclass(?) "
                                   "AND attname = 'fbillno' AND NOT attisdropped AND format_type(atttypid, "
                                   "NULL) IN ('character varying', 'character') AND atttypmod > 4")),
            {headerTable}};
}

int BillNumbering::numberWidthOf(kv::Database& db, const std::vector<QVariantList>& rows) {
    if (rows.empty() || rows[0].isEmpty()) return 0;
    const QVariant& v = rows[0][0];
    return db.engine() == kv::Engine::SQLite ? declaredTextWidth(v.toString()) : v.toInt();
}

int BillNumbering::numberWidth(kv::Database& db, int kind) {
    const QString table = numberTable(kind);
    if (table.isEmpty()) return 0;
    const auto [sql, params] = numberWidthRead(db, table);
    return numberWidthOf(db, db.select(sql, params));
}

QString BillNumbering::patternRefusal(kv::Database& db, int kind, const QString& pattern, int length) {
    const int width = numberWidth(db, kind);
    const int longest = longestNumber(pattern, length);
    return width > 0 && longest > width ? longPatternText(longest, width) : QString();
}

QString BillNumbering::longPatternText(int longest, int width) {
    return QStringLiteral("前缀生成的单据编号最长可达%1个字符,单据编号的长度不能超过%2个字符!")
        .arg(longest)
        .arg(width);
}

QString BillNumbering::longNumberText(int width) {
    return QStringLiteral(
               "生成的单据编号超过了允许的长度(%1个字符),单据没有保存!请在单据编号及名称管理中缩短前缀。")
        .arg(width);
}

QString BillNumbering::noRuleText(int kind) { return QStringLiteral("单据类型%1没有编号规则").arg(kind); }

BillNumbering::DrawSql BillNumbering::drawSql(int kind, const QDate& date, bool reuseFreed, int width) {
    struct Built {
        QString with;
        DrawValues values;
    };
    static QMutex lock;
    static QHash<QPair<int, bool>, Built> built;
    const QMutexLocker held(&lock);
    auto it = built.constFind(qMakePair(kind, reuseFreed));
    if (it == built.constEnd()) {
        Built b;
        const QString table = numberTable(kind);
        QStringList with;
        QString unlessFreed;
        if (reuseFreed) {
            with << freedCte(table, b.values);
            unlessFreed += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM f)");
        }
        with << counterCtes(table, unlessFreed, b.values);
        with << numberCte(reuseFreed, b.values);
        b.with = with.join(QStringLiteral(", "));
        it = built.insert(qMakePair(kind, reuseFreed), std::move(b));
    }
    DrawSql out;
    out.with = it->with;
    out.params = it->values.of(kind, date, width);
    // a number too long for fbillno, or one that can only be one a bill carries, fails the statement
    // with the refusal's text (a cast of it): the column's own refusal would not say which text is too
    // long, and a unique-index refusal here would read as a number stored meanwhile
    out.billNo = QStringLiteral(
                     "(SELECT CASE WHEN CAST(coalesce(toolong, CASE WHEN carried THEN '%1' ELSE '0' END) AS "
                     "INTEGER) = 0 THEN billno END FROM s)")
                     .arg(duplicateNumberText(true));
    out.sequence = QStringLiteral("(SELECT seq FROM s)");
    return out;
}

void BillNumbering::release(kv::Database& db, int kind, const QString& sequence) {
    release(db, kind, QStringList{sequence});
}

void BillNumbering::release(kv::Database& db, int kind, const QStringList& sequences) {
    QStringList freed;
    for (const QString& sequence : sequences)
        if (const QString s = sequence.trimmed(); !isZeroOrEmpty(s)) freed << s;
    if (freed.isEmpty()) return;
    if (freed.size() == 1) {
        db.execAffected(QStringLiteral("INSERT INTO tblBillNoAdd (fTypeId, finterid) VALUES (?, ?)"),
                        {kind, freed[0]});
        return;
    }
    db.execAffected(
        QStringLiteral(
            "INSERT INTO tblBillNoAdd (fTypeId, finterid) SELECT CAST(? AS INTEGER), value FROM (%1) n")
            .arg(db.textRows()),
        {kind, kv::jsonList(freed)});
}

}  // namespace bills
