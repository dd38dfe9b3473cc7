#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "basedatastore.h"
#include "decimal.h"

namespace kv::basedata {

// A measuring unit: a quantity q in unit A is q * factor(B) / factor(A) in unit B.
struct MeasureUnit {
    int id = 0;
    QString number;
    QString name;
    Decimal factor = Decimal(1);
    bool isDefault = false;
};

// The rules of the measuring units (tblMeasureUnit): unique codes and names, a factor above 0, no
// delete of a unit in use and no new factor for a unit that stock already holds, since every
// converted report figure would change with it. Refusals are BaseDataError.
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
    void check(const MeasureUnit& u);
    // What uses the unit: the caption of the first user, empty when none.
    QString usedBy(int id, bool stockOnly);

    Database& db_;
};

}  // namespace kv::basedata
