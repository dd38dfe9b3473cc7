#include "basedata/itemcounter.h"

#include <algorithm>

#include "common/counters.h"
#include "common/transaction.h"

namespace kv::basedata {

int ItemCounter::nextItemId() {
    const QString counter = QStringLiteral("tblItem");
    auto highestInUse = [this] {
        const int a = db_.scalar(QStringLiteral("SELECT coalesce(max(fitemid), 0) FROM tblItem")).toInt();
        const int b = db_.scalar(QStringLiteral("SELECT coalesce(max(fitemid), 0) FROM tblSubType")).toInt();
        return std::max(a, b);
    };
    return kv::inRetriedTransaction(db_, [&](JoiningTransaction& tx) {
        int id = int(kv::nextId(db_, counter, std::function<qint64()>(highestInUse)));
        // a counter left behind by rows written elsewhere moves past them
        const int used = highestInUse();
        if (id <= used) {
            id = used + 1;
            db_.exec(QStringLiteral("UPDATE tblMaxNum SET fmaxnum = ? WHERE lower(ftablename) = lower(?)"),
                     {id, counter});
        }
        tx.commit();
        return id;
    });
}

QList<int> ItemCounter::nextItemIds(int n) {
    return kv::inRetriedTransaction(db_, [&](JoiningTransaction& tx) {
        // the counter moved on by all of them in one statement, past the ids of rows written elsewhere
        // as nextItemId moves it
        const QVariant last = db_.scalar(
            db_.pick(QStringLiteral(
                         "UPDATE tblMaxNum SET fmaxnum = max(fmaxnum, (SELECT coalesce(max(fitemid), 0) "
                         "FROM tblItem), (SELECT coalesce(max(fitemid), 0) FROM tblSubType)) + ? WHERE "
                         "lower(ftablename) = 'tblitem' RETURNING fmaxnum"),
                     QStringLiteral(
                         "UPDATE tblMaxNum SET fmaxnum = greatest(fmaxnum, (SELECT coalesce(max(fitemid), "
                         "0) FROM tblItem), (SELECT coalesce(max(fitemid), 0) FROM tblSubType)) + ? WHERE "
                         "lower(ftablename) = 'tblitem' RETURNING fmaxnum")),
            {n});
        QList<int> ids;
        if (last.isValid()) {
            for (int id = last.toInt() - n + 1; id <= last.toInt(); ++id) ids << id;
        } else {
            // a missing counter row is made as every draw makes it
            ids << nextItemId();
            if (n > 1) {
                const int end = db_.scalar(QStringLiteral("UPDATE tblMaxNum SET fmaxnum = fmaxnum + ? WHERE "
                                                          "lower(ftablename) = 'tblitem' RETURNING fmaxnum"),
                                           {n - 1})
                                    .toInt();
                for (int id = end - n + 2; id <= end; ++id) ids << id;
            }
        }
        tx.commit();
        return ids;
    });
}

std::pair<QString, Params> ItemCounter::idDrawnAtOnce() {
    // the counter row is held while this one statement runs, and moves past the ids of rows written
    // elsewhere as nextItemId does
    return {
        QStringLiteral("UPDATE tblMaxNum SET fmaxnum = greatest(fmaxnum, (SELECT coalesce(max(fitemid), 0) "
                       "FROM tblItem), (SELECT coalesce(max(fitemid), 0) FROM tblSubType)) + 1 WHERE "
                       "lower(ftablename) = 'tblitem' RETURNING fmaxnum"),
        {}};
}

void ItemCounter::giveBack(int id) noexcept {
    try {
        kv::giveBackId(db_, QStringLiteral("tblItem"), id);
    } catch (...) {
        // it stays spent: ids need not follow each other
    }
}

}  // namespace kv::basedata
