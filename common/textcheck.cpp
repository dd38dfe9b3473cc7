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

void checkBoundText(const Params& params) {
    for (const Value& p : params)
        if (p.v.metaType().id() == QMetaType::QString && p.v.toString().contains(QChar(0)))
            throw DbError(DbErrorKind::Statement, controlCharsText(QStringLiteral("输入的内容")));
}

}  // namespace kv
