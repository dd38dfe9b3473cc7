#include "common/codekey.h"

#include <QSet>
#include <QSqlRecord>
#include <algorithm>

#include "common/rows.h"

namespace kv {

QString codeKey(const QString& code) { return code.toCaseFolded(); }

std::vector<QVariantList> selectPlannedEachTime(Database& db, const QString& sql, const Params& params) {
    if (db.engine() == Engine::SQLite) return db.select(sql, params);
    std::vector<QVariantList> out;
    Rows q = db.exec(sql, params);
    const int columns = q.record().count();
    while (q.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c) row << q.value(c);
        out.push_back(std::move(row));
    }
    return out;
}

namespace {

// `select` for the rows of a key condition, then again for the rows stored without a key.
QString keyedThenUnkeyed(const QString& select, const QString& keyCondition, const QString& keyColumn) {
    return select.arg(keyCondition) + QStringLiteral(" UNION ALL ") +
           select.arg(keyColumn + QStringLiteral(" IS NULL"));
}

}  // namespace

std::vector<QVariantList> rowsOfCode(Database& db, const QString& select, const QString& keyColumn,
                                     const Params& params, const QString& code, int numberColumn) {
    const QString key = codeKey(code);
    Params all = params;
    all.push_back(key);
    for (const Value& v : params) all.push_back(v);
    std::vector<QVariantList> rows = selectPlannedEachTime(
        db, keyedThenUnkeyed(select, keyColumn + QStringLiteral(" = ?"), keyColumn), all);
    std::erase_if(rows, [&](const QVariantList& r) { return codeKey(r[numberColumn].toString()) != key; });
    std::stable_partition(rows.begin(), rows.end(),
                          [&](const QVariantList& r) { return r[numberColumn].toString() == code; });
    return rows;
}

std::vector<QVariantList> rowsOfCodes(Database& db, const QString& select, const QString& keyColumn,
                                      const Params& params, const QStringList& codes, int numberColumn) {
    QSet<QString> keys;
    QStringList wanted;
    for (const QString& c : codes) {
        const QString k = codeKey(c);
        if (!keys.contains(k)) {
            keys.insert(k);
            wanted << k;
        }
    }
    std::vector<QVariantList> out;
    if (wanted.isEmpty()) return out;
    // a few hundred keys a statement, in a few list sizes (the last key repeated), so that few texts
    // serve any count; each key is a look-up of the index, whatever the statistics say of the class
    constexpr int most = 256;
    for (qsizetype at = 0; at < wanted.size();) {
        const int left = int(wanted.size() - at);
        int n = 8;
        while (n < left && n < most) n *= 2;
        const int take = std::min(left, n);
        QStringList marks;
        Params all = params;
        for (int i = 0; i < n; ++i) {
            marks << QStringLiteral("?");
            all.push_back(wanted[at + std::min(i, take - 1)]);
        }
        const QString keyed = select.arg(keyColumn + QStringLiteral(" IN (") + marks.join(u',') + u')');
        for (QVariantList& r : selectPlannedEachTime(db, keyed, all)) out.push_back(std::move(r));
        at += take;
    }
    for (QVariantList& r :
         selectPlannedEachTime(db, select.arg(keyColumn + QStringLiteral(" IS NULL")), params))
        if (keys.contains(codeKey(r[numberColumn].toString()))) out.push_back(std::move(r));
    return out;
}

}  // namespace kv
