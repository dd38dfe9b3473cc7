/*
 * Draws identifiers from the counter rows of tblMaxNum and can put the last one back. A draw from
 * an existing row is an UPDATE that adds 1 and returns the new value, so reading and advancing are
 * one step. The row holds the last identifier given out; a missing one is made from the highest
 * identifier in use. nextId does this in rounds inside a transaction, while the PostgreSQL forms
 * make the row and draw from it in a single statement.
 */
#include "common/counters.h"

namespace kv {

namespace {

// With no row, the first round inserts one at the highest identifier, say 41, and the next round
// draws 42. When another session inserts it first, the conflict is ignored and the next round
// advances that row. A negative highest, or an empty function, counts as 0.
qint64 advance(Database& db, const QString& counter, const std::function<qint64()>& highestInUse) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QVariant next = db.scalar(QStringLiteral("UPDATE tblMaxNum SET fmaxnum = fmaxnum + 1 WHERE "
                                                       "lower(ftablename) = lower(?) RETURNING fmaxnum"),
                                        {counter});
        if (next.isValid()) return next.toLongLong();
        db.execAffected(
            QStringLiteral(
                "INSERT INTO tblMaxNum (ftablename, fmaxnum) VALUES (?, ?) ON CONFLICT DO NOTHING"),
            {counter, qMax<qint64>(highestInUse ? highestInUse() : 0, 0)});
    }
    throw DbError(DbErrorKind::Statement, QStringLiteral("counter %1 cannot advance").arg(counter));
}

}  // namespace

qint64 nextId(Database& db, const QString& counter, const std::function<qint64()>& highestInUse) {
    JoiningTransaction tx(db);
    qint64 id = advance(db, counter, highestInUse);
    tx.commit();
    return id;
}

qint64 nextId(Database& db, const QString& counter, qint64 highestInUse) {
    return nextId(db, counter, std::function<qint64()>([highestInUse] { return highestInUse; }));
}

qint64 nextIdOf(Database& db, const QString& counter, const QString& table) {
    // The name goes into the SQL text, since no parameter can stand for a table, so only a plain
    // identifier may pass.
    if (!isPlainIdentifier(table))
        throw DbError(DbErrorKind::Statement, QStringLiteral("无效的表名: %1").arg(table));
    if (db.engine() != Engine::PostgreSQL)
        return nextId(db, counter, std::function<qint64()>([&] {
                          return db
                              .scalar(QStringLiteral("SELECT coalesce(max(finterid), 0) FROM %1").arg(table))
                              .toLongLong();
                      }));
    // Tried first, so that max(finterid) is read only when the row is missing. The row made below
    // already holds the drawn value: a highest of 41 stores and returns 42.
    QVariant id =
        db.scalar(QStringLiteral("UPDATE tblMaxNum SET fmaxnum = fmaxnum + 1 WHERE lower(ftablename) = "
                                 "lower(?) RETURNING fmaxnum"),
                  {counter});
    if (id.isValid()) return id.toLongLong();
    // a missing row is made in the same statement that draws from it
    id = db.scalar(
        QStringLiteral(
            "INSERT INTO tblMaxNum (ftablename, fmaxnum) VALUES (?, (SELECT coalesce(max(finterid), 0) "
            "FROM %1) + 1) ON CONFLICT ((lower(ftablename))) DO UPDATE SET fmaxnum = tblMaxNum.fmaxnum "
            "+ 1 RETURNING fmaxnum")
            .arg(table),
        {counter});
    if (!id.isValid())
        throw DbError(DbErrorKind::Statement, QStringLiteral("counter %1 cannot advance").arg(counter));
    return id.toLongLong();
}

// Either u or i yields the row, since i inserts only while u is empty. `counter` is bound twice,
// once to find the row and once to name a new one.
std::pair<QString, Params> nextIdStatement(const QString& counter, const QString& table) {
    if (!isPlainIdentifier(table))
        throw DbError(DbErrorKind::Statement, QStringLiteral("无效的表名: %1").arg(table));
    // the row advanced as nextIdOf advances it; only a missing row is made, above the identifiers stored
    // (one another session makes meanwhile is met by the unique index, and advanced)
    return {QStringLiteral(
                "WITH u AS (UPDATE tblMaxNum SET fmaxnum = fmaxnum + 1 WHERE lower(ftablename) = lower(?) "
                "RETURNING fmaxnum), i AS (INSERT INTO tblMaxNum (ftablename, fmaxnum) SELECT ?, (SELECT "
                "coalesce(max(finterid), 0) FROM %1) + 1 WHERE NOT EXISTS (SELECT 1 FROM u) ON CONFLICT "
                "((lower(ftablename))) DO UPDATE SET fmaxnum = tblMaxNum.fmaxnum + 1 RETURNING fmaxnum) "
                "SELECT fmaxnum FROM u UNION ALL SELECT fmaxnum FROM i")
                .arg(table),
            {counter, counter}};
}

// The condition on fmaxnum decides: with 42 drawn last the counter returns to 41, but once 43 is
// drawn no row matches and nothing changes.
void giveBackId(Database& db, const QString& counter, qint64 id) {
    db.execAffected(
        QStringLiteral(
            "UPDATE tblMaxNum SET fmaxnum = fmaxnum - 1 WHERE lower(ftablename) = lower(?) AND fmaxnum = ?"),
        {counter, qlonglong(id)});
}

}  // namespace kv
