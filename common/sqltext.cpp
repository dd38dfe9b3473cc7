/*
 * Escapes user text for LIKE and GLOB patterns, checks names that go into statements, and cuts a
 * script into statements, all as plain string work without a connection or shared state.
 */
#include "common/sqltext.h"

namespace kv {

QString likeEscaped(const QString& text) {
    QString s = text;
    // The backslash goes first: later, it would double the ones the next two lines add. "5%"
    // becomes "5\%".
    s.replace(u'\\', QLatin1String("\\\\"));
    s.replace(u'%', QLatin1String("\\%"));
    s.replace(u'_', QLatin1String("\\_"));
    return s;
}

QString globEscaped(const QString& text) {
    QString s;
    s.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'*' || c == u'?' || c == u'[')
            s += u'[' + QString(c) + u']';
        else
            s += c;
    }
    return s;
}

bool isPlainIdentifier(const QString& name) {
    // what ^[A-Za-z_][A-Za-z0-9_]{0,62}$ matches (its $ takes one final line feed too), without a
    // regular expression: every statement a save builds checks its names
    qsizetype n = name.size();
    if (n > 0 && name.at(n - 1) == u'\n') --n;
    // Also keeps c[0] below in range: an empty name, or a line feed alone, ends here.
    if (n < 1 || n > 63) return false;
    auto letter = [](char16_t c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
    };
    const QChar* c = name.constData();
    if (!letter(c[0].unicode())) return false;
    for (qsizetype i = 1; i < n; ++i)
        if (!letter(c[i].unicode()) && (c[i].unicode() < u'0' || c[i].unicode() > u'9')) return false;
    return true;
}

QStringList splitScript(const QString& script) {
    QStringList out;
    QString current;
    const QStringList lines = script.split(u'\n');
    for (QString line : lines) {
        line.remove(u'\r');
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1String("--"))) continue;
        current += line + u'\n';
        // Only a ';' at the end of a line closes a statement, so "a; b;" on one line stays one.
        if (t.endsWith(u';')) {
            QString stmt = current.trimmed();
            stmt.chop(1);
            if (!stmt.trimmed().isEmpty()) out << stmt;
            current.clear();
        }
    }
    // The last statement may lack its ';'.
    if (!current.trimmed().isEmpty()) out << current.trimmed();
    return out;
}

}  // namespace kv
