/*
 * Reads the declared widths of a table's text columns, so that typed texts can be checked before a
 * save. readTextWidths fills a map keyed by lower-case column name, from the table's declaration
 * on SQLite and from information_schema otherwise. textWidth looks a column up in that map, and
 * textLength gives the number to compare with it.
 */
#include "bills/framework/textwidths.h"

#include <QRegularExpression>

#include "common/rows.h"

namespace bills {

QMap<QString, int> readTextWidths(kv::Database& db, const QString& table) {
    QMap<QString, int> widths;
    if (!kv::isPlainIdentifier(table)) throw kv::DbError(kv::DbErrorKind::Statement, table);
    if (db.engine() == kv::Engine::SQLite) {
        kv::Rows q = db.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table));
        while (q.next())
            if (const int w = declaredTextWidth(q.value(2).toString()); w > 0)
                widths.insert(q.value(1).toString().toLower(), w);
    } else {
        kv::Rows q =
            db.exec(QStringLiteral("SELECT column_name, character_maximum_length FROM "
                                   "information_schema.columns WHERE table_schema = current_schema() "
                                   "AND table_name = ? AND character_maximum_length IS NOT NULL"),
                    {table.toLower()});
        while (q.next()) widths.insert(q.value(0).toString().toLower(), q.value(1).toInt());
    }
    return widths;
}

int declaredTextWidth(const QString& type) {
    // The whole type has to match: "NVARCHAR(20)" gives 20, while "TEXT" and "DECIMAL(18,2)" give
    // 0.
    static const QRegularExpression declared(
        QStringLiteral(R"(^\s*(?:national\s+)?(?:n?varchar|character\s+varying|varying\s+character|)"
                       R"(n?char|character)\s*\(\s*(\d+)\s*\)\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = declared.match(type);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

int textWidth(const QMap<QString, int>& widths, const QString& column) {
    return widths.value(column.toLower(), 0);
}

int textLength(const QString& text) { return int(text.toUcs4().size()); }

QString tooLongText(const QString& caption, int width) {
    return caption + QStringLiteral("的长度不能超过%1个字符!").arg(width);
}

}  // namespace bills
