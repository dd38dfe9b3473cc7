#include "common/codekey.h"

#include <algorithm>

#include "common/transaction.h"

namespace kv {

QString codeKey(const QString& code) {
    // Most codes are ASCII, whose only foldings are A-Z to a-z: folded here without the tables, and a
    // code with nothing to fold handed back as it is (an import keys every row's code several times)
    const QChar* p = code.constData();
    const qsizetype n = code.size();
    qsizetype first = -1;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (c >= 0x80) return code.toCaseFolded();
        if (first < 0 && c >= u'A' && c <= u'Z') first = i;
    }
    if (first < 0) return code;
    QString key = code;
    QChar* out = key.data();
    for (qsizetype i = first; i < n; ++i)
        if (const char16_t c = out[i].unicode(); c >= u'A' && c <= u'Z') out[i] = QChar(char16_t(c + 0x20));
    return key;
}

namespace {

// The settings a statement is planned under: custom plans (for its values), and by indexes no scan of a
// whole table (disabled: priced above any other plan)
QList<std::pair<QString, QString>> planSettings(PlannedBy by) {
    QList<std::pair<QString, QString>> out{
        {QStringLiteral("plan_cache_mode"), QStringLiteral("force_custom_plan")}};
    if (by == PlannedBy::Indexes) out.push_back({QStringLiteral("enable_seqscan"), QStringLiteral("off")});
    return out;
}

}  // namespace

std::vector<std::vector<QVariantList>> selectPlannedEachTime(Database& db, const Statements& statements,
                                                             PlannedBy by) {
    std::vector<std::vector<QVariantList>> out;
    if (db.engine() == Engine::SQLite) {
        for (const auto& [sql, params] : statements) out.push_back(db.select(sql, params));
        return out;
    }
    // kept prepared, and planned for their values: custom plans while they run, the setting sent with them
    // in one round trip; inside a transaction its own setting comes back after them (the inner set_config
    // runs first: a subquery with a volatile function is not merged into its query)
    QStringList set, keep, back;
    for (const auto& [name, value] : planSettings(by)) {
        set << QStringLiteral("set_config('%1', '%2', true)").arg(name, value);
        keep << QStringLiteral("set_config('kv.%1', current_setting('%1'), true)").arg(name);
        back << QStringLiteral("set_config('%1', current_setting('kv.%1'), true)").arg(name);
    }
    Statements all;
    all.reserve(statements.size() + 2);
    const bool joined = db.inTransaction();
    all.push_back({joined ? QStringLiteral("SELECT %1 FROM (SELECT %2) AS kept")
                                .arg(set.join(QStringLiteral(", ")), keep.join(QStringLiteral(", ")))
                          : QStringLiteral("SELECT ") + set.join(QStringLiteral(", ")),
                   {}});
    all.insert(all.end(), statements.begin(), statements.end());
    if (joined) {
        all.push_back({QStringLiteral("SELECT ") + back.join(QStringLiteral(", ")), {}});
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

CodesRead::CodesRead(const QString& select, const QString& keyColumn, const Params& params,
                     const QStringList& codes, int numberColumn)
    : numberColumn_(numberColumn) {
    QStringList wanted;
    for (const QString& c : codes) {
        const QString k = codeKey(c);
        if (!keys_.contains(k)) {
            keys_.insert(k);
            wanted << k;
        }
    }
    // a few hundred keys a statement, in a few list sizes (the last key repeated), so that few texts
    // serve any count. The first statement reads the rows stored without a key too.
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
        const QString keyed = keyColumn + QStringLiteral(" IN (") + marks.join(u',') + u')';
        if (at == 0) {
            for (const Value& v : params) all.push_back(v);
            statements_.push_back({keyedThenUnkeyed(select, keyed, keyColumn), std::move(all)});
        } else {
            statements_.push_back({select.arg(keyed), std::move(all)});
        }
        at += take;
    }
}

std::vector<QVariantList> CodesRead::rows(std::vector<std::vector<QVariantList>>::iterator read) const {
    std::vector<QVariantList> out;
    for (size_t i = 0; i < statements_.size(); ++i, ++read)
        for (QVariantList& r : *read)
            if (keys_.contains(codeKey(r[numberColumn_].toString()))) out.push_back(std::move(r));
    return out;
}

std::vector<QVariantList> rowsOfCodes(Database& db, const QString& select, const QString& keyColumn,
                                      const Params& params, const QStringList& codes, int numberColumn,
                                      const Statements& before) {
    const CodesRead codesRead(select, keyColumn, params, codes, numberColumn);
    if (codesRead.statements().empty()) {
        if (!before.empty()) selectPlannedEachTime(db, before);
        return {};
    }
    // all in one round trip
    Statements statements = before;
    statements.insert(statements.end(), codesRead.statements().begin(), codesRead.statements().end());
    std::vector<std::vector<QVariantList>> read = selectPlannedEachTime(db, statements, PlannedBy::Indexes);
    return codesRead.rows(read.begin() + qsizetype(before.size()));
}

}  // namespace kv
