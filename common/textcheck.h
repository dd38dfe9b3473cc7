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

// The text as both engines keep it, so that what is stored reads back as it went in: leading U+FEFFs
// dropped (SQLite takes one off as it binds a text, Qt takes one off as it reads a PostgreSQL text),
// and each lone surrogate, U+FFFE and U+FFFF as U+FFFD (Qt writes a lone surrogate to PostgreSQL as
// '?'; SQLite joins a lone high surrogate with the next character, reads U+FFFE and U+FFFF back as
// U+FFFD and takes a leading U+FFFE for a byte-order mark that turns the rest round). Everything else
// is kept: a U+FEFF inside the text, valid pairs, quotes, control characters. A text already storable
// comes back as it is, a null one null; storableText(storableText(s)) == storableText(s).
QString storableText(const QString& text);
bool isStorableText(QStringView text);
// The text trimmed and storable, as a field that is stored trimmed keeps it: neither trimming nor
// storableText changes it any more.
QString storableTrimmed(const QString& text);

// The database layer's guard for every statement: a bound text holding NUL is refused with
// controlCharsText("输入的内容") (the PostgreSQL driver writes values into the statement, where a NUL
// would cut it), the same on both engines. Throws DbError.
void checkBoundText(const Params& params);

}  // namespace kv
