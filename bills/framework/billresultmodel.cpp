/*
 * Presents a finished bill query to Qt views as a read-only table, with a totals row after the
 * found lines. setResult swaps in a whole QueryResult, and the counts, cells and headers are then
 * read from that one stored copy. data picks the line or the totals for a row and passes the raw
 * value through formatValue with the column's format, so both kinds of row follow the same display
 * rules.
 */
#include "bills/framework/billresultmodel.h"

#include <QColor>
#include <QDate>
#include <QDateTime>

#include "common/decimal.h"

namespace bills {

namespace {

const QColor kAudited(255, 255, 240);
const QColor kOpen(240, 255, 255);
const QColor kTotals(232, 232, 150);

QString grouped(const kv::Decimal& d, int decimals, bool fixed) {
    const kv::Decimal r = d.rounded(decimals);
    return kv::groupThousands(fixed ? r.toString(decimals) : r.toString());
}

// The Decimal type is compared in the default branch because its metatype id is assigned at run
// time and cannot be a case label.
bool isNumber(const QVariant& v) {
    switch (v.metaType().id()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            return true;
        default:
            return v.metaType() == QMetaType::fromType<kv::Decimal>();
    }
}

}  // namespace

QString BillResultModel::formatValue(const QVariant& v, const QString& format) {
    if (!v.isValid() || v.isNull()) return {};
    const QString f = format.trimmed();
    const int type = v.metaType().id();
    if (type == QMetaType::QDate || type == QMetaType::QDateTime) {
        const QDate d = type == QMetaType::QDate ? v.toDate() : v.toDateTime().date();
        if (f == QLatin1String("Long Date")) return d.toString(QStringLiteral("yyyy年M月d日"));
        return d.toString(Qt::ISODate);
    }
    kv::Decimal d;
    // Text is parsed as a number only when the column has a format; without one, a text such as
    // "007" is shown exactly as stored.
    const bool numeric = isNumber(v) || (!f.isEmpty() && kv::Decimal::tryParse(v.toString().trimmed(), &d));
    if (isNumber(v)) d = kv::Decimal::fromVariant(v);
    if (!numeric) {
        if (f.endsWith(QLatin1String("Date"))) {
            // The first ten characters hold the ISO date, so "2024-03-05 10:20" drops its time;
            // text that is no date falls through and is shown unchanged.
            const QDate date = QDate::fromString(v.toString().left(10), Qt::ISODate);
            if (date.isValid())
                return f == QLatin1String("Long Date") ? date.toString(QStringLiteral("yyyy年M月d日"))
                                                       : date.toString(Qt::ISODate);
        }
        return v.toString();
    }
    if (f.isEmpty()) return d.toString();
    if (f == QLatin1String("Currency")) return QStringLiteral("¥") + grouped(d, 2, true);
    if (f.endsWith(u'%')) {
        const qsizetype dot = f.indexOf(u'.');
        // The 2 takes off the point's own place and the percent sign: "0.0%" has size 4 and its
        // point at 1, giving 1 decimal, so 0.125 shows as 12.5%.
        const int decimals = dot < 0 ? 0 : int(f.size() - dot - 2);
        return (d * kv::Decimal(100)).rounded(decimals).toString(decimals) + QStringLiteral("%");
    }
    if (f.startsWith(u'#')) {
        const qsizetype dot = f.indexOf(u'.');
        const int decimals = dot < 0 ? 0 : qMin(6, int(f.size() - dot - 1));
        return grouped(d, decimals, false);
    }
    return d.toString();
}

void BillResultModel::setResult(QueryResult r) {
    // The reset makes views drop their old indexes; pointers obtained from line() must not be kept
    // across this call either.
    beginResetModel();
    r_ = std::move(r);
    endResetModel();
}

int BillResultModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    // Three lines give four rows, with the totals at row 3; an empty result has no rows at all.
    return int(r_.lines.size()) + (r_.lines.isEmpty() ? 0 : 1);
}

int BillResultModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(r_.columns.size());
}

QVariant BillResultModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int row = index.row(), col = index.column();
    const ResultColumn& c = r_.columns[col];
    // This test must come before r_.lines is indexed, since the totals row's number is one past
    // the last line.
    if (isTotalsRow(row)) {
        if (role == Qt::DisplayRole) {
            // A summed first column shows its total in place of the label.
            if (c.sum && r_.totals[col]) return formatValue(QVariant::fromValue(*r_.totals[col]), c.format);
            if (col == 0) return QStringLiteral("合计");
            return {};
        }
        if (role == Qt::BackgroundRole) return kTotals;
    } else {
        const ResultLine& l = r_.lines[row];
        if (role == Qt::DisplayRole) return formatValue(l.values[col], c.format);
        if (role == Qt::BackgroundRole) return l.status == 1 ? kAudited : kOpen;
    }
    // Reached by line and totals rows alike, so totals align with their column: below 4 is left, 4
    // to 6 centred, 7 and up right.
    if (role == Qt::TextAlignmentRole) {
        Qt::Alignment h = Qt::AlignLeft;
        if (c.align >= 4 && c.align <= 6) h = Qt::AlignHCenter;
        if (c.align >= 7) h = Qt::AlignRight;
        return QVariant::fromValue(h | Qt::AlignVCenter);
    }
    return {};
}

QVariant BillResultModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < r_.columns.size())
        return r_.columns[section].title;
    if (o == Qt::Horizontal && role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignCenter);
    return QAbstractTableModel::headerData(section, o, role);
}

}  // namespace bills
