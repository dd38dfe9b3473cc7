#pragma once

#include <QString>
#include <QStringList>

namespace kv {

// A condition written by an administrator or handed over by a calling library (a user's fixed query
// condition, a picker's filter), read by a tokenizer that knows the lexical rules of both engines.
//
// Allowed: column names (plain identifiers, or plain identifiers in double quotes), string literals in
// single quotes (a doubled quote stands for itself), numbers, the operators = <> != < > <= >= + - * / % ||,
// the words AND OR NOT IN IS NULL LIKE BETWEEN TRUE FALSE, parentheses, and calls of the functions
// lower upper trim ltrim rtrim length abs round coalesce nullif substr replace.
// Refused: ';', comments (-- and /* */), dollar quotes and '$' marks, prefixed strings (E'', U&'', X'',
// B'', N''), backslashes anywhere, parameter marks (? : @ #), casts (::), qualified names, any other word
// or function call, a comma outside parentheses, unbalanced quotes or parentheses, and control characters.
// An optional leading AND is dropped (the condition continues " WHERE 1=1 ").
struct ConditionCheck {
    bool ok = false;
    QString condition;    // the text after the leading AND, trimmed; empty restricts nothing
    QString why;          // what was refused
    QStringList columns;  // the column names it reads, as written, each once
};
ConditionCheck checkCondition(const QString& text);

}  // namespace kv
