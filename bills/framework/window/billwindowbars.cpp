/*
 * Builds the bill window's widgets, fills them from the kind's layout and keeps the frozen leading
 * columns of both grids. buildUi creates the menus, toolbar, head strip, grids and status bar;
 * buildLayout needs those widgets, plus layout_, lines_ and groups_, to add the header fields and
 * connect the line model. buildMoneyFields rearranges the result for a kind without lines, so it
 * comes after both. Other methods find their actions by name through menus_ and actions_. The
 * frozen count travels between the settings file, frozenColumns_ and two overlays, and is read
 * again when the window is shown or becomes active.
 */
#include <QAction>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QShowEvent>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>

#include "bills/framework/columngroups.h"
#include "bills/framework/window/billform.h"
#include "bills/framework/window/billwindow.h"
#include "bills/framework/window/headedit.h"
#include "bills/framework/window/moneyfields.h"
#include "common/appsettings.h"
#include "common/inifile.h"
#include "common/session.h"

namespace bills {

namespace {

// The object name doubles as the command key that the toolbar's handler compares. A null action
// gives an empty key, which matches no command.
QString keyOf(QAction* a) { return a ? a->objectName() : QString(); }

}  // namespace

// The widgets are children of the window, which deletes them; the member pointers do not own them.
// The order of the calls on `root` is the order on screen: toolbar, head strip, header area,
// lines, totals, people, status bar.
void BillWindow::buildUi() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    auto* bar = new QMenuBar(this);
    root->setMenuBar(bar);
    QMenu* file = bar->addMenu(QStringLiteral("文件(&F)"));
    QMenu* edit = bar->addMenu(QStringLiteral("编辑(&E)"));
    editMenu_ = edit;
    // Adds an action and files it in menus_ under its name, which is how buildMoneyFields and the
    // focus handlers reach it later. An empty `fn` connects nothing, for callers that connect the
    // returned action themselves.
    auto menu = [&](QMenu* m, const QString& name, const QString& text, std::function<void()> fn) {
        QAction* a = m->addAction(text);
        a->setObjectName(name);
        if (fn) connect(a, &QAction::triggered, this, fn);
        menus_[name] = a;
        return a;
    };
    menu(file, QStringLiteral("MenuPreview"), QStringLiteral("打印预览"), [this] { printCommand(false); });
    menu(file, QStringLiteral("MenuPrint"), QStringLiteral("打印"), [this] { printCommand(true); });
    QAction* defaultPrinter =
        menu(file, QStringLiteral("MenuDefaultPrint"), QStringLiteral("使用默认打印机打印"), {});
    // hidden: the option is kept and stored, but 打印 always opens the print dialog
    defaultPrinter->setVisible(false);
    defaultPrinter->setCheckable(true);
    // setChecked does not emit triggered, so showing the stored option does not write it back.
    defaultPrinter->setChecked(readDefaultPrinterOption());
    connect(defaultPrinter, &QAction::triggered, this, [this](bool on) { storeDefaultPrinterOption(on); });
    menu(file, QStringLiteral("MenuDesignModle"), QStringLiteral("设计单据打印模板"),
         [this] { designTemplate(); });
    file->addSeparator();
    QAction* exit = menu(file, QStringLiteral("MenuExit"), QStringLiteral("关闭"), [this] { close(); });
    exit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    menu(edit, QStringLiteral("MenuSave"), QStringLiteral("单据保存"), [this] { save(); })->setVisible(false);
    menu(edit, QStringLiteral("MenuInsertRow"), QStringLiteral("插入行"), [this] { insertRow(); });
    menu(edit, QStringLiteral("MenuDelRow"), QStringLiteral("删除行"), [this] { deleteRow(); });
    menu(edit, QStringLiteral("MenuCopyRow"), QStringLiteral("行复制"), [this] { copyRow(); });
    edit->addSeparator();
    // The value runs opposite to the check mark: checked stores 0, unchecked stores 1. The default
    // afterSaveNew = 1 therefore stands for an unchecked 保存后新增, and copyHeader = 0 for a checked
    // 表头.
    auto option = [&](QMenu* m, const QString& name, const QString& text, int* value) {
        QAction* a = menu(m, name, text, {});
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [a, value](bool) { *value = a->isChecked() ? 0 : 1; });
        return a;
    };
    option(edit, QStringLiteral("MenuNewAfterSave"), QStringLiteral("保存后新增"), &afterSaveNew);
    QMenu* copy = edit->addMenu(QStringLiteral("单据复制"));
    option(copy, QStringLiteral("MenuBillHead"), QStringLiteral("表头"), &copyHeader);
    option(copy, QStringLiteral("MenuBillEntry"), QStringLiteral("表体"), &copyEntry);
    // kept as a setting, not offered in the menu
    option(edit, QStringLiteral("MenuItemNotice"), QStringLiteral("新增时录入相同物料提示"), &itemNotice)
        ->setVisible(false);
    menu(edit, QStringLiteral("MenuLockCols"), QStringLiteral("设置锁定列"), [this] { lockColumns(); });

    buildToolbar();
    root->addWidget(toolbar_);

    const BillHeadStrip head =
        BillHeadStrip::add(this, root, BillHeadStrip::Look::Entry, s_.kind.dateCaption);
    title_ = head.title;
    redStamp_ = head.redStamp;
    checkStamp_ = head.checkStamp;
    billNo_ = head.billNo;
    date_ = head.date;
    // The header takes the new date first, so onDateChanged already finds it there. The signal
    // also comes for a date set by code, not just for one typed.
    connect(date_, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        bill_.header().setDate(d);
        onDateChanged();
    });
    date_->installEventFilter(this);  // Enter moves on as Tab does

    headerArea_ = new QWidget(this);
    headerArea_->setObjectName(QStringLiteral("headerArea"));
    root->addWidget(headerArea_);

    grid_ = new LineGridView(this);
    grid_->setObjectName(QStringLiteral("fps1"));
    root->addWidget(grid_, 1);
    totals_ = newTotalsGrid(this);
    // The cast is unchecked: newTotalsGrid has to hand back a view on a QStandardItemModel.
    totalsModel_ = static_cast<QStandardItemModel*>(totals_->model());
    root->addLayout(newTotalsRow(this, grid_, totals_));

    auto* people = new QHBoxLayout;
    biller_ = newFixedField(this, QStringLiteral("txtBiller"), QStringLiteral("制单："));
    checker_ = newFixedField(this, QStringLiteral("txtChecker"), QStringLiteral("审核："));
    people->addWidget(biller_);
    people->addWidget(checker_);
    // checkNote_ stays null for a kind without an opinion field, which is why the loop below tests
    // each pointer.
    if (!s_.kind.auditNoteField.isEmpty()) {
        checkNote_ = newFixedField(this, QStringLiteral("txtCheckNote"), QStringLiteral("审核意见："));
        people->addWidget(checkNote_);
    }
    // shown, never typed: Tab and Enter pass them by (a click still selects their text)
    for (HeadEdit* f : {biller_, checker_, checkNote_})
        if (f) f->edit()->setFocusPolicy(Qt::ClickFocus);
    people->addStretch();
    root->addLayout(people);
    status_ = new QStatusBar(this);
    status_->setObjectName(QStringLiteral("stb1"));
    status_->showMessage(QStringLiteral("就绪："));
    root->addWidget(status_);
    resize(1000, 640);
}

void BillWindow::buildToolbar() {
    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("Toolbar1"));
    struct B {
        const char* caption;
        const char* key;
    };
    // The key becomes the action's object name, its entry in actions_ and the word the handler
    // below compares, so a key renamed here has to be renamed in all the places that look it up.
    // An entry without a key is a separator.
    static const B buttons[] = {
        {"新增", "New"},    {"复制", "Copy"},    {"保存", "Save"},      {nullptr, nullptr},
        {"审核", "Check"},  {nullptr, nullptr},  {"查看", "View"},      {nullptr, nullptr},
        {"预览", "Previ"},  {nullptr, nullptr},  {"首页", "First"},     {"后退", "Back"},
        {"前进", "Next"},   {"末页", "End"},     {nullptr, nullptr},    {"红字", "Red"},
        {"蓝字", "Blue"},   {nullptr, nullptr},  {"添加", "InsertRow"}, {"删除", "DeleteRow"},
        {nullptr, nullptr}, {"预览", "Preview"}, {"打印", "Print"},     {nullptr, nullptr},
        {"关闭", "Exit"}};
    int sep = 0;
    for (const B& b : buttons) {
        QAction* a;
        if (!b.key) {
            a = toolbar_->addSeparator();
            // Separators are numbered as they come: the one after 保存 is sep1, the one after 审核 is
            // sep2.
            a->setObjectName(QStringLiteral("sep%1").arg(++sep));
            continue;
        }
        a = toolbar_->addAction(QString::fromUtf8(b.caption));
        a->setObjectName(QLatin1String(b.key));
        actions_[a->objectName()] = a;
    }
    // the keyboard's way to the save, so that a bill is entered without the mouse
    actions_[QStringLiteral("Save")]->setShortcut(QKeySequence::Save);
    setAuditKey(actions_[QStringLiteral("Check")]);
    // The keys used here must exist in the table above: operator[] on a missing key would insert a
    // null action, and the call on it would crash.
    actions_[QStringLiteral("Red")]->setCheckable(true);
    actions_[QStringLiteral("Blue")]->setCheckable(true);
    actions_[QStringLiteral("Previ")]->setVisible(
        false);  // the second preview button of the layout stays hidden
    // One handler serves the whole toolbar. A new button needs a branch here; a key without one,
    // such as Previ, does nothing.
    connect(toolbar_, &QToolBar::actionTriggered, this, [this](QAction* a) {
        const QString k = keyOf(a);
        if (k == QLatin1String("New"))
            newBill();
        else if (k == QLatin1String("Copy"))
            copyBill();
        else if (k == QLatin1String("Save"))
            save();
        else if (k == QLatin1String("Check"))
            auditBill();
        else if (k == QLatin1String("View"))
            lookUpActiveControl();
        else if (k == QLatin1String("First") || k == QLatin1String("Back") || k == QLatin1String("Next") ||
                 k == QLatin1String("End"))
            navigate(k);
        else if (k == QLatin1String("Red"))
            setRed(true);
        else if (k == QLatin1String("Blue"))
            setRed(false);
        else if (k == QLatin1String("InsertRow"))
            insertRow();
        else if (k == QLatin1String("DeleteRow"))
            deleteRow();
        else if (k == QLatin1String("Preview"))
            printCommand(false);
        else if (k == QLatin1String("Print"))
            printCommand(true);
        else if (k == QLatin1String("Exit"))
            close();
    });
}

// Expects the finished window: it hides widgets that buildUi made and continues the tab order that
// buildLayout ended at grid_.
void BillWindow::buildMoneyFields() {
    // a bill without lines: its amount, remarks and acceptance fields take the place of the grids
    money_ = new MoneyFields(s_.kind.acceptanceDate, s_.kind.memoryCaption, this);
    auto* root = static_cast<QVBoxLayout*>(QWidget::layout());
    // Directly below the header area and with stretch 1, so the fields get the height that the
    // hidden grids give up.
    root->insertWidget(root->indexOf(headerArea_) + 1, money_, 1);
    grid_->hide();
    totals_->hide();
    // The row commands exist twice, on the toolbar and in the menu, and both have to go. 表体 among
    // the copy options goes too, since there are no lines to copy.
    for (const char* k : {"InsertRow", "DeleteRow"}) actions_[QLatin1String(k)]->setVisible(false);
    for (const char* m : {"MenuInsertRow", "MenuDelRow", "MenuCopyRow", "MenuBillEntry"})
        menus_[QLatin1String(m)]->setVisible(false);
    // after the header fields, where the lines would be
    QWidget* previous = grid_;
    // The hidden grid still has its place in the focus chain after the last header field. Chaining
    // from it puts the money fields there, and Tab passes over the grid itself.
    for (QWidget* f : money_->keyOrder()) {
        setTabOrder(previous, f);
        previous = f;
    }
}

QString BillWindow::fieldRefusal(const QString& caption) const {
    return s_.kind.refusalTextFirst ? QStringLiteral("输入不正确") + captionMessage(caption, QString())
                                    : captionMessage(caption, QStringLiteral("输入不正确"));
}

// Meant to run once: a second call would create the header fields and the overlays again.
void BillWindow::buildLayout() {
    title_->setText(s_.billCaption);
    for (const HeaderFieldDef& h : layout_.header) {
        HeadEdit* f = newHeaderField(headerArea_, h);
        f->setLookup(h.isLookup());
        connect(f, &HeadEdit::focusGained, this, [this](HeadEdit* x) { onHeadFocusGained(x); });
        connect(f, &HeadEdit::focusLost, this, [this](HeadEdit* x) { onHeadFocusLost(x); });
        // The signal asks whether to cancel the move, so the answer is turned round: false from
        // validateHeadField sets *cancel.
        connect(f, &HeadEdit::validate, this,
                [this](HeadEdit* x, bool* cancel) { *cancel = !validateHeadField(x); });
        connect(f, &HeadEdit::lookUpRequested, this, [this](HeadEdit* x) { lookUpHeadField(x); });
        // every text the field shows, typed or set, is the bill's
        connect(f->edit(), &QLineEdit::textChanged, this,
                [this, i = h.index](const QString& t) { bill_.header().setText(i, t); });
        fields_[h.index] = f;
    }
    // tab order of the layout
    QList<HeadEdit*> order = fields_.values();
    // values() comes in the order of the map's keys, the field indexes, so the list is sorted by
    // the layout's tabIndex before it is chained.
    std::sort(order.begin(), order.end(), [this](HeadEdit* a, HeadEdit* b) {
        return layout_.headerField(a->index)->tabIndex < layout_.headerField(b->index)->tabIndex;
    });
    // the date, the header fields, then the lines: Enter after the last field goes into the grid
    QWidget* previous = date_;
    for (HeadEdit* f : order) {
        setTabOrder(previous, f->edit());
        previous = f->edit();
    }
    setTabOrder(previous, grid_);
    fitHeaderArea(headerArea_, fields_);

    model_ = new LineGridModel(*lines_, this);
    grid_->setModel(model_);
    connect(model_, &LineGridModel::cellEdited, this, [this](int r, int c) { onCellEdited(r, c); });
    // leaveCell and lookUpLineCell count columns and rows from 1, as the layout does, while the
    // model's indexes count from 0. Code that passes between the two adds or takes off 1.
    grid_->leaveCell = [this](int c, int r, int nc, int nr) { return leaveCell(c, r, nc, nr); };
    grid_->lookUp = [this](int col) { lookUpLineCell(col); };
    // The totals need a column for each layout column before they are aligned and hidden column by
    // column.
    totalsModel_->setColumnCount(layout_.columnCount());
    alignTotals(grid_, totals_, layout_);
    {
        auto* overlay = new LineGridView;
        overlay->setObjectName(QStringLiteral("fps1Frozen"));
        // grid_->lookUp has to be set before this line, since the overlay takes it as it stands
        // now. The grid and its overlay are then told of each other through baseView and
        // frozenView.
        overlay->lookUp = grid_->lookUp;
        overlay->baseView = grid_;
        frozenGrid_ = new FrozenColumns(grid_, overlay);
        grid_->frozenView = overlay;
        auto* totalsOverlay = new QTableView;
        totalsOverlay->setObjectName(QStringLiteral("fps2Frozen"));
        totalsOverlay->setEditTriggers(QAbstractItemView::NoEditTriggers);
        frozenTotals_ = new FrozenColumns(totals_, totalsOverlay);
    }
    {
        // the look-up hint; a missing setting shows it
        const QString tip = kv::getAppSetting(QStringLiteral("Kvostrel"), QStringLiteral("SystemSetup"),
                                              QStringLiteral("gIsShowTip"), QStringLiteral("true"))
                                .trimmed();
        bool number = false;
        const int n = tip.toInt(&number);
        // A number decides by being zero or not: 0 hides the hint, 1 and -1 show it. Other text
        // hides it only when it reads false in any case, so an empty setting shows it.
        model_->setShowTip(number ? n != 0 : tip.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0);
    }
    // Last, because it hides columns in both grids and then syncs the overlays, so the model and
    // the overlays have to be there.
    applyColumnVisibility();
}

namespace {
// One entry for each bill kind: kind 12 is kept under Lock12, so windows of the same kind share
// their count.
QString lockKey(int kind) { return QStringLiteral("Lock%1").arg(kind); }
// The frozen-column count in the program folder's settings file.
QString readLockSetting(int kind) {
    return kv::GetIniS(kv::IniFile(kv::sessionSettingsFile()), QStringLiteral("BillMainLockCols"),
                       lockKey(kind), QStringLiteral("0"));
}
void writeLockSetting(int kind, const QString& v) {
    kv::IniFile(kv::sessionSettingsFile()).write(QStringLiteral("BillMainLockCols"), lockKey(kind), v);
}
}  // namespace

void BillWindow::storeFrozenColumns() const { writeLockSetting(s_.kind.kind, frozenColumns_); }

// The overlays exist from buildLayout on; until then the count is 0 and both views are null.
int BillWindow::frozenColumnCount() const { return frozenGrid_ ? frozenGrid_->count() : 0; }
QTableView* BillWindow::frozenGrid() const { return frozenGrid_ ? frozenGrid_->overlay() : nullptr; }
QTableView* BillWindow::frozenTotals() const { return frozenTotals_ ? frozenTotals_->overlay() : nullptr; }

// Both overlays get the same count, so that a frozen total stays under its column. They are
// created together, so testing one covers the other.
void BillWindow::applyFrozenColumns(int n) {
    if (!frozenGrid_) return;
    frozenGrid_->setCount(n);
    frozenTotals_->setCount(n);
}

// frozenColumns_ keeps the text as it was read, even when it is no usable count and nothing is
// applied.
void BillWindow::readFrozenColumns() {
    frozenColumns_ = readLockSetting(s_.kind.kind);
    bool ok = false;
    const int n = frozenColumns_.trimmed().toInt(&ok);
    // With 20 columns, 1 to 19 are applied. The upper limit leaves at least one column to scroll.
    if (ok && n >= 1 && n < layout_.columnCount()) applyFrozenColumns(n);
}

// Cancel, an empty answer, text that is no number and a count out of range all end without a
// message and leave the stored count alone. Without an askText function the command does nothing.
void BillWindow::lockColumns() {
    bool ok = false;
    const double current = frozenColumns_.trimmed().toDouble(&ok);
    // Going through a number tidies the proposal: a stored 3.0 is offered as 3, and text that is
    // no number as an empty box.
    const QString proposed = ok ? QString::number(current) : QString();
    const std::optional<QString> answer =
        askText ? askText(QStringLiteral("请输入锁定列数(整型)"), proposed) : std::nullopt;
    if (!answer) return;
    const double v = answer->trimmed().toDouble(&ok);
    if (!ok || answer->trimmed().isEmpty()) return;
    const double n = std::nearbyint(v);  // halves to even
    // Checked after rounding: with 20 columns, 19.4 becomes 19 and is taken, while 19.6 becomes 20
    // and is dropped. Unlike in readFrozenColumns, 0 is applied.
    if (n < 0 || n >= layout_.columnCount()) return;
    applyFrozenColumns(int(n));
    frozenColumns_ = QString::number(int(n));
    storeFrozenColumns();
}

// The event also comes when the window loses activation, hence the second test. Reading on return
// picks up a count that another window of this kind stored in the meantime.
void BillWindow::changeEvent(QEvent* e) {
    QDialog::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) readFrozenColumns();
}

bool BillWindow::eventFilter(QObject* o, QEvent* e) {
    if (o == date_ && e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if (isPlainEnter(k)) {
            focusNextChild();
            // True ends the key press here; passed on, Enter could also reach the dialog's default
            // button.
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void BillWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // offscreen and modal openings may never report an activation
    readFrozenColumns();
}

// Lines and totals have to hide the same columns, or the sums would stand under the wrong ones.
// `c` counts from 1, the views from 0.
void BillWindow::applyColumnVisibility() {
    for (int c = 1; c <= layout_.columnCount(); ++c) {
        const LineColumnDef* d = layout_.column(c);
        // By the layout, a column is hidden when it has no definition, is not visible or was
        // hidden by the user. groups_ is given that verdict and has the last word.
        const bool hide = groups_->hidden(c, !d || !d->visible || d->userHidden);
        grid_->setColumnHidden(c - 1, hide);
        totals_->setColumnHidden(c - 1, hide);
    }
    if (frozenGrid_) {
        frozenGrid_->sync();
        frozenTotals_->sync();
    }
}

// Called for each item accepted into a line. The grids are touched only when reveal() returns
// true.
void BillWindow::showItemKindColumns(int itemType) {
    if (groups_->reveal(itemType)) applyColumnVisibility();
}

bool BillWindow::finishedGoodsColumnsShown() const { return groups_->finishedShown(); }
bool BillWindow::rawMaterialColumnsShown() const { return groups_->rawShown(); }

}  // namespace bills
