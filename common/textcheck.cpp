#include "common/textcheck.h"

namespace kv {

bool hasControlChars(const QString& text, TextLines lines) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u < 0x7f) continue;
        if (lines == TextLines::Multi && (u == u'\t' || u == u'\r' || u == u'\n')) continue;
        if (u < 0x20 || (u >= 0x7f && u <= 0x9f)) return true;
    }
    return false;
}

QString controlCharsText(const QString& what) {
    return QStringLiteral("%1中含有不允许的控制字符，请删除后重新输入！").arg(what);
}

namespace {

constexpr char16_t kBom = 0xFEFF;
constexpr char16_t kReplacement = 0xFFFD;

// The length of the character at `i` that is kept as it is (2 for a valid pair), 0 for one that is
// stored as U+FFFD.
int keptLength(QStringView t, qsizetype i) {
    const char16_t u = t[i].unicode();
    if (u < 0xD800) return 1;
    if (u >= 0xFFFE) return 0;
    if (u > 0xDFFF) return 1;
    return QChar::isHighSurrogate(u) && i + 1 < t.size() && t[i + 1].isLowSurrogate() ? 2 : 0;
}

}  // namespace

bool isStorableText(QStringView text) {
    if (!text.isEmpty() && text.front() == kBom) return false;
    for (qsizetype i = 0; i < text.size();) {
        const int n = keptLength(text, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

QString storableText(const QString& text) {
    if (isStorableText(text)) return text;
    qsizetype i = 0;
    while (i < text.size() && text[i] == kBom) ++i;
    QString out;
    out.reserve(text.size() - i + 1);  // never null: a text of marks alone is stored empty, not NULL
    while (i < text.size()) {
        const int n = keptLength(text, i);
        if (n == 0)
            out += QChar(kReplacement);
        else
            out += QStringView(text).mid(i, n);
        i += n == 0 ? 1 : n;
    }
    return out;
}

QString storableTrimmed(const QString& text) {
    QString t = text.trimmed();
    // a U+FEFF dropped from the start may uncover a space, a trimmed space another U+FEFF
    while (!isStorableText(t)) t = storableText(t).trimmed();
    return t;
}

void checkBoundText(const Params& params) {
    for (const Value& p : params)
        if (p.v.metaType().id() == QMetaType::QString && p.v.toString().contains(QChar(0)))
            throw DbError(DbErrorKind::Statement, controlCharsText(QStringLiteral("输入的内容")));
}

}  // namespace kv
