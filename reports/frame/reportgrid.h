#pragma once

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QTableView>
#include <functional>

#include "reports/frame/reportdef.h"

// The result grid of the report windows: the stored texts of the rows, shown in the columns'
// formats, coloured by row kind, under one or more header rows with merged cells, with leading
// columns that stay in place while the grid scrolls.
namespace reportframe {

inline const QColor kHeaderColour(174, 198, 230);
inline const QColor kDataColour(255, 255, 218);
inline const QColor kTotalColour(251, 233, 138);
inline const QColor kBorderColour(162, 162, 162);

class ReportGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ReportGridModel(const ReportDef& def, QObject* parent = nullptr);

    void setRows(QList<ReportRow> rows);
    const QList<ReportRow>& rows() const { return rows_; }
    // Rows read on demand: `read(offset, count)` gives the data rows from `offset` on (count -1: all
    // left); they go before a closing total row. Cleared by setRows.
    using Reader = std::function<QList<ReportRow>(int offset, int count)>;
    void setUnread(Reader read, int unread);
    int unread() const { return unread_; }
    // Reads every row left (before printing or exporting).
    void fetchAll();
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    void setFormat(int column, const QString& format);
    QString format(int column) const { return formats_.value(column); }

    // The stored text of a cell (unformatted), and the text as shown.
    QString stored(int row, int column) const;
    QString shown(int row, int column) const;
    RowKind kind(int row) const { return rows_.value(row).kind; }

    int headerRows() const { return headerRows_; }
    const QList<HeaderCell>& headerCells() const { return header_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

private:
    QList<ReportColumn> columns_;
    QList<QString> formats_;
    int headerRows_ = 1;
    QList<HeaderCell> header_;
    QList<ReportRow> rows_;
    Reader read_;
    int unread_ = 0;
    int readRows_ = 0;  // data rows read so far
    void append(int count);
};

// Header rows with merged cells, painted over the columns' sections.
class MultiRowHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit MultiRowHeader(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    const ReportGridModel* gridModel() const;
};

class ReportGridView : public QTableView {
    Q_OBJECT
public:
    explicit ReportGridView(QWidget* parent = nullptr);
    void setReportModel(ReportGridModel* m);
    ReportGridModel* reportModel() const { return model_; }

    // Keeps the first `n` grid columns (hidden ones included) in place; 0 frees them.
    void setFrozenColumns(int n);
    int frozenColumns() const { return frozen_; }
    // The view over the frozen columns; null until columns were frozen.
    QTableView* frozenView() const { return frozenView_; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void placeFrozen();
    ReportGridModel* model_ = nullptr;
    int frozen_ = 0;
    QTableView* frozenView_ = nullptr;
};

}  // namespace reportframe
