#pragma once

#include <QString>
#include <optional>

#include "common/decimal.h"

// Figures under the display formats the programs name ("#,###", "#,###.##", "#,##0.00", "#,###0."
// with one "#" per decimal): the one rule by which a figure is shown, printed and exported.
namespace kv {

// Rounded to `decimals` places (0..6), halves to the even digit. A figure that its rounding alone
// would carry past the largest one held (999,999,999,999.999999 to cents is 10^12) stays as it is:
// every format shows it rounded (figureText), as a figure, never as the overflow.
Decimal roundHalfEven(Decimal d, int decimals);
// a ÷ b rounded to `decimals` places, halves to the even digit, exact; nothing when b is 0, the
// overflow value when a or b is one or the quotient does not fit. A quotient that its rounding alone
// would carry past the largest figure is given to six places, as roundHalfEven leaves such a figure.
std::optional<Decimal> divideHalfEven(Decimal a, Decimal b, int decimals);

// A figure rounded to `decimals` places (0..6) as a report's cells keep it, with that many places
// ("18.00"). A figure that roundHalfEven or divideHalfEven left as it was keeps its own places, so that
// the text stays one a figure can be read back from, and its column's format shows it rounded.
QString keptText(Decimal rounded, int decimals);

// The decimals `format` shows at most (its "#" and "0" after the point).
int formatDecimals(const QString& format);

// How a figure's last shown digit is rounded: reports round halves to the even digit, printed bills
// as their windows do, away from zero.
enum class Halves { ToEven, AwayFromZero };

// A figure under a display format: rounded to as many decimals as the format has "#" or "0" after
// its point; trailing zeros dropped down to the last "0" of the format ("#,##0.00" shows 25.20,
// "#,###.##" shows 25.2); grouped by "," when the format has one; empty for a figure that shows as
// zero under a format without any "0" ("#,###", "#,###.##"), as no digit is asked for. An empty
// format shows the figure as it is.
QString figureText(Decimal figure, const QString& format, Halves halves = Halves::ToEven);

}  // namespace kv
