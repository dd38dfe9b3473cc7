/*
 * Builds what stands around a report's queried rows: the range texts, the header cells, the
 * blanked zeros and the total row. Finishing blanks zeros first and then appends the sums of the
 * data rows. In both steps a figure kept beside a cell takes precedence over the cell's text, so
 * the two must change together.
 */
#include "reports/frame/reportdef.h"

#include <vector>

#include "common/decimal.h"
#include "reports/frame/reportformat.h"

namespace reportframe {

QString rangeText(const CodeRange& r) {
    const QString from = r.from.trimmed(), to = r.to.trimmed();
    if (from.isEmpty() && to.isEmpty()) return QStringLiteral(" 全部");
    if (from.isEmpty()) return QStringLiteral(" 小于等于") + to;
    if (to.isEmpty()) return QStringLiteral(" 大于等于") + from;
    return from + QStringLiteral("--") + to;
}

QList<HeaderCell> ReportDef::headerCells() const {
    if (!header.isEmpty()) return header;
    QList<HeaderCell> out;
    for (int c = 0; c < columns.size(); ++c) out << HeaderCell{0, c, 1, 1, columns[c].caption};
    return out;
}

void blankZeros(const ReportDef& def, QList<ReportRow>& rows) {
    const int cols = int(def.columns.size());
    for (ReportRow& r : rows) {
        while (r.cells.size() < cols) r.cells << QString();
        // Short rows are padded to the column count even when the record blanks nothing.
        if (def.blankZerosFrom < 0) continue;
        for (int c = def.blankZerosFrom; c < r.cells.size(); ++c) {
            const kv::Decimal* kept = r.keptFigure(c);
            if (kept ? !kept->isZero() : !isZeroNumber(r.cells.at(c))) continue;
            // A cleared cell is null, and text(c) answers a null cell from its kept figure, so the
            // zero would show again if the figure stayed.
            r.cells[c].clear();
            // the empty cell is read as text from now on
            if (kept) r.figures[c - r.figuresFrom] = ReportRow::figureOfText();
        }
    }
}

void finishRows(const ReportDef& def, QList<ReportRow>& rows) {
    const int cols = int(def.columns.size());
    // Blanking runs before the total row exists, so a sum of 0 stays in the total.
    blankZeros(def, rows);
    bool anyData = false;
    for (const ReportRow& r : rows) anyData = anyData || r.kind == RowKind::Data;
    if (!anyData || def.totalColumns.isEmpty()) return;
    rows << sumRow(rows, qMax(cols, 1), def.totalColumns, def.totalCaptionColumn, def.totalCaption);
}

ReportRow sumRow(const QList<ReportRow>& rows, int columns, const QList<int>& summed, int captionColumn,
                 const QString& caption) {
    ReportRow total = totalRow(columns, captionColumn, caption);
    QList<int> cols;
    for (int c : summed)
        if (c >= 0 && c < total.cells.size()) cols << c;
    std::vector<kv::Decimal> sums(size_t(cols.size()));
    // row by row, each row's cells read while they are at hand
    for (const ReportRow& r : rows) {
        // Subtotals repeat data already added: data rows 5 and 3 with a subtotal 8 give 8, not 16.
        if (r.kind != RowKind::Data) continue;
        const qsizetype n = r.cells.size();
        for (qsizetype i = 0; i < cols.size(); ++i)
            if (cols[i] < n) {
                const kv::Decimal* kept = r.keptFigure(cols[i]);
                sums[size_t(i)] += kept ? *kept : cellFigure(r.cells.at(cols[i]));
            }
    }
    // Written after the caption, so a caption column that is also summed shows its sum.
    for (qsizetype i = 0; i < cols.size(); ++i) total.cells[cols[i]] = sums[size_t(i)].toString();
    return total;
}

ReportRow totalRow(int columns, int captionColumn, const QString& caption) {
    ReportRow total;
    total.kind = RowKind::Total;
    total.cells = QStringList(columns);
    if (captionColumn >= 0 && captionColumn < columns) total.cells[captionColumn] = caption;
    return total;
}

void setGroupedHeader(ReportDef& d, int first, int span, const QStringList& headings) {
    d.headerRows = 2;
    d.header.clear();
    for (int c = 0; c < first; ++c) d.header << HeaderCell{0, c, 2, 1, d.columns[c].caption};
    for (int g = 0; g < headings.size(); ++g)
        d.header << HeaderCell{0, first + g * span, 1, span, headings[g]};
    // With first 2, span 3 and two headings, the groups start at columns 2 and 5 and end is 8;
    // d.columns must hold at least 8, and columns beyond get no header cell.
    const int end = first + int(headings.size()) * span;
    for (int c = first; c < end; ++c) d.header << HeaderCell{1, c, 1, 1, d.columns[c].caption};
}

}  // namespace reportframe
