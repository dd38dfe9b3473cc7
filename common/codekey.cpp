#include "common/codekey.h"

#include <QSet>
#include <algorithm>

#include "common/transaction.h"

namespace kv {

QString codeKey(const QString& code) { return code.toCaseFolded(); }

std::vector<std::vector<QVariantList>> selectPlannedEachTime(Database& db, const Statements& statements) {
    std::vector<std::vector<QVariantList>> out;
    if (db.engine() == Engine::SQLite) {
        for (const auto& [sql, params] : statements) out.push_back(db.select(sql, params));
        return out;
    }
    // kept prepared, and planned for their values: custom plans while they run, the setting sent with them
    // in one round trip; inside a transaction its own setting comes back after them (the inner set_config
    // runs first: a subquery with a volatile function is not merged into its query)
    Statements all;
    all.reserve(statements.size() + 2);
    const bool joined = db.inTransaction();
    all.push_back(
        {joined ? QStringLiteral("SELECT set_config('plan_cache_mode', 'force_custom_plan', true) FROM "
                                 "(SELECT set_config('kv.plan_cache_mode', "
                                 "current_setting('plan_cache_mode'), true)) AS kept")
                : QStringLiteral("SELECT set_config('plan_cache_mode', 'force_custom_plan', true)"),
         {}});
    all.insert(all.end(), statements.begin(), statements.end());
    if (joined) {
        all.push_back(
            {QStringLiteral("SELECT set_config('plan_cache_mode', current_setting('kv.plan_cache_mode'), "
                            "true)"),
             {}});
        out = db.selectEach(all);
        out.pop_back();
    } else {
        Transaction tx(db);
        out = tx.selectEachThenCommit(all);
    }
    out.erase(out.begin());
    return out;
}

std::vector<QVariantList> selectPlannedEachTime(Database& db, const QString& sql, const Params& params) {
    return std::move(selectPlannedEachTime(db, Statements{{sql, params}}).front());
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
                                      const Params& params, const QStringList& codes, int numberColumn,
                                      const Statements& before) {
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
    if (wanted.isEmpty()) {
        if (!before.empty()) selectPlannedEachTime(db, before);
        return out;
    }
    // a few hundred keys a statement, in a few list sizes (the last key repeated), so that few texts
    // serve any count; each key is a look-up of the index, whatever the statistics say of the class. The
    // first statement reads the rows stored without a key too. All go in one round trip.
    constexpr int most = 256;
    Statements statements = before;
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
        const QString keyed = keyColumn + QStringLiteral(" IN (") + marks.join(u',') + u')';
        if (at == 0) {
            for (const Value& v : params) all.push_back(v);
            statements.push_back({keyedThenUnkeyed(select, keyed, keyColumn), std::move(all)});
        } else {
            statements.push_back({select.arg(keyed), std::move(all)});
        }
        at += take;
    }
    std::vector<std::vector<QVariantList>> read = selectPlannedEachTime(db, statements);
    for (auto rows = read.begin() + qsizetype(before.size()); rows != read.end(); ++rows)
        for (QVariantList& r : *rows)
            if (keys.contains(codeKey(r[numberColumn].toString()))) out.push_back(std::move(r));
    return out;
}

}  // namespace kv
