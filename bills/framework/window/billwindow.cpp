#include "bills/framework/window/billwindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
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

#include "basedata/basedatapicker.h"
#include "basedata/basedatastore.h"
#include "basedata/otherdatapicker.h"
#include "bills/framework/batchpicker.h"
#include "bills/framework/billprint.h"
#include "bills/framework/billresultwindow.h"
#include "bills/framework/billsave.h"
#include "bills/framework/billstate.h"
#include "bills/framework/codecheck.h"
#include "bills/framework/negativestockwindow.h"
#include "bills/framework/periodlock.h"
#include "bills/framework/window/billform.h"
#include "bills/framework/window/billheader.h"
#include "bills/framework/window/columngroups.h"
#include "bills/framework/window/headedit.h"
#include "bills/framework/window/moneyfields.h"
#include "bills/framework/window/textwidths.h"
#include "common/appsettings.h"
#include "common/inifile.h"
#include "common/msgbox.h"
#include "common/rights.h"
#include "common/rows.h"
#include "common/session.h"

namespace bills {

namespace {

QString keyOf(QAction* a) { return a ? a->objectName() : QString(); }

// A header field of type 5 names a base-data row (its stored key ends in the name): it is looked up
// and picked as base data.
int lookupFieldType(int fieldType) { return fieldType == 5 ? 1 : fieldType; }

}  // namespace

BillWindow::BillWindow(LibrarySettings& s, QWidget* parent) : QDialog(parent), s_(s), bill_(s.kind) {
    setObjectName(QStringLiteral("frmMainBill"));
    buildUi();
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
    lines_ = std::make_unique<BillLines>(layout_, 20, &s_.kind);
    lines_->setEngine(engine);
    if (const int c = s_.kind.defaultTaxRate ? layout_.roleColumn(RoleTaxRate) : 0) {
        // the account set's tax rate (a percent) for lines that have none
        try {
            const kv::Decimal percent = withDb(s_, [&](kv::Database& db) {
                return kv::Decimal::parse(
                    db.scalar(QStringLiteral("SELECT fValue FROM tblSystemInfo WHERE fTypeId = 43"))
                        .toString());
            });
            lines_->setDefaultTaxRate(layout_.column(c)->type == 7 ? percent : percent / kv::Decimal(100));
        } catch (const kv::DbError& e) {
            kv::msgBox(e.text(), QMessageBox::Critical);
        }
    }
    buildLayout();
    if (isHeaderOnly(s_.kind)) buildMoneyFields();
    readOptions();
    pick = [this](int fieldType, int classId, const QString& text, bool line, QString* key, QString* code) {
        const QString uri = kv::session().connectionString;
        if (fieldType == 1) {
            kv::basedata::BaseDataPicker p;
            p.setDatabase(s_.db);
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
        QList<BatchRow> rows =
            withDb(s_, [&](kv::Database& db) { return loadBatchRows(db, itemId, warehouseId); });
        BatchPickerDialog d(rows, this);
        d.exec();
        return d.pickedBatchNo();
    };
}

BillWindow::~BillWindow() {
    // the grid's model reads the lines, which go before the child widgets
    grid_->setModel(nullptr);
    delete model_;
    model_ = nullptr;
}

QString BillWindow::optionsName() const { return QStringLiteral("frmMainBill%1").arg(s_.kind.kind); }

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

void BillWindow::writeOptions() {
    const QString app = optionsName();
    kv::saveAppSetting(app, app, QStringLiteral("AfterSaveNew"), QString::number(afterSaveNew));
    kv::saveAppSetting(app, app, QStringLiteral("CopyHeader"), QString::number(copyHeader));
    kv::saveAppSetting(app, app, QStringLiteral("CopyEntry"), QString::number(copyEntry));
    kv::saveAppSetting(app, app, QStringLiteral("ItemNotice"), QString::number(itemNotice));
}

QAction* BillWindow::menuAction(const QString& name) const { return menus_.value(name); }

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

void BillWindow::buildUi() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    auto* bar = new QMenuBar(this);
    root->setMenuBar(bar);
    QMenu* file = bar->addMenu(QStringLiteral("文件(&F)"));
    QMenu* edit = bar->addMenu(QStringLiteral("编辑(&E)"));
    editMenu_ = edit;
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
    connect(date_, &QDateEdit::dateChanged, this, [this] { onDateChanged(); });
    date_->installEventFilter(this);  // Enter moves on as Tab does

    headerArea_ = new QWidget(this);
    headerArea_->setObjectName(QStringLiteral("headerArea"));
    root->addWidget(headerArea_);

    grid_ = new LineGridView(this);
    grid_->setObjectName(QStringLiteral("fps1"));
    root->addWidget(grid_, 1);
    totals_ = newTotalsGrid(this);
    totalsModel_ = static_cast<QStandardItemModel*>(totals_->model());
    root->addLayout(newTotalsRow(this, grid_, totals_));

    auto* people = new QHBoxLayout;
    biller_ = newFixedField(this, QStringLiteral("txtBiller"), QStringLiteral("制单："));
    checker_ = newFixedField(this, QStringLiteral("txtChecker"), QStringLiteral("审核："));
    people->addWidget(biller_);
    people->addWidget(checker_);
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
    actions_[QStringLiteral("Red")]->setCheckable(true);
    actions_[QStringLiteral("Blue")]->setCheckable(true);
    actions_[QStringLiteral("Previ")]->setVisible(
        false);  // the second preview button of the layout stays hidden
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

void BillWindow::buildMoneyFields() {
    // a bill without lines: its amount, remarks and acceptance fields take the place of the grids
    money_ = new MoneyFields(s_.kind.acceptanceDate, s_.kind.memoryCaption, this);
    auto* root = static_cast<QVBoxLayout*>(QWidget::layout());
    root->insertWidget(root->indexOf(headerArea_) + 1, money_, 1);
    grid_->hide();
    totals_->hide();
    for (const char* k : {"InsertRow", "DeleteRow"}) actions_[QLatin1String(k)]->setVisible(false);
    for (const char* m : {"MenuInsertRow", "MenuDelRow", "MenuCopyRow", "MenuBillEntry"})
        menus_[QLatin1String(m)]->setVisible(false);
    // after the header fields, where the lines would be
    QWidget* previous = grid_;
    for (QWidget* f : money_->keyOrder()) {
        setTabOrder(previous, f);
        previous = f;
    }
}

QString BillWindow::fieldRefusal(const QString& caption) const {
    return s_.kind.refusalTextFirst ? QStringLiteral("输入不正确") + captionMessage(caption, QString())
                                    : captionMessage(caption, QStringLiteral("输入不正确"));
}

void BillWindow::buildLayout() {
    title_->setText(s_.billCaption);
    for (const HeaderFieldDef& h : layout_.header) {
        HeadEdit* f = newHeaderField(headerArea_, h);
        f->setLookup(h.isLookup());
        connect(f, &HeadEdit::focusGained, this, [this](HeadEdit* x) { onHeadFocusGained(x); });
        connect(f, &HeadEdit::focusLost, this, [this](HeadEdit* x) { onHeadFocusLost(x); });
        connect(f, &HeadEdit::validate, this,
                [this](HeadEdit* x, bool* cancel) { *cancel = !validateHeadField(x); });
        connect(f, &HeadEdit::lookUpRequested, this, [this](HeadEdit* x) { lookUpHeadField(x); });
        fields_[h.index] = f;
    }
    // tab order of the layout
    QList<HeadEdit*> order = fields_.values();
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
    grid_->leaveCell = [this](int c, int r, int nc, int nr) { return leaveCell(c, r, nc, nr); };
    grid_->lookUp = [this](int col) { lookUpLineCell(col); };
    totalsModel_->setColumnCount(layout_.columnCount());
    alignTotals(grid_, totals_, layout_);
    {
        auto* overlay = new LineGridView;
        overlay->setObjectName(QStringLiteral("fps1Frozen"));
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
        model_->setShowTip(number ? n != 0 : tip.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0);
    }
    applyColumnVisibility();
}

namespace {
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

int BillWindow::frozenColumnCount() const { return frozenGrid_ ? frozenGrid_->count() : 0; }
QTableView* BillWindow::frozenGrid() const { return frozenGrid_ ? frozenGrid_->overlay() : nullptr; }
QTableView* BillWindow::frozenTotals() const { return frozenTotals_ ? frozenTotals_->overlay() : nullptr; }

void BillWindow::applyFrozenColumns(int n) {
    if (!frozenGrid_) return;
    frozenGrid_->setCount(n);
    frozenTotals_->setCount(n);
}

void BillWindow::readFrozenColumns() {
    frozenColumns_ = readLockSetting(s_.kind.kind);
    bool ok = false;
    const int n = frozenColumns_.trimmed().toInt(&ok);
    if (ok && n >= 1 && n < layout_.columnCount()) applyFrozenColumns(n);
}

void BillWindow::lockColumns() {
    bool ok = false;
    const double current = frozenColumns_.trimmed().toDouble(&ok);
    const QString proposed = ok ? QString::number(current) : QString();
    const std::optional<QString> answer =
        askText ? askText(QStringLiteral("请输入锁定列数(整型)"), proposed) : std::nullopt;
    if (!answer) return;
    const double v = answer->trimmed().toDouble(&ok);
    if (!ok || answer->trimmed().isEmpty()) return;
    const double n = std::nearbyint(v);  // halves to even
    if (n < 0 || n >= layout_.columnCount()) return;
    applyFrozenColumns(int(n));
    frozenColumns_ = QString::number(int(n));
    writeLockSetting(s_.kind.kind, frozenColumns_);
}

void BillWindow::changeEvent(QEvent* e) {
    QDialog::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) readFrozenColumns();
}

bool BillWindow::eventFilter(QObject* o, QEvent* e) {
    if (o == date_ && e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if (isPlainEnter(k)) {
            focusNextChild();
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

void BillWindow::applyColumnVisibility() {
    for (int c = 1; c <= layout_.columnCount(); ++c) {
        const LineColumnDef* d = layout_.column(c);
        const bool hide = groups_->hidden(c, !d || !d->visible || d->userHidden);
        grid_->setColumnHidden(c - 1, hide);
        totals_->setColumnHidden(c - 1, hide);
    }
    if (frozenGrid_) {
        frozenGrid_->sync();
        frozenTotals_->sync();
    }
}

void BillWindow::showItemKindColumns(int itemType) {
    if (groups_->reveal(itemType)) applyColumnVisibility();
}

bool BillWindow::finishedGoodsColumnsShown() const { return groups_->finishedShown(); }
bool BillWindow::rawMaterialColumnsShown() const { return groups_->rawShown(); }

bool BillWindow::takesPurchasePrice() const {
    return s_.kind.takesPurchasePrice && kv::session().fPrice1 == 1;
}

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
    bill_.setNavigation(r.navigationIds);
    if (r.windowMode == 1) {
        bill_.startOpening();
        setWindowTitle(s_.kind.windowTitle(s_.billCaption, false));
        showBill([&](kv::Database& db) { return bill_.open(db, r.billId); }, OnReadFailure::ReadOnly);
    } else {
        setNewMode();
    }
    if (!sized_) {
        // wide enough for the lines' columns, their figures and totals included
        resize(openingSize(this, grid_, headerArea_, size()));
        sized_ = true;
    }
}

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
    loading_ = true;
    for (HeadEdit* f : fields_) {
        f->setText(QString());
        f->tag.clear();
        f->fItemId.clear();
    }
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
    grid_->setCurrentQuietly(model_->index(0, 0));
    model_->setCurrentRow(1);
    refreshTotals();
}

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

void BillWindow::updateNavigation() {
    showNavigation(true);
    const bool atFirst = bill_.atFirst(), atLast = bill_.atLast();
    actions_[QStringLiteral("First")]->setEnabled(!atFirst);
    actions_[QStringLiteral("Back")]->setEnabled(!atFirst);
    actions_[QStringLiteral("Next")]->setEnabled(!atLast);
    actions_[QStringLiteral("End")]->setEnabled(!atLast);
}

void BillWindow::setRedDisplay(bool red) {
    actions_[QStringLiteral("Red")]->setChecked(red);
    actions_[QStringLiteral("Blue")]->setChecked(!red);
    redStamp_->setVisible(red);
    model_->setRed(red);
}

void BillWindow::setRed(bool red) {
    if (!actions_[QStringLiteral("Red")]->isEnabled() || !bill_.setRed(red)) return;
    setRedDisplay(red);
}

QString BillWindow::headerFingerprint() const {
    QString s = date_->date().toString(Qt::ISODate);
    if (kv::session().isUpdateBillNo == 1) s += QChar(1) + billNo_->text().trimmed();
    for (HeadEdit* f : fields_) s += QChar(1) + (f->isLookup() ? f->fItemId.toLower() : f->text());
    if (money_) s += QChar(2) + money_->fingerprint();
    return s;
}

QString BillWindow::fingerprint() const { return headerFingerprint() + QChar(4) + lines_->fingerprint(); }

void BillWindow::takeSnapshot() { bill_.takeSnapshot(fingerprint()); }

bool BillWindow::isChanged() const { return bill_.isChanged(fingerprint()); }

void BillWindow::refreshGrid() {
    model_->reset();
    widenTextColumns(grid_, layout_);
    if (frozenGrid_ && frozenGrid_->count() > 0) frozenGrid_->sync();
    refreshTotals();
}

void BillWindow::refreshTotals() {
    showTotals(totalsModel_, layout_, lines_->totals());
    widenFigureColumns(grid_, totals_, layout_, lines_->lastDataRow());
}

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
    lines_->cellChanged(row, col);
    model_->rowChanged(row);
    refreshTotals();
}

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
        left = LineCell{};
        if (col == itemCol) lines_->clearItemDependents(row, false);
    }
    if (!rejectedText_.isEmpty() && left.text.compare(rejectedText_, Qt::CaseInsensitive) == 0) {
        rejectedText_.clear();
        return true;
    }
    if (lines_->rowCount() <= newRow + 10) model_->growTo(newRow + 11);
    if (d && d->isLookup() && !left.text.trimmed().isEmpty() && left.id.trimmed().isEmpty()) {
        try {
            const std::optional<CheckedRecord> rec = withDb(s_, [&](kv::Database& db) {
                return checkItemNumber(db, d->fieldType == 0 ? 1 : d->fieldType, d->colId, left.text,
                                       col == itemCol ? s_.kind.handItemType : 0);
            });
            if (rec) {
                if (d->colId == 3 && col == itemCol) {
                    lines_->acceptItem(row, *rec, takesPurchasePrice());
                    showItemKindColumns(rec->itemType);
                } else {
                    left = LineCell{rec->name, rec->number, QString::number(rec->id)};
                }
            } else {
                const QString typed = left.text;
                left.code.clear();
                left.id.clear();
                rejectedText_ = typed;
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

bool BillWindow::validateHeadField(HeadEdit* f) {
    if (f->fFieldType == 0) {
        foundName_.clear();
        return true;
    }
    if (f->text().trimmed().isEmpty()) {
        f->setText(QString());
        f->tag.clear();
        f->fItemId.clear();
        foundName_.clear();
        return true;
    }
    if (!f->isEnabled()) {
        foundName_.clear();
        return true;
    }
    if (f->fItemClassId == 0) return true;
    // the record the field holds, shown by its code or by its name: kept, whatever the box shows
    if (const QString name = f->storedName(); !name.isEmpty() && storedId(f->fItemId)) {
        const QString shown = f->text().trimmed();
        if (shown == name || shown == storedCode(f->fItemId)) {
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
            f->fItemId = makeStored(rec->id, f->fFieldType == 5 ? rec->name : rec->number);
            f->setStoredName(rec->name);
            foundName_ = rec->name;
            return true;
        }
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text(), QMessageBox::Critical);
    }
    kv::msgBox(fieldRefusal(f->caption()), QMessageBox::Warning);
    f->edit()->selectAll();
    f->fItemId.clear();
    foundName_.clear();
    return false;
}

void BillWindow::onHeadFocusGained(HeadEdit* f) {
    if (!f->isLookup()) return;
    const QString code = storedCode(f->fItemId);
    if (!code.isEmpty() || f->fItemId.contains(kStoredSeparator)) f->setText(code);
    f->edit()->selectAll();
    actions_[QStringLiteral("View")]->setEnabled(true);
    for (const char* k : {"InsertRow", "DeleteRow"}) actions_[QLatin1String(k)]->setEnabled(false);
    for (const char* m : {"MenuInsertRow", "MenuDelRow", "MenuCopyRow"})
        menus_[QLatin1String(m)]->setEnabled(false);
}

void BillWindow::onHeadFocusLost(HeadEdit* f) {
    if (f->isEnabled() && f->isLookup()) f->setText(foundName_);
    if (!readOnly_) {
        for (const char* k : {"InsertRow", "DeleteRow"}) actions_[QLatin1String(k)]->setEnabled(true);
        for (const char* m : {"MenuInsertRow", "MenuDelRow", "MenuCopyRow"})
            menus_[QLatin1String(m)]->setEnabled(true);
    }
}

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
            search = storedCode(f->fItemId);
            if (f->fFieldType == 5)  // its stored value ends in the name
                search = withDb(s_, [&](kv::Database& db) {
                             return db
                                 .scalar(QStringLiteral("SELECT fNumber FROM tblItem WHERE fitemid = ?"),
                                         {qlonglong(storedId(f->fItemId).value_or(0))})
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
    f->fItemId = key.contains(kStoredSeparator) ? key : makeStored(key.toLongLong(), code);
    f->setText(code);
    f->tag = code;
}

QString BillWindow::warehouseStored() const {
    if (s_.kind.batchWarehouseField.isEmpty()) return {};
    for (HeadEdit* f : fields_)
        if (f->fFieldName.compare(s_.kind.batchWarehouseField, Qt::CaseInsensitive) == 0) return f->fItemId;
    return {};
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
            const std::optional<qint64> stock = storedId(warehouseStored());
            kv::saveAppSetting(QStringLiteral("Kvostrel"), QStringLiteral("SystemSetup"),
                               QStringLiteral("intBillStock"),
                               stock ? QString::number(*stock) : QStringLiteral("0"));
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
                const std::optional<CheckedRecord> rec =
                    code.isEmpty() ? std::nullopt : checkItemNumber(db, 1, 3, code, s_.kind.handItemType);
                if (!rec) {
                    ++skipped;  // deleted or locked since it was picked
                    continue;
                }
                const int r = r0 + n;
                if (n > 0) lines_->insertRow(r);
                lines_->acceptItem(r, *rec, takesPurchasePrice());
                const int qtyCol = layout_.roleColumn(rec->itemType == 1 ? RoleBoxes : RoleQuantity);
                if (qtyCol && s_.kind.linesNeedMeasure) lines_->cell(r, qtyCol).text = in.qty.toString();
                if (const int priceCol =
                        s_.kind.pricesPickedItemsByStock ? layout_.roleColumn(RoleUnitPrice) : 0)
                    if (const std::optional<kv::Decimal> price = stockPricePerArea(db, rec->id))
                        lines_->cell(r, priceCol).text = price->toString();
                lines_->recompute(r);
                showItemKindColumns(rec->itemType);
                ++n;
            }
        });
    } catch (const kv::DbError& e) {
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
    grid_->setCurrentQuietly(model_->index(qMin(r, lines_->rowCount()) - 1, 0));
    model_->setCurrentRow(r);
}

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

void BillWindow::onDateChanged() {
    if (loading_) return;
    try {
        const QString no = withDb(s_, [&](kv::Database& db) {
            return bill_.numberOn(db, date_->date(), kv::session().isAddDelNumber == 1);
        });
        billNo_->setText(no);
    } catch (const kv::DbError&) {
        billNo_->setText(QString());
    }
}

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
    if (copyHeader == 1)
        for (HeadEdit* f : fields_) {
            f->setText(QString());
            f->tag.clear();
            f->fItemId.clear();
        }
    if (copyEntry == 1) lines_->clear();
    showNavigation(false);
    setBillEditable(true);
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
    setRedDisplay(bill_.isRed());
    setWindowTitle(s_.kind.windowTitle(s_.billCaption, true));
    billNo_->setReadOnly(kv::session().isUpdateBillNo != 1);
    onDateChanged();
    refreshGrid();
    bill_.dropSnapshot();
}

void BillWindow::navigate(const QString& key) {
    if (bill_.navigationIds().isEmpty() || bill_.isNew()) return;
    if (!askToSave()) return;
    // the window moves to that bill only once it was read whole; otherwise it stays on the one shown
    showBill([&](kv::Database& db) { return bill_.browse(db, key); }, OnReadFailure::KeepShown);
}

namespace {

QVariant storedValue(const QMap<QString, QVariant>& row, const QString& name) {
    return row.value(name.toLower());
}

}  // namespace

void BillWindow::showStoredHeader(const QMap<QString, QVariant>& first) {
    auto text = [&](const QString& name) {
        const QVariant v = storedValue(first, name);
        return v.isNull() ? QString() : v.toString().trimmed();
    };
    billNo_->setText(text(QStringLiteral("fbillno")));
    for (HeadEdit* f : fields_) {
        if (f->fFieldName.isEmpty()) continue;
        if (f->fFieldType == 0) {
            f->setText(text(f->fFieldName));
        } else if (f->fItemClassId != 0) {
            const QString id = text(f->fFieldName);
            if (id.isEmpty() || id == QLatin1String("0")) {
                f->setText(QString());
                f->fItemId.clear();
            } else {
                f->setText(text(f->fFieldName + QStringLiteral("Name")));
                f->fItemId = id + kStoredSeparator +
                             text(f->fFieldName +
                                  (f->fFieldType == 5 ? QStringLiteral("Name") : QStringLiteral("Number")));
                f->setStoredName(f->text());
            }
        }
        f->tag.clear();
    }
    biller_->setText(text(QStringLiteral("fOperatorName")));
    biller_->fItemId = text(QStringLiteral("fOperator"));
    checker_->setText(text(QStringLiteral("fCheckerName")));
    checker_->fItemId =
        text(QStringLiteral("fchecker")) == QLatin1String("0") ? QString() : text(QStringLiteral("fchecker"));
    if (checkNote_) checkNote_->setText(text(s_.kind.auditNoteField));
    date_->setDate(kv::dateFromDb(storedValue(first, QStringLiteral("fdate"))));
    if (money_) money_->load([&](const QString& name) { return storedValue(first, name); });
}

bool BillWindow::loadBill() {
    const qint64 id = bill_.id();
    return showBill([&](kv::Database& db) { return bill_.open(db, id, bill_.reached()); },
                    OnReadFailure::ReadOnly);
}

std::optional<QList<StoredRow>> BillWindow::readBill(const StoredRead& read) {
    try {
        std::optional<QList<StoredRow>> rows = withDb(s_, read);
        if (!rows) kv::msgBox(QStringLiteral("数据读取错误!"), QMessageBox::Critical);
        return rows;
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text(), QMessageBox::Critical);
        return std::nullopt;
    }
}

bool BillWindow::showBill(const StoredRead& read, OnReadFailure onFailure) {
    if (!kv::isPlainIdentifier(s_.kind.view)) return false;
    const std::optional<QList<StoredRow>> got = readBill(read);
    if (!got) {
        if (onFailure == OnReadFailure::ReadOnly) {
            // what the window shows is not the stored bill: nothing of it may be saved over that bill
            setBillEditable(false);
            toolbar_->hide();
        }
        return false;
    }
    const QList<StoredRow>& rows = *got;
    loading_ = true;
    const StoredRow& first = rows.first();
    showStoredHeader(first);

    lines_->clear();
    lines_->setRowCount(qMax(20, int(rows.size()) + 10));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QMap<QString, QVariant>& row = rows[i];
        lines_->loadLine(int(i) + 1, [&](const QString& name) { return storedValue(row, name); });
        showItemKindColumns(lines_->itemKind(int(i) + 1));
    }
    updateNavigation();
    // a bill opened for change needs the change right; without it it is shown read-only, and so is a
    // void bill, which no save could change
    const bool editable = !bill_.isAudited() && !bill_.isVoided() && hasRight("02", false);
    setBillEditable(editable);
    checkStamp_->setVisible(bill_.isAudited());
    setRedDisplay(bill_.isRed());
    actions_[QStringLiteral("Red")]->setEnabled(false);
    actions_[QStringLiteral("Blue")]->setEnabled(false);
    billNo_->setReadOnly(!(kv::session().isUpdateBillNo == 1 && editable));
    toolbar_->show();
    loading_ = false;
    refreshGrid();
    grid_->setCurrentQuietly(model_->index(0, 0));
    model_->setCurrentRow(1);
    rejectedText_.clear();
    takeSnapshot();
    return true;
}

BillWindow::Saved BillWindow::saveBill(bool isNew) {
    if (!maySave(isNew)) return Saved::Nothing;
    bool foundStored = false;
    if (isNew && bill_.outcomeLost()) {
        const bool mayChange = hasRight("02", false);
        EditedBill::AfterLostOutcome next;
        try {
            next = withDb(
                s_, [&](kv::Database& db) { return bill_.settleLostOutcome(db, fingerprint(), mayChange); });
        } catch (const kv::DbError& e) {
            kv::msgBox(e.text(), QMessageBox::Warning);
            return Saved::Nothing;
        }
        switch (next) {
            case EditedBill::AfterLostOutcome::None:
                break;
            case EditedBill::AfterLostOutcome::SaveNew:
                lines_->setLineIds({});  // nothing was stored: they are new lines again
                break;
            case EditedBill::AfterLostOutcome::AlreadySaved:
                setModifyMode();
                return Saved::NewBill;
            case EditedBill::AfterLostOutcome::NotSaved:
                setModifyMode();
                kv::msgBox(QStringLiteral("该单据在连接断开前已经保存,本次修改没有保存,请查看单据!"),
                           QMessageBox::Warning);
                return Saved::Nothing;
            case EditedBill::AfterLostOutcome::SaveChange:
                changeStoredBill();
                isNew = false;
                foundStored = true;
                break;
        }
    }
    QList<HeaderValue> values;
    QList<HeadEdit*> order;
    for (HeadEdit* f : fields_) {
        const HeaderFieldDef* def = layout_.headerField(f->index);
        values << HeaderValue{def ? *def : HeaderFieldDef{}, f->text(), f->fItemId};
        order << f;
    }
    if (!billComplete(isNew, values, order)) return Saved::Nothing;
    BillHeaderInput header;
    QList<BillLineInput> lines;
    if (!composeSaveInput(values, order, &header, &lines)) return Saved::Nothing;
    const std::optional<SaveResult> r = runSave(isNew, header, lines);
    if (!r) return Saved::Nothing;
    takeSavedBill(*r);
    // shown as stored, its header's biller and audit with it
    if (foundStored) setModifyMode();
    return isNew ? Saved::NewBill : Saved::Change;
}

bool BillWindow::periodRefused() {
    const QDate periodStart = QDate::fromString(s_.periodStartDate, Qt::ISODate);
    if (s_.kind.periodBound && periodStart.isValid() && periodStart > date_->date()) {
        kv::msgBox(QStringLiteral("不能保存以前期间的单据!"), QMessageBox::Warning);
        return true;
    }
    return false;
}

bool BillWindow::maySave(bool isNew) {
    // the amount first, on every way to a save (the changed question's included)
    if (money_)
        if (const QString why = money_->check(); !why.isEmpty()) {
            kv::msgBox(why, QMessageBox::Warning);
            return false;
        }
    if (!hasRight(isNew ? "01" : "02", true)) return false;
    return !(isNew && periodRefused());
}

bool BillWindow::billComplete(bool isNew, const QList<HeaderValue>& values, const QList<HeadEdit*>& order) {
    if (const int i = firstEmptyRequired(values); i >= 0) {
        kv::msgBox(captionMessage(order[i]->caption(), QStringLiteral("不能为空")), QMessageBox::Warning);
        order[i]->edit()->setFocus();
        return false;
    }
    if (!money_ && lines_->itemRowCount() == 0) {
        kv::msgBox(QStringLiteral("请录入明细!"), QMessageBox::Warning);
        return false;
    }
    if (const int r = money_ || !s_.kind.linesNeedMeasure ? 0 : lines_->firstLineWithoutQuantity()) {
        kv::msgBox(BillLines::noQuantityText(r), QMessageBox::Warning);
        grid_->setCurrentQuietly(model_->index(r - 1, qMax(layout_.roleColumn(RoleBoxes), 1) - 1));
        return false;
    }
    if (const int r = money_ ? 0 : lines_->firstLineTaxBelowZero()) {
        kv::msgBox(lines_->taxBelowZeroText(r), QMessageBox::Warning);
        grid_->setCurrentQuietly(model_->index(r - 1, qMax(layout_.roleColumn(RoleTaxPrice), 1) - 1));
        return false;
    }
    // a new bill with the same item on two lines: a notice only (two batches of one item are
    // ordinary); the option turns it off
    if (isNew && itemNotice == 0 && !money_) {
        if (const auto pair = lines_->sameItem()) {
            const int itemCol = layout_.roleColumn(RoleItem);
            kv::msgBox(BillLines::sameItemText(lines_->text(pair->first, itemCol).trimmed(), pair->first,
                                               pair->second),
                       QMessageBox::Warning);
        }
    }
    if (kv::session().isUpdateBillNo == 1 && billNo_->text().trimmed().isEmpty()) {
        kv::msgBox(QStringLiteral("请输入单据编号!"), QMessageBox::Warning);
        return false;
    }
    if (!checkTextWidths(values, order)) return false;
    return !(!isNew && periodRefused());
}

bool BillWindow::composeSaveInput(const QList<HeaderValue>& values, const QList<HeadEdit*>& order,
                                  BillHeaderInput* header, QList<BillLineInput>* lines) {
    int bad = -1;
    if (!buildHeaderInput(values, date_->date(), bill_.isRed(), billNo_->text(), header, &bad)) {
        kv::msgBox(fieldRefusal(order[bad]->caption()), QMessageBox::Warning);
        order[bad]->edit()->setFocus();
        return false;
    }
    if (money_) header->fields << money_->columns();
    QString error;
    int errorRow = 0;
    if (!money_) *lines = lines_->lineInputs(bill_.isRed(), &error, &errorRow);
    if (!error.isEmpty()) {
        kv::msgBox(error, QMessageBox::Critical);
        return false;
    }
    return true;
}

std::optional<SaveResult> BillWindow::runSave(bool isNew, const BillHeaderInput& header,
                                              const QList<BillLineInput>& lines) {
    const kv::Session& session = kv::session();
    SaveContext ctx;
    ctx.userId = session.userId;
    ctx.typedNumbers = session.isUpdateBillNo == 1;
    ctx.reuseFreedNumbers = session.isAddDelNumber == 1;
    auto run = [&](bool confirmed) {
        return withDb(s_, [&](kv::Database& db) { return bill_.save(db, ctx, header, lines, confirmed); });
    };
    SaveResult r;
    try {
        // negative stock: nothing was written; the lines are listed with no transaction open, and
        // 继续 saves again
        const std::optional<SaveResult> done = runConfirmingNegativeStock(run, this);
        if (!done) return std::nullopt;
        r = *done;
    } catch (const kv::DbError& e) {
        r.ok = false;
        r.message = e.text();
    }
    if (!r.ok) {
        if (isNew && r.outcomeUnknown) keepUnknownOutcome(r);
        kv::msgBox(r.message, QMessageBox::Warning);
        return std::nullopt;
    }
    return r;
}

void BillWindow::takeSavedBill(const SaveResult& r) {
    billNo_->setText(r.billNo);
    try {
        const QList<qint64> ids = withDb(s_, [&](kv::Database& db) { return bill_.readSavedLines(db); });
        if (!money_) lines_->setLineIds(ids);
    } catch (const kv::DbError&) {
    }
}

void BillWindow::keepUnknownOutcome(const SaveResult& r) {
    // the lines the save sent carry the ids it gave them, which the stored lines have if it was stored
    lines_->setLineIds(r.lineIds);
    bill_.keepLostOutcome(r, fingerprint(), date_->date());
}

void BillWindow::changeStoredBill() {
    setWindowTitle(s_.kind.windowTitle(s_.billCaption, false));
    actions_[QStringLiteral("Red")]->setEnabled(false);
    actions_[QStringLiteral("Blue")]->setEnabled(false);
    if (kv::session().isUpdateBillNo != 1) onDateChanged();  // the number a change on this date keeps
}

bool BillWindow::checkTextWidths(const QList<HeaderValue>& values, const QList<HeadEdit*>& fields) {
    if (kv::session().isUpdateBillNo == 1) {
        const int w = textWidth(headerWidths_, QStringLiteral("fbillno"));
        if (w > 0 && textLength(billNo_->text().trimmed()) > w) {
            kv::msgBox(tooLongText(captionMessage(billNo_->caption(), QString()), w), QMessageBox::Warning);
            billNo_->edit()->setFocus();
            return false;
        }
    }
    int width = 0;
    if (const int i = firstTooLong(values, headerWidths_, &width); i >= 0) {
        kv::msgBox(tooLongText(captionMessage(fields[i]->caption(), QString()), width), QMessageBox::Warning);
        fields[i]->edit()->setFocus();
        return false;
    }
    if (money_)
        if (const QString why = money_->checkWidths(headerWidths_); !why.isEmpty()) {
            kv::msgBox(why, QMessageBox::Warning);
            return false;
        }
    if (const std::optional<BillLines::TooLongCell> c = lines_->firstTooLong(lineWidths_)) {
        kv::msgBox(lines_->tooLongCellText(*c), QMessageBox::Warning);
        grid_->setFocus();
        grid_->setCurrentQuietly(model_->index(c->row - 1, c->col - 1));
        model_->setCurrentRow(c->row);
        return false;
    }
    return true;
}

bool BillWindow::save() {
    canClose_ = true;
    saveSucceeded_ = false;
    if (!commitActiveHeadField()) return false;
    if (grid_->currentIndex().isValid() && !readOnly_ && !commitActiveCell()) return false;
    if (readOnly_) {
        // a bill shown read-only says why it cannot be saved, in the order the save checks it
        if (!bill_.isNew() && bill_.isAudited())
            kv::msgBox(BillSaveService::auditedText(), QMessageBox::Warning);
        else if (!bill_.isNew() && bill_.isVoided())
            kv::msgBox(BillSaveService::voidedText(), QMessageBox::Warning);
        else
            hasRight("02", true);
        return false;
    }
    status_->showMessage(QStringLiteral("正在保存单据信息，请稍候..."));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool isNew = bill_.isNew();
    const Saved saved = saveBill(isNew);
    QApplication::restoreOverrideCursor();
    status_->showMessage(QStringLiteral("就绪："));
    if (saved == Saved::Nothing) return false;
    kv::msgBox(saved == Saved::NewBill ? QStringLiteral("数据保存成功！") : QStringLiteral("数据修改成功！"),
               QMessageBox::Information);
    saveSucceeded_ = true;
    if (afterSaveNew != 0) {
        setWindowTitle(s_.kind.windowTitle(s_.billCaption, false));
        actions_[QStringLiteral("Red")]->setEnabled(false);
        actions_[QStringLiteral("Blue")]->setEnabled(false);
        refreshGrid();
        takeSnapshot();
    } else {
        setNewMode();
    }
    return true;
}

void BillWindow::auditBill() {
    if (bill_.isNew() || bill_.id() <= 0) {
        kv::msgBox(QStringLiteral("请先保存单据!"), QMessageBox::Warning);
        return;
    }
    if (!hasRight("04", true)) return;
    if (isChanged() && !askToSave()) return;
    // asked before the audit's transaction, which no answer keeps waiting; Cancel audits with none
    const QString note = s_.kind.auditNoteField.isEmpty() ? QString() : askAuditNote().value_or(QString());
    OpResult r;
    try {
        r = withDb(s_, [&](kv::Database& db) { return bill_.audit(db, kv::session().userId, note); });
    } catch (const kv::DbError& e) {
        r.message = e.text();
    }
    if (!r.ok) {
        kv::msgBox(r.message, QMessageBox::Warning);
        return;
    }
    kv::msgBox(BillStateService::successText(BillOp::Audit), QMessageBox::Information);
    loadBill();
}

void BillWindow::closeEvent(QCloseEvent* e) {
    if (!readOnly_ && grid_->currentIndex().isValid() && !commitActiveCell()) {
        e->ignore();
        return;
    }
    if (!askToSave()) {
        e->ignore();
        return;
    }
    writeOptions();
    writeLockSetting(s_.kind.kind, frozenColumns_);
    closing_ = true;
    QDialog::reject();
    closing_ = false;
    e->accept();
}

void BillWindow::reject() {
    if (closing_)
        QDialog::reject();
    else
        close();
}

}  // namespace bills
