/*
 * Loads the stock rows of one item and lets the user click the batch wanted. The dialog copies the
 * rows from loadBatchRows into a table once, in its constructor, and keeps them in rows_. Table
 * row i stands for rows_[i], and both the search and the click rely on that, so the table must not
 * be sorted on its own. The chosen number is read with pickedBatchNo after the dialog closes, and
 * it stays empty when no row was clicked.
 */
#include "bills/framework/window/batchpicker.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTableWidget>
#include <QVBoxLayout>

#include "common/programwindow.h"
#include "common/rows.h"
#include "ui/windowsize.h"

namespace bills {

// For finished goods an area of 20 and an amount of 500 give 25, whatever the quantity. The zero
// test comes before the division, so a row without stock has no price.
std::optional<kv::Decimal> BatchRow::unitCost() const {
    const kv::Decimal divisor = itemType == 1 ? area : quantity;
    if (divisor.isZero()) return std::nullopt;
    return amount / divisor;
}

// "12,%,A01" gives 12. A text without the marker, or with something other than a number before it,
// gives 0, which loadBatchRows takes as no limit on the warehouse.
qint64 warehouseOfStoredValue(const QString& stored) {
    const int at = stored.indexOf(QStringLiteral(",%,"));
    if (at < 0) return 0;
    bool ok = false;
    const qint64 id = stored.left(at).trimmed().toLongLong(&ok);
    return ok ? id : 0;
}

QList<BatchRow> loadBatchRows(kv::Database& db, qint64 itemId, qint64 warehouseId) {
    // The loop below reads the columns by position, 0 to 20, so a column added or moved here
    // shifts the numbers there. The left joins keep a stock row whose colour, grade, location or
    // warehouse has no master record; its names come out blank.
    QString sql = QStringLiteral(
        "SELECT coalesce(a.fbatchno, ''), coalesce(a.fstockplaceid, 0), coalesce(a.fsb, 0), coalesce(a.fsf, "
        "0), "
        "coalesce(a.fdj, 0), a.fqty, a.fQtyUnit, a.fzs, a.fweight, a.famount, "
        "coalesce(b.fnumber, ''), coalesce(b.fname, ''), coalesce(c.fnumber, ''), coalesce(c.fname, ''), "
        "coalesce(d.fnumber, ''), coalesce(d.fname, ''), coalesce(e.ftype, 0), "
        "coalesce(f.fnumber, ''), coalesce(f.fname, ''), coalesce(a.fstockid, 0), coalesce(g.fname, '') "
        "FROM vTimeStockQty a LEFT JOIN tblSB b ON a.fsb = b.fitemid LEFT JOIN tblWater c ON c.fitemid = "
        "a.fsf "
        "LEFT JOIN tblLevel d ON d.fitemid = a.fdj LEFT JOIN ICItem e ON e.fitemid = a.fitemid "
        "LEFT JOIN tblStockPlace f ON f.fitemid = a.fstockplaceid LEFT JOIN tblStock g ON g.fitemid = "
        "a.fstockid WHERE a.fitemid = ?");
    kv::Params p{qlonglong(itemId)};
    if (warehouseId != 0) {
        sql += QStringLiteral(" AND a.fstockid = ?");
        // Appended after the item's id, because its placeholder also comes second in the text.
        p.emplace_back(qlonglong(warehouseId));
    }
    // The ids at the end give a fixed order to warehouses or locations that share a name.
    sql += QStringLiteral(
        " ORDER BY coalesce(a.fbatchno, ''), coalesce(g.fname, ''), coalesce(f.fname, ''), "
        "coalesce(b.fname, ''), coalesce(c.fname, ''), coalesce(d.fname, ''), a.fstockid, a.fstockplaceid");
    kv::Rows q = db.execWhole(sql, p);
    QList<BatchRow> out;
    while (q.next()) {
        BatchRow r;
        r.batchNo = q.value(0).toString();
        r.placeId = q.value(1).toLongLong();
        r.colourId = q.value(2).toLongLong();
        r.moistureId = q.value(3).toLongLong();
        r.gradeId = q.value(4).toLongLong();
        // The column names do not tell the measures: fqty is read as boxes, fQtyUnit as the
        // quantity, fzs as pieces and fweight as the area.
        r.boxes = kv::decimalAt(q, 5);
        r.quantity = kv::decimalAt(q, 6);
        r.pieces = kv::decimalAt(q, 7);
        r.area = kv::decimalAt(q, 8);
        r.amount = kv::decimalAt(q, 9);
        r.colourNumber = q.value(10).toString();
        r.colourName = q.value(11).toString();
        r.moistureNumber = q.value(12).toString();
        r.moistureName = q.value(13).toString();
        r.gradeNumber = q.value(14).toString();
        r.gradeName = q.value(15).toString();
        r.itemType = q.value(16).toInt();
        r.placeNumber = q.value(17).toString();
        r.placeName = q.value(18).toString();
        r.warehouseId = q.value(19).toLongLong();
        r.warehouseName = q.value(20).toString();
        out << r;
    }
    return out;
}

namespace {
// A zero shows as an empty cell. The test is made on the unrounded value, so a small amount that
// rounds to zero is still written out.
QString grouped(const kv::Decimal& d, int decimals) {
    if (d.isZero()) return {};
    // grouped from the exact digits: a double would lose the last of 18
    return kv::groupThousands(d.rounded(decimals).toString(decimals));
}
}  // namespace

BatchPickerDialog::BatchPickerDialog(QList<BatchRow> rows, QWidget* parent)
    : QDialog(parent), rows_(std::move(rows)) {
    setObjectName(QStringLiteral("frmBatchno"));
    setWindowTitle(QStringLiteral("批次号"));
    kv::openOverOpener(this);
    auto* lay = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("搜索"), this));
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("txtSearch"));
    top->addWidget(search_);
    lay->addLayout(top);
    list_ = new QTableWidget(this);
    list_->setObjectName(QStringLiteral("vsf1"));
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The positions matter: the cells of each row follow the same order, and the column numbers
    // used further down count from this list. Columns 5 to 10 are the figures, from boxes to
    // amount, and are aligned right.
    const QStringList headers = {QStringLiteral("批次号"), QStringLiteral("库位"), QStringLiteral("色别"),
                                 QStringLiteral("水份"),   QStringLiteral("等级"), QStringLiteral("箱"),
                                 QStringLiteral("片"),     QStringLiteral("平方"), QStringLiteral("数量"),
                                 QStringLiteral("单价"),   QStringLiteral("金额"), QStringLiteral("仓库")};
    list_->setColumnCount(int(headers.size()));
    list_->setHorizontalHeaderLabels(headers);
    list_->setRowCount(int(rows_.size()));
    bool finished = false, other = false;
    for (int i = 0; i < rows_.size(); ++i) {
        const BatchRow& r = rows_[i];
        const std::optional<kv::Decimal> cost = r.unitCost();
        const QStringList cells = {r.batchNo,
                                   r.placeName,
                                   r.colourName,
                                   r.moistureName,
                                   r.gradeName,
                                   grouped(r.boxes, 0),
                                   grouped(r.pieces, 0),
                                   grouped(r.area, 2),
                                   grouped(r.quantity, 2),
                                   cost ? grouped(*cost, 2) : QString(),
                                   grouped(r.amount, 2),
                                   r.warehouseName};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c >= 5 && c <= 10) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            list_->setItem(i, c, item);
        }
        (r.itemType == 1 ? finished : other) = true;
    }
    // measure columns by the item's kind: finished goods count boxes, pieces and area
    for (int c = 2; c <= 7; ++c) list_->setColumnHidden(c, !finished);
    // An empty list leaves both flags false and so hides columns 2 to 8; a list with both kinds of
    // item shows them all.
    list_->setColumnHidden(8, !other);
    // the warehouse beside the batch, where a picker of every warehouse's stock needs it
    list_->horizontalHeader()->moveSection(11, 1);
    lay->addWidget(list_);
    resize(760, 360);
    // every measure of a batch in sight without scrolling sideways
    kvui::openShowingColumns(this, list_);
    connect(search_, &QLineEdit::textChanged, this, &BatchPickerDialog::onSearch);
    connect(list_, &QTableWidget::cellClicked, this, [this](int row, int) { onPick(row); });
}

void BatchPickerDialog::onSearch(const QString& text) {
    // Clearing the box keeps the current row, and so does a text that no batch contains. Otherwise
    // the first row containing the text becomes current; nothing is picked until a click.
    if (text.isEmpty()) return;
    for (int i = 0; i < rows_.size(); ++i) {
        if (rows_[i].batchNo.contains(text, Qt::CaseInsensitive)) {
            list_->setCurrentCell(i, 0);
            return;
        }
    }
}

void BatchPickerDialog::onPick(int row) {
    if (row < 0 || row >= rows_.size()) return;
    // The number is stored before accept(), so it is there for whatever runs when the dialog
    // finishes.
    picked_ = rows_[row].batchNo;
    accept();
}

}  // namespace bills
