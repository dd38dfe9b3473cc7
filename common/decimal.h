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
class Decimal {
public:
    static constexpr int kScale = 6;
    static constexpr int64_t kOne = 1000000;

    constexpr Decimal() = default;
    constexpr Decimal(int v) : units_(int64_t(v) * kOne) {}
    constexpr Decimal(int64_t v) : units_(v * kOne) {}

    static constexpr Decimal fromUnits(int64_t units) {
        Decimal d;
        d.units_ = units;
        return d;
    }
    // Parses "123", "-1.5", "0.1234567" (rounded half away from zero to six decimals).
    // Returns false for anything that is not a plain decimal number.
    static bool tryParse(const QString& text, Decimal* out);
    static Decimal parse(const QString& text);  // 0 for invalid text
    // A double from SQLite or a grid cell, rounded to six decimals.
    static Decimal fromDouble(double v);
    // NULL and empty read as 0.
    static Decimal fromVariant(const QVariant& v);

    constexpr int64_t units() const { return units_; }
    constexpr bool isZero() const { return units_ == 0; }
    constexpr bool isNegative() const { return units_ < 0; }
    Decimal abs() const { return fromUnits(units_ < 0 ? -units_ : units_); }
    double toDouble() const { return double(units_) / double(kOne); }
    // Rounded half away from zero to `decimals` places (0..6).
    Decimal rounded(int decimals) const;
    // Whole part toward zero.
    int64_t truncated() const { return units_ / kOne; }
    int64_t floorInt() const;

    // Canonical text: no exponent, trailing zeros dropped ("1.5", "-0.000001", "0").
    QString toString() const;
    // Fixed number of decimals, rounded ("576.00").
    QString toString(int decimals) const;

    constexpr Decimal operator-() const { return fromUnits(-units_); }
    constexpr Decimal operator+(Decimal o) const { return fromUnits(units_ + o.units_); }
    constexpr Decimal operator-(Decimal o) const { return fromUnits(units_ - o.units_); }
    Decimal operator*(Decimal o) const;  // rounded to six decimals
    Decimal operator/(Decimal o) const;  // rounded to six decimals; division by 0 gives 0
    Decimal& operator+=(Decimal o) {
        units_ += o.units_;
        return *this;
    }
    Decimal& operator-=(Decimal o) {
        units_ -= o.units_;
        return *this;
    }
    Decimal& operator*=(Decimal o) { return *this = *this * o; }
    Decimal& operator/=(Decimal o) { return *this = *this / o; }

    constexpr auto operator<=>(const Decimal&) const = default;
    constexpr bool operator==(const Decimal&) const = default;

private:
    int64_t units_ = 0;
};

}  // namespace kv

Q_DECLARE_METATYPE(kv::Decimal)
