/*
 * Builds and runs the dialog that edits one header field of the owner window's design. setupInfo
 * reads the class lists from the database, copies the field into the grid's rows and remembers its
 * look-up kind and class. pick keeps the class rows in step with the kind, and saveSelfItem copies
 * the rows back into the design in memory and has the owner refresh the box. The field is held by
 * index and fetched from the owner each time, so setupInfo has to succeed before a save can reach
 * the right field.
 */
#include "setup/designer/frmmainbillselfa.h"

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

// Each entry's position equals its code (0, 1, 2). pick compares positions where setupInfo
// compares stored kinds, so a reordered list would show the wrong class row.
const QList<QPair<QString, QString>>& kinds() {
    static const QList<QPair<QString, QString>> k = {{QStringLiteral("无"), QStringLiteral("0")},
                                                     {QStringLiteral("核算项目"), QStringLiteral("1")},
                                                     {QStringLiteral("基础资料"), QStringLiteral("2")}};
    return k;
}

}  // namespace

FrmMainBillSelfA::FrmMainBillSelfA(FrmMainBillSelf& owner) : QDialog(&owner), owner_(owner) {
    setObjectName(FrmMainBillSelf::formName(owner.family()) + u'A');
    setWindowTitle(QStringLiteral("单据自定义(主表)"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QMenuBar(this);
    lay->setMenuBar(bar);
    MenuFileClose = new QAction(QStringLiteral("关闭"), this);
    MenuFileClose->setObjectName(QStringLiteral("MenuFileClose"));
    MenuFileClose->setShortcut(QKeySequence(QStringLiteral("Ctrl+X")));
    addAction(MenuFileClose);
    connect(MenuFileClose, &QAction::triggered, this, &QDialog::reject);
    QMenu* file = bar->addMenu(QStringLiteral("文件(&F)"));
    file->setObjectName(QStringLiteral("MenuFile"));
    file->addAction(MenuFileClose);

    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    auto button = [this](const QString& text, const char* key) {
        auto* a = Toolbar1->addAction(text);
        a->setObjectName(QLatin1String(key));
        return a;
    };
    actSave = button(QStringLiteral("保存"), "Save");
    // the stepping buttons belong to the line-column dialog and do nothing here
    button(QStringLiteral("前进"), "Next");
    button(QStringLiteral("后退"), "Back");
    button(QStringLiteral("首页"), "First");
    button(QStringLiteral("末页"), "End");
    actExit = button(QStringLiteral("关闭"), "Exit");
    // A refused save returns before the message, so the dialog stays open with what was typed.
    connect(actSave, &QAction::triggered, this, [this] {
        if (!saveSelfItem()) return;
        kv::msgBox(QStringLiteral("保存成功!"), QMessageBox::Information);
        accept();
    });
    connect(actExit, &QAction::triggered, this, &QDialog::reject);
    lay->addWidget(Toolbar1);

    // Rows are numbered from 1 in the order they are added, and enum Row has to follow that order:
    // 标题 is row 1 (rCaption), 是否可见 is row 9 (rVisible).
    fps1 = new PropertyGrid(this);
    fps1->setObjectName(QStringLiteral("fps1"));
    fps1->addText(QStringLiteral("标题"));
    fps1->addText(QStringLiteral("字段名"), true);
    fps1->addCheck(QStringLiteral("能否为空"), QStringLiteral("否"));
    fps1->addChoice(QStringLiteral("类别"));
    fps1->addChoice(QStringLiteral("核算项目"));
    fps1->addChoice(QStringLiteral("基础资料"));
    fps1->addNumber(QStringLiteral("TabIndex"), 0, 100);
    fps1->addCheck(QStringLiteral("是否系统自带"), QStringLiteral("系统"));
    fps1->addCheck(QStringLiteral("是否可见"), QStringLiteral("可见"));
    fps1->picked = [this](int row, int position) { pick(row, position); };
    lay->addWidget(fps1, 1);
    kv::makeFixedDialog(*this, QSize(7950 / kvui::kTwipsPerPixel, 5250 / kvui::kTwipsPerPixel));
}

bool FrmMainBillSelfA::setupInfo(int index) {
    const DesignHeaderField* f = owner_.headerField(index);
    if (!f) return false;
    ClassLists classes;
    // The lists are read before anything changes, so a failed read leaves index_ and the rows as
    // they were.
    if (!runWithDb(owner_.fixedDb(), [&](kv::Database& db) { classes = readClassLists(db); })) return false;

    index_ = index;
    storedKind_ = f->lookupKind;
    storedClass_ = f->classId;
    fps1->setValue(rCaption, f->caption);
    fps1->setValue(rFieldName, f->fieldName);
    fps1->setValue(rCanNull, f->canNull == 1 ? QStringLiteral("1") : QStringLiteral("0"));
    fps1->setValue(rVisible, f->isVisible == 1 ? QStringLiteral("1") : QStringLiteral("0"));
    fps1->setValue(rSystem, QString::number(f->systemType));
    fps1->setValue(rTabIndex, QString::number(f->tabIndex));
    fps1->setEntries(rKind, kinds());
    fps1->chooseCode(rKind, QString::number(f->lookupKind));
    fps1->setEntries(rAccounting, classes.accounting);
    fps1->setEntries(rBaseData, classes.baseData);
    // a kind the list lacks shows no class list: the stored class stays with it
    fps1->showRow(rAccounting, f->lookupKind == 1);
    fps1->showRow(rBaseData, f->lookupKind == 2);
    if (f->lookupKind == 1) fps1->chooseCode(rAccounting, QString::number(f->classId));
    if (f->lookupKind == 2) fps1->chooseCode(rBaseData, QString::number(f->classId));
    // The row is filled but hidden, and saveSelfItem does not read it back.
    fps1->showRow(rSystem, false);
    const bool readOnly = owner_.isReadOnly();
    fps1->setReadOnlyAll(readOnly);
    actSave->setEnabled(!readOnly);
    return true;
}

void FrmMainBillSelfA::pick(int row, int position) {
    if (position < 0) return;
    if (row == rKind) {
        // choose moves the box without firing its activated signal, so pick does not trigger
        // itself; a direct call of pick moves the box too.
        fps1->choose(rKind, position);
        fps1->showRow(rAccounting, position == 1);
        fps1->showRow(rBaseData, position == 2);
        // A newly picked kind starts on the first class of its list; with an empty list nothing is
        // selected.
        if (position == 1) fps1->choose(rAccounting, 0);
        if (position == 2) fps1->choose(rBaseData, 0);
    } else if (row == rAccounting || row == rBaseData) {
        fps1->choose(row, position);
    }
}

bool FrmMainBillSelfA::saveSelfItem() {
    if (owner_.isReadOnly()) return false;
    DesignHeaderField* f = owner_.headerField(index_);
    if (!f) return false;
    f->caption = fps1->value(rCaption);
    f->canNull = fps1->value(rCanNull).toInt();
    // a kind or class the lists lack stays as stored until another one is picked
    const int kind = fps1->position(rKind) >= 0 ? fps1->code(rKind).toInt() : storedKind_;
    f->lookupKind = kind;
    const int classRow = kind == 1 ? int(rAccounting) : kind == 2 ? int(rBaseData) : 0;
    // Example: a field stored with kind 1 and class 7, where 7 is not in the list, has no position
    // in the class row and keeps 7 because the kind is unchanged. Picking kind 2 with an empty
    // list gives class 0 instead, since class 7 belonged to the old kind.
    if (kind == 0)
        f->classId = 0;
    else if (classRow && fps1->position(classRow) >= 0)
        f->classId = fps1->code(classRow).toInt();
    else if (kind == storedKind_)
        f->classId = storedClass_;
    else
        f->classId = 0;
    f->isVisible = fps1->value(rVisible).toInt();
    // An entry that is not a number comes back empty, and toInt makes it 0.
    f->tabIndex = fps1->value(rTabIndex).toInt();
    owner_.refreshBox(index_);
    return true;
}

}  // namespace vusksetup
