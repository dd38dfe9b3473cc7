#include "setup/designer/frmmainbillself.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "bills/framework/billlayout.h"
#include "bills/framework/window/headedit.h"
#include "common/msgbox.h"
#include "common/programwindow.h"
#include "setup/designer/designsurface.h"
#include "setup/designer/frmmainbillselfa.h"
#include "setup/designer/frmmainbillselfb.h"
#include "setup/designer/propertygrid.h"
#include "ui/twips.h"

namespace vusksetup {

namespace {

using kvui::kTwipsPerPixel;

constexpr int kLetterRows = 10;  // the grid shows nine empty rows and the column letters

int px(int twips) { return twips / kTwipsPerPixel; }

// The height at which `grid` shows its headings, every row whole and its horizontal scroll bar.
int wholeRowsHeight(QTableWidget* grid) {
    int rows = 0;
    // asked of the view as a list of items: the table keeps the question to itself
    const auto* list = static_cast<const QAbstractItemView*>(grid);
    for (int r = 0; r < grid->rowCount(); ++r)
        rows += qMax(grid->verticalHeader()->sectionSizeHint(r), list->sizeHintForRow(r));
    return rows + grid->horizontalHeader()->sizeHint().height() +
           grid->horizontalScrollBar()->sizeHint().height() + 2 * grid->frameWidth();
}

}  // namespace

QString FrmMainBillSelf::formName(bills::LayoutFamily family) {
    switch (family) {
        case bills::LayoutFamily::Stock:
            return QStringLiteral("frmMainBillSelf");
        case bills::LayoutFamily::Order:
            return QStringLiteral("frmDMainBillSelf");
        case bills::LayoutFamily::Notice:
            return QStringLiteral("frmPMainBillSelf");
        case bills::LayoutFamily::Invoice:
            return QStringLiteral("frmFPMainBillSelf");
        case bills::LayoutFamily::Money:
            return QStringLiteral("frmQMainBillSelf");
    }
    return {};
}

FrmMainBillSelf::FrmMainBillSelf(bills::LayoutFamily family, const DesignerCall& call, kv::Database* db,
                                 QWidget* parent)
    : QDialog(parent), family_(family), call_(call), db_(db) {
    setObjectName(formName(family));
    setWindowTitle(QStringLiteral("单据自定义"));
    buildUi();
    kv::makeFixedDialog(*this, QSize(px(10680), px(8010)));
    initForm();
}

FrmMainBillSelf::~FrmMainBillSelf() = default;

void FrmMainBillSelf::buildUi() {
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    auto* bar = new QMenuBar(this);
    lay->setMenuBar(bar);
    buildMenus(bar);
    lay->addWidget(buildToolbar());

    // Laid out as the bill window: the title, the number and the date, the header fields' area, the
    // line grid, and the checker and the maker at the foot.
    lay->addLayout(buildTitleRow());
    lay->addLayout(buildStandingFields());
    // the header fields have what the window leaves once the line grid shows its rows whole (money
    // bills have no lines: the whole window)
    const bool lines = family_ != bills::LayoutFamily::Money;
    lay->addWidget(buildSurface(), 1);
    lay->addLayout(buildLineGrid());
    lay->addLayout(peopleRow());
    showLines(lines);
}

// The menus' actions, with their shortcuts, under 文件 and 编辑.
void FrmMainBillSelf::buildMenus(QMenuBar* bar) {
    auto act = [this](const QString& text, const char* name, const char* key = nullptr) {
        auto* a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        if (key) a->setShortcut(QKeySequence(QLatin1String(key)));
        addAction(a);
        return a;
    };
    MenuExit = act(QStringLiteral("关闭"), "MenuExit", "Ctrl+X");
    MenuAddMainInfo = act(QStringLiteral("新增主表信息"), "MenuAddMainInfo", "Ctrl+A");
    MenuInsertBillEntry = act(QStringLiteral("新增分录信息"), "MenuInsertBillEntry");
    MenuSetupInfo = act(QStringLiteral("设置项目信息"), "MenuSetupInfo");
    MenuColBack = act(QStringLiteral("当前列前移"), "MenuColBack", "Ctrl+P");
    MenuColNext = act(QStringLiteral("当前列后移"), "MenuColNext", "Ctrl+L");
    // the hidden toolbar menu's save, the only one of its items that does something
    MenuSave = act(QStringLiteral("单据保存"), "MenuSave");
    connect(MenuExit, &QAction::triggered, this, &QDialog::reject);
    connect(MenuAddMainInfo, &QAction::triggered, this, [this] { addMainInfo(); });
    connect(MenuInsertBillEntry, &QAction::triggered, this, [this] { insertBillEntry(); });
    connect(MenuSetupInfo, &QAction::triggered, this, [this] { setupInfo(); });
    connect(MenuColBack, &QAction::triggered, this, [this] { colBack(); });
    connect(MenuColNext, &QAction::triggered, this, [this] { colNext(); });
    connect(MenuSave, &QAction::triggered, this, [this] { save(); });

    QMenu* file = bar->addMenu(QStringLiteral("文件(&F)"));
    file->setObjectName(QStringLiteral("MenuFile"));
    file->addAction(MenuExit);
    QMenu* edit = bar->addMenu(QStringLiteral("编辑(&E)"));
    edit->setObjectName(QStringLiteral("MenuEdit"));
    edit->addAction(MenuAddMainInfo);
    edit->addAction(MenuInsertBillEntry);
    MenuB01 = edit->addSeparator();
    MenuB01->setObjectName(QStringLiteral("MenuB01"));
    edit->addAction(MenuSetupInfo);
    MenuB02 = edit->addSeparator();
    MenuB02->setObjectName(QStringLiteral("MenuB02"));
    edit->addAction(MenuColBack);
    edit->addAction(MenuColNext);
}

QToolBar* FrmMainBillSelf::buildToolbar() {
    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    actSave = new QAction(QStringLiteral("保存"), this);
    actSave->setObjectName(QStringLiteral("Save"));
    actExit = new QAction(QStringLiteral("关闭"), this);
    actExit->setObjectName(QStringLiteral("Exit"));
    Toolbar1->addAction(actSave);
    Toolbar1->addSeparator();
    Toolbar1->addAction(actExit);
    connect(actSave, &QAction::triggered, this, [this] { save(); });
    connect(actExit, &QAction::triggered, this, &QDialog::reject);
    return Toolbar1;
}

QLayout* FrmMainBillSelf::buildTitleRow() {
    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont title = lblTitle->font();
    title.setFamilies({QStringLiteral("楷体_GB2312"), QStringLiteral("KaiTi"), title.family()});
    title.setPointSizeF(14.25);
    title.setBold(true);
    lblTitle->setFont(title);
    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(8, 6, 8, 0);
    titleRow->addStretch();
    titleRow->addWidget(lblTitle);
    titleRow->addStretch();
    return titleRow;
}

// The fields every bill shows: the number and the date in a row under the title, the checker and the
// maker at the foot (peopleRow).
QLayout* FrmMainBillSelf::buildStandingFields() {
    auto stand = [this](const char* name, const QString& caption, int width, bool enabled) {
        auto* h = new bills::HeadEdit(this);
        h->setObjectName(QLatin1String(name));
        h->setCaption(caption);
        h->setFixedWidth(px(width));
        h->setEnabled(enabled);
        h->edit()->installEventFilter(this);
        return h;
    };
    txtBillNo = stand("txtBillNo", QStringLiteral("编号："), 1785, false);
    tHdate = stand("tHdate", QStringLiteral("日期："), 1965, true);
    txtChecker = stand("txtChecker", QStringLiteral("审核："), 1995, false);
    txtBiller = stand("txtBiller", QStringLiteral("制单人："), 1815, false);
    auto* fixedRow = new QHBoxLayout;
    fixedRow->setContentsMargins(8, 4, 8, 4);
    fixedRow->addWidget(txtBillNo);
    fixedRow->addSpacing(16);
    fixedRow->addWidget(tHdate);
    fixedRow->addStretch();
    return fixedRow;
}

// The header fields' area: a box moved, sized or captioned there changes its field. A field stored
// further out than the area reaches is scrolled to.
QScrollArea* FrmMainBillSelf::buildSurface() {
    headerArea = new QScrollArea(this);
    headerArea->setObjectName(QStringLiteral("headerArea"));
    headerArea->setFrameShape(QFrame::NoFrame);
    headerArea->setWidgetResizable(true);
    surface = new DesignSurface;
    headerArea->setWidget(surface);
    connect(surface, &DesignSurface::geometryEdited, this, [this](FieldBox* b) {
        if (DesignHeaderField* f = headerField(b->index())) {
            f->left = b->leftTwips();
            f->top = b->topTwips();
            f->width = b->widthTwips();
        }
        bringIntoView(b);
    });
    connect(surface, &DesignSurface::captionEdited, this, [this](FieldBox* b) {
        if (DesignHeaderField* f = headerField(b->index())) f->caption = b->text();
    });
    connect(surface, &DesignSurface::doubleClicked, this,
            [this](FieldBox* b) { openHeaderDialog(b->index()); });
    return headerArea;
}

void FrmMainBillSelf::bringIntoView(FieldBox* b) {
    // the whole box, not only its text cursor
    const QPoint centre = b->geometry().center();
    headerArea->ensureVisible(centre.x(), centre.y(), b->width() / 2 + 1, b->height() / 2 + 1);
}

void FrmMainBillSelf::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (shownOnce_) return;
    shownOnce_ = true;
    // a field stored far out is in view when the window opens: the one lying furthest, with as much of
    // the rest as the area shows beside it
    FieldBox* furthest = nullptr;
    for (FieldBox* b : surface->boxes())
        if (!furthest || b->geometry().bottomRight().manhattanLength() >
                             furthest->geometry().bottomRight().manhattanLength())
            furthest = b;
    if (!furthest) return;
    // once the area has its size and its scroll bars their ranges, which its showing lays out
    QMetaObject::invokeMethod(
        this,
        [this, box = QPointer<FieldBox>(furthest)] {
            if (box) bringIntoView(box);
        },
        Qt::QueuedConnection);
}

// The line grid: a column per line field, double-clicked for its properties, its width kept as sized.
QLayout* FrmMainBillSelf::buildLineGrid() {
    fps1 = new QTableWidget(kLetterRows, 0, this);
    fps1->setObjectName(QStringLiteral("fps1"));
    fps1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fps1->setSelectionMode(QAbstractItemView::SingleSelection);
    fps1->setSelectionBehavior(QAbstractItemView::SelectItems);
    // the rows the bill window's grid starts with, numbered from its top
    QStringList rowLabels;
    for (int r = 0; r < kLetterRows; ++r) rowLabels << QString::number(r + 1);
    fps1->setVerticalHeaderLabels(rowLabels);
    // rows as high as a line of their text: the designer's size shows them all, the letters too
    fps1->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    connect(fps1, &QTableWidget::cellDoubleClicked, this, [this](int, int) {
        fps1->setFocus(Qt::MouseFocusReason);
        openLineDialog(fps1->currentColumn() + 1);
    });
    connect(fps1->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int c, int, int size) {
        if (settingWidths_ || c < 0 || c >= design_.lines.size()) return;
        design_.lines[c].width = double(size) / kvui::kColumnWidthUnit;
    });
    // the letters are the grid's last row: the grid is always high enough to show them
    fps1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    fps1->setFixedHeight(wholeRowsHeight(fps1));
    auto* gridBox = new QVBoxLayout;
    gridBox->setContentsMargins(4, 0, 4, 0);
    gridBox->addWidget(fps1);
    return gridBox;
}

QLayout* FrmMainBillSelf::peopleRow() {
    auto* people = new QHBoxLayout;
    people->setContentsMargins(8, 6, 8, 8);
    people->addWidget(txtChecker);
    people->addSpacing(16);
    people->addWidget(txtBiller);
    people->addStretch();
    return people;
}

// Money bills have no lines: neither their grid nor the commands on its columns.
void FrmMainBillSelf::showLines(bool lines) {
    fps1->setVisible(lines);
    for (QAction* a : {MenuInsertBillEntry, MenuB02, MenuColBack, MenuColNext}) {
        a->setVisible(lines);
        a->setEnabled(lines);
    }
}

void FrmMainBillSelf::initForm() {
    lblTitle->setText(call_.billName + QStringLiteral("单据自定义"));
    const bills::LayoutProfile* profile = bills::layoutProfile(call_.kind);
    if (!profile || profile->family != family_) {
        kv::msgBox(QStringLiteral("不是可以自定义格式的单据类型：%1").arg(call_.kind), QMessageBox::Critical);
        setReadOnly();
        return;
    }
    std::optional<LayoutDesign> loaded;
    QString refusal;
    const bool read = runWithDb(db_, [&](kv::Database& db) {
        LayoutEngine engine(db);
        loaded = engine.load(call_.kind, call_.viewName, call_.fieldLetter, &refusal);
    });
    if (!read || !loaded) {
        // nothing of a layout that could not be read whole may replace the stored one
        if (read) kv::msgBox(refusal, QMessageBox::Critical);
        setReadOnly();
        return;
    }
    design_ = std::move(*loaded);
    loaded_ = true;
    for (const DesignHeaderField& f : design_.header) addBox(f);
    refreshGrid();
    fps1->scrollToTop();
}

void FrmMainBillSelf::addBox(const DesignHeaderField& f) {
    surface->addBox(f.index, f.caption, f.left, f.top, f.width);
}

FieldBox* FrmMainBillSelf::box(int index) const { return surface->box(index); }

DesignHeaderField* FrmMainBillSelf::headerField(int index) {
    for (DesignHeaderField& f : design_.header)
        if (f.index == index) return &f;
    return nullptr;
}

int FrmMainBillSelf::lineColumnCount() const { return int(design_.lines.size()); }

void FrmMainBillSelf::refreshGrid() {
    settingWidths_ = true;
    const int n = lineColumnCount();
    fps1->setColumnCount(n);
    for (int c = 0; c < n; ++c) {
        const DesignLineColumn& l = design_.lines[c];
        fps1->setHorizontalHeaderItem(c, new QTableWidgetItem(l.caption));
        fps1->setColumnWidth(c, qMax(1, int(l.width * kvui::kColumnWidthUnit)));
        fps1->setItem(kLetterRows - 1, c, new QTableWidgetItem(bills::BillLayout::letters(c + 1)));
    }
    fps1->setFixedHeight(wholeRowsHeight(fps1));
    settingWidths_ = false;
}

void FrmMainBillSelf::refreshBox(int index) {
    const DesignHeaderField* f = headerField(index);
    FieldBox* b = box(index);
    if (f && b && b->text() != f->caption) b->setText(f->caption);
}

void FrmMainBillSelf::refreshColumn(int column) {
    if (column < 1 || column > lineColumnCount()) return;
    if (fps1->columnCount() != lineColumnCount()) {
        refreshGrid();
        return;
    }
    fps1->horizontalHeaderItem(column - 1)->setText(design_.lines[column - 1].caption);
}

void FrmMainBillSelf::setReadOnly() {
    readOnly_ = true;
    actSave->setEnabled(false);
    MenuSave->setEnabled(false);
    for (QAction* a : {MenuAddMainInfo, MenuInsertBillEntry, MenuColBack, MenuColNext}) a->setEnabled(false);
    surface->setLocked(true);
}

bool FrmMainBillSelf::eventFilter(QObject* o, QEvent* e) {
    // the stand-in date box takes the focus first; the menu's shortcuts still win
    if (e->type() == QEvent::ShortcutOverride && isDesignerShortcut(static_cast<QKeyEvent*>(e))) {
        e->ignore();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

bool FrmMainBillSelf::addMainInfo() {
    if (readOnly_) return false;
    if (design_.nextHeaderIndex() > bills::BillLayout::kMaxHeaderIndex) {
        kv::msgBox(QStringLiteral("表头项目最多只能有%1个!").arg(bills::BillLayout::kMaxHeaderIndex),
                   QMessageBox::Warning);
        return false;
    }
    if (kv::msgBox(QStringLiteral("确定要新增主表信息吗?"), QMessageBox::Question,
                   QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return false;
    const DesignHeaderField& f = design_.addHeaderField();
    addBox(f);
    return true;
}

bool FrmMainBillSelf::insertBillEntry() {
    if (readOnly_ || !design_.hasLines()) return false;
    if (kv::msgBox(QStringLiteral("确定要新增分录信息吗?"), QMessageBox::Question,
                   QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return false;
    if (!design_.addLineColumn()) return false;
    refreshGrid();
    return true;
}

bool FrmMainBillSelf::gridHasFocus() const {
    QWidget* fw = focusWidget();
    return fps1->isVisible() && fw && (fw == fps1 || fps1->isAncestorOf(fw));
}

void FrmMainBillSelf::setupInfo() {
    if (auto* b = qobject_cast<FieldBox*>(focusWidget())) {
        openHeaderDialog(b->index());
        return;
    }
    if (gridHasFocus()) openLineDialog(fps1->currentColumn() + 1);
}

bool FrmMainBillSelf::openHeaderDialog(int index) {
    if (!headerField(index)) return false;
    FrmMainBillSelfA dialog(*this);
    if (!dialog.setupInfo(index)) return false;
    dialog.exec();
    return true;
}

bool FrmMainBillSelf::openLineDialog(int column) {
    if (!design_.hasLines() || column < 1 || column > lineColumnCount()) return false;
    FrmMainBillSelfB dialog(*this);
    if (!dialog.setupInfo(column)) return false;
    dialog.exec();
    return true;
}

bool FrmMainBillSelf::moveColumn(int step) {
    if (readOnly_ || !design_.hasLines() || !gridHasFocus()) return false;
    const int a = fps1->currentColumn() + 1;
    if (!design_.moveLineColumn(a, step)) return false;
    refreshGrid();
    fps1->setCurrentCell(qMax(0, fps1->currentRow()), a + step - 1);
    return true;
}

bool FrmMainBillSelf::colBack() { return moveColumn(-1); }
bool FrmMainBillSelf::colNext() { return moveColumn(+1); }

bool FrmMainBillSelf::checkSelf() {
    QList<const DesignHeaderField*> order;
    for (const DesignHeaderField& f : design_.header) order << &f;
    std::sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->index < b->index; });
    for (const DesignHeaderField* f : order) {
        if (!f->caption.trimmed().isEmpty()) continue;
        kv::msgBox(LayoutEngine::missingCaptionText(), QMessageBox::Warning);
        if (FieldBox* b = box(f->index)) b->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

bool FrmMainBillSelf::save() {
    if (readOnly_ || !actSave->isEnabled()) return false;
    if (!checkSelf()) return false;
    LayoutSaveResult r;
    if (!runWithDb(db_, [&](kv::Database& db) { r = LayoutEngine(db).save(design_); })) return false;
    if (!r.ok) {
        const bool refusal = r.detail.isEmpty() && (r.headerIndex > 0 || r.lineColumn > 0);
        kv::msgBox(r.message, refusal ? QMessageBox::Warning : QMessageBox::Critical);
        if (!r.detail.isEmpty()) kv::msgBox(r.detail, QMessageBox::Critical);
        if (r.headerIndex > 0) {
            if (FieldBox* b = box(r.headerIndex)) b->setFocus(Qt::OtherFocusReason);
        } else if (r.lineColumn > 0 && r.lineColumn <= lineColumnCount()) {
            fps1->setFocus(Qt::OtherFocusReason);
            fps1->setCurrentCell(qMax(0, fps1->currentRow()), r.lineColumn - 1);
        }
        return false;
    }
    kv::msgBox(QStringLiteral("数据保存成功!"), QMessageBox::Information);
    // saved once per opening: what follows could not be saved, so it cannot be edited
    setReadOnly();
    return true;
}

}  // namespace vusksetup
