#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QVariant>

#include "bills/framework/billquery.h"

namespace bills {

// The found lines, one row per line, and the totals row "合计" when any line was found.
class BillResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void setResult(QueryResult r);
    const QueryResult& result() const { return r_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

    bool isTotalsRow(int row) const { return !r_.lines.isEmpty() && row == r_.lines.size(); }
    const ResultLine* line(int row) const {
        return row >= 0 && row < r_.lines.size() ? &r_.lines[row] : nullptr;
    }

    // A value as the list shows it under a column's display format.
    static QString formatValue(const QVariant& v, const QString& format);

private:
    QueryResult r_;
};

}  // namespace bills
