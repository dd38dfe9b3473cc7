/*
 * Supplies the trade reports with SQL fragments for code ranges and sorting in two database
 * dialects, with heading texts, and with two ways of making grid rows. runRows reads straight from
 * a query and tells its callback where a new code starts, while groupedRows takes rows in memory,
 * blanks repeated cells and adds subtotals. Both compare a row with the one before it only, so
 * equal keys must arrive next to each other.
 */
#include "reports/trade/tradesupport.h"

#include "common/decimal.h"
#include "common/stock/stockmovement.h"
#include "reports/frame/criteriapanel.h"

namespace tradereport {

using reportframe::ReportRow;
using reportframe::RowKind;

QString codeRangeCondition(kv::Database& db, const QString& column, const reportframe::CodeRange& r,
                           kv::Params& params) {
    const QString contains =
        db.pick(QStringLiteral("instr(%1, ?) > 0"), QStringLiteral("strpos(%1, ?) > 0")).arg(column);
    QString sql;
    auto add = [&](const QString& bound, const QString& op) {
        const QString v = bound.trimmed();
        if (v.isEmpty()) return;
        // A code passes a bound by comparison or by containing its text, so an upper bound of 20
        // also lets 205 through. Each clause has two placeholders, hence the value is pushed
        // twice. A blank bound adds nothing.
        sql += QStringLiteral(" AND (%1 OR %2)").arg(kv::codeCompare(db, column, op), contains);
        params.push_back(v);
        params.push_back(v);
    };
    add(r.from, QStringLiteral(">="));
    add(r.to, QStringLiteral("<="));
    return sql;
}

QString codeOrder(kv::Database& db, const QString& column) {
    // The "C" collation sorts by byte value, so the order does not follow the server's locale.
    return db.pick(column, column + QStringLiteral(" COLLATE \"C\""));
}

QString orderByCodes(kv::Database& db, const QStringList& columns) {
    QStringList parts;
    for (const QString& c : columns) parts << codeOrder(db, c);
    return QStringLiteral(" ORDER BY ") + parts.join(QStringLiteral(", "));
}

QString dateRangeText(const QStringList& headings) {
    return headings.value(reportframe::kFromHeading) + QStringLiteral(" 至 ") +
           headings.value(reportframe::kToHeading);
}

reportframe::HeaderTexts appendedFrom2(const QStringList& texts) {
    reportframe::HeaderTexts t;
    for (int i = 0; i < texts.size(); ++i)
        t.appended.insert(reportframe::kFirstHeadingItem + i, QStringLiteral(" ") + texts[i]);
    return t;
}

reportframe::ReportColumn reportColumn(const char* caption, int width, Qt::Alignment align,
                                       const QString& format, bool hidden) {
    return reportframe::ReportColumn{QString::fromUtf8(caption), width, align, format, hidden};
}

reportframe::ReportResult runRows(
    kv::RowReader& q, int key, const std::function<QStringList(const kv::RowReader&, bool startsRun)>& cells,
    const reportframe::CancelFlag& cancel) {
    reportframe::ReportResult r;
    QString previous;
    bool first = true;
    while (q.next()) {
        // A cancelled run drops the rows read so far and returns an empty result, not a partial
        // one.
        if (cancel) return {};
        const QString code = q.text(key);
        ReportRow row;
        // first is needed because an empty code in the first row would equal the initial previous.
        row.cells = cells(q, first || code != previous);
        r.rows << row;
        previous = code;
        first = false;
    }
    return r;
}

QString dateRangeRefusal(const reportframe::Criteria& c) {
    return c.dateFrom > c.dateTo ? QStringLiteral("起始日期应小于或等于截止日期!") : QString();
}

QList<ReportRow> groupedRows(const QList<KeyedRow>& rows, const QList<int>& merged, const QList<int>& summed,
                             int captionColumn, bool subtotals) {
    QList<ReportRow> out;
    QList<kv::Decimal> sums(summed.size());
    int width = 0;
    auto close = [&](const KeyedRow& last) {
        ReportRow s;
        s.kind = RowKind::Subtotal;
        s.cells = QStringList(width);
        if (captionColumn >= 0 && captionColumn < width)
            s.cells[captionColumn] = last.name + QStringLiteral("(小计)");
        for (qsizetype i = 0; i < summed.size(); ++i) {
            if (summed[i] >= 0 && summed[i] < width) s.cells[summed[i]] = sums[i].toString();
            sums[i] = kv::Decimal();
        }
        out << s;
    };
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const KeyedRow& row = rows[r];
        const bool repeats = r > 0 && rows[r - 1].key == row.key;
        // The old group is closed before this row is added, as close also resets the sums. Amounts
        // 5 and 7 under one key, then 4 under another, give subtotals of 12 and 4.
        if (subtotals && r > 0 && !repeats) close(rows[r - 1]);
        ReportRow d;
        d.cells = row.cells;
        width = qMax(width, int(d.cells.size()));
        if (repeats)
            for (int m : merged)
                if (m >= 0 && m < d.cells.size()) d.cells[m].clear();
        // Sums read the source row, not d, whose repeated cells may just have been blanked.
        for (qsizetype i = 0; i < summed.size(); ++i)
            sums[i] += kv::Decimal::parse(row.cells.value(summed[i]).trimmed());
        out << d;
    }
    if (subtotals && !rows.isEmpty()) close(rows.last());
    return out;
}

}  // namespace tradereport
