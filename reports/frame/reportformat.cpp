#include "reports/frame/reportformat.h"

namespace reportframe {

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

}  // namespace

QString quantityFormat(int decimals) {
    if (decimals < 1) return QStringLiteral("#,###");
    return QStringLiteral("#,###0.") + QString(decimals, u'#');
}

QString priceFormat(int decimals) {
    if (decimals < 1) return QStringLiteral("#,###.##");
    return QStringLiteral("#,###0.") + QString(decimals, u'#');
}

kv::Decimal roundHalfEven(kv::Decimal d, int decimals) {
    decimals = qBound(0, decimals, kv::Decimal::kScale);
    const int64_t step = pow10(kv::Decimal::kScale - decimals);
    return kv::Decimal::fromUnits(int64_t(roundFraction(d.units(), step)) * step);
}

std::optional<kv::Decimal> divideHalfEven(kv::Decimal a, kv::Decimal b, int decimals) {
    if (b.isZero()) return std::nullopt;
    if (a.isOverflow() || b.isOverflow()) return kv::Decimal::overflow();
    decimals = qBound(0, decimals, kv::Decimal::kScale);
    // a/b in units of 10^-decimals: a.units * 10^decimals / b.units
    i128 num = i128(a.units()) * pow10(decimals);
    i128 den = b.units();
    if (den < 0) {
        num = -num;
        den = -den;
    }
    const int64_t step = pow10(kv::Decimal::kScale - decimals);
    // a quotient beyond the stored range is an overflow, not a product that wrapped
    const i128 q = roundFraction(num, den), most = kv::Decimal::kMaxUnits / step;
    if (q > most || q < -most) return kv::Decimal::overflow();
    return kv::Decimal::fromUnits(int64_t(q) * step);
}

QString unitPriceText(kv::Decimal amount, kv::Decimal measure, int decimals) {
    const std::optional<kv::Decimal> p = divideHalfEven(amount, measure, decimals);
    return p ? p->toString() : QString();
}

namespace {

// The figure of a cell in the form the rows store it ("-1234.5": a sign, at most 12 whole digits, at
// most six decimals, nothing around it), read without a copy of the text; nothing for any other text,
// which the full parse reads.
std::optional<kv::Decimal> plainFigure(const QString& text) {
    const qsizetype n = text.size();
    const QChar* p = text.constData();
    qsizetype i = 0;
    const bool neg = n > 0 && p[0] == u'-';
    if (neg) ++i;
    auto digit = [&](qsizetype at) { return at < n && p[at] >= u'0' && p[at] <= u'9'; };
    int64_t whole = 0;
    int wholeDigits = 0;
    for (; digit(i); ++i, ++wholeDigits) {
        if (wholeDigits == 12) return std::nullopt;
        whole = whole * 10 + (p[i].unicode() - u'0');
    }
    int64_t frac = 0;
    int fracDigits = 0;
    if (i < n && p[i] == u'.')
        for (++i; digit(i); ++i, ++fracDigits) {
            if (fracDigits == kv::Decimal::kScale) return std::nullopt;
            frac = frac * 10 + (p[i].unicode() - u'0');
        }
    if (i != n || wholeDigits + fracDigits == 0) return std::nullopt;
    for (int k = fracDigits; k < kv::Decimal::kScale; ++k) frac *= 10;
    const int64_t units = whole * kv::Decimal::kOne + frac;
    return kv::Decimal::fromUnits(neg ? -units : units);
}

}  // namespace

kv::Decimal cellFigure(const QString& text) {
    if (text.isEmpty()) return {};
    if (const std::optional<kv::Decimal> d = plainFigure(text)) return *d;
    return kv::Decimal::parse(text.trimmed());
}

bool isZeroNumber(const QString& text) {
    if (text.isEmpty()) return false;
    // a text that starts with any other character is no number, or one of at least 1
    const QChar c = text[0];
    if (!c.isSpace() && c != u'0' && c != u'.' && c != u'+' && c != u'-') return false;
    if (const std::optional<kv::Decimal> d = plainFigure(text)) return d->isZero();
    kv::Decimal d;
    return kv::Decimal::tryParse(text.trimmed(), &d) && d.isZero();
}

namespace {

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
    *decimals = qMin(*decimals, kv::Decimal::kScale);
}

}  // namespace

int formatDecimals(const QString& format) {
    int decimals = 0, required = 0;
    decimalsOf(format, &decimals, &required);
    return decimals;
}

std::optional<kv::Decimal> shownFigure(const QString& stored, const QString& format) {
    const QString t = stored.trimmed();
    kv::Decimal d;
    if (t.isEmpty() || format.isEmpty() || !kv::Decimal::tryParse(t, &d)) return std::nullopt;
    return roundHalfEven(d, formatDecimals(format));
}

QString formatCell(const QString& stored, const QString& format) {
    const std::optional<kv::Decimal> figure = shownFigure(stored, format);
    if (!figure) return stored;
    int decimals = 0, required = 0;
    decimalsOf(format, &decimals, &required);
    // decided on the figure, not on its text: "-0.001" under "#,###" is a zero as well
    if (figure->isZero() && !format.contains(u'0')) return {};
    QString text = figure->toString();
    if (required > 0) {
        const qsizetype point = text.indexOf(u'.');
        const int shownDecimals = point < 0 ? 0 : int(text.size() - point - 1);
        if (shownDecimals < required) text = figure->toString(qMin(required, kv::Decimal::kScale));
    }
    return format.contains(u',') ? kv::groupThousands(text) : text;
}

}  // namespace reportframe
