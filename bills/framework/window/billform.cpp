/*
 * Builds and sizes the widgets that a bill's entry window and its read-only viewer have in common:
 * the head strip, the header fields, and the one-row totals table under the line grid. The
 * functions keep no state of their own; new widgets belong to the parent passed in. Layout data
 * carries 1-based column numbers, turned into 0-based model columns here. After alignTotals has
 * connected the two grids, a width set on the line grid reaches the totals by signal, and the
 * widening functions rely on that.
 */
#include "bills/framework/window/billform.h"

#include <QAction>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "bills/framework/billlayout.h"
#include "bills/framework/window/headedit.h"
#include "bills/framework/window/linegrid.h"
#include "ui/columnwidths.h"
#include "ui/datebox.h"
#include "ui/twips.h"
#include "ui/windowsize.h"

namespace bills {

bool isPlainEnter(const QKeyEvent* k) {
    // The keypad's Enter arrives with KeypadModifier set, so that bit is masked out before the
    // test; Shift+Enter or Ctrl+Enter still leaves a bit and gives false.
    return (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
           (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

namespace {

using kvui::kTwipsPerPixel;
constexpr int kColumnUnit = kvui::kColumnWidthUnit;

// The explicit hide() keeps the stamp hidden when its parent is shown later; without it the stamp
// would appear together with the window.
QLabel* newStamp(QWidget* owner, const QString& text, const QString& name, const QString& style) {
    auto* l = new QLabel(text, owner);
    l->setObjectName(name);
    l->setStyleSheet(style);
    l->hide();
    return l;
}

}  // namespace

BillHeadStrip BillHeadStrip::add(QWidget* owner, QVBoxLayout* root, Look look, const QString& dateCaption) {
    const bool view = look == Look::View;
    BillHeadStrip s;
    s.title = new QLabel(owner);
    s.title->setObjectName(QStringLiteral("lblTitle"));
    QFont f = view ? QFont(QStringLiteral("楷体_GB2312")) : s.title->font();
    f.setPointSize(view ? 18 : 16);
    f.setBold(true);
    s.title->setFont(f);
    s.redStamp = newStamp(owner, QStringLiteral("红字"), QStringLiteral("ImgRed"),
                          QStringLiteral("color: rgb(255,0,0); font-weight: bold"));
    s.checkStamp = newStamp(owner, QStringLiteral("已审核"), QStringLiteral("ImgCheck"),
                            QStringLiteral("color: rgb(255,0,0)"));
    auto* top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(s.title);
    top->addStretch();
    // The two looks put the stamps in opposite order: audited then red in the viewer, red then
    // audited in the entry window.
    top->addWidget(view ? s.checkStamp : s.redStamp);
    top->addWidget(view ? s.redStamp : s.checkStamp);
    root->addLayout(top);

    s.billNo = newFixedField(owner, QStringLiteral("txtBillNo"), QStringLiteral("编号："));
    s.date = new kv::DateBox(owner);
    s.date->setObjectName(QStringLiteral("tHdate"));
    s.date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    if (view) {
        // blank until a bill is shown
        s.date->setReadOnly(true);
        s.date->setButtonSymbols(QAbstractSpinBox::NoButtons);
        // A date edit shows its special text while it stands at its minimum date, so the next line
        // makes the field look blank. The text is one space because an empty one turns the feature
        // off. Any later setDate above the minimum shows normally.
        s.date->setSpecialValueText(QStringLiteral(" "));
        s.date->setDate(s.date->minimumDate());
    } else {
        s.date->setCalendarPopup(true);
    }
    auto* caption = new QLabel(dateCaption.isEmpty() ? QStringLiteral("日期：") : dateCaption, owner);
    auto* fixed = new QHBoxLayout;
    if (view) {
        fixed->addWidget(caption);
        fixed->addWidget(s.date);
        fixed->addStretch();
        fixed->addWidget(s.billNo);
    } else {
        fixed->addWidget(s.billNo);
        fixed->addWidget(caption);
        fixed->addWidget(s.date);
        fixed->addStretch();
    }
    root->addLayout(fixed);
    return s;
}

void setAuditKey(QAction* check) {
    check->setShortcut(QKeySequence(Qt::Key_F9));
    // The key's name is read back from the shortcut just set, so the tooltip follows if the key is
    // changed.
    check->setToolTip(QStringLiteral("审核(%1)").arg(check->shortcut().toString(QKeySequence::NativeText)));
}

HeadEdit* newFixedField(QWidget* owner, const QString& name, const QString& caption) {
    auto* f = new HeadEdit(owner);
    f->setObjectName(name);
    f->setCaption(caption);
    f->setReadOnly(true);
    return f;
}

// The layout stores positions in twips, so left, top and width are divided down to pixels before
// placing. An invisible field is still created and placed, and can be found under its "te" plus
// index name.
HeadEdit* newHeaderField(QWidget* area, const HeaderFieldDef& h) {
    auto* f = new HeadEdit(area);
    f->setObjectName(QStringLiteral("te%1").arg(h.index));
    f->index = h.index;
    f->setCaption(h.caption);
    f->fFieldName = h.fieldName;
    f->fFieldType = h.fieldType;
    f->fItemClassId = h.itemClassId;
    f->fCanNull = h.canNull;
    f->place(h.left / kTwipsPerPixel, h.top / kTwipsPerPixel, h.width / kTwipsPerPixel);
    f->setVisible(h.visible);
    return f;
}

// Call it once the fields are placed. bottom() is y + height - 1, so a field at y 30 with height
// 20 asks for 49 + 4 = 53 pixels. Invisible fields count as well, and an empty map gives a minimum
// of 0.
void fitHeaderArea(QWidget* area, const QMap<int, HeadEdit*>& fields) {
    int height = 0;
    for (HeadEdit* f : fields) height = qMax(height, f->geometry().bottom() + 4);
    area->setMinimumHeight(height);
}

QTableView* newTotalsGrid(QWidget* owner) {
    auto* totals = new QTableView(owner);
    totals->setObjectName(QStringLiteral("fps2"));
    totals->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // shown, never typed: Tab and Shift+Tab pass it by, and no keys scroll it away from the lines
    totals->setFocusPolicy(Qt::NoFocus);
    totals->horizontalHeader()->hide();
    totals->setFixedHeight(totals->verticalHeader()->defaultSectionSize() + 4);
    // The bar is hidden but still holds the scroll position, which alignTotals ties to the line
    // grid's bar.
    totals->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Scroll values are copied between the two grids as they stand, so both must count in pixels
    // for the columns to stay in line.
    totals->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The model starts with one row and no columns. Setting a width on a column that does not
    // exist does nothing, so the columns must be there before alignTotals sizes them.
    auto* model = new QStandardItemModel(1, 0, owner);
    model->setVerticalHeaderLabels({QStringLiteral("合计")});
    totals->setModel(model);
    return totals;
}

QHBoxLayout* newTotalsRow(QWidget* owner, LineGridView* grid, QTableView* totals) {
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(totals);
    auto* scrollBarGap = new QWidget(owner);
    scrollBarGap->setFixedWidth(grid->verticalScrollBar()->sizeHint().width());
    scrollBarGap->hide();
    row->addWidget(scrollBarGap);
    // A vertical range whose maximum is 0 means the lines fit and there is no bar to make room
    // for. The gap starts hidden to match that state.
    QObject::connect(grid->verticalScrollBar(), &QScrollBar::rangeChanged, scrollBarGap,
                     [scrollBarGap](int, int max) { scrollBarGap->setVisible(max > 0); });
    return row;
}

// Call it once for a pair of grids, since a second call would connect the signals again. The first
// widths are set on both grids directly because the resize connection is only made further down.
void alignTotals(LineGridView* grid, QTableView* totals, const BillLayout& layout) {
    for (const LineColumnDef& c : layout.columns) {
        grid->setColumnWidth(c.col - 1, int(c.width * kColumnUnit));
        totals->setColumnWidth(c.col - 1, int(c.width * kColumnUnit));
    }
    const int rowHeaderWidth =
        qMax(grid->verticalHeader()->sizeHint().width(), totals->verticalHeader()->sizeHint().width());
    grid->verticalHeader()->setFixedWidth(rowHeaderWidth);
    totals->verticalHeader()->setFixedWidth(rowHeaderWidth);
    QObject::connect(grid->horizontalHeader(), &QHeaderView::sectionResized, totals,
                     [totals](int i, int, int w) { totals->setColumnWidth(i, w); });
    // either one scrolled (the lines by the keyboard, the totals by a click on a total) takes the
    // other along
    QObject::connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, totals->horizontalScrollBar(),
                     &QScrollBar::setValue);
    // The two connections do not chase each other: setting a scroll bar to the value it already
    // has emits nothing.
    QObject::connect(totals->horizontalScrollBar(), &QScrollBar::valueChanged, grid->horizontalScrollBar(),
                     &QScrollBar::setValue);
}

void widenTextColumns(LineGridView* grid, const BillLayout& layout) {
    QList<int> texts;
    for (const LineColumnDef& c : layout.columns)
        if (!c.isNumeric()) texts << c.col - 1;
    kvui::widenToContents(grid, texts, kvui::kTextColumnCap);
}

// Numeric look-up columns are left out. The line grid is widened first: its resize signal
// overwrites the totals' width, so the other order would lose what the totals needed. A total
// needing 95 over a line column of 80 then sets the line column to 95.
void widenFigureColumns(LineGridView* grid, QTableView* totals, const BillLayout& layout, int rows) {
    QList<int> figures;
    for (const LineColumnDef& c : layout.columns)
        if (c.isNumeric() && !c.isLookup()) figures << c.col - 1;
    kvui::widenToContents(grid, figures, 0, rows);
    kvui::widenToContents(totals, figures);
    for (int c : figures)
        if (totals->columnWidth(c) > grid->columnWidth(c)) grid->setColumnWidth(c, totals->columnWidth(c));
}

QSize openingSize(QWidget* window, LineGridView* grid, QWidget* headerArea, const QSize& least) {
    // The row header may have been given a fixed width by alignTotals, which shows up as its
    // minimum width, so the larger of that and the hint counts. Room for the vertical bar is
    // included even while it is not shown.
    int lines = qMax(grid->verticalHeader()->minimumWidth(), grid->verticalHeader()->sizeHint().width()) +
                2 * grid->frameWidth() + grid->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (!grid->isColumnHidden(c)) lines += grid->columnWidth(c);
    int fields = 0;
    // isHidden() is asked and not isVisible(), because before the window is first shown
    // isVisible() is false for its children.
    for (const QWidget* f : headerArea->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!f->isHidden()) fields = qMax(fields, f->geometry().right() + 1);
    const QMargins m = window->layout() ? window->layout()->contentsMargins() : QMargins();
    QSize size(qMax(least.width(), qMax(lines, fields) + m.left() + m.right()), least.height());
    return size.boundedTo(kvui::screenRoom(window));
}

void showTotals(QStandardItemModel* model, const BillLayout& layout, const QMap<int, kv::Decimal>& totals) {
    for (int c = 1; c <= layout.columnCount(); ++c) {
        QString text;
        if (totals.contains(c)) {
            const LineColumnDef* d = layout.column(c);
            // A total whose column the layout does not know is written with 2 decimals.
            text = totals.value(c).toString(d ? d->decimals() : 2);
        }
        auto* item = new QStandardItem(text);
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The model takes ownership and deletes the item that was there, so this can be called
        // again after each change. Setting an item past the last column makes the model grow.
        model->setItem(0, c - 1, item);
    }
}

}  // namespace bills
