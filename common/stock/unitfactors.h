#pragma once

#include <QHash>
#include <QString>
#include <optional>
#include <vector>

#include "common/database.h"
#include "common/decimal.h"

namespace kv {

struct StockBillLine;

// Measuring units (tblMeasureUnit) as stock counts with them. A unit's factor fXS is how many of
// the base unit (factor 1) one of it holds; a line or an item without a unit counts in the base unit.
// Current stock and the period balances hold each line's quantity in the base unit (fqty2 times its
// unit's factor, line by line), so that no later change of an item's default unit can make a stored
// figure wrong; a stored row that names a unit of its own (written before) holds its quantity in that
// unit. Every report shows a quantity in the item's default unit: the base quantity divided by that
// unit's factor.
class UnitFactors {
public:
    // Reads every unit. Throws DbError.
    static UnitFactors read(Database& db);

    // `qty` in unit `unitId` in the base unit: qty × the unit's factor, as it is without a unit.
    // Nothing when the unit has no factor above 0; `failedUnit` then names it.
    std::optional<Decimal> toBase(Decimal qty, int unitId, int* failedUnit = nullptr) const;
    // A base quantity in unit `unitId`: ÷ its factor, as it is without a unit.
    std::optional<Decimal> fromBase(Decimal base, int unitId, int* failedUnit = nullptr) const;
    // `qty` in unit `unitId` in the default unit `defaultUnitId`: as it is when they are one unit,
    // else through the base unit.
    std::optional<Decimal> toDefault(Decimal qty, int unitId, int defaultUnitId,
                                     int* failedUnit = nullptr) const;

    // The same, a missing factor refused with missingFactorText of the item (DbError).
    Decimal baseOf(Decimal qty, int unitId, const QString& itemNumber) const;
    Decimal shownOf(Decimal base, int defaultUnitId, const QString& itemNumber) const;
    Decimal inDefault(Decimal qty, int unitId, int defaultUnitId, const QString& itemNumber) const;

    // The unit's name; its id in words when there is no such unit.
    QString name(int unitId) const;
    // The refusal of a run that met such a unit.
    static QString missingFactorText(const QString& itemNumber, const QString& unitName);

    // SQL of `qty` (in the unit whose id is column `unit`) times that unit's factor, `factor` being
    // the fXS column of its tblMeasureUnit row joined on it: NULL when a unit has no factor above 0.
    static QString baseSql(const QString& qty, const QString& unit, const QString& factor);

private:
    std::optional<Decimal> factor(int unitId, int* failedUnit) const;
    DbError refusal(const QString& itemNumber, int unit) const;

    struct Unit {
        QString name;
        Decimal factor;
    };
    QHash<int, Unit> units_;
};

// The units a bill's lines name, for the save that stores them.
class LineUnits {
public:
    // Inside the save's transaction, before current stock (a change: after its source bills; a new bill
    // on PostgreSQL holds them earlier, in the look-up of its items' units): holds the
    // units of the lines (FOR SHARE on PostgreSQL, which a unit's delete or new factor waits for;
    // SQLite's write lock holds every row already) and gives each line its unit's factor. The
    // refusal of the first line whose unit is gone; empty when every unit is there.
    static QString hold(Database& db, const std::vector<StockBillLine*>& lines);
    static QString goneText(int lineNumber);
};

}  // namespace kv
