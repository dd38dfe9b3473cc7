#include "basedata/recordsearch.h"

#include <algorithm>

#include "common/codekey.h"
#include "common/sqltext.h"
#include "common/textcheck.h"

namespace kv::basedata {

namespace {

QString keyColumn(const QString& keyField) {
    return keyField.compare(QLatin1String("fName"), Qt::CaseInsensitive) == 0 ? QStringLiteral("fName")
                                                                              : QStringLiteral("fNumber");
}

}  // namespace

Record RecordSearch::recordOf(const QVariantList& row) {
    Record r;
    r.id = row.value(0).toInt();
    r.number = row.value(1).toString();
    r.name = row.value(2).toString();
    r.classId = row.value(3).toInt();
    r.parentId = row.value(4).toInt();
    r.isDetail = row.value(5).toInt() == 1;
    r.depth = row.value(6).toInt();
    r.locked = row.value(7).isNull() || row.value(7).toInt() != 0;
    r.nbNumber = row.value(8).toString();
    r.shortNumber = row.value(9).toString();
    return r;
}

Record RecordSearch::readRecord(const kv::Rows& q) {
    QVariantList row;
    for (int i = 0; i < kRecordWidth; ++i) row << q.value(i);
    return recordOf(row);
}

std::optional<Record> RecordSearch::record(int itemId) {
    const std::vector<QVariantList> rows = db_.select(
        QStringLiteral("SELECT %1 FROM tblItem WHERE fitemid = ?").arg(QLatin1String(kRecordColumns)),
        {itemId});
    if (rows.empty()) return std::nullopt;
    return recordOf(rows.front());
}

QList<Record> RecordSearch::children(int classId, int parentId) {
    QList<Record> out;
    kv::Rows q = db_.exec(QStringLiteral("SELECT %1 FROM tblItem WHERE fitemclassid = ? AND fParentid = ? "
                                         "ORDER BY fNumber")
                              .arg(QLatin1String(kRecordColumns)),
                          {classId, parentId});
    while (q.next()) out << readRecord(q);
    return out;
}

QList<Record> RecordSearch::groups(int classId) {
    QList<Record> out;
    kv::Rows q = db_.exec(QStringLiteral("SELECT %1 FROM tblItem WHERE fitemclassid = ? AND fisDetail = 0 "
                                         "ORDER BY fNumber")
                              .arg(QLatin1String(kRecordColumns)),
                          {classId});
    while (q.next()) out << readRecord(q);
    return out;
}

QList<Record> RecordSearch::search(int classId, const QString& keyField, const QString& text, int groupId,
                                   bool unlockedOnly, int itemType) {
    return searchPage({classId, keyField, text, groupId, unlockedOnly, itemType}, {}, 0);
}

namespace {

// On SQLite, which keeps no statistics to choose an index by, a page of a code's prefix is sorted from
// the keys' index up to this many keys of the class, and read in code order past them.
constexpr int kSortedPrefixRows = 2000;

// A code's prefix whatever the case of its letters: the condition of the details' keys, and how the
// statement's bounds name the code.
struct CodePrefix {
    QString classColumn = QStringLiteral("fitemclassid");
    QString condition;
    Params params;
    QString number = QStringLiteral("fNumber");
};

CodePrefix codePrefix(kv::Database& db, int classId, const QString& code, bool paged) {
    const bool sqlite = db.engine() == Engine::SQLite;
    const QString key = kv::codeKey(code);
    CodePrefix p;
    p.params.push_back(sqlite ? kv::globEscaped(key) + u'*' : kv::likeEscaped(key) + u'%');
    // the codes stored without their keys (by an earlier release, since the last sign-in), named by id
    QStringList keyless;
    for (const QVariantList& r :
         db.select(QStringLiteral("SELECT fitemid, fNumber FROM tblItem WHERE fNumberKey IS NULL AND "
                                  "fitemclassid + 0 = ? AND fisDetail = 1"),
                   {classId}))
        if (kv::codeKey(r[1].toString()).startsWith(key)) keyless << r[0].toString();
    if (!sqlite) {
        // the planner weighs the keys' prefix index against the codes' order by its statistics
        p.condition = QStringLiteral(" AND (fNumberKey LIKE ? ESCAPE '\\'");
        if (!keyless.isEmpty()) {
            p.condition += QStringLiteral(" OR fitemid = ANY(CAST(? AS integer[]))");
            p.params.push_back(u'{' + keyless.join(u',') + u'}');
        }
        p.condition += u')';
        return p;
    }
    // SQLite's GLOB takes the keys' index (its LIKE ignores ASCII case and takes none)
    if (!keyless.isEmpty()) {
        // the keys' index and the ids, each by its index: the class is a filter
        p.classColumn = QStringLiteral("fitemclassid + 0");
        p.condition = QStringLiteral(" AND (fNumberKey GLOB ? OR fitemid IN (%1))").arg(db.idRows());
        p.params.push_back(u'[' + keyless.join(u',') + u']');
        p.number = QStringLiteral("+fNumber");
        return p;
    }
    // a count, and a page among few keys, read the keys' index (a bound of the codes is written as a
    // filter, which the codes' index would take otherwise); a page among many walks the codes' index in
    // order, the key a filter
    const bool many =
        paged &&
        db.scalar(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM tblItem WHERE fitemclassid = ? "
                                 "AND fisDetail = 1 AND fNumberKey GLOB ? LIMIT ?)"),
                  {classId, p.params.front(), kSortedPrefixRows + 1})
                .toInt() > kSortedPrefixRows;
    p.condition = many ? QStringLiteral(" AND +fNumberKey GLOB ?") : QStringLiteral(" AND fNumberKey GLOB ?");
    p.number = many ? QStringLiteral("fNumber") : QStringLiteral("+fNumber");
    return p;
}

}  // namespace

std::optional<QString> RecordSearch::searchWhere(const DetailQuery& d, Params* params, bool paged,
                                                 QString* number) {
    const QString t = d.text.trimmed();
    if (hasControlChars(t)) return std::nullopt;  // no code or name holds one
    const bool byCode = !t.isEmpty() && keyColumn(d.keyField) == QLatin1String("fNumber");
    const CodePrefix code = byCode ? codePrefix(db_, d.classId, t, paged) : CodePrefix{};
    *number = code.number;
    QString sql = QStringLiteral(" WHERE %1 = ? AND fisDetail = 1").arg(code.classColumn);
    params->push_back(d.classId);
    if (d.unlockedOnly) sql += QStringLiteral(" AND fIsLock = 0");
    if (d.itemType != 0 && d.classId == kItems) {
        sql += QStringLiteral(" AND fitemid IN (SELECT fitemid FROM ICItem WHERE ftype = ?)");
        params->push_back(d.itemType);
    }
    if (d.groupId != 0) {
        const auto g = record(d.groupId);
        if (g) {
            sql += QStringLiteral(" AND fNBNumber LIKE ? ESCAPE '\\'");
            params->push_back(kv::likeEscaped(g->nbNumber) + u'%');
        }
    }
    if (t.isEmpty()) return sql;
    if (byCode) {
        for (const Value& v : code.params) params->push_back(v);
        return sql + code.condition;
    }
    // a name's letters match whatever their case: SQLite's LIKE ignores it itself, PostgreSQL's compares
    // lower() with lower()
    sql += db_.pick(QStringLiteral(" AND fName LIKE ? ESCAPE '\\'"),
                    QStringLiteral(" AND lower(fName) LIKE lower(?) ESCAPE '\\'"));
    params->push_back(u'%' + kv::likeEscaped(t) + u'%');
    return sql;
}

QList<Record> RecordSearch::readSearch(const DetailQuery& d, const CodeRange& range, const QString& order,
                                       Params after) {
    Params params;
    QString number;
    const std::optional<QString> where = searchWhere(d, &params, true, &number);
    if (!where) return {};
    QString bounds;
    if (range.after) {
        bounds += QStringLiteral(" AND %1 > ?").arg(number);
        params.push_back(*range.after);
    }
    if (range.before) {
        bounds += QStringLiteral(" AND %1 < ?").arg(number);
        params.push_back(*range.before);
    }
    for (Value& v : after) params.push_back(std::move(v));
    QList<Record> out;
    kv::Rows q = db_.exec(
        QStringLiteral("SELECT %1 FROM tblItem").arg(QLatin1String(kRecordColumns)) + *where + bounds + order,
        params);
    while (q.next()) out << readRecord(q);
    return out;
}

QList<Record> RecordSearch::searchPage(const DetailQuery& d, const CodeRange& range, int limit, int skip) {
    Params after;
    QString order = QStringLiteral(" ORDER BY fNumber");
    if (limit > 0) {
        order += QStringLiteral(" LIMIT ?");
        after.push_back(limit);
    }
    if (skip > 0) {
        order += QStringLiteral(" OFFSET ?");
        after.push_back(skip);
    }
    return readSearch(d, range, order, std::move(after));
}

QList<Record> RecordSearch::searchLastPage(const DetailQuery& d, const CodeRange& range, int limit) {
    QList<Record> out = readSearch(d, range, QStringLiteral(" ORDER BY fNumber DESC LIMIT ?"), {limit});
    std::reverse(out.begin(), out.end());
    return out;
}

int RecordSearch::searchCount(const DetailQuery& d, const QString& below) {
    Params params;
    QString number;
    const std::optional<QString> where = searchWhere(d, &params, false, &number);
    if (!where) return 0;
    QString sql = QStringLiteral("SELECT count(*) FROM tblItem") + *where;
    if (!below.isNull()) {
        sql += QStringLiteral(" AND %1 < ?").arg(number);
        params.push_back(below);
    }
    return db_.scalar(sql, params).toInt();
}

std::optional<Record> RecordSearch::findDetail(int classId, const QString& keyField, const QString& text) {
    const QString t = text.trimmed();
    if (hasControlChars(t)) return std::nullopt;  // no code or name holds one
    if (keyColumn(keyField) == QLatin1String("fNumber")) {
        // a code whatever the case of its letters, the exact one first; one that only differs in case
        // from several names none
        const std::vector<QVariantList> rows = kv::rowsOfCode(
            db_,
            QStringLiteral(
                "SELECT %1 FROM tblItem WHERE fitemclassid + 0 = ? AND fisDetail = 1 AND fIsLock = 0 "
                "AND %2")
                .arg(QLatin1String(kRecordColumns), QStringLiteral("%1")),
            QStringLiteral("fNumberKey"), {classId}, t, 1);
        if (rows.empty() || (rows.size() > 1 && rows[0][1].toString() != t)) return std::nullopt;
        return recordOf(rows[0]);
    }
    // a name as it is stored; a name shared by several records picks none
    kv::Rows q =
        db_.exec(QStringLiteral("SELECT %1 FROM tblItem WHERE fitemclassid = ? AND fisDetail = 1 AND "
                                "fIsLock = 0 AND fName = ? ORDER BY fNumber LIMIT 2")
                     .arg(QLatin1String(kRecordColumns)),
                 {classId, t});
    if (!q.next()) return std::nullopt;
    const Record r = readRecord(q);
    if (q.next()) return std::nullopt;
    return r;
}

}  // namespace kv::basedata
