/*
 * Sorts SQL statements by their text and engine errors by their code or words, and turns numerics
 * read as text into exact decimals. The statement tests compare with upper-case keywords, so a
 * head handed to them has to come from headOf. For errors the engine's code and its message are
 * alternatives: either one is enough to choose the kind and text the caller sees. When a result is
 * read, textNumerics marks the columns concerned and exactNumber converts a single value.
 */
#include "common/databasedetail.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

#include "common/cancel.h"

namespace kv::dbdetail {

// Falls back from the database's own words to the driver's, then to Qt's combined text, then to a
// fixed sentence, so the result is never empty.
QString errorText(const QSqlError& e) {
    QString t = e.databaseText().trimmed();
    if (t.isEmpty()) t = e.driverText().trimmed();
    if (t.isEmpty()) t = e.text().trimmed();
    if (t.isEmpty()) t = QStringLiteral("数据库操作失败,操作没有完成!");
    return t;
}

// Stops at the first character that is not a letter: "select(1)" gives "SELECT". A statement that
// starts with a parenthesis or a comment gives an empty head, which matches none of the keywords.
QString headOf(const QString& sql) {
    const QString t = sql.trimmed();
    qsizetype n = 0;
    while (n < t.size() && t.at(n).isLetter()) ++n;
    return t.left(n).toUpper();
}

bool opensTransaction(const QString& head) {
    return head == QLatin1String("BEGIN") || head == QLatin1String("START");
}

bool isCommit(const QString& head) { return head == QLatin1String("COMMIT") || head == QLatin1String("END"); }

// ROLLBACK TO a savepoint leaves the transaction open, so it must not count as its end.
bool isRollback(const QString& sql, const QString& head) {
    return head == QLatin1String("ROLLBACK") && !sql.contains(QLatin1String(" TO "), Qt::CaseInsensitive);
}

// SQLSTATE class 08 holds the connection failures, hence the prefix test; the 57P codes are
// compared whole because other codes of class 57 leave the session alive.
bool endsConnection(const QSqlError& e) {
    const QString code = e.nativeErrorCode();
    return code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01") ||
           code == QLatin1String("57P02") || code == QLatin1String("57P03");
}

bool withOnlyReads(const QString& sql) {
    // Whole words only: a column updated_at is no write, but the word "delete" in a string literal
    // or a call of replace() makes the statement count as one.
    static const QRegularExpression write(QStringLiteral("\\b(INSERT|UPDATE|DELETE|MERGE|REPLACE)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    return !write.match(sql).hasMatch();
}

bool storesNoValue(const QString& sql) {
    const QString head = headOf(sql);
    if (head == QLatin1String("SELECT") || head == QLatin1String("VALUES")) return true;
    // A WITH can lead into an INSERT or UPDATE, so its head alone does not settle it.
    return head == QLatin1String("WITH") && withOnlyReads(sql);
}

// `head` must be headOf(sql). A head not listed, COMMIT among them, gives false, so an unknown
// statement counts as one that may write.
bool writesNothing(const QString& sql, const QString& head) {
    if (head == QLatin1String("WITH")) return withOnlyReads(sql);
    return head == QLatin1String("SELECT") || head == QLatin1String("BEGIN") ||
           head == QLatin1String("START") || head == QLatin1String("ROLLBACK") ||
           head == QLatin1String("SET") || head == QLatin1String("SHOW");
}

DbError statementError(const QSqlError& e) {
    const QString t = errorText(e);
    const QString code = e.nativeErrorCode();
    // a statement the program's end stopped, or whose wait for a lock it ended: never run again
    if (everyStatementStopped()) return DbError(DbErrorKind::Statement, Cancelled::stoppedText(), code);
    // The first match wins from here on. This error is built without the engine's code, unlike the
    // ones below.
    if (code == QLatin1String("22003") || t.contains(QLatin1String("numeric field overflow")) ||
        t.contains(QLatin1String("integer overflow")))
        return DbError(DbErrorKind::Overflow, Decimal::overflowText());
    // Busy is the kind worth a retry, so only lock, deadlock and serialization failures may end up
    // here.
    if (code == QLatin1String("40P01") || code == QLatin1String("40001") ||
        t.contains(QLatin1String("database is locked")) || t.contains(QLatin1String("could not serialize")) ||
        t.contains(QLatin1String("deadlock detected")))
        return DbError(DbErrorKind::Busy, busyText(), code);
    // SQLite's words do not depend on a language; the server's code does not either
    if (code == QLatin1String("53100") || t.contains(QLatin1String("database or disk is full")))
        return DbError(DbErrorKind::Statement, diskFullText(), code);
    // limits of the engines, in the system's own words
    if (code == QLatin1String("22001") || t.contains(QLatin1String("value too long for type")))
        return DbError(DbErrorKind::Statement, textTooLongText(), code);
    if (t.contains(QLatin1String("LIKE or GLOB pattern too complex")))
        return DbError(DbErrorKind::Statement, patternTooLongText(), code);
    if (code == QLatin1String("54000") || t.contains(QLatin1String("string or blob too big")))
        return DbError(DbErrorKind::Statement, valueTooBigText(), code);
    // the server ran out of memory, or a value or row would pass what it can hold (1 GB)
    if (code == QLatin1String("53200") ||
        (code == QLatin1String("XX000") && t.contains(QLatin1String("invalid memory alloc request size"))))
        return DbError(DbErrorKind::Statement, serverOutOfMemoryText(), code);
    // Whatever was not recognised keeps the engine's own words.
    return DbError(DbErrorKind::Statement, t, code);
}

bool isStalePlan(const QSqlError& e) {
    return e.nativeErrorCode() == QLatin1String("0A000") ||
           errorText(e).contains(QLatin1String("cached plan must not change result type"));
}

// One flag per column, in the order of the record.
std::vector<bool> textNumerics(const QSqlQuery& q) {
    std::vector<bool> out;
    // Under another policy numerics do not arrive as text, and the result is empty: check its size
    // before indexing it by column.
    if (q.numericalPrecisionPolicy() != QSql::HighPrecision) return out;
    const QSqlRecord rec = q.record();
    out.resize(size_t(rec.count()));
    for (int c = 0; c < rec.count(); ++c) out[size_t(c)] = rec.field(c).metaType().id() == QMetaType::Double;
    return out;
}

QVariant exactNumber(const QVariant& v) {
    // The cast below reads the variant's storage directly, which is valid only when it holds
    // exactly a QString.
    if (v.metaType().id() != QMetaType::QString) return v;
    const QString& t = *static_cast<const QString*>(v.constData());
    // the server's digits, sign and point, as ASCII without a copy on the heap
    char ascii[64];
    Decimal d;
    if (t.size() <= qsizetype(sizeof ascii)) {
        // A character beyond ASCII becomes '?', which tryParseExact refuses; merely cutting it to
        // a char could turn it into a digit (U+0131 would become '1').
        for (qsizetype i = 0; i < t.size(); ++i)
            ascii[i] = char(t[i].unicode() < 0x80 ? t[i].unicode() : '?');
        // "12.500000" becomes the decimal 12.5; "1.2345678" has seven decimals, is refused and
        // goes on as a double.
        if (Decimal::tryParseExact(ascii, t.size(), &d)) return QVariant::fromValue(d);
    }
    return QVariant(t.toDouble());
}

bool selectsAllColumns(const QString& sql) {
    // Finds "SELECT *", "a, t.*" and "RETURNING *"; the star of COUNT(*) follows a parenthesis and
    // does not match.
    static const QRegularExpression star(
        QStringLiteral("(\\bSELECT|\\bRETURNING|,)\\s*([A-Za-z_][A-Za-z0-9_]*\\.)?\\*"),
        QRegularExpression::CaseInsensitiveOption);
    return star.match(sql).hasMatch();
}

bool isPreparable(const QString& sql) {
    const QString head = sql.trimmed().left(7).toUpper();
    const bool kind = head.startsWith(QLatin1String("SELECT")) || head.startsWith(QLatin1String("INSERT")) ||
                      head.startsWith(QLatin1String("UPDATE")) || head.startsWith(QLatin1String("DELETE")) ||
                      head.startsWith(QLatin1String("WITH"));
    return kind && !selectsAllColumns(sql);
}

}  // namespace kv::dbdetail
