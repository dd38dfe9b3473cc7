#include "reports/frame/reportformat.h"

namespace reportframe {

QString quantityFormat(int decimals) {
    if (decimals < 1) return QStringLiteral("#,###");
    return QStringLiteral("#,###0.") + QString(decimals, u'#');
}

QString priceFormat(int decimals) {
    if (decimals < 1) return QStringLiteral("#,###.##");
    return QStringLiteral("#,###0.") + QString(decimals, u'#');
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

std::optional<kv::Decimal> shownFigure(const QString& stored, const QString& format) {
    const QString t = stored.trimmed();
    kv::Decimal d;
    if (t.isEmpty() || format.isEmpty() || !kv::Decimal::tryParse(t, &d)) return std::nullopt;
    return roundHalfEven(d, formatDecimals(format));
}

QString formatCell(const QString& stored, const QString& format) {
    const QString t = stored.trimmed();
    kv::Decimal d;
    if (t.isEmpty() || format.isEmpty() || !kv::Decimal::tryParse(t, &d)) return stored;
    return kv::figureText(d, format);
}

}  // namespace reportframe
