/*
 * Asks whether an operation that would leave stock negative may go on, and returns the answer as a
 * bool. confirmNegativeStock() chooses between a plain message box, when there are no lines to
 * list, and the table window. The window keeps the answer in continued_, which only the 继续 button
 * sets to true, so Escape or the title bar's close button counts as stopping. confirm() reads that
 * flag once the window or the test hook has returned.
 */
#include "bills/framework/window/negativestockwindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "common/msgbox.h"
#include "common/programwindow.h"
#include "common/session.h"

namespace bills {

namespace {
// Must match both the header captions and the `cells` list below, which is indexed up to this
// count; a new column means changing all three.
constexpr int kColumns = 13;
}  // namespace

NegativeStockWindow::NegativeStockWindow(const QList<NegativeStockLine>& lines, bool canContinue,
                                         QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmTip"));
    setWindowTitle(QStringLiteral("负库存提示"));
    kv::openOverOpener(this);
    auto* lay = new QVBoxLayout(this);
    list_ = new QTableWidget(this);
    list_->setObjectName(QStringLiteral("fps1"));
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setColumnCount(kColumns);
    list_->setHorizontalHeaderLabels(
        {QStringLiteral("仓库"), QStringLiteral("库位"), QStringLiteral("物料代码"),
         QStringLiteral("物料名称"), QStringLiteral("规格型号"), QStringLiteral("批次"),
         QStringLiteral("色别"), QStringLiteral("水份"), QStringLiteral("等级"), QStringLiteral("数量"),
         QStringLiteral("箱数"), QStringLiteral("片数"), QStringLiteral("平方")});
    list_->setRowCount(int(lines.size()));
    // colour, moisture, grade and the measures stay hidden until a line of an item kind needs them:
    // boxes, pieces and square metres for finished goods, the quantity for raw materials
    for (int c = 7; c <= kColumns; ++c) list_->setColumnHidden(c - 1, true);
    // Clamped to 0..6: a setting of 8 gives 6 decimals, and -1 gives none.
    const int qtyDecimals = qBound(0, kv::session().qtyDecimals, 6);
    for (int i = 0; i < lines.size(); ++i) {
        const NegativeStockLine& l = lines[i];
        const QStringList cells = {
            l.warehouse,      l.place,         l.itemNumber,       l.itemName, l.model,
            l.batchNo,        l.colour,        l.moisture,         l.grade,    l.qty2.toString(qtyDecimals),
            l.qty.toString(), l.zs.toString(), l.weight.toString()};
        for (int c = 0; c < kColumns; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c >= 9) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            list_->setItem(i, c, item);
        }
        // A column is shown for the whole table, so lines of types 1 and 2 together show both
        // sets. Type 1 uses numbers counted from 1, while the 9 for type 2 is already Qt's index,
        // the quantity. Other types show nothing extra.
        if (l.itemType == 1)
            for (int c : {7, 8, 9, 11, 12, 13}) list_->setColumnHidden(c - 1, false);
        else if (l.itemType == 2)
            list_->setColumnHidden(9, false);
    }
    list_->resizeColumnsToContents();
    lay->addWidget(list_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    continue_ = new QPushButton(QStringLiteral("继续(&J)"), this);
    continue_->setObjectName(QStringLiteral("cmdContinue"));
    close_ = new QPushButton(QStringLiteral("关闭(&C)"), this);
    close_->setObjectName(QStringLiteral("cmdClose"));
    // Disabled as well as hidden, so a click() sent from code has no effect either.
    continue_->setVisible(canContinue);
    continue_->setEnabled(canContinue);
    buttons->addWidget(continue_);
    buttons->addWidget(close_);
    lay->addLayout(buttons);
    connect(continue_, &QPushButton::clicked, this, [this] {
        continued_ = true;
        accept();
    });
    connect(close_, &QPushButton::clicked, this, [this] {
        continued_ = false;
        reject();
    });
    // Enter pressed in the table therefore stops the operation; going on takes a deliberate
    // choice.
    close_->setDefault(true);
    resize(820, 300);
}

// text(1, 3) reads item(0, 2), the item number of the first line. A cell outside the table gives
// an empty string.
QString NegativeStockWindow::text(int row, int col) const {
    const QTableWidgetItem* i = list_->item(row - 1, col - 1);
    return i ? i->text() : QString();
}

// Returned by reference so a test can set it; it stays set for later windows until an empty
// function is assigned.
std::function<void(NegativeStockWindow&)>& NegativeStockWindow::testHook() {
    static std::function<void(NegativeStockWindow&)> hook;
    return hook;
}

bool NegativeStockWindow::confirm(const QList<NegativeStockLine>& lines, bool canContinue, QWidget* parent) {
    NegativeStockWindow w(lines, canContinue, parent);
    if (testHook())
        testHook()(w);
    else
        w.exec();
    // The test on canContinue keeps the answer false whenever going on was not offered, whatever
    // the flag says.
    return canContinue && w.continued();
}

bool confirmNegativeStock(const QList<NegativeStockLine>& lines, bool canContinue, const QString& message,
                          QWidget* parent) {
    if (lines.isEmpty()) {
        // With no lines to show, the message itself serves as the question; when going on is not
        // allowed it is only a warning.
        if (canContinue)
            return kv::msgBox(message, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No) ==
                   QMessageBox::Yes;
        kv::msgBox(message, QMessageBox::Warning);
        return false;
    }
    return NegativeStockWindow::confirm(lines, canContinue, parent);
}

}  // namespace bills
