#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <optional>

#include "common/database.h"
#include "common/decimal.h"

class QLineEdit;
class QTableWidget;

namespace bills {

// One current-stock row of an item, as the batch picker lists it.
struct BatchRow {
    QString batchNo;
    qint64 placeId = 0, colourId = 0, moistureId = 0, gradeId = 0;
    QString placeNumber, placeName, colourNumber, colourName, moistureNumber, moistureName, gradeNumber,
        gradeName;
    kv::Decimal boxes, quantity, pieces, area, amount;  // the quantity in the item's default unit
    int itemType = 0;                                   // 1 finished goods
    qint64 warehouseId = 0;
    QString warehouseName;
    // amount / area for finished goods, amount / quantity otherwise; empty when the divisor is 0
    std::optional<kv::Decimal> unitCost() const;
};

// The warehouse of a header field's stored value "id,%,code"; 0 (all warehouses) otherwise.
qint64 warehouseOfStoredValue(const QString& stored);

// Every tblTimeStock row of the item, of one warehouse when `warehouseId` is not 0, by batch, then
// by the names of warehouse, location, colour, moisture and grade.
QList<BatchRow> loadBatchRows(kv::Database& db, qint64 itemId, qint64 warehouseId);

// The batch picker "批次号": a click on a data row picks its batch number and closes. Each row
// names its warehouse.
class BatchPickerDialog : public QDialog {
    Q_OBJECT
public:
    BatchPickerDialog(QList<BatchRow> rows, QWidget* parent = nullptr);
    QString pickedBatchNo() const { return picked_; }
    QTableWidget* list() const { return list_; }
    QLineEdit* search() const { return search_; }

private:
    void onSearch(const QString& text);
    void onPick(int row);
    QList<BatchRow> rows_;
    QTableWidget* list_;
    QLineEdit* search_;
    QString picked_;
};

}  // namespace bills
