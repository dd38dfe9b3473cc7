#include "common/stock/stockeffect.h"

#include <charconv>

#include "common/rows.h"
#include "common/stock/unitfactors.h"

namespace kv {

namespace {
QString nonNull(const QString& s) { return s.isNull() ? QStringLiteral("") : s; }

void addLine(StockDeltas& out, const StockKey& key, const StockMeasures& m) {
    auto it = out.find(key);
    if (it == out.end()) {
        StockDelta d;
        d.key = key;
        d.m = m;
        out.emplace(key, d);
    } else {
        it->second.m += m;
    }
}

StockKey keyOf(int stockId, const StockBillLine& l) {
    StockKey k;
    k.stockId = stockId;
    k.itemId = l.itemId;
    k.stockPlaceId = l.stockPlaceId;
    k.batchNo = nonNull(l.batchNo);
    k.sb = l.sb;
    k.sf = l.sf;
    k.dj = l.dj;
    return k;
}
}  // namespace

StockMeasures& StockMeasures::operator+=(const StockMeasures& o) {
    qty += o.qty;
    qty2 += o.qty2;
    zs += o.zs;
    weight += o.weight;
    amount += o.amount;
    return *this;
}

StockMeasures StockMeasures::operator-() const { return {-qty, -qty2, -zs, -weight, -amount}; }

namespace {
// Every stock kind, by number, with the effect its record names.
struct KindEffect {
    int tranType;
    StockEffect::Kind effect;
};
constexpr KindEffect kKindEffects[] = {
#include "kinds/stockkinds.inc"
};
}  // namespace

StockEffect::Kind StockEffect::kindOf(int tranType) {
    for (const KindEffect& k : kKindEffects)
        if (k.tranType == tranType) return k.effect;
    return Kind::None;
}

QString StockEffect::kindList(Kind k) {
    QStringList out;
    for (const KindEffect& e : kKindEffects)
        if (e.effect == k) out << QString::number(e.tranType);
    return out.join(u',');
}

std::vector<StockEffect::Side> StockEffect::sidesOf(Kind k) {
    switch (k) {
        case Kind::None:
            return {};
        case Kind::Receipt:
            return {{1, +1, +1, +1, +1, +1}};
        case Kind::Issue:
            return {{1, -1, -1, -1, -1, -1}};
        case Kind::Transfer:
            return {{1, +1, +1, +1, +1, +1}, {2, -1, -1, -1, -1, -1}};
        case Kind::Adjust:
            return {{1, +1, 0, +1, +1, +1}};
    }
    return {};
}

namespace {
Decimal times(int sign, Decimal v) { return sign > 0 ? v : sign < 0 ? -v : Decimal(); }
}  // namespace

Decimal StockEffect::baseQty2(const StockBillLine& l) {
    if (l.unitId == 0 || l.m.qty2.isZero()) return l.m.qty2;
    if (l.unitFactor <= Decimal() || l.unitFactor.isOverflow())
        throw DbError(DbErrorKind::Statement,
                      UnitFactors::missingFactorText(QString::number(l.itemId),
                                                     QStringLiteral("(编号%1)").arg(l.unitId)));
    return l.m.qty2 * l.unitFactor;
}

StockDeltas StockEffect::linesFor(const StockBillHeader& h, const std::vector<StockBillLine>& lines) {
    StockDeltas out;
    const std::vector<Side> sides = sidesOf(kindOf(h.tranType));
    for (const StockBillLine& l : lines) {
        if (sides.empty()) break;
        const Decimal qty2 = baseQty2(l);
        for (const Side& s : sides) {
            const StockMeasures m{times(s.qty, l.m.qty), times(s.qty2, qty2), times(s.zs, l.m.zs),
                                  times(s.weight, l.m.weight), times(s.amount, l.m.amount)};
            addLine(out, keyOf(s.warehouse == 2 ? h.stockId2 : h.stockId1, l), m);
        }
    }
    return out;
}

void StockEffect::merge(StockDeltas& into, const StockDeltas& more, int sign) {
    for (const auto& [key, d] : more) addLine(into, key, sign < 0 ? -d.m : d.m);
}

QString StockEffect::upsertReturning(Engine engine) {
    return QStringLiteral(
               " RETURNING fstockid, fitemid, fstockplaceid, fbatchno, fsb, fsf, fdj, fqty, fqty2, fzs, "
               "fweight, famount, %1")
        .arg(engine == Engine::SQLite ? QStringLiteral("rowid") : QStringLiteral("CAST(ctid AS text)"));
}

namespace {

// A JSON string: quotes, backslashes and control characters escaped.
void appendJsonString(QString& out, const QString& text) {
    out += u'"';
    for (QChar c : text) {
        if (c == u'"' || c == u'\\') {
            out += u'\\';
            out += c;
        } else if (c.unicode() < 0x20) {
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    out += u'"';
}

void appendJsonNumber(QString& out, int64_t value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out += QLatin1StringView(digits, end - digits);
}

// A measure as SQLite stores it, as whole millionths for the JSON array: divided by 10^6 in the statement it
// is the double a bound decimal becomes. Refused past what the engine stores, as a bound value is.
int64_t embeddedUnits(Decimal d) {
    if (d.isOverflow()) throw DbError(DbErrorKind::Overflow, Decimal::overflowText());
    if (!fitsEmbedded(d)) throw DbError(DbErrorKind::Overflow, embeddedOverflowText());
    return d.units();
}

// The deltas as one JSON array for SQLite's upsert: each [stock, item, place, batch, colour, moisture,
// grade, then the five measures signed, in whole millionths: divided by 10^6 in the statement each is the
// double a bound decimal becomes].
QString jsonUpsertRows(const std::vector<const StockDelta*>& todo, int sign) {
    QString rows;
    rows.reserve(qsizetype(todo.size()) * 64 + 2);
    rows += u'[';
    for (size_t i = 0; i < todo.size(); ++i) {
        const StockDelta& d = *todo[i];
        const StockMeasures m = sign < 0 ? -d.m : d.m;
        if (i > 0) rows += u',';
        rows += u'[';
        for (int id : {d.key.stockId, d.key.itemId, d.key.stockPlaceId}) {
            appendJsonNumber(rows, id);
            rows += u',';
        }
        appendJsonString(rows, nonNull(d.key.batchNo));
        for (int id : {d.key.sb, d.key.sf, d.key.dj}) {
            rows += u',';
            appendJsonNumber(rows, id);
        }
        for (Decimal v : {m.qty, m.qty2, m.zs, m.weight, m.amount}) {
            rows += u',';
            appendJsonNumber(rows, embeddedUnits(v));
        }
        rows += u']';
    }
    rows += u']';
    return rows;
}

// The same for PostgreSQL as JSON objects, which json_to_recordset reads typed: the ids as numbers, the
// batch as a string and the measures as their exact decimal texts, read as numerics.
QString jsonUpsertRecords(const std::vector<const StockDelta*>& todo, int sign) {
    QString rows;
    rows.reserve(qsizetype(todo.size()) * 120 + 2);
    rows += u'[';
    for (size_t i = 0; i < todo.size(); ++i) {
        const StockDelta& d = *todo[i];
        const StockMeasures m = sign < 0 ? -d.m : d.m;
        if (i > 0) rows += u',';
        const std::pair<const char*, int> ids[] = {{"{\"s\":", d.key.stockId},      {",\"i\":", d.key.itemId},
                                                   {",\"p\":", d.key.stockPlaceId}, {",\"sb\":", d.key.sb},
                                                   {",\"sf\":", d.key.sf},          {",\"dj\":", d.key.dj}};
        for (const auto& [name, id] : ids) {
            rows += QLatin1StringView(name);
            appendJsonNumber(rows, id);
        }
        rows += QLatin1StringView(",\"b\":");
        appendJsonString(rows, nonNull(d.key.batchNo));
        const std::pair<const char*, Decimal> measures[] = {{",\"q\":\"", m.qty},
                                                            {",\"q2\":\"", m.qty2},
                                                            {",\"z\":\"", m.zs},
                                                            {",\"w\":\"", m.weight},
                                                            {",\"a\":\"", m.amount}};
        for (const auto& [name, v] : measures) {
            // the server refuses what numeric(18,6) does not hold, as it does a bound value
            if (v.isOverflow()) throw DbError(DbErrorKind::Overflow, Decimal::overflowText());
            char digits[Decimal::kMaxChars];
            rows += QLatin1StringView(name);
            rows += QLatin1StringView(digits, v.toChars(digits));
            rows += u'"';
        }
        rows += u'}';
    }
    rows += u']';
    return rows;
}

}  // namespace

std::vector<std::pair<QString, Params>> StockEffect::upserts(Engine engine, const StockDeltas& deltas,
                                                             int sign) {
    static const QString head = QStringLiteral(
        "INSERT INTO tblTimeStock (fstockid, fitemid, fstockplaceid, fbatchno, fsb, fsf, fdj, funitid, fqty, "
        "fqty2, fzs, fweight, famount) ");
    // the rows of the JSON array in its order
    static const QString fromJson = QStringLiteral(
        "SELECT k.value ->> 0, k.value ->> 1, k.value ->> 2, k.value ->> 3, k.value ->> 4, k.value ->> 5, "
        "k.value ->> 6, 0, round((k.value ->> 7) / 1000000.0, 6), round((k.value ->> 8) / 1000000.0, 6), "
        "round((k.value ->> 9) / 1000000.0, 6), round((k.value ->> 10) / 1000000.0, 6), round((k.value ->> "
        "11) / 1000000.0, 6) FROM json_each(?) k WHERE true ORDER BY k.key");
    static const QString fromJsonPg = QStringLiteral(
        "SELECT k.s, k.i, k.p, k.b, k.sb, k.sf, k.dj, 0, round(k.q, 6), round(k.q2, 6), round(k.z, 6), "
        "round(k.w, 6), round(k.a, 6) "
        "FROM ROWS FROM (json_to_recordset(CAST(? AS json)) AS (s integer, i integer, p integer, "
        "b varchar, sb integer, sf integer, dj integer, q numeric, q2 numeric, z numeric, w numeric, "
        "a numeric)) WITH ORDINALITY AS k(s, i, p, b, sb, sf, dj, q, q2, z, w, a, n) ORDER BY k.n");
    // One statement raises the rows or inserts them, so two sessions posting a new stock line at the
    // same moment meet on the unique key instead of failing. The rows go in key order (the map's),
    // the lock order every posting keeps. A row written in a unit of its own before stock was kept in
    // the base unit is brought into it here.
    static const QString tail = QStringLiteral(
        " ON CONFLICT (fstockid, fitemid, fstockplaceid, fbatchno, fsb, fsf, fdj) DO UPDATE SET "
        "fqty = round(tblTimeStock.fqty + excluded.fqty, 6), "
        "fqty2 = round(tblTimeStock.fqty2 * CASE WHEN coalesce(tblTimeStock.funitid, 0) = 0 THEN 1 ELSE "
        "coalesce((SELECT u.fXS FROM tblMeasureUnit u WHERE u.fitemid = tblTimeStock.funitid AND u.fXS > 0), "
        "1) END + excluded.fqty2, 6), funitid = 0, "
        "fzs = round(tblTimeStock.fzs + excluded.fzs, 6), "
        "fweight = round(tblTimeStock.fweight + excluded.fweight, 6), "
        "famount = round(tblTimeStock.famount + excluded.famount, 6)");

    std::vector<const StockDelta*> todo;
    for (const auto& [key, d] : deltas)
        if (!d.m.isZero()) todo.push_back(&d);
    if (todo.empty()) return {};
    // one statement of one text and one value, however many rows: prepared once, planned once
    return {{head + (engine == Engine::SQLite ? fromJson : fromJsonPg) + tail,
             Params{engine == Engine::SQLite ? jsonUpsertRows(todo, sign) : jsonUpsertRecords(todo, sign)}}};
}

QString StockEffect::upsertReadingLeft(Engine engine, const QString& upsert) {
    if (engine == Engine::SQLite) return upsert + upsertReturning(engine);
    // a row left with nothing comes back as its address alone: only its removal reads it
    return QStringLiteral(
               "WITH u AS (%1 RETURNING fstockid, fitemid, fstockplaceid, fbatchno, fsb, fsf, fdj, fqty, "
               "fqty2, fzs, fweight, famount, ctid) "
               "SELECT fstockid, fitemid, fstockplaceid, fbatchno, fsb, fsf, fdj, fqty, fqty2, fzs, fweight, "
               "famount, CAST(ctid AS text) FROM u WHERE fqty2 < 0 OR fzs < 0 "
               "UNION ALL SELECT NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
               "CAST(ctid AS text) FROM u WHERE fqty = 0 AND fqty2 = 0 AND fzs = 0 AND fweight = 0 AND "
               "famount = 0")
        .arg(upsert);
}

void StockEffect::readUpserted(const QVariantList& r, int c, std::map<StockKey, StockMeasures>& after,
                               QVariantList& emptied) {
    if (r[c].isNull()) {
        emptied << r[c + 12];
        return;
    }
    const StockKey k{r[c].toInt(),     r[c + 1].toInt(), r[c + 2].toInt(), nonNull(r[c + 3].toString()),
                     r[c + 4].toInt(), r[c + 5].toInt(), r[c + 6].toInt()};
    const StockMeasures m{writtenDecimal(r[c + 7]), writtenDecimal(r[c + 8]), writtenDecimal(r[c + 9]),
                          writtenDecimal(r[c + 10]), writtenDecimal(r[c + 11])};
    after[k] = m;
    if (m.isZero()) emptied << r[c + 12];
}

namespace {

// The keys as one JSON array of objects. Batch numbers are JSON strings: quotes, backslashes and
// control characters escaped.
QString jsonKeys(const std::vector<StockKey>& keys) {
    QString out;
    out.reserve(qsizetype(keys.size()) * 56 + 2);
    out += u'[';
    for (size_t i = 0; i < keys.size(); ++i) {
        const StockKey& k = keys[i];
        if (i > 0) out += u',';
        const std::pair<const char*, int> fields[] = {{"{\"s\":", k.stockId},      {",\"i\":", k.itemId},
                                                      {",\"p\":", k.stockPlaceId}, {",\"sb\":", k.sb},
                                                      {",\"sf\":", k.sf},          {",\"dj\":", k.dj}};
        for (const auto& [name, value] : fields) {
            char digits[16];
            const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
            out += QLatin1StringView(name);
            out += QLatin1StringView(digits, end - digits);
        }
        out += QLatin1StringView(",\"b\":");
        appendJsonString(out, k.batchNo);
        out += u'}';
    }
    return out + u']';
}

}  // namespace

std::vector<std::pair<QString, Params>> StockEffect::emptiedRemoval(Engine engine,
                                                                    const std::vector<StockKey>& keys) {
    if (keys.empty()) return {};
    if (engine == Engine::PostgreSQL) {
        // One statement for any number of keys. Each key finds its row by the scalar subquery, which runs
        // once per key through an index, and the rows go by their row addresses: no join the planner could
        // turn into a loop over the whole table when its statistics are stale. The keys come as JSON, whose
        // row count the planner does not read from the value: an array's length would make it plan the
        // statement afresh at every save.
        return {{QStringLiteral(
                     "DELETE FROM tblTimeStock WHERE ctid = ANY(ARRAY(SELECT (SELECT t.ctid FROM "
                     "tblTimeStock t WHERE t.fstockid = k.s AND t.fitemid = k.i AND t.fstockplaceid = k.p "
                     "AND t.fbatchno = k.b AND t.fsb = k.sb AND t.fsf = k.sf AND t.fdj = k.dj) FROM "
                     "json_to_recordset(CAST(? AS json)) AS k(s integer, i integer, p integer, b varchar, "
                     "sb integer, sf integer, dj integer))) AND fqty = 0 AND fqty2 = 0 AND fzs = 0 AND "
                     "fweight = 0 AND famount = 0"),
                 Params{jsonKeys(keys)}}};
    }
    // SQLite plans a list of keys by its statistics, and a stale count makes it read the whole table for
    // them; a row by its whole key through the named unique index is always the one lookup. The one
    // statement stays prepared, so a row costs a bind and a step.
    static const QString one = QStringLiteral(
        "DELETE FROM tblTimeStock INDEXED BY ux_tblTimeStock_line WHERE fstockid = ? AND fitemid = ? AND "
        "fstockplaceid = ? AND fbatchno = ? AND fsb = ? AND fsf = ? AND fdj = ? AND fqty = 0 AND fqty2 = 0 "
        "AND fzs = 0 AND fweight = 0 AND famount = 0");
    std::vector<std::pair<QString, Params>> out;
    out.reserve(keys.size());
    for (const StockKey& k : keys)
        out.emplace_back(one,
                         Params{k.stockId, k.itemId, k.stockPlaceId, nonNull(k.batchNo), k.sb, k.sf, k.dj});
    return out;
}

void StockEffect::removeEmptied(Database& db, const QVariantList& emptied) {
    if (emptied.isEmpty()) return;
    static const QString nothing =
        QStringLiteral(" AND fqty = 0 AND fqty2 = 0 AND fzs = 0 AND fweight = 0 AND famount = 0");
    if (db.engine() == Engine::PostgreSQL) {
        QStringList at;
        at.reserve(emptied.size());
        for (const QVariant& v : emptied) at << v.toString();
        db.execAffected(QStringLiteral("DELETE FROM tblTimeStock WHERE ctid = ANY(ARRAY(SELECT CAST(value AS "
                                       "tid) FROM json_array_elements_text(CAST(? AS json))))") +
                            nothing,
                        {jsonList(at)});
        return;
    }
    QList<qint64> at;
    at.reserve(emptied.size());
    for (const QVariant& v : emptied) at << v.toLongLong();
    db.execAffected(
        QStringLiteral("DELETE FROM tblTimeStock WHERE rowid IN (SELECT value FROM json_each(?))") + nothing,
        {jsonList(at)});
}

std::map<StockKey, StockMeasures> StockEffect::apply(Database& db, const StockDeltas& deltas, int sign) {
    std::map<StockKey, StockMeasures> after;
    QVariantList emptied;
    for (const auto& [sql, params] : upserts(db.engine(), deltas, sign))
        for (const QVariantList& r : db.select(sql + upsertReturning(db.engine()), params))
            readUpserted(r, 0, after, emptied);
    removeEmptied(db, emptied);
    return after;
}

namespace {

const char* const kMeasures[] = {"fqty", "fqty2", "fzs", "fweight", "famount"};
const QString kLineUnit = QStringLiteral("LEFT JOIN tblMeasureUnit u ON u.fitemid = b.funitid");
const QString kBalanceUnit = QStringLiteral("LEFT JOIN tblMeasureUnit bu ON bu.fitemid = sb.funitid");
const QString kNotVoid = QStringLiteral("(a.fcancellation = 0 OR a.fcancellation IS NULL)");

// A measure of a row as stored; the quantity of a line in a unit in the base unit, rounded line by line
// as a posting rounds it.
QString measureOf(const char* m, const QString& row, const QString& unit) {
    const QString v = QStringLiteral("%1.%2").arg(row, QLatin1String(m));
    if (qstrcmp(m, "fqty2") != 0) return v;
    return QStringLiteral("CASE WHEN coalesce(%1.funitid, 0) = 0 THEN %2 ELSE round(%3, 6) END")
        .arg(row, v,
             UnitFactors::baseSql(v, row + QStringLiteral(".funitid"), unit + QStringLiteral(".fXS")));
}

// SQLite stores these measures as floats: they are summed as whole millionths, which is exact; an
// integer sum too large for 64 bits fails the statement instead of losing digits.
QString exact(bool sqlite, const QString& v) {
    return sqlite ? QStringLiteral("CAST(round(%1 * 1000000) AS INTEGER)").arg(v) : v;
}

// The rows of the table of sides: every side of every kind, from the one definition (the kind, its
// warehouse and the sign of each measure there), and the kinds that move the quantity in a unit.
std::pair<QStringList, QStringList> sideRows() {
    QStringList sides, qty2Kinds;
    for (const KindEffect& k : kKindEffects) {
        for (const StockEffect::Side& s : StockEffect::sidesOf(k.effect)) {
            sides << QStringLiteral("(%1, %2, %3, %4, %5, %6, %7)")
                         .arg(k.tranType)
                         .arg(s.warehouse)
                         .arg(s.qty)
                         .arg(s.qty2)
                         .arg(s.zs)
                         .arg(s.weight)
                         .arg(s.amount);
            if (s.qty2 != 0 && !qty2Kinds.contains(QString::number(k.tranType)))
                qty2Kinds << QString::number(k.tranType);
        }
    }
    // a kind with no side at all leaves the lists empty; a kind number that no bill has keeps them valid
    if (sides.isEmpty()) sides << QStringLiteral("(-1, 1, 0, 0, 0, 0, 0)");
    if (qty2Kinds.isEmpty()) qty2Kinds << QStringLiteral("-1");
    return {sides, qty2Kinds};
}

// Each line once per side of its kind, signed, in one pass over the bills.
QString signedLines(bool sqlite, const QString& billFilter) {
    static const char* const signs[] = {"sq", "sq2", "szs", "swt", "sam"};
    QString lines = QStringLiteral(
        "SELECT CASE WHEN s.sw = 2 THEN coalesce(a.fstockid2, 0) ELSE coalesce(a.fstockid1, 0) END AS "
        "fstockid, b.fitemid AS fitemid, coalesce(b.fstockplaceid, 0) AS fstockplaceid, "
        "coalesce(b.fbatchno, '') AS fbatchno, coalesce(b.fsb, 0) AS fsb, coalesce(b.fsf, 0) AS fsf, "
        "coalesce(b.fdj, 0) AS fdj");
    for (int i = 0; i < 5; ++i)
        lines += QStringLiteral(", %1 AS %2")
                     .arg(exact(sqlite,
                                QStringLiteral("s.%1 * %2")
                                    .arg(QLatin1String(signs[i]),
                                         measureOf(kMeasures[i], QStringLiteral("b"), QStringLiteral("u")))),
                          QLatin1String(kMeasures[i]));
    lines += QStringLiteral(
                 " FROM icstockbill a JOIN sides s ON s.st = a.ftrantype JOIN icstockbillentry b ON "
                 "b.finterid = a.finterid %1 WHERE %2 AND (%3)")
                 .arg(kLineUnit, kNotVoid, billFilter);
    return lines;
}

// The balances' rows, measured as the lines are.
QString balanceRows(bool sqlite, const QString& balanceFilter) {
    QString part = QStringLiteral("SELECT sb.fstockid, sb.fitemid, %1")
                       .arg(QStringLiteral("sb.fstockplaceid, sb.fbatchno, sb.fsb, sb.fsf, sb.fdj"));
    for (const char* m : kMeasures)
        part += QStringLiteral(", %1 AS %2")
                    .arg(exact(sqlite, measureOf(m, QStringLiteral("sb"), QStringLiteral("bu"))),
                         QLatin1String(m));
    part += QStringLiteral(" FROM tblStockBal sb %1 WHERE %2").arg(kBalanceUnit, balanceFilter);
    return part;
}

}  // namespace

StockEffect::EffectSql StockEffect::effectSql(Engine engine, const QString& billFilter,
                                              const QString& balanceFilter) {
    const bool sqlite = engine == Engine::SQLite;
    // a group's sum as stored, rounded once per group as every statement that writes stock rounds
    auto outer = [&](const char* m) {
        return QString::fromLatin1(sqlite ? "coalesce(round(sum(%1) / 1000000.0, 6), 0)"
                                          : "coalesce(sum(%1), 0)")
            .arg(QLatin1String(m));
    };
    static const QString key = QStringLiteral("fstockplaceid, fbatchno, fsb, fsf, fdj");
    const auto [sides, qty2Kinds] = sideRows();
    QStringList parts{QStringLiteral("SELECT * FROM lines")};

    // a line or balance with a quantity whose unit has no factor
    static const QString noFactor = QStringLiteral(
        "coalesce(%1.funitid, 0) <> 0 AND coalesce(%1.fqty2, 0) <> 0 AND (%2.fXS IS NULL OR "
        "%2.fXS <= 0)");
    QString unconvertible =
        QStringLiteral(
            "SELECT b.fitemid, b.funitid FROM icstockbill a JOIN icstockbillentry b ON b.finterid = "
            "a.finterid %1 WHERE %2 AND (%3) AND a.ftrantype IN (%4) AND %5")
            .arg(kLineUnit, kNotVoid, billFilter, qty2Kinds.join(u','),
                 noFactor.arg(QStringLiteral("b"), QStringLiteral("u")));
    if (!balanceFilter.isEmpty()) {
        parts << balanceRows(sqlite, balanceFilter);
        unconvertible +=
            QStringLiteral(
                " UNION ALL SELECT sb.fitemid, sb.funitid FROM tblStockBal sb %1 WHERE "
                "%2 AND %3")
                .arg(kBalanceUnit, balanceFilter, noFactor.arg(QStringLiteral("sb"), QStringLiteral("bu")));
    }

    // summed once per stock line
    QString sql = QStringLiteral("SELECT fstockid, fitemid, %1, 0 AS funitid").arg(key);
    for (const char* m : kMeasures) sql += QStringLiteral(", %1 AS %2").arg(outer(m), QLatin1String(m));
    sql += QStringLiteral(" FROM (%1) x GROUP BY fstockid, fitemid, %2 HAVING ")
               .arg(parts.join(QStringLiteral(" UNION ALL ")), key);
    QStringList nonzero;
    for (const char* m : kMeasures) nonzero << QStringLiteral("sum(%1) <> 0").arg(QLatin1String(m));
    sql += nonzero.join(QStringLiteral(" OR "));
    // the lines in `with`, so that the bound values of `billFilter` come before any of the statement's
    return {QStringLiteral("WITH sides (st, sw, sq, sq2, szs, swt, sam) AS (VALUES %1), lines AS (%2)")
                .arg(sides.join(QStringLiteral(", ")), signedLines(sqlite, billFilter)),
            sql, QStringLiteral("SELECT fitemid, funitid FROM (%1) x LIMIT 1").arg(unconvertible)};
}

QString StockEffect::unconvertibleRefusal(Database& db, const EffectSql& e, const Params& params) {
    const auto rows = db.select(e.unconvertible, params);
    if (rows.empty()) return {};
    const int item = rows[0][0].toInt(), unit = rows[0][1].toInt();
    const QVariant number =
        db.scalar(QStringLiteral("SELECT fNumber FROM tblItem WHERE fitemid = ?"), {item});
    return UnitFactors::missingFactorText(number.isValid() ? number.toString() : QString::number(item),
                                          UnitFactors::read(db).name(unit));
}

}  // namespace kv
