#pragma once

#include <QAbstractTableModel>
#include <QList>

#include "basedata/basedatastore.h"
#include "basedata/dbsource.h"

namespace kv::basedata {

// The details a search finds, as 代码, 名称 and 状态, read a page at a time in code order as the
// list scrolls down to them, so a class of many records opens on its first page.
class DetailListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kPageRows = 200;

    explicit DetailListModel(const DbSource& source, QObject* parent = nullptr)
        : QAbstractTableModel(parent), source_(source) {}

    // Starts the list again on the first page of `query`, read through `store`; the rows up to
    // `through` (a code, null: none) come with it. Throws DbError (the list is then empty).
    void load(BaseDataStore& store, const DetailQuery& query, const QString& through = QString());
    const DetailQuery& query() const { return query_; }

    // The record of a row that was read; null past them.
    const Record* record(int row) const { return row >= 0 && row < rows_.size() ? &rows_[row] : nullptr; }
    // The row of a record that was read, -1 when it was not.
    int rowOf(int itemId) const;
    // True once every record of the search was read.
    bool complete() const { return complete_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    // The next page; a failure is shown and the list stays as it stands.
    void fetchMore(const QModelIndex& parent) override;

private:
    DbSource source_;
    DetailQuery query_;
    QList<Record> rows_;
    bool complete_ = true;
};

}  // namespace kv::basedata
