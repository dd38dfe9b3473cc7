#pragma once

#include <QString>
#include <QStringList>

namespace kv {

// True when `name` is a plain identifier (letters, digits, underscore, not starting with a digit).
bool isPlainIdentifier(const QString& name);

// `text` matched as itself by a LIKE pattern that is bound with ESCAPE '\': the wildcards and the escape
// character are escaped.
QString likeEscaped(const QString& text);
// `text` matched as itself by a GLOB pattern (SQLite's, which compares letters as they are): each
// wildcard and '[' stands in brackets.
QString globEscaped(const QString& text);

// The statements of a script, split at ';' that ends a line; "--" comment lines dropped.
QStringList splitScript(const QString& script);

}  // namespace kv
