/*
 * Runs the bill window: it sets up fields and grid from the kind's layout, shows new, copied and
 * stored bills, and asks before changes are lost. The values live in bill_ and its lines, and the
 * widgets mirror them. Stored bills reach the screen through showBill, whether opened, reloaded or
 * browsed to, while new ones start in clearBill. While loading_ is set, the date handler does
 * nothing, so fields can be filled without asking for a number. isChanged compares with a
 * snapshot, which therefore has to be taken after the window is filled.
 */
#include "bills/framework/window/billwindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>

#include "basedata/basedatastore.h"
#include "basedata/window/basedatapicker.h"
#include "basedata/window/otherdatapicker.h"
#include "bills/framework/columngroups.h"
#include "bills/framework/headervalue.h"
#include "bills/framework/textwidths.h"
#include "bills/framework/window/batchpicker.h"
#include "bills/framework/window/billform.h"
#include "bills/framework/window/billprint.h"
#include "bills/framework/window/billresultwindow.h"
#include "bills/framework/window/headedit.h"
#include "bills/framework/window/moneyfields.h"
#include "common/appsettings.h"
#include "common/inifile.h"
#include "common/msgbox.h"
#include "common/programwindow.h"
#include "common/rights.h"
#include "common/rows.h"
#include "common/session.h"

namespace bills {

// The layout is read early because the column groups, the lines, the default tax rate and the
// header fields are all built from it. A failed read does not stop the construction; the window
// goes on with the values it has.
BillWindow::BillWindow(LibrarySettings& s, QWidget* parent) : QDialog(parent), s_(s), bill_(s.kind) {
    setObjectName(QStringLiteral("frmMainBill"));
    // over the window it was opened from, its title bar on the screen
    kv::openOverOpener(this);
    buildUi();
    // Stays in force when the read below fails before the engine is known.
    kv::Engine engine = kv::Engine::PostgreSQL;
    try {
        withDb(s_, [&](kv::Database& db) {
            engine = db.engine();
            // a kind that ignores the users' hidden columns reads them for no one
            layout_ = BillLayout::load(db, s_.kind.kind, kv::session().userId,
                                       kv::session().isAdmin || s_.kind.ignoresUserHiddenColumns);
        });
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text(), QMessageBox::Critical);
        layoutFailed_ = true;
    }
    // the kind's warehouses are required whatever the layout says
    for (HeaderFieldDef& h : layout_.header)
        if (s_.kind.warehouseFields.contains(h.fieldName, Qt::CaseInsensitive)) h.canNull = false;
    // Remains 0 for kinds that do not group columns by the user's item type, and when the read
    // fails.
    int itemType = 0;
    if (s_.kind.columnGroupsByUserItemType) {
        try {
            itemType = withDb(s_, [&](kv::Database& db) {
                return userItemType(db, kv::session().userId, kv::session().isAdmin);
            });
        } catch (const kv::DbError& e) {
            kv::msgBox(e.text(), QMessageBox::Critical);
        }
    }
    groups_ = std::make_unique<ColumnGroups>(s_.kind, layout_, itemType);
    try {
        // typed texts are held to these before a save (SQLite would store a longer text)
        withDb(s_, [&](kv::Database& db) {
            headerWidths_ = readTextWidths(db, s_.kind.headerTable);
            if (!s_.kind.lineTable.isEmpty()) lineWidths_ = readTextWidths(db, s_.kind.lineTable);
        });
    } catch (const kv::DbError&) {
    }
    // bill_ owns the lines; lines_ is only a pointer into it and must not be deleted here.
    bill_.setLines(std::make_unique<BillLines>(layout_, 20, &s_.kind));
    lines_ = bill_.lines();
    lines_->setEngine(engine);
    // c is 0 when the kind has no default rate or the layout no tax rate column, and then nothing
    // is read.
    if (const int c = s_.kind.defaultTaxRate ? layout_.roleColumn(RoleTaxRate) : 0) {
        // the account set's tax rate (a percent) for lines that have none
        try {
            const kv::Decimal percent = withDb(s_, [&](kv::Database& db) {
                return kv::Decimal::parse(
                    db.scalar(QStringLiteral("SELECT fValue FROM tblSystemInfo WHERE fTypeId = 43"))
                        .toString());
            });
            // A column of type 7 holds the percent itself, the others a fraction: a stored 13
            // becomes 13 or 0.13.
            lines_->setDefaultTaxRate(layout_.column(c)->type == 7 ? percent : percent / kv::Decimal(100));
        } catch (const kv::DbError& e) {
            kv::msgBox(e.text(), QMessageBox::Critical);
        }
    }
    bill_.setHeaderFields(layout_.header);
    buildLayout();
    if (isHeaderOnly(s_.kind)) buildMoneyFields();
    readOptions();
    // Field type 1 opens the base data picker, any other type the one for other data. Key and code
    // are handed back through the pointers, and the result is false when no key was picked.
    pick = [this](int fieldType, int classId, const QString& text, bool line, QString* key, QString* code) {
        const QString uri = kv::session().connectionString;
        if (fieldType == 1) {
            kv::basedata::BaseDataPicker p;
            p.setDatabase(s_.db);
            // Several records at once can be picked only for items on a line, since a header field
            // holds one.
            const bool items = line && classId == kv::basedata::kItems;
            p.MultiPick = items;
            // the item kind a line takes by hand is all the picker offers
            p.ItemType = items ? s_.kind.handItemType : 0;
            p.showBaseData(classId, kv::session().seekItem, text, uri, 1,
                           QLatin1String(kv::basedata::kBaseDataCode), line ? 1 : 0, QString());
            *key = p.PickedKey;
            *code = p.PickedText;
        } else {
            kv::basedata::OtherDataPicker p;
            p.setDatabase(s_.db);
            p.pickOtherData(1, classId, uri, QLatin1String(kv::basedata::kOtherPickCode));
            *key = p.PickedKey;
            *code = p.PickedText;
        }
        return !key->isEmpty();
    };
    askText = [this](const QString& prompt, const QString& proposed) {
        return kv::inputText(this, prompt, proposed);
    };
    askAuditNote = [this]() { return askAuditNoteText(this); };
    pickBatch = [this](qint64 itemId, qint64 warehouseId) {
        // The rows are read first and the dialog opens after withDb has returned, so the database
        // call does not last as long as the user's choice.
        QList<BatchRow> rows =
            withDb(s_, [&](kv::Database& db) { return loadBatchRows(db, itemId, warehouseId); });
        BatchPickerDialog d(rows, this);
        d.exec();
        return d.pickedBatchNo();
    };
}

// bill_ and its lines are destroyed right after this body, child objects only later in the base
// class, so the model is taken off the grid and deleted here by hand.
BillWindow::~BillWindow() {
    // the grid's model reads the lines, which go before the child widgets
    grid_->setModel(nullptr);
    delete model_;
    model_ = nullptr;
}

// Puts the kind into the name, so each kind keeps its own options: kind 5 reads and writes
// frmMainBill5.
QString BillWindow::optionsName() const { return QStringLiteral("frmMainBill%1").arg(s_.kind.kind); }

// The stored numbers run opposite to the ticks: 0 is ticked, 1 is not. With nothing stored,
// AfterSaveNew is unticked and the other three are ticked. Text that is not a number turns into 0
// and so also reads as ticked. The four menu actions must exist before this is called.
void BillWindow::readOptions() {
    const QString app = optionsName();
    afterSaveNew = kv::getAppSetting(app, app, QStringLiteral("AfterSaveNew"), QStringLiteral("1")).toInt();
    copyHeader = kv::getAppSetting(app, app, QStringLiteral("CopyHeader"), QStringLiteral("0")).toInt();
    copyEntry = kv::getAppSetting(app, app, QStringLiteral("CopyEntry"), QStringLiteral("0")).toInt();
    itemNotice = kv::getAppSetting(app, app, QStringLiteral("ItemNotice"), QStringLiteral("0")).toInt();
    menus_[QStringLiteral("MenuNewAfterSave")]->setChecked(afterSaveNew == 0);
    menus_[QStringLiteral("MenuBillHead")]->setChecked(copyHeader == 0);
    menus_[QStringLiteral("MenuBillEntry")]->setChecked(copyEntry == 0);
    menus_[QStringLiteral("MenuItemNotice")]->setChecked(itemNotice == 0);
}

// Called on closing only once the save question is settled, so a close that was called off writes
// nothing.
void BillWindow::writeOptions() {
    const QString app = optionsName();
    kv::saveAppSetting(app, app, QStringLiteral("AfterSaveNew"), QString::number(afterSaveNew));
    kv::saveAppSetting(app, app, QStringLiteral("CopyHeader"), QString::number(copyHeader));
    kv::saveAppSetting(app, app, QStringLiteral("CopyEntry"), QString::number(copyEntry));
    kv::saveAppSetting(app, app, QStringLiteral("ItemNotice"), QString::number(itemNotice));
}

// Gives null for an unknown name; value() is used because operator[] would add an empty entry.
QAction* BillWindow::menuAction(const QString& name) const { return menus_.value(name); }

// On unless something other than 1 is stored, so a kind without an entry uses the default printer.
bool BillWindow::readDefaultPrinterOption() const {
    return kv::GetIniS(kv::IniFile(kv::sessionSettingsFile()), QStringLiteral("Print"),
                       QStringLiteral("Print%1").arg(s_.kind.kind),
                       QStringLiteral("1")) == QLatin1String("1");
}

void BillWindow::storeDefaultPrinterOption(bool on) const {
    kv::IniFile(kv::sessionSettingsFile())
        .write(QStringLiteral("Print"), QStringLiteral("Print%1").arg(s_.kind.kind),
               on ? QStringLiteral("1") : QStringLiteral("0"));
}

// An unsaved bill is passed on as id 0.
void BillWindow::printCommand(bool toPrinter) {
    // The print service checks the right first, then refuses an unsaved bill.
    const qint64 id = bill_.isNew() ? 0 : bill_.id();
    try {
        withDb(s_, [&](kv::Database& db) {
            if (toPrinter)
                kvreport::printBill(db, s_.kind.kind, id, this);
            else
                kvreport::previewBill(db, s_.kind.kind, id, this);
        });
    } catch (const kv::DbError&) {
        kv::msgBox(QStringLiteral("数据库连接失败!"), QMessageBox::Warning);
    }
}

void BillWindow::designTemplate() {
    try {
        withDb(s_, [&](kv::Database& db) { kvreport::designBillTemplate(&db, s_.kind.kind, this); });
    } catch (const kv::DbError&) {
        kv::msgBox(QStringLiteral("数据库连接失败!"), QMessageBox::Warning);
    }
}

bool BillWindow::takesPurchasePrice() const {
    return s_.kind.takesPurchasePrice && kv::session().fPrice1 == 1;
}

// With showRefusal the check goes through checkRight; without it the grant is read quietly and a
// database error counts as no right, which makes showBill show the bill read-only. Administrators
// pass without a read.
bool BillWindow::hasRight(const char* digits, bool showRefusal) const {
    if (kv::session().isAdmin) return true;
    if (showRefusal) return checkRight(s_, s_.right(digits));
    try {
        return withDb(s_, [&](kv::Database& db) {
            return kv::userHasGrant(db, kv::session().userId, s_.right(digits));
        });
    } catch (const kv::DbError&) {
        return false;
    }
}

void BillWindow::open(const BillWindowRequest& r) {
    // Set before the bill is read, because showBill ends up asking bill_ where it stands in this
    // list.
    bill_.setNavigation(r.navigationIds);
    // Mode 1 shows the stored bill; any other value starts a new one.
    if (r.windowMode == 1) {
        bill_.startOpening();
        setWindowTitle(s_.kind.windowTitle(s_.billCaption, false));
        showBill([&](kv::Database& db) { return bill_.open(db, r.billId); }, OnReadFailure::ReadOnly);
    } else {
        setNewMode();
    }
    // Done for the first bill only, so a size the user gives the window later is kept.
    if (!sized_) {
        // wide enough for the lines' columns, their figures and totals included
        resize(openingSize(this, grid_, headerArea_, size()));
        sized_ = true;
    }
}

// The order matters: clearBill lowers loading_, only then can onDateChanged fetch a number, and
// the snapshot comes last so that an untouched new bill does not count as changed.
void BillWindow::setNewMode() {
    clearBill();
    setWindowTitle(s_.kind.windowTitle(s_.billCaption, true));
    billNo_->setReadOnly(kv::session().isUpdateBillNo != 1);
    onDateChanged();
    takeSnapshot();
}

void BillWindow::setModifyMode() {
    setWindowTitle(s_.kind.windowTitle(s_.billCaption, false));
    loadBill();
}

void BillWindow::clearBill() {
    // Keeps setting the date below from asking for a number; setNewMode asks once, after
    // everything is cleared.
    loading_ = true;
    bill_.header().clearFields();
    showHeaderFields();
    for (HeadEdit* f : fields_) f->tag.clear();
    setBillEditable(true);
    biller_->setText(kv::session().userName);
    biller_->fItemId = QString::number(kv::session().userId);
    checker_->setText(QString());
    checker_->fItemId.clear();
    if (checkNote_) checkNote_->setText(QString());
    date_->setDate(QDate::currentDate());
    if (money_) money_->resetAcceptanceDate();  // amount, remarks and tick stay
    lines_->clear();
    model_->reset();
    showNavigation(false);
    bill_.startNew();
    checkStamp_->hide();
    setRedDisplay(false);
    actions_[QStringLiteral("Red")]->setEnabled(true);
    actions_[QStringLiteral("Blue")]->setEnabled(true);
    rejectedText_.clear();
    refusedCode_ = {};
    setWindowTitle(s_.kind.windowTitle(s_.billCaption, true));
    loading_ = false;
    // The model counts rows from 0 and the lines from 1, so index 0 and current row 1 are the same
    // line.
    grid_->setCurrentQuietly(model_->index(0, 0));
    model_->setCurrentRow(1);
    refreshTotals();
}

// Switches the header fields, the grid and the row commands together with readOnly_, which
// takeSourceLines and closeEvent ask. Switching one part alone would let them disagree.
void BillWindow::setBillEditable(bool on) {
    readOnly_ = !on;
    for (HeadEdit* f : fields_) f->setEnabled(on);
    if (money_) money_->setEditable(on);
    model_->setReadOnly(!on);
    for (const char* k : {"InsertRow", "DeleteRow"}) actions_[QLatin1String(k)]->setEnabled(on);
    for (const char* m : {"MenuInsertRow", "MenuDelRow", "MenuCopyRow"})
        menus_[QLatin1String(m)]->setEnabled(on);
}

bool BillWindow::isReadOnly() const { return readOnly_; }

void BillWindow::showNavigation(bool on) {
    for (const char* k : {"First", "Back", "Next", "End"}) actions_[QLatin1String(k)]->setVisible(on);
}

// A bill that is both first and last leaves all four buttons visible but disabled.
void BillWindow::updateNavigation() {
    showNavigation(true);
    const bool atFirst = bill_.atFirst(), atLast = bill_.atLast();
    actions_[QStringLiteral("First")]->setEnabled(!atFirst);
    actions_[QStringLiteral("Back")]->setEnabled(!atFirst);
    actions_[QStringLiteral("Next")]->setEnabled(!atLast);
    actions_[QStringLiteral("End")]->setEnabled(!atLast);
}

// Changes only what is shown, not the bill, so it also serves for bills just read or cleared.
void BillWindow::setRedDisplay(bool red) {
    actions_[QStringLiteral("Red")]->setChecked(red);
    actions_[QStringLiteral("Blue")]->setChecked(!red);
    redStamp_->setVisible(red);
    model_->setRed(red);
}

// The bill is asked first and the display follows only if it agrees. A stored bill keeps its
// colour, because showBill disables the Red command.
void BillWindow::setRed(bool red) {
    if (!actions_[QStringLiteral("Red")]->isEnabled() || !bill_.setRed(red)) return;
    setRedDisplay(red);
}

// Covers the values compared beside those bill_ tracks itself. The number counts only when the
// user may change it, so a number proposed for a new date is no change of its own otherwise. The
// leading characters 1 and 2 mark where each part starts.
QString BillWindow::headerFingerprint() const {
    QString s;
    if (kv::session().isUpdateBillNo == 1) s += QChar(1) + billNo_->text().trimmed();
    if (money_) s += QChar(2) + money_->fingerprint();
    return s;
}

void BillWindow::showHeaderFields(const QList<int>& indexes) {
    // An empty list means all header fields, so a caller with nothing to show must not pass one
    // expecting no effect. Indexes without a widget are skipped.
    for (const int i : indexes.isEmpty() ? bill_.header().indexes() : indexes) {
        HeadEdit* f = fields_.value(i);
        if (!f) continue;
        f->setText(bill_.header().text(i));
        f->fItemId = bill_.header().stored(i);
        // a record read or taken shows its name when the field is left
        if (f->isLookup() && storedId(f->fItemId)) f->setStoredName(f->text());
    }
}

// The value is held both in the widget and in the header. Set in the widget alone, it would be
// overwritten by the next showHeaderFields.
void BillWindow::holdStored(HeadEdit* f, const QString& stored) {
    f->fItemId = stored;
    bill_.header().setStored(f->index, stored);
}

void BillWindow::takeSnapshot() { bill_.takeSnapshot(headerFingerprint()); }

bool BillWindow::isChanged() const { return bill_.isChanged(headerFingerprint()); }

// For changes that touch many lines; a single edited cell goes through rowChanged in onCellEdited
// instead. The model is reset first so that the widening measures the new texts, and the frozen
// grid follows the widths that result.
void BillWindow::refreshGrid() {
    model_->reset();
    widenTextColumns(grid_, layout_);
    if (frozenGrid_ && frozenGrid_->count() > 0) frozenGrid_->sync();
    refreshTotals();
}

void BillWindow::refreshTotals() {
    // The totals are filled in first because the widening takes them into account too.
    showTotals(totalsModel_, layout_, lines_->totals());
    widenFigureColumns(grid_, totals_, layout_, lines_->lastDataRow());
}

// Gives the line number, counted from 1, and 1 when no cell is current.
int BillWindow::activeRow() const {
    const QModelIndex i = grid_->currentIndex();
    return i.isValid() ? i.row() + 1 : 1;
}

void BillWindow::onCellEdited(int row, int col) {
    bill_.markChanged();
    const LineColumnDef* d = layout_.column(col);
    if (d && d->isLookup()) {
        // a typed code names no record until the cell is left and checked
        lines_->cell(row, col).code.clear();
        lines_->cell(row, col).id.clear();
    }
    // Runs after the code and id were cleared, so nothing is worked out from the record the former
    // text named.
    lines_->cellChanged(row, col);
    model_->rowChanged(row);
    refreshTotals();
}

void BillWindow::onDateChanged() {
    if (loading_) return;
    try {
        // The date comes from the header, not from the field, so the header must hold the new date
        // before this is called.
        const QString no = withDb(s_, [&](kv::Database& db) {
            return bill_.numberOn(db, bill_.header().date(), kv::session().isAddDelNumber == 1);
        });
        billNo_->setText(no);
    } catch (const kv::DbError&) {
        // Better no number than the one that belonged to the former date.
        billNo_->setText(QString());
    }
}

// True means the caller may go on: nothing was changed, the bill was saved, or the user gave the
// changes up. Cancel and a failed save both give false, and the callers then leave the bill as it
// is.
bool BillWindow::askToSave() {
    if (!isChanged()) return true;
    switch (kv::msgBox(QStringLiteral("单据已经改变，是否保存？"), QMessageBox::Question,
                       QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
        case QMessageBox::Yes:
            return save();
        case QMessageBox::No:
            return true;
        default:
            return false;
    }
}

void BillWindow::newBill() {
    if (!askToSave()) return;
    setNewMode();
}

void BillWindow::copyBill() {
    if (!askToSave()) return;
    for (int r = 1; r <= lines_->rowCount(); ++r) lines_->forgetLine(r);
    // 1 is the unticked option and empties the header; with 0 the copy keeps it. The lines follow
    // the same rule below.
    if (copyHeader == 1) {
        bill_.header().clearFields();
        showHeaderFields();
        for (HeadEdit* f : fields_) f->tag.clear();
    }
    if (copyEntry == 1) lines_->clear();
    showNavigation(false);
    setBillEditable(true);
    // Covers only the fields filled here. It must be lowered again before onDateChanged, which
    // would otherwise return and leave the copy with the number of the bill it came from.
    loading_ = true;
    biller_->setText(kv::session().userName);
    biller_->fItemId = QString::number(kv::session().userId);
    checker_->setText(QString());
    checker_->fItemId.clear();
    if (checkNote_) checkNote_->setText(QString());
    date_->setDate(QDate::currentDate());
    if (money_) money_->resetAcceptanceDate();
    loading_ = false;
    bill_.startCopy();
    checkStamp_->hide();
    actions_[QStringLiteral("Red")]->setEnabled(true);
    actions_[QStringLiteral("Blue")]->setEnabled(true);
    // The copy starts in the colour bill_ holds, and with both commands enabled it can still be
    // switched.
    setRedDisplay(bill_.isRed());
    setWindowTitle(s_.kind.windowTitle(s_.billCaption, true));
    billNo_->setReadOnly(kv::session().isUpdateBillNo != 1);
    onDateChanged();
    refreshGrid();
    // Where setNewMode takes a snapshot, a copy drops it, so the values copied in do not become
    // the state that changes are measured against.
    bill_.dropSnapshot();
}

// Does nothing for a new bill or without a list to move in. The same counter goes to the read,
// which raises it, and to showBill, which reports it.
void BillWindow::navigate(const QString& key) {
    if (bill_.navigationIds().isEmpty() || bill_.isNew()) return;
    if (!askToSave()) return;
    // the window moves to that bill only once it was read whole; otherwise it stays on the one shown.
    // Bills deleted meanwhile are stepped over and leave the list.
    int steppedOver = 0;
    if (!showBill([&](kv::Database& db) { return bill_.browse(db, key, &steppedOver); },
                  OnReadFailure::KeepShown, &steppedOver))
        updateNavigation();
}

namespace {

QString readErrorText() { return QStringLiteral("数据读取错误!"); }

// The row's keys are in lower case, so names such as fOperatorName are found only after lowering.
QVariant storedValue(const QMap<QString, QVariant>& row, const QString& name) {
    return row.value(name.toLower());
}

}  // namespace

// Expects loading_ to be set, as showBill does; otherwise setting the date would replace the
// stored number with a newly fetched one.
void BillWindow::showStoredHeader(const QMap<QString, QVariant>& first) {
    auto text = [&](const QString& name) {
        const QVariant v = storedValue(first, name);
        return v.isNull() ? QString() : v.toString().trimmed();
    };
    billNo_->setText(text(QStringLiteral("fbillno")));
    // the bill's header values, read with it
    showHeaderFields();
    for (HeadEdit* f : fields_) f->tag.clear();
    biller_->setText(text(QStringLiteral("fOperatorName")));
    biller_->fItemId = text(QStringLiteral("fOperator"));
    checker_->setText(text(QStringLiteral("fCheckerName")));
    // A stored 0 means no checker and becomes an empty id, the same state clearBill leaves.
    checker_->fItemId =
        text(QStringLiteral("fchecker")) == QLatin1String("0") ? QString() : text(QStringLiteral("fchecker"));
    if (checkNote_) checkNote_->setText(text(s_.kind.auditNoteField));
    date_->setDate(bill_.header().date());
    bill_.header().setDate(date_->date());  // a date the field cannot show is not the one it saves
    if (money_) money_->load([&](const QString& name) { return storedValue(first, name); });
}

// Reads the bill already current in bill_ again, for instance to show it in modify mode.
bool BillWindow::loadBill() {
    const qint64 id = bill_.id();
    return showBill([&](kv::Database& db) { return bill_.open(db, id, bill_.reached()); },
                    OnReadFailure::ReadOnly);
}

std::optional<QList<StoredRow>> BillWindow::readBill(const StoredRead& read, const int* steppedOver) {
    try {
        std::optional<QList<StoredRow>> rows = withDb(s_, read);
        // No rows without an exception is an error for a plain open, which passes no counter. When
        // browsing it is one only if bills were stepped over; with a count of 0 there was simply
        // nowhere to go, and no message appears.
        if (!rows && (!steppedOver || *steppedOver > 0)) kv::msgBox(readErrorText(), QMessageBox::Critical);
        return rows;
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text(), QMessageBox::Critical);
        return std::nullopt;
    }
}

// The widgets are not touched until the read has succeeded. On failure KeepShown leaves the former
// bill usable, while ReadOnly locks the window. The result says whether the bill is now shown.
bool BillWindow::showBill(const StoredRead& read, OnReadFailure onFailure, const int* steppedOver) {
    if (!kv::isPlainIdentifier(s_.kind.view)) return false;
    const std::optional<QList<StoredRow>> got = readBill(read, steppedOver);
    if (!got) {
        if (onFailure == OnReadFailure::ReadOnly) {
            // what the window shows is not the stored bill: nothing of it may be saved over that bill
            setBillEditable(false);
            // Takes the commands away with the fields; the next bill that is read successfully
            // shows the toolbar again.
            toolbar_->hide();
        }
        return false;
    }
    const QList<StoredRow>& rows = *got;
    loading_ = true;
    // The header values repeat in each row, so the first is enough; a read that succeeds must
    // therefore return at least one row.
    const StoredRow& first = rows.first();
    showStoredHeader(first);

    // the lines came with the read; the columns their items need are shown
    for (int r = 1; r <= int(rows.size()); ++r) showItemKindColumns(lines_->itemKind(r));
    updateNavigation();
    // a bill opened for change needs the change right; without it it is shown read-only, and so is a
    // void bill, which no save could change
    const bool editable = !bill_.isAudited() && !bill_.isVoided() && hasRight("02", false);
    setBillEditable(editable);
    checkStamp_->setVisible(bill_.isAudited());
    setRedDisplay(bill_.isRed());
    // Disabling these is also what makes setRed refuse for a stored bill.
    actions_[QStringLiteral("Red")]->setEnabled(false);
    actions_[QStringLiteral("Blue")]->setEnabled(false);
    billNo_->setReadOnly(!(kv::session().isUpdateBillNo == 1 && editable));
    toolbar_->show();
    loading_ = false;
    refreshGrid();
    grid_->setCurrentQuietly(model_->index(0, 0));
    model_->setCurrentRow(1);
    rejectedText_.clear();
    // Taken after the number and the money fields are filled, since the fingerprint is built from
    // what they show.
    takeSnapshot();
    // over the bill reached, whole: its number and totals beside its lines
    if (steppedOver && *steppedOver > 0) kv::msgBox(readErrorText(), QMessageBox::Critical);
    return true;
}

void BillWindow::closeEvent(QCloseEvent* e) {
    // The open cell is committed first, so that text still being typed counts when askToSave looks
    // for changes. A cell that is refused keeps the window open.
    if (!readOnly_ && grid_->currentIndex().isValid() && !commitActiveCell()) {
        e->ignore();
        return;
    }
    if (!askToSave()) {
        e->ignore();
        return;
    }
    writeOptions();
    storeFrozenColumns();
    // While set, a reject() that arrives during this call goes to QDialog; without it reject()
    // would call close() and come back here.
    closing_ = true;
    QDialog::reject();
    closing_ = false;
    e->accept();
}

// Leads Esc and other rejections through close(), so they too commit the cell, ask to save and
// store the options.
void BillWindow::reject() {
    if (closing_)
        QDialog::reject();
    else
        close();
}

}  // namespace bills
