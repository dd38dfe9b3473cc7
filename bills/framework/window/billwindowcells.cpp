/*
 * Handles what is typed or picked in the line grid and the header look-up fields, and carries out
 * the row commands. Typed codes are checked with checkItemNumber when the cursor leaves: leaveCell
 * does it for the grid, validateHeadField for the header. Look-ups call the replaceable pickers
 * and write the choice into the lines or the bill's header; a single picked item is left as a bare
 * code for leaveCell to complete. The two commit methods run the same checks while the cursor has
 * not moved. rejectedText_, refusedCode_, canClose_ and foundName_ carry the outcome of a check to
 * a later step.
 */
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>

#include "basedata/basedatastore.h"
#include "bills/framework/codecheck.h"
#include "bills/framework/headervalue.h"
#include "bills/framework/window/batchpicker.h"
#include "bills/framework/window/billwindow.h"
#include "bills/framework/window/headedit.h"
#include "common/appsettings.h"
#include "common/msgbox.h"

namespace bills {

namespace {

// A header field of type 5 names a base-data row (its stored key ends in the name): it is looked up
// and picked as base data.
int lookupFieldType(int fieldType) { return fieldType == 5 ? 1 : fieldType; }

}  // namespace

// Settles the cell being left: an empty one is wiped, a typed code is turned into its record. Rows
// and columns count from 1; a target below 1 or a read-only bill lets the move through unchecked.
bool BillWindow::leaveCell(int col, int row, int newCol, int newRow) {
    if (newCol < 1 || newRow < 1 || readOnly_) return false;
    refreshTotals();
    const int itemCol = layout_.roleColumn(RoleItem);
    if (itemCol)
        for (int r = 1; r < newRow; ++r)
            if (!lines_->hasItem(r)) return true;  // no gaps: lines only below lines with an item
    if (row != newRow) model_->setCurrentRow(newRow);
    LineCell& left = lines_->cell(row, col);
    const LineColumnDef* d = layout_.column(col);
    if (left.text.trimmed().isEmpty()) {
        // Blanks count as empty. The whole cell is reset, so that no code or id of an earlier
        // record stays behind an empty text.
        left = LineCell{};
        if (col == itemCol) lines_->clearItemDependents(row, false);
    }
    // The code refused last is refused once more without a message or a read, and then forgotten:
    // leaving the cell a third time checks it again. Upper and lower case count as equal.
    if (!rejectedText_.isEmpty() && left.text.compare(rejectedText_, Qt::CaseInsensitive) == 0) {
        rejectedText_.clear();
        return true;
    }
    if (lines_->rowCount() <= newRow + 10) model_->growTo(newRow + 11);
    // Text without an id is a code nobody has resolved yet. A cell that already has its id, as one
    // filled from a picker of another class has, is not read again.
    if (d && d->isLookup() && !left.text.trimmed().isEmpty() && left.id.trimmed().isEmpty()) {
        try {
            const std::optional<CheckedRecord> rec = withDb(s_, [&](kv::Database& db) {
                // A field type of 0 is looked up as 1, base data. The kind's own item restriction
                // is passed for the item column only; other columns pass 0.
                return checkItemNumber(db, d->fieldType == 0 ? 1 : d->fieldType, d->colId, left.text,
                                       col == itemCol ? s_.kind.handItemType : 0);
            });
            if (rec) {
                if (d->colId == 3 && col == itemCol) {
                    // An item fills more than its own cell, so the line takes it as a whole, and
                    // the columns its type needs are shown afterwards.
                    lines_->acceptItem(row, *rec, takesPurchasePrice());
                    showItemKindColumns(rec->itemType);
                } else {
                    left = LineCell{rec->name, rec->number, QString::number(rec->id)};
                }
            } else {
                // The typed text stays in the cell for correction, but without code or id, so it
                // cannot pass for a resolved record.
                const QString typed = left.text;
                left.code.clear();
                left.id.clear();
                rejectedText_ = typed;
                // Remembered with its position, so that a look-up in this very cell can tell the
                // refused code from a useful search text.
                refusedCode_ = {row, col, typed};
                if (col == itemCol) {
                    lines_->clearItemDependents(row, true);
                    lines_->cell(row, layout_.itemKindColumn()) = LineCell{};
                }
                model_->rowChanged(row);
                kv::msgBox(d->caption + QStringLiteral("录入错误!"), QMessageBox::Critical);
                canClose_ = false;
                return true;
            }
        } catch (const kv::DbError& e) {
            // A failed read is reported but does not hold the cursor. The text stays without an
            // id, so the next time the cell is left it is checked again.
            kv::msgBox(e.text(), QMessageBox::Critical);
        }
    }
    model_->rowChanged(row);
    refreshTotals();
    return false;
}

bool BillWindow::commitActiveCell() {
    canClose_ = true;
    const QModelIndex cur = grid_->currentIndex();
    if (!cur.isValid()) return true;
    grid_->commitEditor();  // the text being typed goes into the line first
    const int nameCol = layout_.roleColumn(RoleItemName);
    if (leaveCell(cur.column() + 1, cur.row() + 1, nameCol ? nameCol : 1, 1)) {
        canClose_ = false;
        return false;
    }
    return canClose_;
}

// Leaves the record's name in foundName_, which onHeadFocusLost then shows, so it has to run
// before the focus is gone. Fields of type 0 are free text and pass unchecked.
bool BillWindow::validateHeadField(HeadEdit* f) {
    if (f->fFieldType == 0) {
        foundName_.clear();
        return true;
    }
    if (f->text().trimmed().isEmpty()) {
        f->setText(QString());
        f->tag.clear();
        // Emptying the box also empties the stored value; otherwise the bill would go on holding a
        // record that no longer shows.
        holdStored(f, QString());
        foundName_.clear();
        return true;
    }
    if (!f->isEnabled()) {
        foundName_.clear();
        return true;
    }
    if (f->fItemClassId == 0) return true;
    // the record the field holds, shown by its code or by its name: kept, whatever the box shows
    const QString held = bill_.header().stored(f->index);
    // The box may show the name, which is no code and could fail a look-up. If the field holds
    // code 003 named Main, either text keeps the record without a database read.
    if (const QString name = f->storedName(); !name.isEmpty() && storedId(held)) {
        const QString shown = f->text().trimmed();
        if (shown == name || shown == storedCode(held)) {
            foundName_ = name;
            return true;
        }
    }
    try {
        const std::optional<CheckedRecord> rec = withDb(s_, [&](kv::Database& db) {
            return checkItemNumber(db, lookupFieldType(f->fFieldType), f->fItemClassId, f->text().trimmed());
        });
        if (rec) {
            f->setText(rec->number);
            // For type 5 the stored value ends in the name instead of the number. lookUpHeadField
            // allows for this when it needs the number again.
            holdStored(f, makeStored(rec->id, f->fFieldType == 5 ? rec->name : rec->number));
            f->setStoredName(rec->name);
            foundName_ = rec->name;
            return true;
        }
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text(), QMessageBox::Critical);
    }
    // An unknown code and a failed read both end here: the field loses its stored value, and the
    // selected text can be typed over.
    kv::msgBox(fieldRefusal(f->caption()), QMessageBox::Warning);
    f->edit()->selectAll();
    holdStored(f, QString());
    foundName_.clear();
    return false;
}

// While a look-up field has the focus it shows the code instead of the name, ready to be typed
// over, and the row commands are off.
void BillWindow::onHeadFocusGained(HeadEdit* f) {
    if (!f->isLookup()) return;
    const QString held = bill_.header().stored(f->index);
    const QString code = storedCode(held);
    // A stored value with a separator but an empty code empties the box. Without either, the text
    // is left as it is.
    if (!code.isEmpty() || held.contains(kStoredSeparator)) f->setText(code);
    f->edit()->selectAll();
    actions_[QStringLiteral("View")]->setEnabled(true);
    for (const char* k : {"InsertRow", "DeleteRow"}) actions_[QLatin1String(k)]->setEnabled(false);
    for (const char* m : {"MenuInsertRow", "MenuDelRow", "MenuCopyRow"})
        menus_[QLatin1String(m)]->setEnabled(false);
}

void BillWindow::onHeadFocusLost(HeadEdit* f) {
    // Puts the name in place of the code that was shown for editing. An emptied field left
    // foundName_ empty and so stays empty.
    if (f->isEnabled() && f->isLookup()) f->setText(foundName_);
    // In a read-only bill the row commands stay off.
    if (!readOnly_) {
        for (const char* k : {"InsertRow", "DeleteRow"}) actions_[QLatin1String(k)]->setEnabled(true);
        for (const char* m : {"MenuInsertRow", "MenuDelRow", "MenuCopyRow"})
            menus_[QLatin1String(m)]->setEnabled(true);
    }
}

// For a command started while the cursor is still in a field: a shortcut does not move the focus,
// so the check made on leaving has not run. At most one field has the focus, so the first match
// decides.
bool BillWindow::commitActiveHeadField() {
    for (HeadEdit* f : fields_) {
        if (!f->edit()->hasFocus() || !f->isLookup()) continue;
        if (!validateHeadField(f)) return false;
        return true;
    }
    return true;
}

void BillWindow::lookUpActiveControl() {
    for (HeadEdit* f : fields_)
        if (f->edit()->hasFocus()) return lookUpHeadField(f);
    // An open cell editor is a child of the grid and holds the focus itself, hence the second
    // test. Without a current cell the column comes out as -1 + 1 = 0, which lookUpLineCell turns
    // away.
    if (grid_->hasFocus() || grid_->isAncestorOf(QApplication::focusWidget()))
        lookUpLineCell(grid_->currentIndex().column() + 1);
}

void BillWindow::lookUpHeadField(HeadEdit* f) {
    if (!f || f->fFieldType == 0 || f->fItemClassId == 0 || !f->isEnabled()) return;
    QString key, code;
    // a box showing the held record's name is searched by that record's code
    QString search = f->text();
    try {
        if (const QString name = f->storedName(); !name.isEmpty() && search.trimmed() == name) {
            // The stored value supplies the code for the search, except for type 5, where the
            // number has to be read from tblItem by the stored id.
            search = storedCode(bill_.header().stored(f->index));
            if (f->fFieldType == 5)  // its stored value ends in the name
                search = withDb(s_, [&](kv::Database& db) {
                             return db
                                 .scalar(QStringLiteral("SELECT fNumber FROM tblItem WHERE fitemid = ?"),
                                         {qlonglong(storedId(bill_.header().stored(f->index)).value_or(0))})
                                 .toString();
                         }).trimmed();
        }
        if (!pick(lookupFieldType(f->fFieldType), f->fItemClassId, search, false, &key, &code) ||
            code.isEmpty())
            return;
    } catch (const std::exception& e) {
        kv::msgBox(QString::fromUtf8(e.what()), QMessageBox::NoIcon);
        return;
    }
    // The picker may return a complete stored value or a bare id. The separator tells them apart,
    // and a bare id is joined with the code here.
    holdStored(f, key.contains(kStoredSeparator) ? key : makeStored(key.toLongLong(), code));
    f->setText(code);
    f->tag = code;
}

// Empty when the kind names no warehouse field; the items look-up then records 0.
QString BillWindow::warehouseStored() const {
    if (s_.kind.batchWarehouseField.isEmpty()) return {};
    return bill_.header().storedOf(s_.kind.batchWarehouseField);
}

void BillWindow::lookUpLineCell(int col) {
    if (readOnly_ || col < 1) return;
    // the text still being typed is the search text
    grid_->commitEditor();
    const int row = activeRow();
    const LineColumnDef* d = layout_.column(col);
    if (!d) return;
    try {
        if (d->role == RoleBatchNo) {
            const int itemCol = layout_.roleColumn(RoleItem);
            const QString item = itemCol ? lines_->cell(row, itemCol).id.trimmed() : QString();
            // Batches belong to an item, so a line whose item has no id yet opens no picker.
            if (item.isEmpty()) return;
            const QString batch = pickBatch(item.toLongLong(), warehouseOfStoredValue(warehouseStored()));
            if (!batch.trimmed().isEmpty()) {
                lines_->cell(row, col).text = batch;
                bill_.markChanged();
                model_->rowChanged(row);
            }
            return;
        }
        if (!d->isLookup()) return;
        const int kind = d->fieldType == 0 ? 1 : d->fieldType;
        QString key, code;
        // a code just refused names nothing: the picker opens on the whole list
        QString search = lines_->cell(row, col).text;
        if (refusedCode_.row == row && refusedCode_.col == col &&
            search.compare(refusedCode_.text, Qt::CaseInsensitive) == 0)
            search.clear();
        if (kind == 1 && d->colId == kv::basedata::kItems) {
            // The warehouse is put into this setting before the picker runs, since pick() has no
            // parameter for it.
            const std::optional<qint64> stock = storedId(warehouseStored());
            kv::saveAppSetting(QStringLiteral("Kvostrel"), QStringLiteral("SystemSetup"),
                               QStringLiteral("intBillStock"),
                               stock ? QString::number(*stock) : QStringLiteral("0"));
            // The result is not used here; the key alone tells the three cases apart: -1 for the
            // picked-items buffer, empty for nothing, anything else for a single item.
            pick(kind, d->colId, search, true, &key, &code);
            if (key == QLatin1String("-1")) {
                loadPickedItems();
                return;
            }
            if (key.isEmpty()) return;
            // one item picked: checked like a typed code when the cell is left
            lines_->cell(row, col) = LineCell{code, QString(), QString()};
        } else {
            if (!pick(kind, d->colId, search, true, &key, &code) || key.isEmpty()) return;
            // Text, code and id are all set, so leaveCell takes the cell as resolved.
            lines_->cell(row, col) = LineCell{code, code, key};
        }
        bill_.markChanged();
        model_->rowChanged(row);
    } catch (const std::exception& e) {
        kv::msgBox(QString::fromUtf8(e.what()), QMessageBox::Critical);
    }
}

void BillWindow::loadPickedItems() {
    const int r0 = activeRow();
    int n = 0, skipped = 0;
    try {
        withDb(s_, [&](kv::Database& db) {
            const QList<kv::basedata::ItemInputRow> rows = kv::basedata::ItemInputBuffer::read(db);
            for (const kv::basedata::ItemInputRow& in : rows) {
                const QString code =
                    db.scalar(QStringLiteral(
                                  "SELECT fNumber FROM tblItem WHERE fitemid = ? AND fitemclassid = 3"),
                              {in.itemId})
                        .toString();
                // The number goes through the same check as a typed code, the kind's item
                // restriction included.
                const std::optional<CheckedRecord> rec =
                    code.isEmpty() ? std::nullopt : checkItemNumber(db, 1, 3, code, s_.kind.handItemType);
                if (!rec) {
                    ++skipped;  // deleted or locked since it was picked
                    continue;
                }
                const int r = r0 + n;
                if (n > 0) lines_->insertRow(r);
                lines_->acceptItem(r, *rec, takesPurchasePrice());
                // Items of type 1 are counted in boxes, the others by quantity. The picked amount
                // goes into that column if the kind wants measures on its lines.
                const int qtyCol = layout_.roleColumn(rec->itemType == 1 ? RoleBoxes : RoleQuantity);
                if (qtyCol && s_.kind.linesNeedMeasure) lines_->cell(r, qtyCol).text = in.qty.toString();
                if (const int priceCol =
                        s_.kind.pricesPickedItemsByStock ? layout_.roleColumn(RoleUnitPrice) : 0)
                    if (const std::optional<kv::Decimal> price = stockPricePerArea(db, rec->id))
                        lines_->cell(r, priceCol).text = price->toString();
                // After the amount and the price are in, because the line is worked out from them.
                lines_->recompute(r);
                showItemKindColumns(rec->itemType);
                ++n;
            }
        });
    } catch (const kv::DbError& e) {
        // Lines taken before the failure stay, and the steps below still mark the bill as changed
        // and move the cursor.
        kv::msgBox(e.text(), QMessageBox::Critical);
    }
    if (n > 0) bill_.markChanged();
    if (lines_->rowCount() < r0 + n + 10) lines_->setRowCount(r0 + n + 10);
    refreshGrid();
    const int itemCol = layout_.roleColumn(RoleItem);
    grid_->setCurrentQuietly(model_->index(r0 + n - 1, qMax(itemCol, 1) - 1));
    model_->setCurrentRow(r0 + n);
    if (skipped > 0) kv::msgBox(pickedItemsSkippedText(skipped), QMessageBox::Warning);
}

QString BillWindow::pickedItemsSkippedText(int count) {
    return QStringLiteral("选中的物料中有%1个已删除或禁用，未加入明细！").arg(count);
}

void BillWindow::insertRow() {
    if (readOnly_) return;
    if (kv::msgBox(QStringLiteral("确定要插入吗?"), QMessageBox::Question,
                   QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    const int r = activeRow();
    const int nameCol = layout_.roleColumn(RoleItemName);
    // Runs before the insertion, while the line still has the number r, so that a code in it is
    // resolved in its own place.
    leaveCell(grid_->currentIndex().column() + 1, r, nameCol ? nameCol : 1, r);
    lines_->insertRow(r);
    bill_.markChanged();
    refreshGrid();
    grid_->setCurrentQuietly(
        model_->index(r - 1, grid_->currentIndex().isValid() ? grid_->currentIndex().column() : 0));
    model_->setCurrentRow(r);
}

void BillWindow::deleteRow() {
    if (readOnly_) return;
    if (kv::msgBox(QStringLiteral("确定要删除吗?"), QMessageBox::Question,
                   QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    const int r = activeRow();
    lines_->deleteRow(r);
    bill_.markChanged();
    model_->reset();
    refreshTotals();
    // qMin keeps the cursor inside the grid if fewer than r lines are left.
    grid_->setCurrentQuietly(model_->index(qMin(r, lines_->rowCount()) - 1, 0));
    model_->setCurrentRow(r);
}

// Unlike inserting and deleting, copying asks nothing. The line is settled first, so that a code
// just typed can be resolved before the copy is made.
void BillWindow::copyRow() {
    if (readOnly_) return;
    const int r = activeRow();
    const int nameCol = layout_.roleColumn(RoleItemName);
    leaveCell(grid_->currentIndex().column() + 1, r, nameCol ? nameCol : 1, r);
    lines_->copyRow(r);
    bill_.markChanged();
    refreshGrid();
    model_->setCurrentRow(r);
}

}  // namespace bills
