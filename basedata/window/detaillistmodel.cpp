#include "basedata/window/detaillistmodel.h"

#include <QMetaObject>
#include <optional>

#include "common/msgbox.h"

namespace kv::basedata {

void DetailListModel::load(BaseDataStore& store, const DetailQuery& query, const QString& through) {
    beginResetModel();
    query_ = query;
    runs_.clear();
    gapAtEnd_ = rows_ = 0;
    untold_.clear();
    pagesRead_ = 0;
    failed_ = false;
    try {
        rows_ = gapAtEnd_ = store.searchCount(query_);
        if (rows_ > 0) {
            readThrough(store, 0);
            if (!through.isNull()) {
                const int at = store.searchCount(query_, through);
                if (at < rows_) readThrough(store, at);
            }
        }
    } catch (...) {
        runs_.clear();
        gapAtEnd_ = rows_ = shownRows_ = 0;
        untold_.clear();
        endResetModel();
        throw;
    }
    // the views start from the rows as read
    untold_.clear();
    shownRows_ = rows_;
    endResetModel();
}

DetailListModel::Place DetailListModel::placeOf(int row) const {
    int first = 0;
    for (int i = 0; i < int(runs_.size()); ++i) {
        const Run& r = runs_[size_t(i)];
        if (row < first + r.gapBefore) return {i, true, first, r.gapBefore};
        first += r.gapBefore;
        if (row < first + int(r.rows.size())) return {i, false, first, int(r.rows.size())};
        first += int(r.rows.size());
    }
    return {int(runs_.size()), true, first, gapAtEnd_};
}

int& DetailListModel::gapBefore(int run) const {
    return run < int(runs_.size()) ? runs_[size_t(run)].gapBefore : gapAtEnd_;
}

void DetailListModel::readThrough(BaseDataStore& store, int row) const {
    // each read places records in the gap or finds fewer there, so the reads come to an end
    for (Place p = placeOf(row); row < rows_ && p.inGap; p = placeOf(row)) readGap(store, p, row);
}

void DetailListModel::readGap(BaseDataStore& store, const Place& gap, int row) const {
    CodeRange range;
    if (gap.run > 0) range.after = runs_[size_t(gap.run - 1)].rows.last().number;
    if (gap.run < int(runs_.size())) range.before = runs_[size_t(gap.run)].rows.first().number;
    const int fromStart = row - gap.first, fromEnd = gap.first + gap.size - 1 - row;
    // a read that may take the whole gap asks for one record more: finding fewer tells that no more is there
    const int limit = gap.size > kPageRows ? kPageRows : gap.size + 1;
    auto rest = [&](qsizetype got) { return got < limit ? 0 : qMax(gap.size - int(got), 1); };
    ++pagesRead_;
    if (fromStart < kPageRows && (fromEnd >= kPageRows || fromStart <= fromEnd)) {
        QList<Record> rows = store.searchPage(query_, range, limit);
        int left = rest(rows.size());
        if (left > 0 && gap.size <= kPageRows) {
            // fuller than thought: the records after them are read too, not counted as one that may not be
            ++pagesRead_;
            const QList<Record> more =
                store.searchPage(query_, {rows.last().number, range.before}, kPageRows);
            left = more.size() < kPageRows ? 0 : 1;
            rows += more;
        }
        placeAtStart(gap, std::move(rows), left);
    } else if (fromEnd < kPageRows) {
        QList<Record> rows = store.searchLastPage(query_, range, limit);
        int left = rest(rows.size());
        if (left > 0 && gap.size <= kPageRows) {
            ++pagesRead_;
            QList<Record> more = store.searchLastPage(query_, {range.after, rows.first().number}, kPageRows);
            left = more.size() < kPageRows ? 0 : 1;
            rows = more + rows;
        }
        placeAtEnd(gap, std::move(rows), left);
    } else {
        // far from both sides (a jump of the scroll bar): the row's page by its place among the gap's
        // records, its neighbours read from its codes later
        const int skip = qBound(1, row - row % kPageRows - gap.first, gap.size - 1);
        QList<Record> rows = store.searchPage(query_, range, kPageRows, skip);
        if (rows.size() == kPageRows) {
            runs_.insert(runs_.begin() + gap.run, Run{skip, std::move(rows)});
            const int after = qMax(gap.size - skip - kPageRows, 1);
            gapBefore(gap.run + 1) = after;
            const int delta = skip + kPageRows + after - gap.size;
            if (delta != 0) resized(gap.first + gap.size, delta);
        } else if (!rows.isEmpty()) {
            placeAtEnd(gap, std::move(rows), skip);  // they end the gap
        } else {
            // fewer records than that are left there
            gapBefore(gap.run) = skip;
            resized(gap.first + skip, skip - gap.size);
        }
    }
}

void DetailListModel::placeAtStart(const Place& gap, QList<Record> rows, int rest) const {
    int run = gap.run;
    const int got = int(rows.size());
    if (got > 0) {
        if (run > 0) {
            runs_[size_t(run - 1)].rows += rows;
        } else {
            runs_.insert(runs_.begin(), Run{0, std::move(rows)});  // read from the search's start
            ++run;
        }
    }
    gapBefore(run) = rest;
    joinIfClosed(run);
    // the rows not read yet are fewer or more than thought: the change goes at the far end
    const int delta = got + rest - gap.size;
    if (delta != 0) resized(gap.first + gap.size + qMin(delta, 0), delta);
}

void DetailListModel::placeAtEnd(const Place& gap, QList<Record> rows, int rest) const {
    const int run = gap.run;
    const int got = int(rows.size());
    if (got > 0) {
        if (run < int(runs_.size())) {
            rows += runs_[size_t(run)].rows;
            runs_[size_t(run)].rows = std::move(rows);
        } else {
            runs_.push_back(Run{0, std::move(rows)});  // read from the search's end
            gapAtEnd_ = 0;
        }
    }
    gapBefore(run) = rest;
    joinIfClosed(run);
    const int delta = got + rest - gap.size;
    if (delta != 0) resized(gap.first, delta);
}

void DetailListModel::joinIfClosed(int run) const {
    if (run <= 0 || run >= int(runs_.size()) || runs_[size_t(run)].gapBefore != 0) return;
    runs_[size_t(run - 1)].rows += runs_[size_t(run)].rows;
    runs_.erase(runs_.begin() + run);
}

void DetailListModel::resized(int first, int delta) const {
    rows_ += delta;
    untold_ << Change{first, delta};
    // not while a view draws or measures the rows: the views hear of it once they are done
    if (!telling_) {
        telling_ = true;
        QMetaObject::invokeMethod(const_cast<DetailListModel*>(this), &DetailListModel::tellViews,
                                  Qt::QueuedConnection);
    }
}

void DetailListModel::tellViews() {
    telling_ = false;
    while (!untold_.isEmpty()) {
        const Change c = untold_.takeFirst();
        if (c.delta > 0) {
            beginInsertRows({}, c.first, c.first + c.delta - 1);
            shownRows_ += c.delta;
            endInsertRows();
        } else {
            beginRemoveRows({}, c.first, c.first - c.delta - 1);
            shownRows_ += c.delta;
            endRemoveRows();
        }
    }
}

int DetailListModel::rowAsRead(int row) const {
    for (const Change& c : untold_) {
        if (row < c.first) continue;
        if (c.delta < 0 && row < c.first - c.delta) return -1;
        row += c.delta;
    }
    return row;
}

int DetailListModel::rowShown(int row) const {
    for (auto c = untold_.crbegin(); c != untold_.crend(); ++c) {
        if (row < c->first) continue;
        if (c->delta > 0 && row < c->first + c->delta) return -1;
        row -= c->delta;
    }
    return row;
}

const Record* DetailListModel::record(int row) const {
    std::optional<DbSource::Lease> lease;
    for (;;) {
        // the rows a read changed stand where the views will see them once they hear of it
        const int at = row < 0 ? -1 : rowAsRead(row);
        if (at < 0 || at >= rows_) return nullptr;
        const Place p = placeOf(at);
        if (!p.inGap) return &runs_[size_t(p.run)].rows[at - p.first];
        if (failed_) return nullptr;
        try {
            if (!lease) lease.emplace(source_.lease());
            BaseDataStore store(lease->db());
            readGap(store, p, at);
        } catch (const DbError& e) {
            // asked while the list is drawn: told once, after the drawing; the list reads no more
            failed_ = true;
            const QString text = e.text();
            QMetaObject::invokeMethod(
                const_cast<DetailListModel*>(this), [text] { msgBox(text, QMessageBox::Critical); },
                Qt::QueuedConnection);
            return nullptr;
        }
    }
}

int DetailListModel::rowOf(int itemId) const {
    return rowWhere([itemId](const Record& r) { return r.id == itemId; });
}

int DetailListModel::rowOfCode(const QString& number) const {
    return rowWhere([&number](const Record& r) { return r.number == number; });
}

int DetailListModel::rowWhere(const std::function<bool(const Record&)>& is) const {
    int first = 0;
    for (const Run& r : runs_) {
        first += r.gapBefore;
        for (int i = 0; i < r.rows.size(); ++i)
            if (is(r.rows[i])) return rowShown(first + i);
        first += int(r.rows.size());
    }
    return -1;
}

int DetailListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shownRows_; }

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
