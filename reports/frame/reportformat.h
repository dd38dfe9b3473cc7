#pragma once

#include <QString>
#include <optional>

#include "common/decimal.h"
#include "common/figureformat.h"

// Figures of the report grids: the display formats the reports name ("#,###", "#,###.##",
// "#,###0." with one "#" per decimal), rounding halves to the even digit, and prices over a
// measure that may be 0.
namespace reportframe {

// "#,###0." followed by one "#" per quantity decimal, or "#,###" below 1.
QString quantityFormat(int decimals);
// "#,###0." followed by one "#" per price decimal, or "#,###.##" below 1.
QString priceFormat(int decimals);

using kv::divideHalfEven;
using kv::formatDecimals;
using kv::roundHalfEven;
// The unit price text: amount ÷ measure at `decimals` places; empty when the measure is 0.
QString unitPriceText(kv::Decimal amount, kv::Decimal measure, int decimals);

// A stored cell text shown with a display format: a number as kv::figureText shows it, other
// texts as they are. Every place that shows, prints or exports a report figure goes through this.
QString formatCell(const QString& stored, const QString& format);
// The figure a cell shows: the stored number rounded as `format` rounds it; nothing for an empty
// cell, a text that is no number or a column without a format.
std::optional<kv::Decimal> shownFigure(const QString& stored, const QString& format);

// True when the text is a number equal to 0 ("0", "0.00", "-0").
bool isZeroNumber(const QString& text);
// The figure of a stored cell as kv::Decimal::parse reads its trimmed text: 0 for an empty cell and for
// a text that is no number, overflow for a number too large. Totals read every cell of their columns.
kv::Decimal cellFigure(const QString& text);

}  // namespace reportframe
