/*
 * Turns a report's rows in tblFindInfoEntry into display columns and fits query results to them.
 * configuredColumns runs first and fills parallel lists; sourceLayout then resolves them once per
 * executed query, and configuredCells reads the current row through that layout. One index means
 * the same column in fields, columns, positions, types and the cell list, so nothing may be
 * inserted into just one of them. blankRepeatedMerges works afterwards, on finished rows.
 */
#include "reports/frame/configuredcolumns.h"

#include <QSqlField>
#include <QSqlRecord>

#include "common/database.h"
#include "common/rowreader.h"

namespace reportframe {

namespace {

// The fields of a result list's rows, in the order they are selected.
enum EntryField { kFieldName, kTitleName, kAlign, kDataFormat, kIsMerge, kIsSum, kWidth };

// Blanks around the code are ignored: " 4 " gives centre and "7" right, while "", "x", -1 and 9
// fall back to left.
Qt::Alignment alignmentOf(const QString& code) {
    bool ok = false;
    const int n = code.trimmed().toInt(&ok);
    if (!ok) return Qt::AlignLeft;
    if (n >= 3 && n <= 5) return Qt::AlignHCenter;
    if (n >= 6 && n <= 8) return Qt::AlignRight;
    return Qt::AlignLeft;
}

// kv::Decimal is compared in the default branch because a custom type gets its id at run time and
// so cannot be a case label.
bool isNumeric(QMetaType t) {
    switch (t.id()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            return true;
        default:
            return t == QMetaType::fromType<kv::Decimal>();
    }
}

}  // namespace

QString ConfiguredColumns::tip() const {
    if (skipped.isEmpty()) return {};
    return QStringLiteral("以下字段不在查询结果中，未显示：") + skipped.join(QStringLiteral("、"));
}

// Hidden columns are passed over too. With columns 0 and 2 of four summed and none hidden, the
// result is 1. An empty column list also gives 0, so check the size before indexing with it.
int ConfiguredColumns::firstUnsummed() const {
    for (int i = 0; i < columns.size(); ++i)
        if (!summed.contains(i) && !columns[i].hidden) return i;
    return 0;
}

ConfiguredColumns configuredColumns(kv::Database& db, int reportId, const QStringList& sourceColumns) {
    QStringList source;
    for (const QString& c : sourceColumns) source << c.trimmed().toLower();
    kv::RowReader q(
        db,
        QStringLiteral("SELECT fFieldName, fTitleName, fAlign, fDataFormat, fIsMerge, fIsSum, fWidth "
                       "FROM tblFindInfoEntry WHERE ftypeid = ? ORDER BY fEntryid"),
        {reportId});
    ConfiguredColumns out;
    int merges = 0;
    while (q.next()) {
        const QString field = q.text(kFieldName).trimmed();
        const QString key = field.toLower();
        ++out.rowsRead;
        // Only the first fault is kept. The test stands before the skip below, so a row whose
        // field is left out can still set it, and the row number counts skipped rows.
        if (out.fault.isEmpty()) {
            bool whole = false;
            q.text(kAlign).trimmed().toInt(&whole);
            const char* missing = q.isNull(kTitleName)    ? "没有列标题"
                                  : q.isNull(kAlign)      ? "没有对齐方式"
                                  : !whole                ? "的对齐方式不是整数"
                                  : q.isNull(kDataFormat) ? "没有显示格式"
                                                          : nullptr;
            if (missing)
                out.fault = QStringLiteral("报表列设置第%1行（%2）").arg(out.rowsRead).arg(field) +
                            QString::fromUtf8(missing);
        }
        // Leaving here, before the flags are read, keeps a skipped entry out of the merge count
        // and the summed positions.
        if (!kv::isPlainIdentifier(field) || !source.contains(key)) {
            out.skipped << field;
            continue;
        }
        ReportColumn c;
        c.caption = q.text(kTitleName);
        c.align = alignmentOf(q.text(kAlign));
        c.format = q.text(kDataFormat).trimmed();
        const qint64 width = q.integer(kWidth);
        // Widths outside 1 to 99999 leave the column's own default in place.
        if (width > 0 && width < 100000) c.width = static_cast<int>(width);
        if (q.integer(kIsMerge) == 1) ++merges;
        // The size before the append is the index this column is about to get.
        if (q.integer(kIsSum) == 1) out.summed << out.columns.size();
        out.fields << key;
        out.columns << c;
    }
    // The flags are counted, not located: flags on the second and fourth columns give merged
    // positions 0 and 1.
    for (int i = 0; i < merges && i < out.columns.size(); ++i) out.merged << i;
    return out;
}

SourceLayout sourceLayout(kv::RowReader& q, const ConfiguredColumns& cols) {
    SourceLayout l;
    // QSqlRecord::indexOf ignores letter case, so the lower-case keys find mixed-case columns. A
    // missing one gets -1 and an invalid type, which reads as 0.
    const QSqlRecord rec = q.query().record();
    for (const QString& f : cols.fields) {
        const int p = rec.indexOf(f);
        l.positions << p;
        const QMetaType t = p >= 0 ? rec.field(p).metaType() : QMetaType();
        l.types << (isNumeric(t)                                                     ? 1
                    : (t.id() == QMetaType::QDate || t.id() == QMetaType::QDateTime) ? 2
                                                                                     : 0);
    }
    return l;
}

QStringList configuredCells(const kv::RowReader& q, const SourceLayout& layout) {
    QStringList cells;
    cells.reserve(layout.positions.size());
    for (int i = 0; i < layout.positions.size(); ++i) {
        const int p = layout.positions[i];
        if (p < 0 || q.isNull(p))
            cells << QString();
        else if (layout.types[i] == 1)
            cells << q.number(p);
        else if (layout.types[i] == 2)
            cells << q.dateText(p);
        else
            cells << q.text(p);
    }
    return cells;
}

void blankRepeatedMerges(QList<ReportRow>& rows, const QList<int>& columns, int keyColumn) {
    bool have = false;
    QString previous;
    for (ReportRow& r : rows) {
        if (r.kind != RowKind::Data) {
            have = false;
            continue;
        }
        // The key is copied before any clearing, so keyColumn may itself be among the cleared
        // columns. Keys A, A, B blank the second row only; two empty keys in a row count as equal.
        const QString key = r.cells.value(keyColumn);
        if (have && key == previous)
            for (int c : columns)
                if (c >= 0 && c < r.cells.size()) r.cells[c].clear();
        have = true;
        previous = key;
    }
}

}  // namespace reportframe
