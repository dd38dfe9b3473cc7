/*
 * Builds and runs the dialog that edits the line columns of the owner window's design, one at a
 * time. setupInfo loads a column into the grid and shows the rows that suit its look-up kind and
 * data type, while pick adjusts those rows as the user changes either of them. saveSelfItem writes
 * the rows, hidden ones included, back into the design in memory and has the owner refresh the
 * column. The stepping methods go through setupInfo, which moves column_ only after the class
 * lists could be read.
 */
#include "setup/designer/frmmainbillselfb.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QVBoxLayout>

#include "common/msgbox.h"
#include "common/programwindow.h"
#include "setup/designer/frmmainbillself.h"
#include "setup/designer/propertygrid.h"
#include "ui/twips.h"

namespace vusksetup {

namespace {

// Position and code are the same number here, which pick depends on: it treats position 1 as 核算项目
// and position 2 as 基础资料.
const QList<QPair<QString, QString>>& kinds() {
    static const QList<QPair<QString, QString>> k = {{QStringLiteral("无"), QStringLiteral("0")},
                                                     {QStringLiteral("核算项目"), QStringLiteral("1")},
                                                     {QStringLiteral("基础资料"), QStringLiteral("2")}};
    return k;
}

// The codes skip from 3 to 6, so position and code differ: 日期 is at position 3 but has code 6.
// Tests on the type therefore have to use code(rType), not the position.
const QList<QPair<QString, QString>>& types() {
    static const QList<QPair<QString, QString>> t = {{QStringLiteral("整型"), QStringLiteral("1")},
                                                     {QStringLiteral("浮点数"), QStringLiteral("2")},
                                                     {QStringLiteral("文本"), QStringLiteral("3")},
                                                     {QStringLiteral("日期"), QStringLiteral("6")},
                                                     {QStringLiteral("百分比"), QStringLiteral("7")}};
    return t;
}

// Reduces a stored number to the two states of a check box: 1 is ticked, and another value such as
// 2 shows unticked and is saved back as 0.
QString flag(int v) { return v == 1 ? QStringLiteral("1") : QStringLiteral("0"); }

// Roles 1 to 20 count as framework columns; 0, negative numbers and 21 upwards do not.
bool isRoleColumn(int role) { return role > 0 && role <= 20; }

}  // namespace

FrmMainBillSelfB::FrmMainBillSelfB(FrmMainBillSelf& owner) : QDialog(&owner), owner_(owner) {
    setObjectName(FrmMainBillSelf::formName(owner.family()) + u'B');
    setWindowTitle(QStringLiteral("单据自定义(分录)"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QMenuBar(this);
    lay->setMenuBar(bar);
    auto act = [this](const QString& text, const char* name, const char* key = nullptr) {
        auto* a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        if (key) a->setShortcut(QKeySequence(QLatin1String(key)));
        addAction(a);
        return a;
    };
    MenuFileClose = act(QStringLiteral("关闭"), "MenuFileClose", "Ctrl+X");
    MenuEditNext = act(QStringLiteral("后一个"), "MenuEditNext", "Ctrl+N");
    MenuEditBack = act(QStringLiteral("前一个"), "MenuEditBack");
    MenuLast = act(QStringLiteral("最后一个"), "MenuLast", "Ctrl+E");
    MenuFirst = act(QStringLiteral("最前一个"), "MenuFirst");
    QMenu* file = bar->addMenu(QStringLiteral("文件(&F)"));
    file->setObjectName(QStringLiteral("MenuFile"));
    file->addAction(MenuFileClose);
    QMenu* edit = bar->addMenu(QStringLiteral("编辑(&E)"));
    edit->setObjectName(QStringLiteral("MenuEdit"));
    edit->addActions({MenuEditNext, MenuEditBack, MenuLast, MenuFirst});
    connect(MenuFileClose, &QAction::triggered, this, &QDialog::reject);
    connect(MenuEditNext, &QAction::triggered, this, [this] { next(); });
    connect(MenuEditBack, &QAction::triggered, this, [this] { back(); });
    connect(MenuLast, &QAction::triggered, this, [this] { last(); });
    connect(MenuFirst, &QAction::triggered, this, [this] { first(); });

    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    // A button given a menu action triggers that action, so toolbar, menu and shortcut run the
    // same step. Save and Exit pass nullptr and get their own connections below.
    auto button = [this](const QString& text, const char* key, QAction* same) {
        auto* a = Toolbar1->addAction(text);
        a->setObjectName(QLatin1String(key));
        if (same) connect(a, &QAction::triggered, same, &QAction::trigger);
        return a;
    };
    actSave = button(QStringLiteral("保存"), "Save", nullptr);
    button(QStringLiteral("前进"), "Next", MenuEditNext);
    button(QStringLiteral("后退"), "Back", MenuEditBack);
    button(QStringLiteral("首页"), "First", MenuFirst);
    button(QStringLiteral("末页"), "End", MenuLast);
    actExit = button(QStringLiteral("关闭"), "Exit", nullptr);
    connect(actSave, &QAction::triggered, this, [this] { saveSelfItem(); });
    connect(actExit, &QAction::triggered, this, &QDialog::reject);
    lay->addWidget(Toolbar1);

    // The order of these calls fixes the row numbers and has to match enum Row: 数据类型 is the sixth
    // call and rType is 6, 系统类别ID is the last and rRole is 18. A row inserted in one place only
    // would shift the later values into the wrong fields.
    fps1 = new PropertyGrid(this);
    fps1->setObjectName(QStringLiteral("fps1"));
    fps1->addText(QStringLiteral("标题"));
    fps1->addText(QStringLiteral("字段名"), true);
    fps1->addChoice(QStringLiteral("类别"));
    fps1->addChoice(QStringLiteral("核算项目"));
    fps1->addChoice(QStringLiteral("基础资料"));
    fps1->addChoice(QStringLiteral("数据类型"));
    fps1->addNumber(QStringLiteral("小数点位数"), 0, 6);
    fps1->addCheck(QStringLiteral("是否多行"), QStringLiteral("是"));
    fps1->addText(QStringLiteral("公式"));
    fps1->addCheck(QStringLiteral("是否参加合计"), QStringLiteral("是"));
    fps1->addCheck(QStringLiteral("红字时是否改变符号"), QStringLiteral("改变"));
    fps1->addCheck(QStringLiteral("能否为空"), QStringLiteral("能"));
    fps1->addNumber(QStringLiteral("所在的列"), 0, 100);
    fps1->addCheck(QStringLiteral("是否锁住"), QStringLiteral("是"));
    fps1->addCheck(QStringLiteral("是否插入到表中"), QStringLiteral("是"));
    fps1->addCheck(QStringLiteral("是否可见"), QStringLiteral("是"));
    fps1->addText(QStringLiteral("系统类别"));
    fps1->addText(QStringLiteral("系统类别ID"));
    fps1->picked = [this](int row, int position) { pick(row, position); };
    lay->addWidget(fps1, 1);
    kv::makeFixedDialog(*this, QSize(9045 / kvui::kTwipsPerPixel, 5685 / kvui::kTwipsPerPixel));
}

// Works on hidden rows as well: a text or number row then holds "0" and a check box is cleared.
// pick needs this because saveSelfItem reads rows whether they are shown or not.
void FrmMainBillSelfB::setZero(std::initializer_list<int> rows) {
    for (int r : rows) fps1->setValue(r, QStringLiteral("0"));
}

void FrmMainBillSelfB::showRows(std::initializer_list<int> rows, bool shown) {
    for (int r : rows) fps1->showRow(r, shown);
}

bool FrmMainBillSelfB::setupInfo(int column) {
    // Columns count from 1 while the design's list counts from 0, so this check also guards the
    // index column - 1 below.
    if (column < 1 || column > owner_.lineColumnCount()) return false;
    // the lists first: a fill that fails leaves the dialog on the column it showed
    ClassLists classes;
    if (!runWithDb(owner_.fixedDb(), [&](kv::Database& db) { classes = readClassLists(db); })) return false;

    const DesignLineColumn& c = owner_.design().lines[column - 1];
    column_ = column;
    // Kept for saveSelfItem, which falls back on them when a list has no entry for the stored
    // code.
    storedKind_ = c.lookupKind;
    storedClass_ = c.classId;
    storedType_ = c.dataType;
    fps1->setValue(rCaption, c.caption);
    fps1->setValue(rFieldName, c.fieldName);
    fps1->setEntries(rKind, kinds());
    fps1->chooseCode(rKind, QString::number(c.lookupKind));
    fps1->setEntries(rAccounting, classes.accounting);
    fps1->setEntries(rBaseData, classes.baseData);
    fps1->showRow(rAccounting, c.lookupKind == 1);
    fps1->showRow(rBaseData, c.lookupKind == 2);
    // Only the list that belongs to the kind gets a selection; the other stays without one after
    // setEntries.
    if (c.lookupKind == 1) fps1->chooseCode(rAccounting, QString::number(c.classId));
    if (c.lookupKind == 2) fps1->chooseCode(rBaseData, QString::number(c.classId));
    fps1->setEntries(rType, types());
    fps1->chooseCode(rType, QString::number(c.dataType));
    fps1->setValue(rDecimals, QString::number(c.numberDec));
    fps1->setValue(rMultiRows, flag(c.multiRows));
    fps1->setValue(rFormula, c.formula);
    fps1->setValue(rSum, flag(c.isSum));
    fps1->setValue(rRed, flag(c.isRed));
    fps1->setValue(rCanNull, flag(c.canNull));
    fps1->setValue(rStoredCol, QString::number(c.storedCol));
    fps1->setValue(rLock, flag(c.isLock));
    fps1->setValue(rInsert, flag(c.isInsert));
    fps1->setValue(rVisible, flag(c.isVisible));
    fps1->setValue(rSystemType, QString::number(c.systemType));
    fps1->setValue(rRole, QString::number(c.role));
    // a framework column keeps its role, its marker and whether it is stored
    const bool role = isRoleColumn(c.role);
    // Set for both outcomes, because the same rows serve every column: stepping from a framework
    // column to a user column has to lift the locks again.
    for (int r : {int(rSystemType), int(rRole), int(rInsert)}) fps1->setLocked(r, role);

    // All dependent rows are shown first and then hidden by kind and type, since the previous
    // column may have left some hidden. Example: after a date column (type 6) a column of type 2
    // gets its decimals, formula and total rows back and loses only 是否多行.
    fps1->showRow(rType, true);
    showRows({rDecimals, rMultiRows, rFormula, rSum, rRed}, true);
    if (c.lookupKind == 1 || c.lookupKind == 2 || c.dataType == 6)
        showRows({rDecimals, rMultiRows, rFormula, rSum, rRed}, false);
    if (c.dataType == 3) showRows({rDecimals, rSum, rRed}, false);
    if (c.dataType == 7) showRows({rMultiRows, rFormula, rSum}, false);
    if (c.dataType == 1 || c.dataType == 2) fps1->showRow(rMultiRows, false);

    const bool readOnly = owner_.isReadOnly();
    // This goes on top of the single locks, so 字段名 and the rows of a framework column stay locked
    // in an editable window too.
    fps1->setReadOnlyAll(readOnly);
    actSave->setEnabled(!readOnly);
    return true;
}

void FrmMainBillSelfB::pick(int row, int position) {
    if (position < 0) return;
    // No other row depends on which class is chosen, so the selection is all there is to do.
    if (row == rAccounting || row == rBaseData) {
        fps1->choose(row, position);
        return;
    }
    // Each type hides the rows it has no use for and sets them to zero. Example: a column with 2
    // decimals and a total that is switched to 文本 is saved with numberDec 0 and isSum 0, although
    // neither row is visible any more.
    if (row == rType) {
        fps1->choose(rType, position);
        const QString type = fps1->code(rType);
        if (type == QLatin1String("1") || type == QLatin1String("2")) {
            showRows({rDecimals, rSum, rRed}, true);
            fps1->showRow(rMultiRows, false);
            setZero({rMultiRows});
        } else if (type == QLatin1String("3")) {
            fps1->showRow(rMultiRows, true);
            showRows({rDecimals, rSum, rRed}, false);
            setZero({rDecimals, rSum, rRed});
        } else if (type == QLatin1String("6")) {
            showRows({rDecimals, rMultiRows, rSum, rRed}, false);
            setZero({rDecimals, rMultiRows, rSum, rRed});
        } else if (type == QLatin1String("7")) {
            showRows({rDecimals, rRed}, true);
            showRows({rMultiRows, rSum}, false);
            setZero({rMultiRows, rSum});
        }
        return;
    }
    if (row != rKind) return;
    fps1->choose(rKind, position);
    if (position == 1 || position == 2) {
        // a look-up stores the row's id: it is text, without decimals, totals or a formula
        fps1->chooseCode(rType, QStringLiteral("3"));
        setZero({rDecimals, rMultiRows, rSum, rRed});
        fps1->setValue(rFormula, QString());
        showRows({rType, rDecimals, rMultiRows, rFormula, rSum, rRed}, false);
        fps1->showRow(rAccounting, position == 1);
        fps1->showRow(rBaseData, position == 2);
        // The class row just shown starts on its first entry; if that list is empty nothing is
        // selected, and the save then decides the class from the stored kind.
        fps1->choose(position == 1 ? int(rAccounting) : int(rBaseData), 0);
    } else {
        showRows({rAccounting, rBaseData}, false);
        showRows({rType, rDecimals, rMultiRows, rFormula, rSum, rRed}, true);
    }
}

void FrmMainBillSelfB::saveSelfItem() {
    // column_ is 0 until a first setupInfo succeeds, so a save before that does nothing.
    if (owner_.isReadOnly() || column_ < 1 || column_ > owner_.lineColumnCount()) return;
    DesignLineColumn& c = owner_.design().lines[column_ - 1];
    c.caption = fps1->value(rCaption);
    // No position means the stored kind is not in the list; it is written back unchanged rather
    // than turned into 无.
    const int kind = fps1->position(rKind) >= 0 ? fps1->code(rKind).toInt() : storedKind_;
    c.lookupKind = kind;
    const int classRow = kind == 1 ? int(rAccounting) : kind == 2 ? int(rBaseData) : 0;
    // 无 clears the class. Otherwise the selected class wins, then the stored class if the kind did
    // not change, then 0. Example: stored kind 2 with class 9 missing from the list keeps 9, while
    // a change to kind 1 with no class to select writes 0.
    if (kind == 0)
        c.classId = 0;
    else if (classRow && fps1->position(classRow) >= 0)
        c.classId = fps1->code(classRow).toInt();
    else if (kind == storedKind_)
        c.classId = storedClass_;
    else
        c.classId = 0;
    // A stored type without an entry, such as 4, has no position and stays 4 until another type is
    // picked.
    c.dataType = fps1->position(rType) >= 0 ? fps1->code(rType).toInt() : storedType_;
    // Number rows are limited to their range when read: 9 decimals come back as 6, and an empty
    // row becomes 0.
    c.numberDec = fps1->value(rDecimals).toInt();
    c.multiRows = fps1->value(rMultiRows).toInt();
    c.formula = fps1->value(rFormula);
    c.isSum = fps1->value(rSum).toInt();
    c.isRed = fps1->value(rRed).toInt();
    c.canNull = fps1->value(rCanNull).toInt();
    c.storedCol = fps1->value(rStoredCol).toInt();
    c.isLock = fps1->value(rLock).toInt();
    c.isInsert = fps1->value(rInsert).toInt();
    c.isVisible = fps1->value(rVisible).toInt();
    // These are free text rows without a validator, so blanks are trimmed and text that is not a
    // number becomes 0.
    c.systemType = fps1->value(rSystemType).trimmed().toInt();
    c.role = fps1->value(rRole).trimmed().toInt();
    // Comes last so that the owner shows the column with all its new values.
    owner_.refreshColumn(column_);
}

// The range test runs first, so on the last column the step returns false and the dialog is not
// filled again. With nothing shown yet (column_ 0) it opens column 1.
bool FrmMainBillSelfB::next() { return column_ < owner_.lineColumnCount() && setupInfo(column_ + 1); }

// Column 1 has no predecessor, and before the first fill column_ is 0, so both give false.
bool FrmMainBillSelfB::back() { return column_ >= 2 && setupInfo(column_ - 1); }

bool FrmMainBillSelfB::first() { return owner_.lineColumnCount() > 0 && setupInfo(1); }

bool FrmMainBillSelfB::last() { return owner_.lineColumnCount() > 0 && setupInfo(owner_.lineColumnCount()); }

}  // namespace vusksetup
