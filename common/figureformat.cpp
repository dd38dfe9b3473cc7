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

}  // namespace

Decimal roundHalfEven(Decimal d, int decimals) {
    decimals = qBound(0, decimals, Decimal::kScale);
    const int64_t step = pow10(Decimal::kScale - decimals);
    return Decimal::fromUnits(int64_t(roundFraction(d.units(), step)) * step);
}

std::optional<Decimal> divideHalfEven(Decimal a, Decimal b, int decimals) {
    if (b.isZero()) return std::nullopt;
    if (a.isOverflow() || b.isOverflow()) return Decimal::overflow();
    decimals = qBound(0, decimals, Decimal::kScale);
    // a/b in units of 10^-decimals: a.units * 10^decimals / b.units
    i128 num = i128(a.units()) * pow10(decimals);
    i128 den = b.units();
    if (den < 0) {
        num = -num;
        den = -den;
    }
    const int64_t step = pow10(Decimal::kScale - decimals);
    // a quotient beyond the stored range is an overflow, not a product that wrapped
    const i128 q = roundFraction(num, den), most = Decimal::kMaxUnits / step;
    if (q > most || q < -most) return Decimal::overflow();
    return Decimal::fromUnits(int64_t(q) * step);
}

int formatDecimals(const QString& format) {
    int decimals = 0, required = 0;
    decimalsOf(format, &decimals, &required);
    return decimals;
}

QString figureText(Decimal figure, const QString& format, Halves halves) {
    if (format.isEmpty()) return figure.toString();
    int decimals = 0, required = 0;
    decimalsOf(format, &decimals, &required);
    figure = halves == Halves::ToEven ? roundHalfEven(figure, decimals) : figure.rounded(decimals);
    // decided on the figure, not on its text: "-0.001" under "#,###" is a zero as well
    if (figure.isZero() && !format.contains(u'0')) return {};
    QString text = figure.toString();
    if (required > 0) {
        const qsizetype point = text.indexOf(u'.');
        const int shownDecimals = point < 0 ? 0 : int(text.size() - point - 1);
        if (shownDecimals < required) text = figure.toString(qMin(required, Decimal::kScale));
    }
    return format.contains(u',') ? groupThousands(text) : text;
}

}  // namespace kv
