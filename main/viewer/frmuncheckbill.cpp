/*
 * Lists the month's unchecked bills in a grid and opens the chosen one in the bill viewer in audit
 * mode. fill() turns the result of readUncheckedBills() into rows, keeping each bill's id in a
 * hidden column. Menu, double click and Enter all lead to openSelected(), which reads that id
 * back, runs the viewer and drops the bill's rows once it reports success. showUnCheckBill() fills
 * the window before showing it, and the library registry reaches it by name.
 */
#include "main/viewer/frmuncheckbill.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "bills/framework/window/viewer/billviewer.h"
#include "common/connection.h"
#include "common/msgbox.h"
#include "main/shell/libraryregistry.h"
#include "main/viewer/uncheckedbills.h"

namespace vusk {

namespace {

constexpr int kTwipsPerPixel = 15;
constexpr int kColumns = 6;

}  // namespace

FrmUnCheckBill::FrmUnCheckBill(QWidget* parent, kv::Database* db)
    : QDialog(parent, Qt::Window | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint), db_(db) {
    setObjectName(QStringLiteral("frmUnCheckBill"));
    setWindowTitle(QStringLiteral("本月未审核的单据"));
    buildUi();
    // openSelected() calls the viewer through this member and takes a true result to mean the bill
    // was audited.
    showViewer = [this](qint64 id) {
        return bills::BillViewer::showBill(id, bills::BillViewer::Mode::Audit, this, db_);
    };
}

void FrmUnCheckBill::buildUi() {
    auto* root = new QVBoxLayout(this);
    auto* bar = new QMenuBar(this);
    root->setMenuBar(bar);
    QMenu* file = bar->addMenu(QStringLiteral("文件(&F)"));
    QAction* close = file->addAction(QStringLiteral("关闭"));
    close->setObjectName(QStringLiteral("MenuFileClose"));
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    connect(close, &QAction::triggered, this, &QDialog::close);
    billMenu_ = bar->addMenu(QStringLiteral("单据信息(&B)"));
    billMenu_->setObjectName(QStringLiteral("MenuBill"));
    QAction* seek = billMenu_->addAction(QStringLiteral("单据信息查看"));
    seek->setObjectName(QStringLiteral("MenuSeekBill"));
    seek->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(seek, &QAction::triggered, this, [this] { openSelected(); });

    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("Toolbar1"));
    QAction* exit = toolbar_->addAction(QStringLiteral("关闭"));
    exit->setObjectName(QStringLiteral("Exit"));
    connect(exit, &QAction::triggered, this, &QDialog::close);
    root->addWidget(toolbar_);

    auto* heading = new QLabel(QStringLiteral("本月未审核的单据"), this);
    heading->setObjectName(QStringLiteral("lblTitle"));
    QFont f(QStringLiteral("楷体_GB2312"));
    f.setPointSizeF(15.75);
    f.setBold(true);
    heading->setFont(f);
    heading->setAlignment(Qt::AlignCenter);
    root->addWidget(heading);

    grid_ = new QTableWidget(0, kColumns, this);
    grid_->setObjectName(QStringLiteral("vsf1"));
    grid_->setHorizontalHeaderLabels({QString(), QString(), QString(), QStringLiteral("单据类型"),
                                      QStringLiteral("编号"), QStringLiteral("日期")});
    grid_->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grid_->verticalHeader()->hide();
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    const int widths[kColumns] = {555, 375, 435, 1710, 2055, 1710};
    // Widths are in twips and doubled after conversion: 1710 / 15 * 2 gives 228 pixels, 2055 gives
    // 274.
    for (int c = 0; c < kColumns; ++c) grid_->setColumnWidth(c, widths[c] / kTwipsPerPixel * 2);
    // Hidden columns still hold items; rowBillId() depends on column 0. Column 3 is the first
    // visible one, hence its use as the current cell.
    for (int c = 0; c < 3; ++c) grid_->setColumnHidden(c, true);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    // Selects the row under the pointer first, so the menu acts on that bill. Below the last row
    // rowAt() gives -1 and the earlier selection stays.
    connect(grid_, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        const int row = grid_->rowAt(p.y());
        if (row >= 0) grid_->setCurrentCell(row, 3);
        billMenu_->popup(grid_->viewport()->mapToGlobal(p));
    });
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { openSelected(); });
    grid_->installEventFilter(this);
    root->addWidget(grid_, 1);

    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    root->addWidget(status);
    // The size the window returns to when it is no longer maximized.
    resize(900, 600);
    setWindowState(windowState() | Qt::WindowMaximized);
}

// Handles Return and keypad Enter before the grid sees them; returning true stops further handling
// of the key.
bool FrmUnCheckBill::eventFilter(QObject* o, QEvent* e) {
    if (o == grid_ && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            openSelected();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// Reads all bills before touching the grid, so a database error shows a message, returns false and
// leaves the old rows in place.
bool FrmUnCheckBill::fill(const QDate& today) {
    QList<UncheckedBill> bills;
    try {
        bills = kv::onGivenOrSharedDb(db_, [&](kv::Database& d) { return readUncheckedBills(d, today); });
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text(), QMessageBox::Warning);
        return false;
    }
    // a refill replaces what the list held
    grid_->setRowCount(0);
    const QColor fillColour(255, 255, 240);
    for (const UncheckedBill& b : bills) {
        const int r = grid_->rowCount();
        grid_->insertRow(r);
        // The order must match the header labels and the column numbers used elsewhere; an invalid
        // date gives an empty cell.
        const QString cells[kColumns] = {QString::number(b.id),
                                         QStringLiteral("1"),
                                         QString::number(b.kind),
                                         b.kindName,
                                         b.billNo,
                                         b.date.isValid() ? b.date.toString(Qt::ISODate) : QString()};
        for (int c = 0; c < kColumns; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setBackground(fillColour);
            item->setTextAlignment(c == 5 ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
            grid_->setItem(r, c, item);
        }
        // Moves along with each new row, so the last bill ends up selected; an empty list leaves
        // nothing to open.
        grid_->setCurrentCell(r, 3);
    }
    return true;
}

// Gives 0 when the row has no item or its text is not a number.
qint64 FrmUnCheckBill::rowBillId(int row) const {
    const QTableWidgetItem* i = grid_->item(row, 0);
    return i ? i->text().toLongLong() : 0;
}

// True means the viewer was run, not that the bill was audited; false means there was no current
// row.
bool FrmUnCheckBill::openSelected() {
    const int row = grid_->currentRow();
    if (grid_->rowCount() == 0 || row < 0) return false;
    const qint64 id = rowBillId(row);
    // Remembers the first visible row before the viewer runs, so the scroll position can be
    // restored afterwards.
    const int top = grid_->rowAt(0);
    const bool audited = showViewer(id);
    // Walks from the end because removeRow() shifts later rows up; going forward would skip the
    // row after a removed one.
    if (audited)
        for (int r = grid_->rowCount() - 1; r >= 0; --r)
            if (rowBillId(r) == id) grid_->removeRow(r);
    if (grid_->rowCount() > 0) {
        // Keeps the same index, which now holds the next bill, or falls back to the last row: with
        // 5 rows, removing row 4 selects qMin(4, 3) = 3.
        grid_->setCurrentCell(qMin(row, grid_->rowCount() - 1), 3);
        if (top >= 0 && top < grid_->rowCount())
            grid_->scrollToItem(grid_->item(top, 3), QAbstractItemView::PositionAtTop);
    }
    return true;
}

void showUnCheckBill(QWidget* parent) {
    auto* w = new FrmUnCheckBill(parent);
    w->setAttribute(Qt::WA_DeleteOnClose);
    // A window that was never shown gets no close to trigger WA_DeleteOnClose, so a failed fill
    // deletes it here.
    if (!w->fill(QDate::currentDate())) {
        delete w;
        return;
    }
    w->show();
}

void registerUnCheckBillWindow() {
    LibraryRegistry::add(QStringLiteral("Vusk"), QStringLiteral("frmUnCheckBill"),
                         [](const LibraryCall& c) { showUnCheckBill(c.parent); });
}

}  // namespace vusk
