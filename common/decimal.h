#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>

namespace kv {

// Exact decimal for money, prices and quantities: a 64-bit count of millionths.
// The stored precision is six decimals on both engines (numeric(18,6) in PostgreSQL,
// round(x, 6) in SQLite), so every value read back is exact here.
//
// A value holds what numeric(18,6) holds: at most 12 whole digits. An operation whose result would
// not fit gives the overflow value instead of a wrapped or cut number; it stays overflow through
// further arithmetic, prints as "溢出", and a statement refuses to bind it (see overflowText()).
class Decimal {
public:
    static constexpr int kScale = 6;
    static constexpr int64_t kOne = 1000000;
    static constexpr int64_t kMaxWhole = 999999999999LL;                 // 12 digits
    static constexpr int64_t kMaxUnits = kMaxWhole * kOne + (kOne - 1);  // 999999999999.999999
    static constexpr int64_t kOverflowUnits = INT64_MIN;

    constexpr Decimal() = default;
    constexpr Decimal(int v) : units_(int64_t(v) * kOne) {}
    constexpr Decimal(int64_t v) : units_(v > kMaxWhole || v < -kMaxWhole ? kOverflowUnits : v * kOne) {}

    static constexpr Decimal fromUnits(int64_t units) {
        Decimal d;
        d.units_ = (units > kMaxUnits || units < -kMaxUnits) ? kOverflowUnits : units;
        return d;
    }
    static constexpr Decimal overflow() {
        Decimal d;
        d.units_ = kOverflowUnits;
        return d;
    }
    // Parses "123", "-1.5", "0.1234567" (rounded half away from zero to six decimals).
    // Returns false for anything that is not a plain decimal number, and for a number with more than
    // 12 whole digits (isTooLarge tells the two apart).
    static bool tryParse(const QString& text, Decimal* out);
    // True when `text` is a plain decimal number too large for a stored value.
    static bool isTooLarge(const QString& text);
    static Decimal parse(const QString& text);  // 0 for invalid text, overflow for a too large number
    // A number as a database writes it ("-12.5", "3.000000"), taken only when it holds exactly: at most
    // 12 whole digits and 6 decimals. False for anything else (a computed figure with more decimals).
    static bool tryParseExact(const char* text, qsizetype length, Decimal* out);
    // A double from SQLite or a grid cell, rounded to six decimals; overflow when it does not fit.
    static Decimal fromDouble(double v);
    // NULL and empty read as 0; a stored value too large to hold reads as overflow.
    static Decimal fromVariant(const QVariant& v);

    // Shown when an operation is refused because a value does not fit.
    static QString overflowText();

    constexpr int64_t units() const { return units_; }
    constexpr bool isOverflow() const { return units_ == kOverflowUnits; }
    constexpr bool isZero() const { return units_ == 0; }
    constexpr bool isNegative() const { return units_ < 0 && !isOverflow(); }
    constexpr Decimal abs() const { return isOverflow() ? *this : fromUnits(units_ < 0 ? -units_ : units_); }
    double toDouble() const { return isOverflow() ? 0.0 : double(units_) / double(kOne); }
    // Rounded half away from zero to `decimals` places (0..6).
    Decimal rounded(int decimals) const;
    // The same in millionths, which a figure rounded for showing may take one past the stored range
    // (999,999,999,999.999999 to cents is 10^18 of them), where rounded() gives the overflow. Not for
    // overflow.
    int64_t roundedUnits(int decimals) const;
    // Whole part toward zero (0 for overflow).
    int64_t truncated() const { return isOverflow() ? 0 : units_ / kOne; }
    int64_t floorInt() const;

    // Canonical text: no exponent, trailing zeros dropped ("1.5", "-0.000001", "0").
    QString toString() const;
    // toString()'s text as ASCII into `out`, which holds kMaxChars; returns its length. Not for overflow.
    static constexpr int kMaxChars = 24;
    int toChars(char* out) const;
    // Fixed number of decimals, rounded ("576.00"; 999999999999.999999 to 2 gives "1000000000000.00").
    QString toString(int decimals) const;

    constexpr Decimal operator-() const { return isOverflow() ? *this : fromUnits(-units_); }
    // Both operands hold at most 10^18 units, so the int64 sum cannot wrap; fromUnits checks the range.
    constexpr Decimal operator+(Decimal o) const {
        return isOverflow() || o.isOverflow() ? overflow() : fromUnits(units_ + o.units_);
    }
    constexpr Decimal operator-(Decimal o) const {
        return isOverflow() || o.isOverflow() ? overflow() : fromUnits(units_ - o.units_);
    }
    Decimal operator*(Decimal o) const;  // rounded to six decimals
    Decimal operator/(Decimal o) const;  // rounded to six decimals; division by 0 gives 0
    Decimal& operator+=(Decimal o) { return *this = *this + o; }
    Decimal& operator-=(Decimal o) { return *this = *this - o; }
    Decimal& operator*=(Decimal o) { return *this = *this * o; }
    Decimal& operator/=(Decimal o) { return *this = *this / o; }

    // Overflow orders below every number.
    constexpr auto operator<=>(const Decimal&) const = default;
    constexpr bool operator==(const Decimal&) const = default;

private:
    int64_t units_ = 0;
};

// A number's text with its whole part grouped in thousands ("-1234567.5" gives "-1,234,567.5").
QString groupThousands(const QString& digits);
// The text of a figure in millionths already rounded to `decimals` places (0..6), as
// Decimal::toString(decimals) writes it, or as toString() does with `dropTrailingZeros`; the figure
// may lie one past the stored range, as a figure rounded for showing can.
QString unitsText(int64_t units, int decimals, bool dropTrailingZeros);

}  // namespace kv

Q_DECLARE_METATYPE(kv::Decimal)
