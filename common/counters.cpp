#include "counters.h"

namespace kv {

namespace {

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

}  // namespace kv
