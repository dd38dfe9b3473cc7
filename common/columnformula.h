#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "common/decimal.h"

namespace kv {

// Finds a grid column (0-based) for a reference, or -1.
struct ColumnResolver {
    std::function<int(int letterIndex)> byLetter;      // "A" is 1
    std::function<int(const QString& field)> byField;  // {fweight}
    std::function<int(int role)> byRole;               // {role:13}
};

// A line-grid column formula. Cells of the formula's own row are named by column letter and "#"
// ("H#*J#", letters as in a spreadsheet, so "AA#" is column 27), by field name in braces
// ("{fweight}*{fprice}") or by column role ("{role:13}*{role:6}"). Arithmetic and comparisons are
// muparser's, with if(condition, then, else); results are rounded to six decimals.
class ColumnFormula {
public:
    ColumnFormula();
    ~ColumnFormula();
    ColumnFormula(ColumnFormula&&) noexcept;
    ColumnFormula& operator=(ColumnFormula&&) noexcept;

    // False with `error` set when the text does not parse or names an unknown column.
    bool parse(const QString& text, const ColumnResolver& resolve, QString* error = nullptr);
    bool isValid() const;
    const QString& text() const { return text_; }
    // Columns the formula reads.
    const QList<int>& dependencies() const { return columns_; }
    // The value for one row; empty when it cannot be computed (division by zero), Decimal::overflow()
    // when it does not fit a stored value.
    std::optional<kv::Decimal> evaluate(const std::function<kv::Decimal(int column)>& cell) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
    QString text_;
    QList<int> columns_;
};

}  // namespace kv
