#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "basedata/basedatatypes.h"
#include "basedata/itemcounter.h"

namespace kv::basedata {

// The records of the tree as they are read: one by its id, the members of a group, the groups of a
// class, and the details a search finds, whole or a page at a time in code order.
class RecordSearch : public ItemCounter {
public:
    using ItemCounter::ItemCounter;

    std::optional<Record> record(int itemId);
    // Groups and details directly under `parentId` (0: top level), ordered by code.
    QList<Record> children(int classId, int parentId);
    // Details under a group (all levels below it; 0: the whole class) whose key field matches
    // the text: a code that starts with it whatever the case of its letters (kv::codeKey), a name that
    // contains it. Empty text: all. `itemType`
    // other than 0: items of that kind (ICItem.ftype) only.
    QList<Record> search(int classId, const QString& keyField, const QString& text, int groupId = 0,
                         bool unlockedOnly = true, int itemType = 0);
    // The groups of a class, every level, ordered by code.
    QList<Record> groups(int classId);
    // A page of a search in code order: at most `limit` details (0: no bound) of those whose codes lie
    // within `range`, the first ones past `skip` of them.
    QList<Record> searchPage(const DetailQuery& query, const CodeRange& range, int limit, int skip = 0);
    // The last `limit` details (limit > 0) of those whose codes lie within `range`, in code order.
    QList<Record> searchLastPage(const DetailQuery& query, const CodeRange& range, int limit);
    // How many details a search finds; with `below`, how many of them have a code before it.
    int searchCount(const DetailQuery& query, const QString& below = QString());
    // The one unlocked detail whose key field equals the text: a name exactly, a code whatever the
    // case of its letters, the exact code first.
    std::optional<Record> findDetail(int classId, const QString& keyField, const QString& text);

protected:
    // The columns of a record, in the order recordOf reads them.
    static constexpr const char* kRecordColumns =
        "fitemid, fNumber, fName, fitemclassid, fParentid, fisDetail, fDepth, fIsLock, fNBNumber, "
        "fShortNumber";
    static constexpr int kRecordWidth = 10;
    Record readRecord(const kv::Rows& q);
    static Record recordOf(const QVariantList& row);

private:
    // The WHERE clause of a search, its values added to `params`, for a page of it or its count; none when
    // nothing can match. `number`: how a bound of the search's codes names the code.
    std::optional<QString> searchWhere(const DetailQuery& query, Params* params, bool paged, QString* number);
    // The details of a search within `range`, in `order`, whose values `after` binds.
    QList<Record> readSearch(const DetailQuery& query, const CodeRange& range, const QString& order,
                             Params after);
};

}  // namespace kv::basedata
