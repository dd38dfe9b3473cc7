/*
 * Shows a search's details as a table without reading them all: load() fetches the count and the
 * first page, and page() reads others when a row on them is asked for. data() goes through
 * record(), which maps a row to a page and a place in it. Pages stay in pages_ until the next
 * load(), and each one read makes its neighbours cheaper to reach.
 */
#include "basedata/detaillistmodel.h"

#include <QMetaObject>

#include "common/msgbox.h"

namespace kv::basedata {

void DetailListModel::load(BaseDataStore& store, const DetailQuery& query, const QString& through) {
    beginResetModel();
    query_ = query;
    pages_.clear();
    count_ = 0;
    pagesRead_ = 0;
    failed_ = false;
    try {
        count_ = store.searchCount(query_);
        if (count_ > 0) {
            pages_.emplace(0, readPage(store, 0));
            if (!through.isNull()) {
                // The count up to this code, divided by the page size, gives the page to read
                // ahead, so that rowOf() can find a record there.
                const int at = store.searchCount(query_, through) / kPageRows;
                if (at < pageCount() && !pages_.contains(at)) pages_.emplace(at, readPage(store, at));
            }
        }
    } catch (...) {
        // The reset is ended before the error goes on, so attached views see an empty list instead
        // of an unfinished reset.
        pages_.clear();
        count_ = 0;
        endResetModel();
        throw;
    }
    endResetModel();
}

QList<Record> DetailListModel::readPage(BaseDataStore& store, int page) const {
    ++pagesRead_;
    // The last page may be short: were kPageRows 100, 250 records would leave min(100, 250 - 200)
    // = 50 rows for page 2. Reading backwards from the end needs this exact number, or it would
    // overlap page 1.
    const int rows = std::min(kPageRows, count_ - page * kPageRows);
    // codes are unique among a class's details: a neighbour's first or last code bounds the page
    if (const auto before = pages_.find(page - 1); before != pages_.end() && !before->second.isEmpty())
        return store.searchPage(query_, before->second.last().number, rows);
    if (const auto after = pages_.find(page + 1); after != pages_.end() && !after->second.isEmpty())
        return store.searchPageBefore(query_, after->second.first().number, rows);
    if (page == 0) return store.searchPage(query_, std::nullopt, rows);
    if (page == pageCount() - 1) return store.searchPageBefore(query_, std::nullopt, rows);
    // Reached only for a jump into the middle with no neighbour loaded, where a row offset is all
    // there is to go by.
    return store.searchPageAt(query_, page * kPageRows, rows);
}

const QList<Record>& DetailListModel::page(int page) const {
    if (const auto found = pages_.find(page); found != pages_.end()) return found->second;
    QList<Record> rows;
    try {
        DbSource::Lease lease = source_.lease();
        BaseDataStore store(lease.db());
        rows = readPage(store, page);
    } catch (const DbError& e) {
        // asked while the list is drawn: told once, after the drawing
        if (!failed_) {
            failed_ = true;
            const QString text = e.text();
            QMetaObject::invokeMethod(
                const_cast<DetailListModel*>(this), [text] { msgBox(text, QMessageBox::Critical); },
                Qt::QueuedConnection);
        }
    }
    // After a failure the empty page is kept too, so redrawing does not repeat the query; its rows
    // stay blank until load().
    return pages_.emplace(page, std::move(rows)).first->second;
}

const Record* DetailListModel::record(int row) const {
    if (row < 0 || row >= count_) return nullptr;
    const QList<Record>& rows = page(row / kPageRows);
    const int at = row % kPageRows;
    return at < rows.size() ? &rows[at] : nullptr;
}

// Searches loaded pages only, so -1 can also mean that the record's page has not been read.
int DetailListModel::rowOf(int itemId) const {
    for (const auto& [page, rows] : pages_)
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i].id == itemId) return page * kPageRows + i;
    return -1;
}

int DetailListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count_; }

int DetailListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant DetailListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    const Record* r = record(index.row());
    if (!r) return {};
    switch (index.column()) {
        case 0:
            return r->number;
        case 1:
            return r->name;
        case 2:
            return r->locked ? QStringLiteral("锁定") : QString();
    }
    return {};
}

QVariant DetailListModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, o, role);
    switch (section) {
        case 0:
            return QStringLiteral("代码");
        case 1:
            return QStringLiteral("名称");
        case 2:
            return QStringLiteral("状态");
    }
    return {};
}

}  // namespace kv::basedata
