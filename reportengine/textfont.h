#pragma once

#include <QString>
#include <QStringList>

namespace kvreport {

// The family every report falls back to for characters its own font lacks, and that replaces a
// font whose PDF text would not read back as printed (package fonts-wqy-microhei).
inline constexpr const char* kTextFontFamily = "WenQuanYi Micro Hei";

// True when text drawn in `family` reads back from a PDF as the characters drawn. The PDF writer
// names each embedded glyph by the lowest code point that maps to it, so a font that maps, for
// instance, the Kangxi radical ⽩ and the ideograph 白 to one glyph would give the radical back.
// Checked once per family over Latin letters, CJK punctuation, ideographs and full-width forms.
bool hasExactTextLayer(const QString& family);

// The families a report draws `family` with: the family itself when its text reads back exactly,
// then the text font for what it lacks (never the system's own choice of a CJK font).
QStringList reportFamilies(const QString& family);

}  // namespace kvreport
