#pragma once

#include <QString>
#include <optional>

#include "common/decimal.h"

// Figures under the display formats the programs name ("#,###", "#,###.##", "#,##0.00", "#,###0."
// with one "#" per decimal): the one rule by which a figure is shown, printed and exported.
namespace kv {

// Rounded to `decimals` places (0..6), halves to the even digit.
Decimal roundHalfEven(Decimal d, int decimals);
// a ÷ b rounded to `decimals` places, halves to the even digit, exact; nothing when b is 0, the
// overflow value when a or b is one or the quotient does not fit.
std::optional<Decimal> divideHalfEven(Decimal a, Decimal b, int decimals);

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
