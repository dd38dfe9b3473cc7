#include "basedata/recordsearch.h"

#include <QJsonArray>
#include <QJsonDocument>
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

std::optional<QString> RecordSearch::searchWhere(const DetailQuery& d, Params* params) {
    QString sql = QStringLiteral(" WHERE fitemclassid = ? AND fisDetail = 1");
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
    const QString t = d.text.trimmed();
    if (hasControlChars(t)) return std::nullopt;  // no code or name holds one
    if (t.isEmpty()) return sql;
    if (keyColumn(d.keyField) == QLatin1String("fNumber")) return sql + codePrefix(d.classId, t, params);
    // a name's letters match whatever their case: SQLite's LIKE ignores it itself, PostgreSQL's compares
    // lower() with lower()
    sql += db_.pick(QStringLiteral(" AND fName LIKE ? ESCAPE '\\'"),
                    QStringLiteral(" AND lower(fName) LIKE lower(?) ESCAPE '\\'"));
    params->push_back(u'%' + kv::likeEscaped(t) + u'%');
    return sql;
}

QString RecordSearch::codePrefix(int classId, const QString& code, Params* params) {
    // the keys' prefix, by their index (SQLite's GLOB takes it: its LIKE ignores ASCII case and no index)
    const QString key = kv::codeKey(code);
    QString sql = db_.pick(QStringLiteral(" AND (fNumberKey GLOB ?"),
                           QStringLiteral(" AND (fNumberKey LIKE ? ESCAPE '\\'"));
    params->push_back(db_.engine() == Engine::SQLite ? kv::globEscaped(key) + u'*'
                                                     : kv::likeEscaped(key) + u'%');
    // the codes stored without their keys (by an earlier release, since the last sign-in) by their ids
    QJsonArray keyless;
    for (const QVariantList& r :
         db_.select(QStringLiteral("SELECT fitemid, fNumber FROM tblItem WHERE fNumberKey IS NULL AND "
                                   "fitemclassid + 0 = ? AND fisDetail = 1"),
                    {classId}))
        if (kv::codeKey(r[1].toString()).startsWith(key)) keyless.append(r[0].toLongLong());
    if (!keyless.isEmpty()) {
        sql += QStringLiteral(" OR fitemid IN (%1)").arg(db_.idRows());
        params->push_back(QString::fromUtf8(QJsonDocument(keyless).toJson(QJsonDocument::Compact)));
    }
    return sql + u')';
}

QList<Record> RecordSearch::readSearch(const DetailQuery& d, const QString& bounds, Params bound,
                                       const QString& order) {
    Params params;
    const std::optional<QString> where = searchWhere(d, &params);
    if (!where) return {};
    for (Value& v : bound) params.push_back(std::move(v));
    QList<Record> out;
    kv::Rows q = db_.exec(
        QStringLiteral("SELECT %1 FROM tblItem").arg(QLatin1String(kRecordColumns)) + *where + bounds + order,
        params);
    while (q.next()) out << readRecord(q);
    return out;
}

// The conditions of a code range, its codes added to `bound`.
static QString rangeBounds(const CodeRange& range, Params* bound) {
    QString out;
    if (range.after) {
        out += QStringLiteral(" AND fNumber > ?");
        bound->push_back(*range.after);
    }
    if (range.before) {
        out += QStringLiteral(" AND fNumber < ?");
        bound->push_back(*range.before);
    }
    return out;
}

QList<Record> RecordSearch::searchPage(const DetailQuery& d, const CodeRange& range, int limit, int skip) {
    Params bound;
    const QString bounds = rangeBounds(range, &bound);
    QString order = QStringLiteral(" ORDER BY fNumber");
    if (limit > 0) {
        order += QStringLiteral(" LIMIT ?");
        bound.push_back(limit);
    }
    if (skip > 0) {
        order += QStringLiteral(" OFFSET ?");
        bound.push_back(skip);
    }
    return readSearch(d, bounds, std::move(bound), order);
}

QList<Record> RecordSearch::searchLastPage(const DetailQuery& d, const CodeRange& range, int limit) {
    Params bound;
    const QString bounds = rangeBounds(range, &bound);
    bound.push_back(limit);
    QList<Record> out =
        readSearch(d, bounds, std::move(bound), QStringLiteral(" ORDER BY fNumber DESC LIMIT ?"));
    std::reverse(out.begin(), out.end());
    return out;
}

int RecordSearch::searchCount(const DetailQuery& d, const QString& below) {
    Params params;
    const std::optional<QString> where = searchWhere(d, &params);
    if (!where) return 0;
    QString sql = QStringLiteral("SELECT count(*) FROM tblItem") + *where;
    if (!below.isNull()) {
        sql += QStringLiteral(" AND fNumber < ?");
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
