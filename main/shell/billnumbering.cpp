/*
 * Reads the numbering rules of fifteen bill kinds from tblMaxBillNo, lets the user edit them in a
 * grid and writes them back together. loadRows() fills rows_ and fill() builds the grid from it;
 * saveRows() runs gather() to bring the edits back, reports the first bad cell, then hands the
 * rows to BillNumbering::save(). Grid row i stands for rows_[i] throughout, so neither may be
 * sorted or filtered alone. Since bills may be numbered while the window is open, each row also
 * carries the counter as it was read, and save() compares against it before changing a counter.
 */
#include "main/shell/billnumbering.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "bills/framework/billnumbering.h"
#include "common/connection.h"
#include "common/msgbox.h"
#include "common/programwindow.h"
#include "common/rows.h"
#include "ui/windowsize.h"

namespace vusk {

namespace {
const char* kHeaders[] = {"单据类型", "前缀", "最大编号", "序号长度", "单据名称"};
}

QList<BillNoRow> BillNumbering::load(kv::Database& db) {
    QList<BillNoRow> out;
    // The id list leaves out 10 and names fifteen kinds, the row count the dialog's grid starts
    // with.
    kv::Rows q = db.exec(QStringLiteral(
        "SELECT fTypeId, fDefaultBillName, fPreLetter, fBillNo, fLength, fNewBillName FROM tblMaxBillNo "
        "WHERE fTypeId IN (1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16) ORDER BY fTypeId"));
    while (q.next()) {
        BillNoRow r;
        r.typeId = q.value(0).toInt();
        r.defaultName = q.value(1).toString();
        r.preLetter = q.value(2).toString();
        r.billNo = q.value(3).toInt();
        r.length = q.value(4).toInt();
        r.newName = q.value(5).toString();
        // This is the baseline for save(): a billNo that differs from it later was typed by the
        // user.
        r.loadedBillNo = r.billNo;
        out << r;
    }
    return out;
}

QString BillNumbering::longNameText() {
    return QStringLiteral("单据名称的长度不能超过%1个字符!").arg(kNameWidth);
}

// Counts code points, not UTF-16 units, so a character outside the basic plane counts once. Blanks
// count too, because the name is stored as typed: 100 characters pass, 101 do not.
bool BillNumbering::nameTooLong(const BillNoRow& row) { return row.newName.toUcs4().size() > kNameWidth; }

QString BillNumbering::longPrefixText() {
    return QStringLiteral("前缀的长度不能超过%1个字符!").arg(kPrefixWidth);
}

QString BillNumbering::noSequenceText() { return QStringLiteral("前缀中必须包含序号!"); }

QString BillNumbering::prefixRefusal(kv::Database& db, const BillNoRow& row) {
    // The checks run on the trimmed text because that is what save() stores; the last one comes
    // after the two that need no database.
    const QString prefix = row.preLetter.trimmed();
    if (prefix.toUcs4().size() > kPrefixWidth) return longPrefixText();
    if (!prefix.contains(QStringLiteral("序号"))) return noSequenceText();
    return bills::BillNumbering::patternRefusal(db, row.typeId, prefix, row.length);
}

BillNumbering::SaveResult BillNumbering::save(kv::Database& db, QList<BillNoRow>& rows) {
    SaveResult res;
    // All names are checked before any prefix, so a missing name in row 9 is reported ahead of a
    // bad prefix in row 2. Each early return leaves the database and the rows untouched, with
    // saved still false.
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].newName.trimmed().isEmpty()) {
            res.emptyNameRow = i;
            return res;
        }
        if (nameTooLong(rows[i])) {
            res.longNameRow = i;
            return res;
        }
    }
    for (int i = 0; i < rows.size(); ++i)
        if (!prefixRefusal(db, rows[i]).isEmpty()) {
            res.badPrefixRow = i;
            return res;
        }
    {
        // The block ends the transaction before the counters are read again below, so that loop
        // sees what is really stored, whether or not the commit took place.
        kv::Transaction tx(db);
        for (int i = 0; i < rows.size(); ++i) {
            const BillNoRow& r = rows[i];
            db.exec(
                QStringLiteral("UPDATE tblMaxBillNo SET fPreLetter = ?, fLength = ?, fNewBillName = ? WHERE "
                               "fTypeId = ?"),
                {r.preLetter.trimmed(), r.length, r.newName, r.typeId});
            // Leaving an untouched counter out keeps numbers given meanwhile: loaded 12, now 13
            // through another user's bill, and a save that only changes the prefix leaves 13 in
            // place.
            if (r.billNo == r.loadedBillNo) continue;
            // The loaded value in the WHERE clause makes test and write one step. Loaded 12, typed
            // 20, stored 13: no row matches, so the row counts as moved. The loop goes on, so that
            // all moved rows are reported at once.
            if (db.execAffected(
                    QStringLiteral("UPDATE tblMaxBillNo SET fBillNo = ? WHERE fTypeId = ? AND fBillNo = ?"),
                    {r.billNo, r.typeId, r.loadedBillNo}) == 0)
                res.movedRows << i;
        }
        if (res.movedRows.isEmpty()) tx.commit();
    }
    // Every row shows the counter as stored now, except a number the user typed that is still to be saved
    // after a refusal (the moved ones show the stored counter so the user can decide again).
    for (int i = 0; i < rows.size(); ++i) {
        // Must be worked out before loadedBillNo is overwritten below. If row A moved and row B
        // went from 5 to 8, B keeps 8 with 5 as its baseline, ready for the next try, while A
        // shows its stored counter.
        const bool userChanged = rows[i].billNo != rows[i].loadedBillNo;
        const bool keepEdit = !res.movedRows.isEmpty() && userChanged && !res.movedRows.contains(i);
        const int stored =
            db.scalar(QStringLiteral("SELECT fBillNo FROM tblMaxBillNo WHERE fTypeId = ?"), {rows[i].typeId})
                .toInt();
        rows[i].loadedBillNo = stored;
        if (!keepEdit) rows[i].billNo = stored;
    }
    res.saved = res.movedRows.isEmpty();
    return res;
}

FrmBillNoManage::FrmBillNoManage(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmBillNoManage"));
    setWindowTitle(QStringLiteral("单据编号及名称管理"));
    kv::openOverOpener(this);
    // Five columns match kHeaders; fill(), gather() and saveRows() address them by fixed index, so
    // a new column means changing all of them.
    grid_ = new QTableWidget(15, 5);
    grid_->setObjectName(QStringLiteral("grdBillNo"));
    QStringList headers;
    for (const char* h : kHeaders) headers << QString::fromUtf8(h);
    grid_->setHorizontalHeaderLabels(headers);
    grid_->horizontalHeader()->setStretchLastSection(true);
    auto* tabs = new QTabWidget;
    tabs->addTab(grid_, QStringLiteral("编号设置"));
    auto* save = new QPushButton(QStringLiteral("保存(&S)"));
    save->setObjectName(QStringLiteral("cmdSave"));
    auto* close = new QPushButton(QStringLiteral("关闭(&C)"));
    close->setObjectName(QStringLiteral("cmdClose"));
    connect(save, &QPushButton::clicked, this, [this] { saveRows(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(close);
    auto* main = new QVBoxLayout(this);
    main->addWidget(tabs);
    main->addLayout(buttons);
    // all five columns and every kind's row in sight
    kvui::openShowingColumns(this, grid_, kvui::kEveryRow);
}

void FrmBillNoManage::fill() {
    grid_->clearContents();
    grid_->setRowCount(qMax(15, int(rows_.size())));
    for (int i = 0; i < rows_.size(); ++i) {
        const BillNoRow& r = rows_[i];
        auto* kind = new QTableWidgetItem(r.defaultName);
        // Without the editable flag the kind's default name stays read only.
        kind->setFlags(Qt::ItemIsEnabled);
        kind->setData(Qt::UserRole, r.typeId);
        grid_->setItem(i, 0, kind);
        grid_->setItem(i, 1, new QTableWidgetItem(r.preLetter));
        auto* no = new QSpinBox;
        no->setRange(0, 99999999);
        no->setValue(r.billNo);
        grid_->setCellWidget(i, 2, no);
        auto* len = new QSpinBox;
        len->setRange(1, 10);
        // A stored length outside 1 to 10 is shown as the nearest limit, and the next save writes
        // that: 0 becomes 1, 12 becomes 10.
        len->setValue(qBound(1, r.length, 10));
        grid_->setCellWidget(i, 3, len);
        grid_->setItem(i, 4, new QTableWidgetItem(r.newName));
    }
    // no prefix or name cut short, and the counters as wide as their largest number
    grid_->resizeColumnsToContents();
}

// Relies on fill() having put spin boxes in columns 2 and 3 of every row, as their pointers are
// used unchecked. A text cell without an item reads as empty. typeId, defaultName and loadedBillNo
// are left alone.
void FrmBillNoManage::gather() {
    for (int i = 0; i < rows_.size(); ++i) {
        rows_[i].preLetter = grid_->item(i, 1) ? grid_->item(i, 1)->text() : QString();
        rows_[i].billNo = qobject_cast<QSpinBox*>(grid_->cellWidget(i, 2))->value();
        rows_[i].length = qobject_cast<QSpinBox*>(grid_->cellWidget(i, 3))->value();
        rows_[i].newName = grid_->item(i, 4) ? grid_->item(i, 4)->text() : QString();
    }
}

bool FrmBillNoManage::loadRows() {
    if (!kv::openDB(0)) return false;
    kv::DBScope scope;
    try {
        rows_ = BillNumbering::load(kv::sharedDB());
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text(), QMessageBox::Critical);
    }
    fill();
    return true;
}

bool FrmBillNoManage::saveRows() {
    gather();
    // Names can be judged without a connection, so they are checked before the database is opened;
    // the prefixes follow once it is, since prefixRefusal() queries it.
    for (int i = 0; i < rows_.size(); ++i) {
        const bool empty = rows_[i].newName.trimmed().isEmpty();
        if (empty || BillNumbering::nameTooLong(rows_[i])) {
            kv::msgBox(empty ? QStringLiteral("请输入单据名称") : BillNumbering::longNameText(),
                       empty ? QMessageBox::Information : QMessageBox::Warning);
            grid_->setFocus();
            grid_->setCurrentCell(i, 4);
            return false;
        }
    }
    if (!kv::openDB(0)) return false;
    kv::DBScope scope;
    BillNumbering::SaveResult r;
    try {
        for (int i = 0; i < rows_.size(); ++i)
            if (const QString why = BillNumbering::prefixRefusal(kv::sharedDB(), rows_[i]); !why.isEmpty()) {
                kv::msgBox(why, QMessageBox::Warning);
                grid_->setFocus();
                grid_->setCurrentCell(i, 1);
                return false;
            }
        r = BillNumbering::save(kv::sharedDB(), rows_);
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text(), QMessageBox::Critical);
        return false;
    }
    if (!r.saved) {
        QStringList lines;
        // save() has already put the stored counter in loadedBillNo, so each line pairs a bill
        // name with the number now in the table. Only these rows' spin boxes are reset below.
        for (int i : r.movedRows)
            lines << QStringLiteral("%1：%2").arg(rows_[i].newName.trimmed()).arg(rows_[i].loadedBillNo);
        // keep what the user typed elsewhere, show the stored counters of the moved rows
        for (int i : r.movedRows) qobject_cast<QSpinBox*>(grid_->cellWidget(i, 2))->setValue(rows_[i].billNo);
        kv::msgBox(
            QStringLiteral("以下单据的最大编号已被其他用户改变，本次未保存：\n%1\n请核对最大编号后重新保存。")
                .arg(lines.join(u'\n')),
            QMessageBox::Warning);
        return false;
    }
    // Counters the user left alone may have moved on since loading, so every spin box takes the
    // value save() read back.
    for (int i = 0; i < rows_.size(); ++i)
        qobject_cast<QSpinBox*>(grid_->cellWidget(i, 2))->setValue(rows_[i].billNo);
    kv::msgBox(QStringLiteral("数据保存成功!"), QMessageBox::Information);
    return true;
}

}  // namespace vusk
