/*
 * Parses, rounds, calculates and prints decimals kept as 64-bit counts of millionths. Typed text
 * goes through parseText, which rounds to six decimals, while tryParseExact refuses text it would
 * have to round. Products and quotients are formed in 128 bits and brought back into range by
 * divRound. Printing ends in writeUnits, which only cuts digits, so rounding has to come before
 * it. Arithmetic hands the overflow value on instead of raising an error.
 */
#include "common/decimal.h"

#include <cmath>
#include <cstring>

namespace kv {

namespace {

// __extension__ keeps pedantic builds from warning about this non-standard type.
__extension__ typedef __int128 i128;

// Rounded half away from zero; overflow when the quotient leaves the stored range.
Decimal divRound(i128 num, i128 den) {
    if (den == 0) return Decimal();
    bool neg = (num < 0) != (den < 0);
    i128 a = num < 0 ? -num : num;
    i128 b = den < 0 ? -den : den;
    i128 q = a / b;
    // The signs are off by now, so a half moves away from zero on both sides: 5/2 has quotient 2
    // and remainder 1, which gives 3, and -5/2 gives -3.
    if ((a % b) * 2 >= b) ++q;
    // Checked while still in 128 bits, since the cast to int64_t could cut a larger quotient to a
    // plausible number.
    if (q > i128(Decimal::kMaxUnits)) return Decimal::overflow();
    return Decimal::fromUnits(int64_t(neg ? -q : q));
}

enum class Parsed { Number, NotANumber, TooLarge };

// Takes an optional sign, digits and one point; "12." and ".5" pass, while "-", "." and "1e5" do
// not. `out` is written only when the result is Number.
Parsed parseText(const QString& text, Decimal* out) {
    // const: indexing a shared copy must not detach (copy) it
    const QString s = text.trimmed();
    if (s.isEmpty()) return Parsed::NotANumber;
    int i = 0;
    bool neg = false;
    if (s[0] == u'-' || s[0] == u'+') {
        neg = s[0] == u'-';
        ++i;
    }
    i128 whole = 0;
    int64_t frac = 0;
    int fracDigits = 0;
    bool roundUp = false;
    bool any = false;
    bool dot = false;
    bool tooLarge = false;
    for (; i < s.size(); ++i) {
        QChar c = s[i];
        if (c == u'.') {
            if (dot) return Parsed::NotANumber;
            dot = true;
            continue;
        }
        if (c < u'0' || c > u'9') return Parsed::NotANumber;
        any = true;
        int d = c.unicode() - u'0';
        if (!dot) {
            // Once too large, `whole` stops growing, so a long run of digits cannot wrap it. The
            // scan still goes on, because a later letter makes the text NotANumber rather than
            // TooLarge.
            if (!tooLarge) whole = whole * 10 + d;
            if (whole > i128(Decimal::kMaxWhole)) tooLarge = true;
        } else if (fracDigits < Decimal::kScale) {
            frac = frac * 10 + d;
            ++fracDigits;
        } else if (fracDigits == Decimal::kScale) {
            // The seventh decimal alone decides the rounding; later ones are only checked to be
            // digits. "0.1234567" keeps 123456 and rounds up to 123457 millionths.
            roundUp = d >= 5;
            ++fracDigits;
        }
    }
    if (!any) return Parsed::NotANumber;
    if (tooLarge) return Parsed::TooLarge;
    // Pads to millionths: the 5 of "1.5" becomes 500000.
    while (fracDigits < Decimal::kScale) {
        frac *= 10;
        ++fracDigits;
    }
    const int64_t units = int64_t(whole) * Decimal::kOne + frac + (roundUp ? 1 : 0);
    // Rounding can carry past the limit although the whole part fits, as with
    // "999999999999.9999995".
    if (units > Decimal::kMaxUnits) return Parsed::TooLarge;
    *out = Decimal::fromUnits(neg ? -units : units);
    return Parsed::Number;
}

}  // namespace

bool Decimal::tryParse(const QString& text, Decimal* out) {
    Decimal d;
    if (parseText(text, &d) != Parsed::Number) return false;
    *out = d;
    return true;
}

bool Decimal::isTooLarge(const QString& text) {
    Decimal d;
    return parseText(text, &d) == Parsed::TooLarge;
}

QString Decimal::overflowText() { return QStringLiteral("数值超出允许的范围(整数部分最多12位)!"); }

Decimal Decimal::parse(const QString& text) {
    Decimal d;
    switch (parseText(text, &d)) {
        case Parsed::Number:
            return d;
        case Parsed::TooLarge:
            return overflow();
        case Parsed::NotANumber:
            break;
    }
    return Decimal();
}

// Stricter than parseText: a plus sign, a space or a seventh decimal, even a zero, is refused.
// `out` stays untouched on failure.
bool Decimal::tryParseExact(const char* text, qsizetype length, Decimal* out) {
    qsizetype i = 0;
    const bool neg = length > 0 && text[0] == '-';
    if (neg) ++i;
    int64_t units = 0;
    // -1 means that no point has been seen yet.
    int wholeDigits = 0, fracDigits = -1;
    for (; i < length; ++i) {
        const char c = text[i];
        if (c == '.') {
            if (fracDigits >= 0) return false;
            fracDigits = 0;
            continue;
        }
        if (c < '0' || c > '9') return false;
        // Past twelve whole digits another one is taken only while the number is still zero, so
        // `units` never has more than 18 digits and cannot wrap.
        if (fracDigits >= 0) {
            if (++fracDigits > kScale) return false;
        } else if (++wholeDigits > 12 && units > 0) {
            return false;
        }
        units = units * 10 + (c - '0');
    }
    // Refuses "", "-" and ".", which hold no digit.
    if (wholeDigits == 0 && fracDigits <= 0) return false;
    // "12.5" arrives as 125 with one decimal, and five more factors of ten make it 12500000.
    for (int d = qMax(fracDigits, 0); d < kScale; ++d) units *= 10;
    if (units > kMaxUnits) return false;
    *out = fromUnits(neg ? -units : units);
    return true;
}

namespace {

// A decimal read from a database converts as the double it stands for did, so that callers reading
// a figure with toDouble(), toInt() or toString() get what they got before it was read exactly.
[[maybe_unused]] const bool kConverters = [] {
    // The registration is a side effect of initializing kConverters; nothing needs to read the
    // constant.
    QMetaType::registerConverter<Decimal, double>(&Decimal::toDouble);
    QMetaType::registerConverter<Decimal, QString>([](const Decimal& d) { return d.toString(); });
    // Rounded before it is cut, so 2.5 converts to 3 and not to 2.
    QMetaType::registerConverter<Decimal, int>(
        [](const Decimal& d) { return int(d.rounded(0).truncated()); });
    QMetaType::registerConverter<Decimal, qlonglong>(
        [](const Decimal& d) { return qlonglong(d.rounded(0).truncated()); });
    return true;
}();

}  // namespace

Decimal Decimal::fromDouble(double v) {
    // NaN and the infinities read as 0, not as overflow.
    if (!std::isfinite(v)) return Decimal();
    const double units = v * double(kOne);
    // beyond the stored range (and before llround could overflow)
    if (std::fabs(units) > double(kMaxUnits)) return overflow();
    // kMaxUnits becomes 10^18 as a double, so exactly 10^18 units still gets this far; fromUnits
    // then makes it the overflow.
    return fromUnits(int64_t(std::llround(units)));
}

Decimal Decimal::fromVariant(const QVariant& v) {
    const QMetaType type = v.metaType();
    // a NULL decimal holds 0 as well
    if (type == QMetaType::fromType<Decimal>()) return *static_cast<const Decimal*>(v.constData());
    if (!type.isValid() || v.isNull()) return Decimal();
    switch (type.id()) {
        case QMetaType::ULongLong:
            // Compared unsigned first: a value beyond the int64_t range would turn negative in
            // toLongLong().
            if (v.toULongLong() > quint64(kMaxWhole)) return overflow();
            return Decimal(int64_t(v.toLongLong()));
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::Bool:
            // The int64_t constructor gives overflow for more than 12 digits.
            return Decimal(int64_t(v.toLongLong()));
        case QMetaType::Double:
        case QMetaType::Float:
            return fromDouble(v.toDouble());
        default:
            return parse(v.toString());
    }
}

Decimal Decimal::rounded(int decimals) const {
    // Overflow must leave here: its INT64_MIN cannot be negated in roundedUnits.
    if (decimals >= kScale || isOverflow()) return *this;
    return fromUnits(roundedUnits(decimals));
}

// Rounds the magnitude and puts the sign back. -1.255 to two places: step 10000, 1255000 / 10000
// is 125 with remainder 5000, a half, so 126 and thus -1260000 units.
int64_t Decimal::roundedUnits(int decimals) const {
    decimals = qBound(0, decimals, kScale);
    int64_t step = 1;
    for (int i = decimals; i < kScale; ++i) step *= 10;
    // at most kMaxUnits, so at most 10^18 once rounded: nothing wraps
    const int64_t a = units_ < 0 ? -units_ : units_;
    int64_t q = a / step;
    if ((a % step) * 2 >= step) ++q;
    return (units_ < 0 ? -q : q) * step;
}

int64_t Decimal::floorInt() const {
    if (isOverflow()) return 0;
    int64_t q = units_ / kOne;
    // Division cuts toward zero, so a negative value with a fraction goes one lower: -1.5 gives
    // -1, then -2, while -2 stays -2.
    if (units_ < 0 && q * kOne != units_) --q;
    return q;
}

// The product of two stored values needs up to 120 bits: it is formed in 128 bits and checked.
Decimal Decimal::operator*(Decimal o) const {
    if (isOverflow() || o.isOverflow()) return overflow();
    // The product counts units of 10^-12, and dividing by kOne brings it back to millionths: 1.5 *
    // 2 is 1500000 * 2000000 / 1000000 = 3000000.
    return divRound(i128(units_) * o.units_, kOne);
}

Decimal Decimal::operator/(Decimal o) const {
    if (isOverflow() || o.isOverflow()) return overflow();
    if (o.units_ == 0) return Decimal();
    // Scaled up before dividing, or the decimals would be lost: 1 / 3 is 10^12 / 3000000, giving
    // 333333 units.
    return divRound(i128(units_) * kOne, o.units_);
}

namespace {

// The digits of a stored value with `decimals` places (already rounded to them), written backwards
// from `end`; returns where they begin. Reports format every figure of every row and the save binds
// every value as text, so no locale or printf path.
template <class Char>
Char* writeUnits(int64_t units, int decimals, bool dropTrailingZeros, Char* end) {
    const bool neg = units < 0;
    // Adding 1 before the negation keeps it within int64_t even for the smallest value.
    uint64_t a = neg ? uint64_t(-(units + 1)) + 1 : uint64_t(units);
    uint64_t whole = a / uint64_t(Decimal::kOne);
    uint64_t frac = a % uint64_t(Decimal::kOne);
    // Drops the places not shown without rounding them.
    for (int i = decimals; i < Decimal::kScale; ++i) frac /= 10;
    Char* pos = end;
    int places = decimals;
    if (dropTrailingZeros)
        while (places > 0 && frac % 10 == 0) {
            frac /= 10;
            --places;
        }
    for (int i = 0; i < places; ++i) {
        *--pos = Char('0' + frac % 10);
        frac /= 10;
    }
    // No point when no decimals are left: 2.000000 with zeros dropped is "2".
    if (places > 0) *--pos = Char('.');
    // Runs at least once, so a value below one still shows its leading 0.
    do {
        *--pos = Char('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    if (neg && a != 0) {
        // a negative value that rounds to zero at these places shows no sign
        bool zero = true;
        for (const Char* c = pos; c != end; ++c)
            if (*c != Char('0') && *c != Char('.')) zero = false;
        if (!zero) *--pos = Char('-');
    }
    return pos;
}

}  // namespace

QString unitsText(int64_t units, int decimals, bool dropTrailingZeros) {
    char16_t buf[40];
    const char16_t* from =
        writeUnits(units, qBound(0, decimals, Decimal::kScale), dropTrailingZeros, buf + 40);
    return QString(reinterpret_cast<const QChar*>(from), buf + 40 - from);
}

QString Decimal::toString() const {
    // Leads to the overload that writes the overflow word; writeUnits would print the marker's
    // units as a number.
    if (isOverflow()) return toString(kScale);
    return unitsText(units_, kScale, true);
}

// The longest text has 20 characters (sign, 12 digits, point, 6 decimals). No terminating zero is
// written, so the caller needs the returned length.
int Decimal::toChars(char* out) const {
    char buf[kMaxChars];
    const char* from = writeUnits(units_, kScale, true, buf + kMaxChars);
    const int n = int(buf + kMaxChars - from);
    std::memcpy(out, from, size_t(n));
    return n;
}

QString Decimal::toString(int decimals) const {
    if (isOverflow()) return QStringLiteral("溢出");
    decimals = qBound(0, decimals, kScale);
    // Uses roundedUnits, not rounded(), which would turn a carry past the largest value into
    // overflow.
    return unitsText(roundedUnits(decimals), decimals, false);
}

QString groupThousands(const QString& digits) {
    QString s = digits;
    const bool neg = s.startsWith(u'-');
    // Taken off first, or "-123456" would be grouped as "-,123,456".
    if (neg) s.remove(0, 1);
    const qsizetype dot = s.indexOf(u'.');
    QString whole = dot < 0 ? s : s.left(dot);
    const QString frac = dot < 0 ? QString() : s.mid(dot);
    // Goes from right to left so that an inserted comma does not shift the places still to come:
    // "1234567" becomes "1234,567", then "1,234,567".
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3) whole.insert(i, u',');
    return (neg ? QStringLiteral("-") : QString()) + whole + frac;
}

}  // namespace kv
