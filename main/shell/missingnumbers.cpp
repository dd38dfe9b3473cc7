/*
 * Shows the freed numbers of tblBillNoAdd in a grid and lets the user move one up or down within
 * its kind, or delete it. The static functions do the database work; the dialog keeps the loaded
 * rows in rows_, where index i is always grid row i. Each edit is written to the database first,
 * and rows_ and the grid follow only if that did not throw. The list stays empty until loadList()
 * runs.
 */
#include "main/shell/missingnumbers.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "common/connection.h"
#include "common/msgbox.h"
#include "common/programwindow.h"
#include "common/rows.h"

namespace vusk {

QList<FreedNumber> MissingBillNumbers::load(kv::Database& db) {
    // Kind names come from the result views (tblFindInfo), else from the number rules.
    const QString rule =
        QStringLiteral("(SELECT max(c.fNewBillName) FROM tblMaxBillNo c WHERE c.fTypeId = a.fTypeId)");
    // max() makes each subquery yield exactly one value, null when nothing matches, so coalesce
    // falls through to the second source. The table is probed first because naming a missing one
    // would fail the whole query.
    const QString names =
        db.hasTable(QStringLiteral("tblFindInfo"))
            ? QStringLiteral(
                  "coalesce((SELECT max(b.fBillName) FROM tblFindInfo b WHERE b.fTypeId = a.fTypeId), %1)")
                  .arg(rule)
            : rule;
    QList<FreedNumber> out;
    // The columns come as kind, number, name, while FreedNumber holds kind, name, number; hence
    // value(2) is read before value(1).
    kv::Rows q =
        db.exec(QStringLiteral("SELECT a.fTypeId, a.finterid, %1 FROM tblBillNoAdd a ORDER BY a.fTypeId, "
                               "a.finterid")
                    .arg(names));
    while (q.next()) out << FreedNumber{q.value(0).toInt(), q.value(2).toString(), q.value(1).toString()};
    return out;
}

bool MissingBillNumbers::exchange(kv::Database& db, const FreedNumber& a, const FreedNumber& b) {
    if (a.typeId != b.typeId) return false;
    kv::Transaction tx(db);
    const QString count =
        QStringLiteral("SELECT count(*) FROM tblBillNoAdd WHERE fTypeId = ? AND finterid = ?");
    // A number kept twice would be exchanged twice by value; the kind keeps the same numbers either way.
    if (db.scalar(count, {a.typeId, a.number}).toInt() == 1 &&
        db.scalar(count, {a.typeId, b.number}).toInt() == 1) {
        const QString sql =
            QStringLiteral("UPDATE tblBillNoAdd SET finterid = ? WHERE fTypeId = ? AND finterid = ?");
        // The value -1 parks one number during the swap. With a = 0005 and b = 0008: 0008 becomes
        // -1, 0005 becomes 0008, then -1 becomes 0005. Without it both rows would hold the same
        // number after the first update, and the next one would change both.
        db.exec(sql, {QStringLiteral("-1"), a.typeId, b.number});
        db.exec(sql, {b.number, a.typeId, a.number});
        db.exec(sql, {a.number, a.typeId, QStringLiteral("-1")});
    }
    tx.commit();
    // Also true when a count was not 1 and no row was updated, so the caller can still swap its
    // displayed rows.
    return true;
}

void MissingBillNumbers::remove(kv::Database& db, const FreedNumber& n) {
    kv::Transaction tx(db);
    const int kept =
        db.scalar(QStringLiteral("SELECT count(*) FROM tblBillNoAdd WHERE fTypeId = ? AND finterid = ?"),
                  {n.typeId, n.number})
            .toInt();
    db.exec(QStringLiteral("DELETE FROM tblBillNoAdd WHERE fTypeId = ? AND finterid = ?"),
            {n.typeId, n.number});
    // The delete matches by value and takes every copy, so all but one are put back: 3 kept means
    // 2 inserts, 1 or 0 means none.
    for (int i = 1; i < kept; ++i)
        db.exec(QStringLiteral("INSERT INTO tblBillNoAdd (fTypeId, finterid) VALUES (?, ?)"),
                {n.typeId, n.number});
    tx.commit();
}

FrmLossBillNo::FrmLossBillNo(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmLossBillNo"));
    setWindowTitle(QStringLiteral("断号设置"));
    kv::openOverOpener(this);
    auto* bar = new QMenuBar;
    QMenu* file = bar->addMenu(QStringLiteral("文件(&F)"));
    QAction* exit = file->addAction(QStringLiteral("退出"), this, &QDialog::reject);
    exit->setShortcut(QKeySequence(QStringLiteral("Ctrl+X")));
    // Kept as a member because the grid's context menu pops up this same menu.
    editMenu_ = bar->addMenu(QStringLiteral("编辑(&E)"));
    QAction* up = editMenu_->addAction(QStringLiteral("上移"), this, &FrmLossBillNo::moveUp);
    up->setShortcut(QKeySequence(QStringLiteral("Ctrl+U")));
    up->setObjectName(QStringLiteral("mnuUp"));
    QAction* down = editMenu_->addAction(QStringLiteral("下移"), this, &FrmLossBillNo::moveDown);
    down->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    down->setObjectName(QStringLiteral("mnuDown"));
    QAction* del = editMenu_->addAction(QStringLiteral("删除"), this, &FrmLossBillNo::deleteSelected);
    del->setShortcut(QKeySequence(QStringLiteral("Ctrl+D")));
    del->setObjectName(QStringLiteral("mnuDelete"));

    list_ = new QTableWidget(0, 2);
    list_->setObjectName(QStringLiteral("lstNumbers"));
    list_->setHorizontalHeaderLabels({QStringLiteral("单据类型"), QStringLiteral("号码")});
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The point arrives in viewport coordinates, so it is mapped from the viewport, not from the
    // table with its headers.
    connect(list_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { editMenu_->popup(list_->viewport()->mapToGlobal(p)); });
    auto* tabs = new QTabWidget;
    tabs->addTab(list_, QStringLiteral("断号"));
    auto* close = new QPushButton(QStringLiteral("关闭(&C)"));
    close->setObjectName(QStringLiteral("cmdClose"));
    // Closing has nothing to save or undo, since each edit has already been written.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto* main = new QVBoxLayout(this);
    main->setMenuBar(bar);
    main->addWidget(tabs);
    main->addLayout(buttons);
}

void FrmLossBillNo::showRow(int row) {
    // setItem takes ownership and deletes the cell's former item, so a row can be redrawn freely;
    // the row itself must already exist.
    list_->setItem(row, 0, new QTableWidgetItem(rows_[row].billName));
    list_->setItem(row, 1, new QTableWidgetItem(rows_[row].number));
}

// False only when the connection does not open. A failed query shows its message, leaves the list
// empty and still returns true.
bool FrmLossBillNo::loadList() {
    // Cleared before connecting, so a failure leaves an empty list instead of stale rows.
    list_->setRowCount(0);
    rows_.clear();
    if (!kv::openDB(0)) return false;
    kv::DBScope scope;
    try {
        rows_ = MissingBillNumbers::load(kv::sharedDB());
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text(), QMessageBox::Critical);
    }
    list_->setRowCount(int(rows_.size()));
    for (int i = 0; i < rows_.size(); ++i) showRow(i);
    return true;
}

void FrmLossBillNo::moveUp() { move(-1); }
void FrmLossBillNo::moveDown() { move(+1); }

void FrmLossBillNo::move(int step) {
    const int r = list_->currentRow();
    const int o = r + step;
    // With no current row r is -1, and a step down would give the valid-looking o = 0, so r needs
    // its own test. Moving the top row up gives o = -1.
    if (rows_.isEmpty() || r < 0 || o < 0 || o >= rows_.size()) return;
    if (rows_[r].typeId != rows_[o].typeId) return;  // numbers stay with their own kind
    if (!kv::openDB(0)) return;
    kv::DBScope scope;
    try {
        MissingBillNumbers::exchange(kv::sharedDB(), rows_[r], rows_[o]);
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text(), QMessageBox::Critical);
        return;
    }
    // Reached only after the exchange went through; an error returns above with the rows still in
    // their old order.
    rows_.swapItemsAt(r, o);
    showRow(r);
    showRow(o);
    // The cursor follows the moved number, so repeating the shortcut carries the same one further.
    list_->setCurrentCell(o, list_->currentColumn() < 0 ? 0 : list_->currentColumn());
}

void FrmLossBillNo::deleteSelected() {
    const int r = list_->currentRow();
    if (rows_.isEmpty() || r < 0 || r >= rows_.size()) return;
    // No is the default button, so a stray Enter deletes nothing.
    if (kv::msgBox(QStringLiteral("确定要删除吗?"), QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
                   QMessageBox::No) != QMessageBox::Yes)
        return;
    if (!kv::openDB(0)) return;
    kv::DBScope scope;
    try {
        MissingBillNumbers::remove(kv::sharedDB(), rows_[r]);
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text(), QMessageBox::Critical);
        return;
    }
    // A number kept twice has two rows here; one copy is deleted from the table and one row from
    // the list, so both still agree.
    rows_.removeAt(r);
    list_->removeRow(r);
}

}  // namespace vusk
