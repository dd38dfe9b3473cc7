#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "basedata/basedatastore.h"
#include "common/decimal.h"

namespace kv::basedata {

// A measuring unit: its factor is how many of the base unit one of it holds, so a quantity q in unit A
// is q * factor(A) / factor(B) in unit B.
struct MeasureUnit {
    int id = 0;
    QString number;
    QString name;
    Decimal factor = Decimal(1);
    bool isDefault = false;
};

// The rules of the measuring units (tblMeasureUnit): unique codes and names, a factor above 0, no
// delete of a unit in use and no new factor for a unit that stock already holds, since every
// converted report figure would change with it. Refusals are BaseDataError. Each change runs its
// checks under the locks of what it guards: the units' maintenance one session at a time, and a
// changed or deleted unit's row, which a bill's save holds while it stores lines in that unit.
class MeasureUnitStore {
public:
    explicit MeasureUnitStore(Database& db) : db_(db) {}

    QList<MeasureUnit> list();  // by code
    std::optional<MeasureUnit> unit(int id);
    // The unit with that code exactly.
    std::optional<MeasureUnit> byNumber(const QString& number);

    int add(const MeasureUnit& u);
    void change(const MeasureUnit& u);
    void remove(int id);

    // A typed factor: a number above 0; refused otherwise.
    static Decimal parseFactor(const QString& text);

private:
    // First thing in a change's transaction: one session's maintenance at a time (on PostgreSQL a
    // lock that only the maintenance takes; SQLite's write lock already serialises every writer).
    void lockMaintenance();
    // The stored unit, its row held against the saves that store lines in it.
    std::optional<MeasureUnit> lockUnit(int id);
    void check(const MeasureUnit& u);
    // What uses the unit: the caption of the first user, empty when none.
    QString usedBy(int id, bool stockOnly);

    Database& db_;
};

}  // namespace kv::basedata
