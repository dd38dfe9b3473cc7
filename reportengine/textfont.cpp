/*
 * Decides which font families a report may draw with, by walking a font's glyph map once and
 * remembering the answer per family for the life of the process. A family that fails the check is
 * replaced by the text font, not merely followed by it.
 */
#include "reportengine/textfont.h"

#include <QFont>
#include <QHash>
#include <QMutex>
#include <QRawFont>

namespace kvreport {

namespace {

bool isCheckedCharacter(char32_t c) {
    return (c > 0x20 && c < 0x7F) || (c > 0xA0 && c <= 0xFF) || (c > 0x3000 && c <= 0x303F) ||
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c > 0xFF00 && c <= 0xFFEF);
}

bool computeExact(const QString& family) {
    const QRawFont raw = QRawFont::fromFont(QFont(family));
    if (!raw.isValid()) return false;
    QList<QChar> chars;
    chars.reserve(0x10000);
    // Surrogates are left out, being no characters on their own. Code points go in rising order,
    // so first keeps the lowest one for each glyph.
    for (char32_t c = 0; c < 0x10000; ++c)
        if (c < 0xD800 || c > 0xDFFF) chars << QChar(char16_t(c));
    QList<quint32> glyphs(chars.size());
    int n = int(chars.size());
    if (!raw.glyphIndexesForChars(chars.constData(), n, glyphs.data(), &n)) return false;
    // the glyph of each code point that a lower, visible code point already names
    QHash<quint32, char32_t> first;
    for (int i = 0; i < n; ++i) {
        const quint32 g = glyphs[i];
        const QChar ch = chars[i];
        // control characters and white space share the space glyph; readers take them as blanks
        if (g == 0 || ch.unicode() < 0x20 || ch.isSpace()) continue;
        // A glyph met again matters only when the higher code point is a checked one: 白 sharing
        // the glyph of ⽩ makes the family inexact.
        const auto it = first.constFind(g);
        if (it == first.constEnd())
            first.insert(g, ch.unicode());
        else if (isCheckedCharacter(ch.unicode()))
            return false;
    }
    return true;
}

}  // namespace

bool hasExactTextLayer(const QString& family) {
    static QMutex mutex;
    static QHash<QString, bool> known;
    // Held through the check as well, so two threads do not both run it for one family.
    QMutexLocker lock(&mutex);
    const auto it = known.constFind(family);
    if (it != known.constEnd()) return *it;
    const bool exact = computeExact(family);
    known.insert(family, exact);
    return exact;
}

QStringList reportFamilies(const QString& family) {
    const QString text = QString::fromLatin1(kTextFontFamily);
    if (family.isEmpty() || family == text || !hasExactTextLayer(family)) return {text};
    return {family, text};
}

}  // namespace kvreport
