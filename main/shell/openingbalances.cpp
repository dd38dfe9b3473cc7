#include "main/shell/openingbalances.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "common/connection.h"
#include "common/msgbox.h"
#include "common/rows.h"
#include "common/stock/stockprocs.h"

namespace vusk {

namespace {

struct Names {
    QString partnerTable;
    QString periodTable;
    QString partnerColumn;
};

Names namesOf(PartnerSide side) {
    if (side == PartnerSide::Customers)
        return {QStringLiteral("tblOrganization"), QStringLiteral("tblcustbal"), QStringLiteral("fcustid")};
    return {QStringLiteral("tblSupply"), QStringLiteral("tblsuppbal"), QStringLiteral("fsupplyid")};
}

// How far a key moves the cursor down the amounts: Enter and Tab to the next, Shift+Tab to the one
// before; 0 for any other key.
int stepOf(const QKeyEvent* e) {
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Tab) &&
        mods == Qt::NoModifier)
        return 1;
    if (e->key() == Qt::Key_Backtab || (e->key() == Qt::Key_Tab && mods == Qt::ShiftModifier)) return -1;
    return 0;
}

// The amount a cell's text stands for: empty is 0; a number within the limit with at most two
// decimals (trailing zeros aside); anything else is no amount.
bool amountOf(const QString& text, kv::Decimal* out) {
    if (text.isEmpty()) {
        *out = kv::Decimal();
        return true;
    }
    const qsizetype point = text.indexOf(u'.');
    if (point >= 0) {
        qsizetype end = text.size();
        while (end > point + 1 && text.at(end - 1) == u'0') --end;
        if (end - point - 1 > 2) return false;
    }
    kv::Decimal d;
    if (!kv::Decimal::tryParse(text, &d) || !OpeningBalances::withinLimit(d)) return false;
    *out = d;
    return true;
}

// Two decimals, or every stored decimal when there are more: the text reads back as the same value.
QString amountText(kv::Decimal d) { return d.rounded(2) == d ? d.toString(2) : d.toString(); }

// Digits are typed freely and an amount taken shows as a loaded one does, with two decimals. An
// amount past the limit is refused with its text when the cell is left, however it is left: the
// cell keeps its value (never cut to fit) and the cursor, and what was typed comes back into its
// editor to be put right (Escape leaves it). A stored value from before the limit shows as stored
// and is taken back unchanged, so walking through it refuses nothing.
class AmountDelegate : public QStyledItemDelegate {
public:
    // `step` moves the cursor to the amount `by` rows on; `refused` takes the cell back to what was
    // typed in it.
    AmountDelegate(std::function<void(int by)> step, std::function<void(int row, QString typed)> refused,
                   QObject* parent)
        : QStyledItemDelegate(parent), step_(std::move(step)), refusedAt_(std::move(refused)) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* e = new QLineEdit(parent);
        e->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^-?\\d*(\\.\\d*)?$")), e));
        return e;
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        const QString text = static_cast<QLineEdit*>(editor)->text().trimmed();
        kv::Decimal d;
        if (text == index.data().toString().trimmed()) return;
        if (!amountOf(text, &d)) {
            kv::msgBox(OpeningBalances::limitText(), QMessageBox::Warning);
            refused_ = true;
            // after the view has done with the editor, whichever way the cell was left
            if (refusedAt_) refusedAt_(index.row(), static_cast<QLineEdit*>(editor)->text());
            return;
        }
        model->setData(index, amountText(d), Qt::EditRole);
    }

protected:
    // Enter and Tab take the amount and go on to the next one (Shift+Tab the one before); a refused
    // amount keeps the cursor where it is.
    bool eventFilter(QObject* object, QEvent* e) override {
        auto* editor = qobject_cast<QWidget*>(object);
        const int by = e->type() == QEvent::KeyPress ? stepOf(static_cast<QKeyEvent*>(e)) : 0;
        if (!editor || by == 0) return QStyledItemDelegate::eventFilter(object, e);
        refused_ = false;
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        if (!refused_) step_(by);
        return true;
    }

private:
    std::function<void(int)> step_;
    std::function<void(int, QString)> refusedAt_;
    mutable bool refused_ = false;  // the last commit refused its amount
};

}  // namespace

bool OpeningBalances::withinLimit(kv::Decimal d) {
    return !d.isOverflow() && d.abs() <= kLimit && d.rounded(2) == d;
}

QString OpeningBalances::limitText() {
    return QStringLiteral("金额必须在-99,999,999.99和99,999,999.99之间,最多两位小数!");
}

QString OpeningBalances::notStartPeriodText() {
    return QStringLiteral("当前期间不是账套启用期间,不能修改期初余额!");
}

QList<OpeningRow> OpeningBalances::load(kv::Database& db, PartnerSide side) {
    const Names n = namesOf(side);
    QList<OpeningRow> out;
    kv::Rows q =
        db.exec(QStringLiteral("SELECT coalesce(fInitAmount, 0), fitemid, fnumber, fname FROM %1 ORDER BY "
                               "fnumber")
                    .arg(n.partnerTable));
    while (q.next()) {
        OpeningRow r;
        r.amount = kv::decimalAt(q, 0);
        r.kept = kv::decimalAt(q, 0);
        r.itemId = q.value(1).toInt();
        r.number = q.value(2).toString();
        r.name = q.value(3).toString();
        out << r;
    }
    return out;
}

bool OpeningBalances::save(kv::Database& db, PartnerSide side, QList<OpeningRow>& rows, QString* refusal) {
    const Names n = namesOf(side);
    for (const OpeningRow& r : rows)
        if (r.amount != r.kept && !withinLimit(r.amount)) {
            if (refusal) *refusal = QStringLiteral("%1: %2").arg(r.name, limitText());
            return false;
        }
    // partners in the order every posting locks them (by id); a deadlock runs the save again
    QList<const OpeningRow*> byId;
    for (const OpeningRow& r : rows) byId << &r;
    std::sort(byId.begin(), byId.end(),
              [](const OpeningRow* a, const OpeningRow* b) { return a->itemId < b->itemId; });
    const bool saved = kv::inRetriedTransaction(db, [&](kv::JoiningTransaction& tx) {
        // the period is read here, under the period guard, not taken from the session
        const kv::PeriodRef cur = kv::StockPeriods::lockCurrentShared(db);
        const kv::PeriodRef start = kv::StockPeriods::readStart(db);
        if (start.year == 0 || start != cur) {
            if (refusal) *refusal = notStartPeriodText();
            return false;
        }
        db.execAffected(QStringLiteral("DELETE FROM %1 WHERE fyear = ? AND fperiod = ?").arg(n.periodTable),
                        {cur.year, cur.period});
        for (const OpeningRow* r : byId) {
            // the difference to the opening balance as stored now, so a concurrent save cannot count twice
            kv::writtenDecimal(
                db.scalar(QStringLiteral("UPDATE %1 SET famount = round(coalesce(famount, 0) + ? - "
                                         "coalesce(fInitAmount, 0), 6), fInitAmount = round(?, 6) "
                                         "WHERE fitemid = ? RETURNING famount")
                              .arg(n.partnerTable),
                          {r->amount, r->amount, r->itemId}));
            if (!r->amount.isZero())
                db.execAffected(
                    QStringLiteral(
                        "INSERT INTO %1 (fyear, fperiod, %2, famount) VALUES (?, ?, ?, round(?, 6))")
                        .arg(n.periodTable, n.partnerColumn),
                    {cur.year, cur.period, r->itemId, r->amount});
        }
        tx.commit();
        return true;
    });
    if (!saved) return false;
    for (OpeningRow& r : rows) r.kept = r.amount;
    return true;
}

FrmPartnerInit::FrmPartnerInit(PartnerSide side, QWidget* parent) : QDialog(parent), side_(side) {
    const bool cust = side == PartnerSide::Customers;
    setObjectName(cust ? QStringLiteral("frmCustInit") : QStringLiteral("frmSuppInit"));
    setWindowTitle(cust ? QStringLiteral("应收款初始值") : QStringLiteral("应付款初始值"));

    auto* bar = new QMenuBar;
    QMenu* file = bar->addMenu(QStringLiteral("文件(&F)"));
    QAction* close = file->addAction(QStringLiteral("关闭"), this, &QDialog::reject);
    close->setShortcut(QKeySequence(QStringLiteral("Ctrl+X")));
    auto* tools = new QToolBar;
    QAction* save = tools->addAction(QStringLiteral("保存"), this, [this] { saveRows(); });
    save->setObjectName(QStringLiteral("Save"));
    QAction* exit = tools->addAction(QStringLiteral("关闭"), this, &QDialog::reject);
    exit->setObjectName(QStringLiteral("Exit"));

    list_ = new QTableWidget(0, 2);
    list_->setObjectName(QStringLiteral("grdList"));
    list_->setHorizontalHeaderLabels({cust ? QStringLiteral("客户") : QStringLiteral("供应商"),
                                      cust ? QStringLiteral("应收款") : QStringLiteral("应付款")});
    amounts_ = new AmountDelegate([this](int by) { stepAmount(by); },
                                  [this](int row, const QString& typed) { editAgain(row, typed); }, list_);
    list_->setItemDelegateForColumn(1, amounts_);
    list_->installEventFilter(this);
    footer_ = new QTableWidget(1, 2);
    footer_->setObjectName(QStringLiteral("grdTotal"));
    footer_->horizontalHeader()->hide();
    footer_->setVerticalHeaderLabels({QStringLiteral("合计")});
    footer_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    footer_->setFixedHeight(footer_->verticalHeader()->defaultSectionSize() + 4);
    footer_->setItem(0, 0, new QTableWidgetItem);
    footer_->setItem(0, 1, new QTableWidgetItem);

    connect(list_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (filling_) return;
        updateTotal();
        fitAmounts(item);
    });
    connect(list_->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int col, int, int size) { footer_->setColumnWidth(col, size); });
    connect(list_->horizontalScrollBar(), &QScrollBar::valueChanged, footer_->horizontalScrollBar(),
            &QScrollBar::setValue);
    connect(footer_->horizontalScrollBar(), &QScrollBar::valueChanged, list_->horizontalScrollBar(),
            &QScrollBar::setValue);

    auto* main = new QVBoxLayout(this);
    main->setMenuBar(bar);
    main->addWidget(tools);
    main->addWidget(list_, 1);
    main->addWidget(footer_);
}

void FrmPartnerInit::updateTotal() {
    kv::Decimal total;
    for (int i = 0; i < list_->rowCount(); ++i)
        if (QTableWidgetItem* it = list_->item(i, 1)) total += kv::Decimal::parse(it->text().trimmed());
    footer_->item(0, 1)->setText(amountText(total));
    alignFooter();
    fitAmounts(nullptr);
}

void FrmPartnerInit::fitAmounts(const QTableWidgetItem* item) {
    const int grid = list_->showGrid() ? 1 : 0;
    int need = footer_->sizeHintForIndex(footer_->model()->index(0, 1)).width() + grid;
    if (item && item->column() == 1)
        need = qMax(need, list_->sizeHintForIndex(list_->indexFromItem(item)).width() + grid);
    if (list_->columnWidth(1) < need) list_->setColumnWidth(1, need);
}

// The footer in the list's column widths, under a row heading as wide as the list's and wide enough
// for "合计".
void FrmPartnerInit::alignFooter() {
    const int heading =
        qMax(list_->verticalHeader()->sizeHint().width(), footer_->verticalHeader()->sizeHint().width());
    list_->verticalHeader()->setFixedWidth(heading);
    footer_->verticalHeader()->setFixedWidth(heading);
    for (int c = 0; c < 2; ++c) footer_->setColumnWidth(c, list_->columnWidth(c));
}

void FrmPartnerInit::stepAmount(int by) {
    const int row = list_->currentRow() + by;
    if (row >= 0 && row < list_->rowCount()) list_->setCurrentCell(row, 1);
}

void FrmPartnerInit::editAgain(int row, const QString& typed) {
    // queued: the view first closes the refused editor and moves on as the way out of the cell asks
    QTimer::singleShot(0, list_, [this, row, typed] {
        if (row >= list_->rowCount() || !list_->isVisible()) return;
        list_->setCurrentCell(row, 1);
        list_->editItem(list_->item(row, 1));
        if (auto* editor = qobject_cast<QLineEdit*>(list_->indexWidget(list_->model()->index(row, 1)))) {
            editor->setText(typed);
            editor->selectAll();
        }
    });
}

FrmPartnerInit::~FrmPartnerInit() {
    // An amount still in its editor goes with the window, taken and refused by nobody: the focus
    // leaving it while the window is torn down would otherwise commit it into a half-gone window.
    list_->removeEventFilter(this);
    disconnect(list_, nullptr, this, nullptr);
    if (QWidget* editor = list_->indexWidget(list_->currentIndex()))
        emit amounts_->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

bool FrmPartnerInit::eventFilter(QObject* object, QEvent* e) {
    // while an amount is typed its keys go to the editor, whose delegate steps on
    if (object == list_ && e->type() == QEvent::KeyPress)
        if (const int by = stepOf(static_cast<QKeyEvent*>(e)); by != 0) {
            stepAmount(by);
            return true;
        }
    return QDialog::eventFilter(object, e);
}

bool FrmPartnerInit::loadRows() {
    filling_ = true;
    list_->setRowCount(0);
    rows_.clear();
    bool ok = kv::openDB(0);
    if (ok) {
        kv::DBScope scope;
        try {
            rows_ = OpeningBalances::load(kv::sharedDB(), side_);
        } catch (const kv::DbError& e) {
            kv::msgBox(e.text(), QMessageBox::Critical);
            ok = false;
        }
    }
    list_->setRowCount(int(rows_.size()));
    for (int i = 0; i < rows_.size(); ++i) {
        auto* name = new QTableWidgetItem(rows_[i].name);
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        list_->setItem(i, 0, name);
        list_->setItem(i, 1, new QTableWidgetItem(amountText(rows_[i].amount)));
    }
    // every name and amount readable whole, the amounts wide enough for the largest one allowed
    for (int c = 0; c < 2; ++c) {
        list_->resizeColumnToContents(c);
        list_->setColumnWidth(c,
                              qMax(list_->columnWidth(c), list_->horizontalHeader()->defaultSectionSize()));
    }
    const int margin = list_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list_) + 1;
    const int widest =
        list_->fontMetrics().horizontalAdvance((-OpeningBalances::kLimit).toString(2)) + 2 * margin + 1;
    list_->setColumnWidth(1, qMax(list_->columnWidth(1), widest));
    if (list_->rowCount() > 0) list_->setCurrentCell(0, 1);
    filling_ = false;
    updateTotal();
    return ok;
}

bool FrmPartnerInit::saveRows() {
    for (int i = 0; i < rows_.size(); ++i) {
        const QString text = list_->item(i, 1) ? list_->item(i, 1)->text().trimmed() : QString();
        // the text shows the value exactly, so an untouched row keeps its stored amount
        rows_[i].amount = text.isEmpty() ? kv::Decimal() : kv::Decimal::parse(text);
    }
    if (!kv::openDB(0)) return false;
    kv::DBScope scope;
    QString refusal;
    try {
        if (!OpeningBalances::save(kv::sharedDB(), side_, rows_, &refusal)) {
            kv::msgBox(refusal, QMessageBox::Warning);
            return false;
        }
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text(), QMessageBox::Critical);
        return false;
    }
    kv::msgBox(QStringLiteral("保存成功!"), QMessageBox::Information);
    return true;
}

}  // namespace vusk
