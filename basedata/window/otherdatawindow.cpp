#include "basedata/window/otherdatawindow.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include "basedata/window/otherdatapicker.h"
#include "basedata/window/windowhelpers.h"
#include "common/msgbox.h"
#include "common/programwindow.h"
#include "common/rights.h"
#include "common/session.h"

namespace kv::basedata {

// ---- code and name ------------------------------------------------------------------------

CodeNameDialog::CodeNameDialog(const QString& title, bool withCode, const QString& code, const QString& name,
                               QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmCodeName"));
    setWindowTitle(title);
    openOverOpener(this);
    auto* form = new QFormLayout;
    if (withCode) {
        txtNumber_ = new QLineEdit(code, this);
        txtNumber_->setObjectName(QStringLiteral("txtNumber"));
        form->addRow(QStringLiteral("代码"), txtNumber_);
    }
    txtName_ = new QLineEdit(name, this);
    txtName_->setObjectName(QStringLiteral("txtName"));
    form->addRow(QStringLiteral("名称"), txtName_);
    auto* box = new QDialogButtonBox(this);
    auto* ok = box->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("cmdSave"));
    auto* cancel = box->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(box);
}

QString CodeNameDialog::code() const { return txtNumber_ ? txtNumber_->text().trimmed() : QString(); }

QString CodeNameDialog::name() const { return txtName_->text().trimmed(); }

// ---- user-defined lists -------------------------------------------------------------------

OtherDataWindow::OtherDataWindow(const DbSource& source, int listId, QWidget* parent)
    : QDialog(parent), source_(source), listId_(listId) {
    setObjectName(QStringLiteral("frmOtherData"));
    setWindowTitle(listId == 0 ? QStringLiteral("其它资料") : QStringLiteral("选择其它资料"));
    openOverOpener(this);
    resize(640, 420);
    lstClass_ = new QListWidget(this);
    lstClass_->setObjectName(QStringLiteral("lstClass"));
    grid_ = listTable(this, "gridEntry", {QStringLiteral("代码"), QStringLiteral("名称")});
    auto* split = new QSplitter(this);
    split->addWidget(lstClass_);
    split->addWidget(grid_);
    split->setStretchFactor(1, 3);
    if (listId != 0) lstClass_->hide();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    if (listId == 0) {
        addMaintenanceButtons(this, buttons, grid_, &OtherDataWindow::onAdd, &OtherDataWindow::onEdit,
                              &OtherDataWindow::onDelete);
        new ListEnterKey(grid_, [this] { onEdit(); });
    } else {
        addPickButtons(this, buttons, [this] { onPick(); });
        connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { onPick(); });
        new PickListKeys(grid_, nullptr, 1, [this] { onPick(); });
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);
    connect(lstClass_, &QListWidget::currentRowChanged, this, &OtherDataWindow::loadEntries);
}

void OtherDataWindow::reload() {
    const QSignalBlocker block(lstClass_);
    lstClass_->clear();
    DbSource::Lease lease = source_.lease();
    BaseDataStore store(lease.db());
    for (const ClassInfo& c : store.classes()) {
        if (c.isTree() || (listId_ != 0 && c.id != listId_)) continue;
        auto* item = new QListWidgetItem(c.name, lstClass_);
        item->setData(Qt::UserRole, c.id);
    }
    if (lstClass_->count() > 0) lstClass_->setCurrentRow(0);
    loadEntries();
}

int OtherDataWindow::currentClass() const {
    return lstClass_->currentItem() ? lstClass_->currentItem()->data(Qt::UserRole).toInt() : 0;
}

void OtherDataWindow::loadEntries() {
    rows_.clear();
    if (currentClass() != 0)
        guarded(source_, [&](BaseDataStore& store) { rows_ = store.listEntries(currentClass()); });
    grid_->setRowCount(int(rows_.size()));
    for (int i = 0; i < rows_.size(); ++i) {
        grid_->setItem(i, 0, new QTableWidgetItem(rows_[i].number));
        grid_->setItem(i, 1, new QTableWidgetItem(rows_[i].name));
    }
    if (!rows_.isEmpty()) grid_->setCurrentCell(0, 0);
}

void OtherDataWindow::onAdd() {
    if (currentClass() == 0) {
        msgBox(QStringLiteral("请先在基础资料自定义中增加其它资料类别！"), QMessageBox::Warning);
        return;
    }
    CodeNameDialog dlg(QStringLiteral("新增") + lstClass_->currentItem()->text(), true, {}, {}, this);
    while (dlg.exec() == QDialog::Accepted) {
        if (guarded(source_,
                    [&](BaseDataStore& s) { s.addListEntry(currentClass(), dlg.code(), dlg.name()); })) {
            loadEntries();
            return;
        }
    }
}

void OtherDataWindow::onEdit() {
    const int row = grid_->currentRow();
    if (row < 0 || row >= rows_.size()) return;
    const Record r = rows_[row];
    CodeNameDialog dlg(QStringLiteral("修改") + lstClass_->currentItem()->text(), true, r.number, r.name,
                       this);
    while (dlg.exec() == QDialog::Accepted) {
        if (guarded(source_, [&](BaseDataStore& s) { s.changeListEntry(r.id, dlg.code(), dlg.name()); })) {
            loadEntries();
            return;
        }
    }
}

void OtherDataWindow::onDelete() {
    const int row = grid_->currentRow();
    if (row < 0 || row >= rows_.size()) {
        msgBox(QStringLiteral("请选择要删除的资料！"), QMessageBox::Warning);
        return;
    }
    const Record r = rows_[row];
    if (!confirmDelete(r.number + u' ' + r.name)) return;
    if (guarded(source_, [&](BaseDataStore& s) { s.removeListEntry(r.id); })) loadEntries();
}

void OtherDataWindow::onPick() {
    const int row = grid_->currentRow();
    if (row < 0 || row >= rows_.size()) {
        msgBox(QStringLiteral("请选择资料！"), QMessageBox::Warning);
        return;
    }
    picked_ = rows_[row];
    accept();
}

// ---- class definitions --------------------------------------------------------------------

CustomizerWindow::CustomizerWindow(const DbSource& source, QWidget* parent)
    : QDialog(parent), source_(source) {
    setObjectName(QStringLiteral("frmClassDef"));
    setWindowTitle(QStringLiteral("基础资料自定义"));
    openOverOpener(this);
    resize(760, 460);
    gridClass_ = listTable(
        this, "gridClass",
        {QStringLiteral("类别号"), QStringLiteral("名称"), QStringLiteral("类型"), QStringLiteral("表")});
    gridField_ = listTable(
        this, "gridField",
        {QStringLiteral("序号"), QStringLiteral("字段名称"), QStringLiteral("字段"), QStringLiteral("必须")});
    namesTakeTheRoom(gridClass_, 1);
    namesTakeTheRoom(gridField_, 1);
    auto* split = new QSplitter(this);
    split->addWidget(gridClass_);
    split->addWidget(gridField_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cmdAddClass = button(this, "cmdAddClass", QStringLiteral("新增类别"));
    auto* cmdRename = button(this, "cmdRename", QStringLiteral("修改名称"));
    auto* cmdDeleteClass = button(this, "cmdDeleteClass", QStringLiteral("删除类别"));
    auto* cmdClose = button(this, "cmdClose", QStringLiteral("关闭"));
    for (QPushButton* b : {cmdAddClass, cmdRename, cmdDeleteClass, cmdClose}) buttons->addWidget(b);
    connect(cmdAddClass, &QPushButton::clicked, this, &CustomizerWindow::onAddClass);
    connect(cmdRename, &QPushButton::clicked, this, &CustomizerWindow::onRename);
    connect(cmdDeleteClass, &QPushButton::clicked, this, &CustomizerWindow::onDeleteClass);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(gridClass_, &QTableWidget::currentCellChanged, this, &CustomizerWindow::loadFields);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);
}

void CustomizerWindow::reload() {
    const int keep = currentClass();
    {
        DbSource::Lease lease = source_.lease();
        classes_ = BaseDataStore(lease.db()).classes();
    }
    const QSignalBlocker block(gridClass_);
    gridClass_->setRowCount(int(classes_.size()));
    int select = classes_.isEmpty() ? -1 : 0;
    for (int i = 0; i < classes_.size(); ++i) {
        const ClassInfo& c = classes_[i];
        gridClass_->setItem(i, 0, new QTableWidgetItem(QString::number(c.id)));
        gridClass_->setItem(i, 1, new QTableWidgetItem(c.name));
        gridClass_->setItem(
            i, 2, new QTableWidgetItem(c.isTree() ? QStringLiteral("核算项目") : QStringLiteral("基础资料")));
        gridClass_->setItem(i, 3, new QTableWidgetItem(c.table));
        if (c.id == keep) select = i;
    }
    if (select >= 0) gridClass_->selectRow(select);
    loadFields();
}

int CustomizerWindow::currentClass() const {
    const int row = gridClass_->currentRow();
    return row >= 0 && row < classes_.size() ? classes_[row].id : 0;
}

void CustomizerWindow::loadFields() {
    QList<FieldInfo> fields;
    const int cls = currentClass();
    if (cls != 0) guarded(source_, [&](BaseDataStore& s) { fields = s.fields(cls); });
    gridField_->setRowCount(int(fields.size()));
    for (int i = 0; i < fields.size(); ++i) {
        gridField_->setItem(i, 0, new QTableWidgetItem(QString::number(fields[i].order)));
        gridField_->setItem(i, 1, new QTableWidgetItem(fields[i].caption));
        gridField_->setItem(i, 2, new QTableWidgetItem(fields[i].fieldName));
        gridField_->setItem(i, 3,
                            new QTableWidgetItem(fields[i].required ? QStringLiteral("是") : QString()));
    }
}

void CustomizerWindow::onAddClass() {
    CodeNameDialog dlg(QStringLiteral("新增其它资料类别"), false, {}, {}, this);
    while (dlg.exec() == QDialog::Accepted) {
        if (guarded(source_, [&](BaseDataStore& s) { s.addListClass(dlg.name()); })) {
            reload();
            return;
        }
    }
}

void CustomizerWindow::onRename() {
    const int cls = currentClass();
    if (cls == 0) return;
    CodeNameDialog dlg(QStringLiteral("修改类别名称"), false, {}, classes_[gridClass_->currentRow()].name,
                       this);
    while (dlg.exec() == QDialog::Accepted) {
        if (guarded(source_, [&](BaseDataStore& s) { s.renameClass(cls, dlg.name()); })) {
            reload();
            return;
        }
    }
}

void CustomizerWindow::onDeleteClass() {
    const int cls = currentClass();
    if (cls == 0) return;
    if (msgBox(QStringLiteral("确定删除类别 %1 吗？").arg(classes_[gridClass_->currentRow()].name),
               QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
               QMessageBox::No) != QMessageBox::Yes)
        return;
    if (guarded(source_, [&](BaseDataStore& s) { s.removeListClass(cls); })) reload();
}

// ---- entry classes ------------------------------------------------------------------------

void OtherDataPicker::showOtherData(const QString& connectionString, const QString& accessCode, int*) {
    if (accessCode != QLatin1String(kOtherDataCode)) return;
    showMaintenance<OtherDataWindow>(DbSource(db_, connectionString), QStringLiteral("Z20"));
}

bool OtherDataPicker::pickOtherData(int mode, int listId, const QString& connectionString,
                                    const QString& accessCode, int*) {
    if (accessCode != QLatin1String(kOtherPickCode) || mode != 1) return false;
    PickedKey.clear();
    PickedText.clear();
    PickedName.clear();
    OtherDataWindow window(DbSource(db_, connectionString), listId);
    window.reload();
    if (window.exec() != QDialog::Accepted) return false;
    PickedKey = QString::number(window.picked().id);
    PickedText = window.picked().number;
    PickedName = window.picked().name;
    return true;
}

void BaseDataCustomizer::showCustomizer(const QString& accessCode, int*) {
    if (accessCode != QLatin1String(kClassDefCode)) return;
    if (!session().isAdmin) {
        msgBox(QStringLiteral("请用系统管理员用户登陆进行设置!"), QMessageBox::Warning);
        return;
    }
    CustomizerWindow window(DbSource(db_, ConnectionString));
    window.reload();
    window.exec();
}

}  // namespace kv::basedata
