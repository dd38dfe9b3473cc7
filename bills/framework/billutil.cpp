/*
 * Converts typed text to numbers and keeps grid column widths as one table row per column.
 * restoreOrRecord reads through widths and, when that finds nothing, passes the current widths to
 * store.
 */
#include "bills/framework/billutil.h"

#include <cmath>

#include "common/rows.h"

namespace bills {

std::optional<int> changeToNumber(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return 0;
    bool ok = false;
    const double d = t.toDouble(&ok);
    // Tested on the double, because converting a value outside int's range is undefined;
    // -2147483648 is refused as well.
    if (!ok || !std::isfinite(d) || std::fabs(d) > 2147483647.0) return std::nullopt;
    return int(std::nearbyint(d));  // default rounding mode: halves to even
}

std::optional<double> changeToFloat(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return 0.0;
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d)) return std::nullopt;
    return d;
}

QString changeToString(const QString& text) { return text.trimmed(); }

QList<std::optional<int>> ColumnWidthStore::widths(const QString& key, int type) {
    QList<std::optional<int>> out;
    kv::Rows q = db_.exec(
        QStringLiteral("SELECT fsequence, fwidth FROM t_QT_tableinfo WHERE ftablename = ? AND ftype = ? "
                       "ORDER BY fsequence"),
        {key, type});
    while (q.next()) {
        const int i = q.value(0).toInt();
        // Bounds how far a stored sequence can grow the list; rows 0 and 2 give three entries, the
        // middle one empty.
        if (i < 0 || i > 1000) continue;
        while (out.size() <= i) out << std::nullopt;
        out[i] = q.value(1).toInt();
    }
    return out;
}

void ColumnWidthStore::store(const QString& key, const QList<int>& widths, int type) {
    kv::Transaction tx(db_);
    // Clears the old rows first, so that saving three widths over five leaves no stale fourth and
    // fifth.
    db_.exec(QStringLiteral("DELETE FROM t_QT_tableinfo WHERE ftablename = ? AND ftype = ?"), {key, type});
    for (qsizetype i = 0; i < widths.size(); ++i)
        db_.exec(QStringLiteral(
                     "INSERT INTO t_QT_tableinfo (ftablename, fwidth, fsequence, ftype) VALUES (?, ?, ?, ?)"),
                 {key, widths[i], int(i), type});
    tx.commit();
}

bool ColumnWidthStore::restoreOrRecord(const QString& key, const QList<int>& current,
                                       QList<std::optional<int>>* applied) {
    QList<std::optional<int>> w = widths(key, 0);
    if (!w.isEmpty()) {
        // Stored columns beyond the current ones are cut off; fewer give a shorter list.
        if (applied) *applied = w.mid(0, current.size());
        return true;
    }
    store(key, current, 0);
    return false;
}

}  // namespace bills
