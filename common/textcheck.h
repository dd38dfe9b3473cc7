#pragma once

#include <QString>

#include "common/database.h"

namespace kv {

// Whether a field takes several lines (a memo) or one (a name, a code, a value).
enum class TextLines { Single, Multi };

// True when `text` holds a character that has no place in a typed field: NUL and the other control
// characters (U+0000-U+001F, U+007F-U+009F). A multi-line field keeps tab, CR and LF.
bool hasControlChars(const QString& text, TextLines lines = TextLines::Single);

// The refusal of such a text: "<what>中含有不允许的控制字符，请删除后重新输入！".
QString controlCharsText(const QString& what);

// The database layer's guard for every statement: a bound text holding NUL is refused with
// controlCharsText("输入的内容") (the PostgreSQL driver writes values into the statement, where a NUL
// would cut it), the same on both engines. Throws DbError.
void checkBoundText(const Params& params);

}  // namespace kv
