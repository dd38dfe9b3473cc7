#include "bills/framework/schemestore.h"

#include "common/counters.h"
#include "common/rows.h"

namespace bills {

namespace {
qint64 highestScheme(kv::Database& db) {
    return db.scalar(QStringLiteral("SELECT coalesce(max(finterid), 0) FROM tblproject")).toLongLong();
}

// The next scheme id, past the ids the users' last criteria use.
qint64 nextSchemeId(kv::Database& db) {
    const qint64 id = kv::nextId(db, QStringLiteral("tblproject"), highestScheme(db));
    const qint64 first = SchemeStore::kLastCriteriaBase + 1;
    const qint64 last = SchemeStore::kLastCriteriaBase + SchemeStore::kLastCriteriaUsers;
    if (id < first || id > last) return id;
    db.exec(QStringLiteral(
                "UPDATE tblMaxNum SET fmaxnum = ? WHERE lower(ftablename) = 'tblproject' AND fmaxnum < ?"),
            {last, last});
    return kv::nextId(db, QStringLiteral("tblproject"), last);
}
}  // namespace

QList<Scheme> SchemeStore::list() {
    auto read = [&]() {
        QList<Scheme> out;
        kv::Rows q =
            db_.exec(QStringLiteral("SELECT finterid, fname, fisDefault FROM tblproject WHERE ftype = ? "
                                    "ORDER BY fisDefault DESC, finterid"),
                     {kind_});
        while (q.next())
            out << Scheme{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toInt() == 1};
        return out;
    };
    QList<Scheme> out = read();
    if (!out.isEmpty()) return out;
    // the counter row stays locked until the commit: a window listing at the same time waits here,
    // then finds the default scheme the first one made
    kv::Transaction tx(db_);
    const qint64 id = nextSchemeId(db_);
    out = read();
    if (!out.isEmpty()) return out;  // rolled back: the counter keeps its value
    db_.exec(QStringLiteral("INSERT INTO tblproject (finterid, fname, ftype, fitemclassid, fisDefault) "
                            "VALUES (?, ?, ?, 1, 1)"),
             {qlonglong(id), defaultName(), kind_});
    out = read();
    tx.commit();
    return out;
}

qint64 SchemeStore::save(const QString& name, const QList<CriteriaRow>& rows, bool isDefault) {
    kv::Transaction tx(db_);
    const qint64 id = nextSchemeId(db_);
    db_.exec(QStringLiteral("INSERT INTO tblproject (finterid, fname, ftype, fitemclassid, fisDefault) "
                            "VALUES (?, ?, ?, 1, ?)"),
             {qlonglong(id), name, kind_, isDefault ? 1 : 0});
    const QList<CriteriaRow> kept = trimmedRows(rows);
    for (qsizetype i = 0; i < kept.size(); ++i) {
        kv::Params p{qlonglong(id), kind_, QString::number(i + 1)};
        for (int c = 1; c <= 8; ++c) p.emplace_back(kept[i].at(c));
        db_.exec(
            QStringLiteral(
                "INSERT INTO tblprojectEntry (finterid, ftype, fline, f1col, f2col, f3col, f4col, f5col, "
                "f6col, f7col, f8col) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            p);
    }
    tx.commit();
    return id;
}

QList<CriteriaRow> SchemeStore::load(qint64 id) {
    QList<CriteriaRow> rows;
    kv::Rows q =
        db_.exec(QStringLiteral("SELECT fline, f1col, f2col, f3col, f4col, f5col, f6col, f7col, f8col "
                                "FROM tblprojectEntry WHERE finterid = ? AND ftype = ?"),
                 {qlonglong(id), kind_});
    while (q.next()) {
        bool ok = false;
        const int line = q.value(0).toString().trimmed().toInt(&ok);
        if (!ok || line < 1 || line > 1000) continue;
        while (rows.size() < line) rows << CriteriaRow{};
        for (int c = 1; c <= 8; ++c) rows[line - 1].at(c) = q.value(c).toString();
    }
    return rows;
}

SchemeRemoval SchemeStore::remove(qint64 id) {
    kv::Transaction tx(db_);
    const auto found =
        db_.select(QStringLiteral("SELECT fisDefault, fname FROM tblproject WHERE finterid = ? "
                                  "AND ftype = ?") +
                       db_.pick(QString(), QStringLiteral(" FOR UPDATE")),
                   {qlonglong(id), kind_});
    if (found.empty()) return SchemeRemoval::Missing;
    if (found[0][0].toInt() == 1 || found[0][1].toString() == defaultName()) return SchemeRemoval::Default;
    const int removed = db_.execAffected(
        QStringLiteral("DELETE FROM tblproject WHERE finterid = ? AND ftype = ?"), {qlonglong(id), kind_});
    if (removed == 0) return SchemeRemoval::Missing;
    db_.exec(QStringLiteral("DELETE FROM tblprojectEntry WHERE finterid = ? AND ftype = ?"),
             {qlonglong(id), kind_});
    tx.commit();
    return SchemeRemoval::Removed;
}

}  // namespace bills
