#include "common/figureformat.h"

#include <QtGlobal>

namespace kv {

namespace {

__extension__ typedef __int128 i128;

int64_t pow10(int n) {
    int64_t p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

// q rounded from the exact fraction num/den (den > 0), halves to the even neighbour.
i128 roundFraction(i128 num, i128 den) {
    const bool neg = num < 0;
    if (neg) num = -num;
    // the 128-bit division is several times slower, and a report divides on every row
    if (num <= INT64_MAX && den <= INT64_MAX / 2) {
        const int64_t n = int64_t(num), d = int64_t(den);
        int64_t q = n / d;
        const int64_t twice = 2 * (n % d);
        if (twice > d || (twice == d && (q % 2) != 0)) ++q;
        return neg ? -q : q;
    }
    i128 q = num / den;
    const i128 r = num % den;
    const i128 twice = 2 * r;
    if (twice > den || (twice == den && (q % 2) != 0)) ++q;
    return neg ? -q : q;
}

// The decimals the format shows at most and those it always shows.
void decimalsOf(const QString& format, int* decimals, int* required) {
    *decimals = 0;
    *required = 0;
    const qsizetype dot = format.indexOf(u'.');
    // a "0" after the point is a digit always shown, a "#" one shown when it is not a trailing zero
    if (dot >= 0)
        for (qsizetype i = dot + 1; i < format.size() && (format[i] == u'#' || format[i] == u'0'); ++i) {
            ++*decimals;
            if (format[i] == u'0') *required = *decimals;
        }
    *decimals = qMin(*decimals, Decimal::kScale);
}

// `d` rounded to `decimals` places (0..6), in millionths: a figure held rounds to at most 10^12, one past
// the largest held. Not for overflow.
int64_t roundedUnits(Decimal d, int decimals, Halves halves) {
    decimals = qBound(0, decimals, Decimal::kScale);
    if (halves == Halves::AwayFromZero) return d.roundedUnits(decimals);
    const int64_t step = pow10(Decimal::kScale - decimals);
    return int64_t(roundFraction(d.units(), step)) * step;
}

bool passesTheLargest(i128 units) { return units > Decimal::kMaxUnits || units < -Decimal::kMaxUnits; }

}  // namespace

Decimal roundHalfEven(Decimal d, int decimals) {
    if (d.isOverflow()) return d;
    const int64_t units = roundedUnits(d, decimals, Halves::ToEven);
    return passesTheLargest(units) ? d : Decimal::fromUnits(units);
}

std::optional<Decimal> divideHalfEven(Decimal a, Decimal b, int decimals) {
    if (b.isZero()) return std::nullopt;
    if (a.isOverflow() || b.isOverflow()) return Decimal::overflow();
    decimals = qBound(0, decimals, Decimal::kScale);
    // a/b in units of 10^-decimals: a.units * 10^decimals / b.units
    const int sign = b.units() < 0 ? -1 : 1;
    const i128 den = i128(b.units()) * sign;
    const i128 q =
        roundFraction(i128(a.units()) * pow10(decimals) * sign, den) * pow10(Decimal::kScale - decimals);
    if (!passesTheLargest(q)) return Decimal::fromUnits(int64_t(q));
    // past the largest figure by its rounding alone: to six places, which every format shows rounded;
    // beyond the stored range an overflow, not a product that wrapped
    const i128 six = roundFraction(i128(a.units()) * Decimal::kOne * sign, den);
    return passesTheLargest(six) ? Decimal::overflow() : Decimal::fromUnits(int64_t(six));
}

QString keptText(Decimal rounded, int decimals) {
    if (rounded.isOverflow() || !passesTheLargest(roundedUnits(rounded, decimals, Halves::ToEven)))
        return rounded.toString(qBound(0, decimals, Decimal::kScale));
    return rounded.toString();
}

int formatDecimals(const QString& format) {
    int decimals = 0, required = 0;
    decimalsOf(format, &decimals, &required);
    return decimals;
}

QString figureText(Decimal figure, const QString& format, Halves halves) {
    if (format.isEmpty() || figure.isOverflow()) return figure.toString();
    int decimals = 0, required = 0;
    decimalsOf(format, &decimals, &required);
    // rounded in millionths, which hold the largest figure rounded up (10^12) as well
    const int64_t units = roundedUnits(figure, decimals, halves);
    // decided on the figure, not on its text: "-0.001" under "#,###" is a zero as well
    if (units == 0 && !format.contains(u'0')) return {};
    QString text = unitsText(units, Decimal::kScale, true);
    if (required > 0) {
        const qsizetype point = text.indexOf(u'.');
        const int shownDecimals = point < 0 ? 0 : int(text.size() - point - 1);
        if (shownDecimals < required) text = unitsText(units, qMin(required, Decimal::kScale), false);
    }
    return format.contains(u',') ? groupThousands(text) : text;
}

}  // namespace kv
