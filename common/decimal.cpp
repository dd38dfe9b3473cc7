#include "decimal.h"

#include <cmath>

namespace kv {

namespace {

__extension__ typedef __int128 i128;

int64_t divRound(i128 num, i128 den) {
    if (den == 0) return 0;
    bool neg = (num < 0) != (den < 0);
    i128 a = num < 0 ? -num : num;
    i128 b = den < 0 ? -den : den;
    i128 q = a / b;
    if ((a % b) * 2 >= b) ++q;
    return int64_t(neg ? -q : q);
}

}  // namespace

bool Decimal::tryParse(const QString& text, Decimal* out) {
    QString s = text.trimmed();
    if (s.isEmpty()) return false;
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
    for (; i < s.size(); ++i) {
        QChar c = s[i];
        if (c == u'.') {
            if (dot) return false;
            dot = true;
            continue;
        }
        if (c < u'0' || c > u'9') return false;
        any = true;
        int d = c.unicode() - u'0';
        if (!dot) {
            whole = whole * 10 + d;
            if (whole > i128(9000000000000LL)) return false;
        } else if (fracDigits < kScale) {
            frac = frac * 10 + d;
            ++fracDigits;
        } else if (fracDigits == kScale) {
            roundUp = d >= 5;
            ++fracDigits;
        }
    }
    if (!any) return false;
    while (fracDigits < kScale) {
        frac *= 10;
        ++fracDigits;
    }
    int64_t units = int64_t(whole) * kOne + frac + (roundUp ? 1 : 0);
    *out = fromUnits(neg ? -units : units);
    return true;
}

Decimal Decimal::parse(const QString& text) {
    Decimal d;
    if (!tryParse(text, &d)) return Decimal();
    return d;
}

Decimal Decimal::fromDouble(double v) {
    if (!std::isfinite(v)) return Decimal();
    return fromUnits(int64_t(std::llround(v * double(kOne))));
}

Decimal Decimal::fromVariant(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return Decimal();
    if (v.metaType() == QMetaType::fromType<Decimal>()) return v.value<Decimal>();
    switch (v.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Bool:
            return Decimal(int64_t(v.toLongLong()));
        case QMetaType::Double:
        case QMetaType::Float:
            return fromDouble(v.toDouble());
        default:
            return parse(v.toString());
    }
}

Decimal Decimal::rounded(int decimals) const {
    if (decimals >= kScale) return *this;
    if (decimals < 0) decimals = 0;
    int64_t step = 1;
    for (int i = decimals; i < kScale; ++i) step *= 10;
    return fromUnits(divRound(units_, step) * step);
}

int64_t Decimal::floorInt() const {
    int64_t q = units_ / kOne;
    if (units_ < 0 && q * kOne != units_) --q;
    return q;
}

Decimal Decimal::operator*(Decimal o) const { return fromUnits(divRound(i128(units_) * o.units_, kOne)); }

Decimal Decimal::operator/(Decimal o) const {
    if (o.units_ == 0) return Decimal();
    return fromUnits(divRound(i128(units_) * kOne, o.units_));
}

QString Decimal::toString() const {
    QString s = toString(kScale);
    if (s.contains(u'.')) {
        while (s.endsWith(u'0')) s.chop(1);
        if (s.endsWith(u'.')) s.chop(1);
    }
    return s;
}

QString Decimal::toString(int decimals) const {
    if (decimals < 0) decimals = 0;
    if (decimals > kScale) decimals = kScale;
    Decimal r = rounded(decimals);
    int64_t u = r.units_;
    bool neg = u < 0;
    uint64_t a = neg ? uint64_t(-(u + 1)) + 1 : uint64_t(u);
    uint64_t whole = a / uint64_t(kOne);
    uint64_t frac = a % uint64_t(kOne);
    QString s = QString::number(whole);
    if (decimals > 0) {
        QString f = QString::number(frac).rightJustified(kScale, u'0').left(decimals);
        s += u'.' + f;
    }
    if (neg && (whole != 0 || frac != 0)) s.prepend(u'-');
    return s;
}

}  // namespace kv
