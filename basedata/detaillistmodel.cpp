#include "basedata/detaillistmodel.h"

#include "common/msgbox.h"

namespace kv::basedata {

void DetailListModel::load(BaseDataStore& store, const DetailQuery& query, const QString& through) {
    beginResetModel();
    query_ = query;
    rows_.clear();
    complete_ = true;
    try {
        rows_ = store.searchPage(query_, std::nullopt, kPageRows);
        complete_ = rows_.size() < kPageRows;
        if (!complete_ && !through.isNull() && rows_.last().number < through) {
            // the rest after the wanted code is read when the list reaches it
            rows_ += store.searchPage(query_, rows_.last().number, 0, through);
        }
    } catch (...) {
        rows_.clear();
        complete_ = true;
        endResetModel();
        throw;
    }
    endResetModel();
}

int DetailListModel::rowOf(int itemId) const {
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i].id == itemId) return i;
    return -1;
}

int DetailListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int DetailListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant DetailListModel::data(const QModelIndex& index, int role) const {
    const Record* r = index.isValid() ? record(index.row()) : nullptr;
    if (!r || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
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

bool DetailListModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !complete_;
}

void DetailListModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid() || complete_ || rows_.isEmpty()) return;
    QList<Record> more;
    try {
        DbSource::Lease lease = source_.lease();
        more = BaseDataStore(lease.db()).searchPage(query_, rows_.last().number, kPageRows);
    } catch (const DbError& e) {
        complete_ = true;  // not asked again at every scroll
        msgBox(e.text(), QMessageBox::Critical);
        return;
    }
    complete_ = more.size() < kPageRows;
    if (more.isEmpty()) return;
    beginInsertRows({}, int(rows_.size()), int(rows_.size() + more.size() - 1));
    rows_ += more;
    endInsertRows();
}

}  // namespace kv::basedata
