#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <map>

#include "basedata/basedatastore.h"
#include "basedata/dbsource.h"

namespace kv::basedata {

// The details a search finds, as 代码, 名称 and 状态, in code order. The list knows its length from one
// count and reads a page of rows where it is shown, so a class of many records opens on its first page
// and its last record is one page away.
class DetailListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kPageRows = 200;

    explicit DetailListModel(const DbSource& source, QObject* parent = nullptr)
        : QAbstractTableModel(parent), source_(source) {}

    // Starts the list again on `query`, read through `store`: its count and first page, and the page
    // of the record whose code is `through` (null: none). Throws DbError (the list is then empty).
    void load(BaseDataStore& store, const DetailQuery& query, const QString& through = QString());
    const DetailQuery& query() const { return query_; }

    // The record of a row, its page read when it was not; null past the list or when the read failed.
    const Record* record(int row) const;
    // The row of a record among the pages read, -1 when it is in none.
    int rowOf(int itemId) const;
    // The pages read since the list was last loaded, the first one included.
    int pagesRead() const { return pagesRead_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

private:
    // Page `page`, read when it was not: from a neighbour's code where one was read, else by position.
    // A failure is shown once and the page stays empty.
    const QList<Record>& page(int page) const;
    QList<Record> readPage(BaseDataStore& store, int page) const;
    int pageCount() const { return (count_ + kPageRows - 1) / kPageRows; }

    DbSource source_;
    DetailQuery query_;
    int count_ = 0;
    mutable std::map<int, QList<Record>> pages_;  // by page, each as read
    mutable int pagesRead_ = 0;
    mutable bool failed_ = false;
};

}  // namespace kv::basedata
