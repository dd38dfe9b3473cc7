#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <functional>
#include <vector>

#include "basedata/basedatastore.h"
#include "basedata/dbsource.h"

namespace kv::basedata {

// The details a search finds, as 代码, 名称 and 状态, in code order. The list knows its length from one
// count and reads a page of rows where it is shown, so a class of many records opens on its first page
// and its last record is one page away.
//
// Every page is read by key: after the last code of the rows read above it, or before the first code
// of those below it, or from an end of the search. So no record is skipped or shown twice, whatever
// other sessions add or remove meanwhile. Only a row far from every row read is reached by its place,
// the rows between being counted as the count left them; what a read finds there corrects the count,
// and the views hear of the rows added or removed once the drawing that read them is over.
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
    // The row of the record of exactly this code among the pages read, -1 when it is in none.
    int rowOfCode(const QString& number) const;
    // The pages read since the list was last loaded, the first one included.
    int pagesRead() const { return pagesRead_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

private:
    // Records read one after the other, and how many records are thought to lie between the run
    // before it (or the start of the search) and its first: 0 when none does, which only the first run
    // can hold, as runs with nothing between them are one run.
    struct Run {
        int gapBefore = 0;
        QList<Record> rows;
    };
    // Where a row stands: in run `run`, or (`inGap`) in the rows not read before it (the run after the
    // last: the rows after the last run). `first` is the row the run or the gap begins with.
    struct Place {
        int run = 0;
        bool inGap = false;
        int first = 0;
        int size = 0;
    };
    Place placeOf(int row) const;
    // The first row among the pages read whose record `is`; -1 when none.
    int rowWhere(const std::function<bool(const Record&)>& is) const;
    int& gapBefore(int run) const;
    // Reads until row `row` is read (or is past the list, which the reads may shorten).
    void readThrough(BaseDataStore& store, int row) const;
    // One read of the gap `gap` towards row `row`: from the side it is nearer to within a page, else
    // from its place among the gap's records.
    void readGap(BaseDataStore& store, const Place& gap, int row) const;
    // `rows` read at the start (after the run before) or at the end (before the run after) of `gap`,
    // `rest` records thought to be left there (0: none is).
    void placeAtStart(const Place& gap, QList<Record> rows, int rest) const;
    void placeAtEnd(const Place& gap, QList<Record> rows, int rest) const;
    // Run `run` joins the one before when nothing is left between them.
    void joinIfClosed(int run) const;
    // The rows change by `delta` at `first` (added before it, or removed from it on); the views hear
    // of it once the drawing is over.
    void resized(int first, int delta) const;
    void tellViews();
    // The row as read of a row as the views know it, -1 for one the reads removed; and back, -1 for a
    // row the views have not heard of.
    int rowAsRead(int row) const;
    int rowShown(int row) const;

    DbSource source_;
    DetailQuery query_;
    mutable std::vector<Run> runs_;
    mutable int gapAtEnd_ = 0;
    mutable int rows_ = 0;  // the rows as read, the gaps counted as thought
    int shownRows_ = 0;     // the rows the views know of
    struct Change {
        int first;
        int delta;
    };
    mutable QList<Change> untold_;  // in the order they were made
    mutable bool telling_ = false;  // a call of tellViews is on its way
    mutable int pagesRead_ = 0;
    mutable bool failed_ = false;
};

}  // namespace kv::basedata
