#pragma once

#include <QMap>
#include <QString>

#include "common/database.h"

namespace bills {

// The declared widths of a table's text columns (VARCHAR(n), CHAR(n)), by column name in lower
// case. SQLite stores longer texts whatever the width and PostgreSQL refuses them, so the windows
// check typed texts against these before a save. Throws DbError; `table` must be a plain identifier.
QMap<QString, int> readTextWidths(kv::Database& db, const QString& table);

// The width a column's declared type gives on SQLite ("VARCHAR(50)": 50); 0 when it gives none.
int declaredTextWidth(const QString& type);

// The width of `column` (no letter case); 0 when it has none.
int textWidth(const QMap<QString, int>& widths, const QString& column);

// The length of a text as a text column counts it: in characters, not in UTF-16 units.
int textLength(const QString& text);

// "<caption> 的长度不能超过 n 个字符!" for a header field or line column caption.
QString tooLongText(const QString& caption, int width);

}  // namespace bills
