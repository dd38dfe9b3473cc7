/*
 * Converts quantities between measuring units by way of the base unit, and gives bill lines their
 * unit's factor when they are saved. UnitFactors works on the units as read() found them; its
 * conversions all go through factor(), which decides whether a unit can be used. The versions
 * returning an optional leave a missing factor to the caller, while baseOf(), shownOf() and
 * inDefault() wrap them and throw. LineUnits::hold() queries the table itself, so that the factors
 * it hands out belong to rows read within the save.
 */
#include "common/stock/unitfactors.h"

#include <QStringList>
#include <algorithm>

#include "common/rows.h"
#include "common/stock/stockeffect.h"

namespace kv {

UnitFactors UnitFactors::read(Database& db) {
    UnitFactors u;
    // kept prepared: every page of a report reads them again
    for (const QVariantList& r : db.select(QStringLiteral("SELECT fitemid, fName, fXS FROM tblMeasureUnit")))
        u.units_.insert(r[0].toInt(), {r[1].toString(), decimalOf(r[2])});
    return u;
}

// An unknown unit, a factor of 0 or less and an overflowed one are all refused alike, so
// fromBase() never divides by zero. `failedUnit` is written only on failure.
std::optional<Decimal> UnitFactors::factor(int unitId, int* failedUnit) const {
    if (unitId == 0) return Decimal(1);
    const auto it = units_.constFind(unitId);
    if (it == units_.cend() || it->factor <= Decimal() || it->factor.isOverflow()) {
        if (failedUnit) *failedUnit = unitId;
        return std::nullopt;
    }
    return it->factor;
}

std::optional<Decimal> UnitFactors::toBase(Decimal qty, int unitId, int* failedUnit) const {
    const std::optional<Decimal> f = factor(unitId, failedUnit);
    if (!f) return std::nullopt;
    return unitId == 0 ? qty : qty * *f;
}

std::optional<Decimal> UnitFactors::fromBase(Decimal base, int unitId, int* failedUnit) const {
    const std::optional<Decimal> f = factor(unitId, failedUnit);
    if (!f) return std::nullopt;
    return unitId == 0 ? base : base / *f;
}

std::optional<Decimal> UnitFactors::toDefault(Decimal qty, int unitId, int defaultUnitId,
                                              int* failedUnit) const {
    // One and the same unit needs no factor, so this comes before any look-up. Otherwise 3 of a
    // unit with factor 12 become 36 in the base unit, and 6 in a default unit with factor 6.
    if (unitId == defaultUnitId) return qty;
    const std::optional<Decimal> base = toBase(qty, unitId, failedUnit);
    if (!base) return std::nullopt;
    return fromBase(*base, defaultUnitId, failedUnit);
}

DbError UnitFactors::refusal(const QString& itemNumber, int unit) const {
    return DbError(DbErrorKind::Statement, missingFactorText(itemNumber, name(unit)));
}

Decimal UnitFactors::baseOf(Decimal qty, int unitId, const QString& itemNumber) const {
    // Zero is zero in every unit, so a line without quantity is not refused for a missing factor.
    if (qty.isZero()) return qty;
    int failed = 0;
    const std::optional<Decimal> v = toBase(qty, unitId, &failed);
    if (!v) throw refusal(itemNumber, failed);
    return *v;
}

Decimal UnitFactors::shownOf(Decimal base, int defaultUnitId, const QString& itemNumber) const {
    if (base.isZero()) return base;
    int failed = 0;
    const std::optional<Decimal> v = fromBase(base, defaultUnitId, &failed);
    if (!v) throw refusal(itemNumber, failed);
    return *v;
}

Decimal UnitFactors::inDefault(Decimal qty, int unitId, int defaultUnitId, const QString& itemNumber) const {
    if (qty.isZero()) return qty;
    int failed = 0;
    const std::optional<Decimal> v = toDefault(qty, unitId, defaultUnitId, &failed);
    // `failed` may be the line's unit or the default unit, whichever lacked a factor first.
    if (!v) throw refusal(itemNumber, failed);
    return *v;
}

QString UnitFactors::name(int unitId) const {
    const auto it = units_.constFind(unitId);
    // A unit with a blank name is shown by its id too, as (编号7) for unit 7.
    if (it != units_.cend() && !it->name.trimmed().isEmpty()) return it->name.trimmed();
    return QStringLiteral("(编号%1)").arg(unitId);
}

QString UnitFactors::missingFactorText(const QString& itemNumber, const QString& unitName) {
    return QStringLiteral("物料[%1]的计量单位[%2]没有换算系数,无法换算为默认计量单位!")
        .arg(itemNumber, unitName);
}

QString UnitFactors::baseSql(const QString& qty, const QString& unit, const QString& factor) {
    // The SQL twin of toBase(): 2 with factor 12 gives 24, and a unit of 0 or NULL leaves the
    // quantity as it is. The CASE has no ELSE, so a missing factor gives NULL; sum() skips NULLs,
    // so a caller that adds these up has to look for them separately.
    return QStringLiteral("(%1 * CASE WHEN coalesce(%2, 0) = 0 THEN 1 WHEN %3 > 0 THEN %3 END)")
        .arg(qty, unit, factor);
}

QString LineUnits::goneText(int lineNumber) {
    return QStringLiteral("第%1行的计量单位已不存在，请重新选择计量单位！").arg(lineNumber);
}

QString LineUnits::hold(Database& db, const std::vector<StockBillLine*>& lines) {
    std::vector<int> ids;
    for (const StockBillLine* l : lines)
        if (l->unitId != 0) ids.push_back(l->unitId);
    // Leaves early because an empty IN () is a syntax error on PostgreSQL.
    if (ids.empty()) return {};
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    Params p;
    QStringList marks;
    for (int id : ids) {
        p.push_back(id);
        marks << QStringLiteral("?");
    }
    // by id, the order every save takes them in
    QHash<int, Decimal> factors;
    for (const QVariantList& r :
         db.select(QStringLiteral("SELECT fitemid, fXS FROM tblMeasureUnit WHERE fitemid IN (%1) ORDER BY "
                                  "fitemid")
                           .arg(marks.join(u',')) +
                       db.pick(QString(), QStringLiteral(" FOR SHARE")),
                   p))
        factors.insert(r[0].toInt(), decimalOf(r[1]));
    // Lines ahead of a refused one already carry their new factor. Only the unit's existence is
    // checked here, not that its factor is above 0, and a line without a unit keeps the unitFactor
    // it came with.
    for (size_t i = 0; i < lines.size(); ++i) {
        StockBillLine& l = *lines[i];
        if (l.unitId == 0) continue;
        const auto it = factors.constFind(l.unitId);
        // The message counts lines from 1, by their place in `lines`.
        if (it == factors.cend()) return goneText(int(i) + 1);
        l.unitFactor = *it;
    }
    return {};
}

}  // namespace kv
