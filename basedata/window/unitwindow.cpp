#include "basedata/window/unitwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "basedata/window/windowhelpers.h"
#include "common/msgbox.h"
#include "common/programwindow.h"
#include "common/rights.h"

namespace kv::basedata {

namespace {

bool isEnter(QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

// ---- one unit -----------------------------------------------------------------------------

MeasureUnitDialog::MeasureUnitDialog(const QString& title, const MeasureUnit& unit, QWidget* parent)
    : QDialog(parent), unit_(unit) {
    setObjectName(QStringLiteral("frmMeasureUnitEdit"));
    setWindowTitle(title);
    openOverOpener(this);
    auto* form = new QFormLayout;
    txtNumber_ = new QLineEdit(unit.number, this);
    txtNumber_->setObjectName(QStringLiteral("txtNumber"));
    txtName_ = new QLineEdit(unit.name, this);
    txtName_->setObjectName(QStringLiteral("txtName"));
    txtFactor_ = new QLineEdit(unit.factor.toString(), this);
    txtFactor_->setObjectName(QStringLiteral("txtFactor"));
    chkDefault_ = new QCheckBox(QStringLiteral("默认单位"), this);
    chkDefault_->setObjectName(QStringLiteral("chkDefault"));
    chkDefault_->setChecked(unit.isDefault);
    form->addRow(QStringLiteral("代码"), txtNumber_);
    form->addRow(QStringLiteral("名称"), txtName_);
    form->addRow(QStringLiteral("换算系数"), txtFactor_);
    form->addRow(QString(), chkDefault_);
    auto* box = new QDialogButtonBox(this);
    auto* cmdSave = box->addButton(QStringLiteral("保存"), QDialogButtonBox::AcceptRole);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    auto* cmdCancel = box->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdSave->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);
    connect(cmdSave, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(box);
    // Enter moves on from field to field as in the bill windows, and saves from the last one
    for (QWidget* w : {static_cast<QWidget*>(txtNumber_), static_cast<QWidget*>(txtName_),
                       static_cast<QWidget*>(txtFactor_), static_cast<QWidget*>(chkDefault_)})
        w->installEventFilter(this);
    setTabOrder(txtNumber_, txtName_);
    setTabOrder(txtName_, txtFactor_);
    setTabOrder(txtFactor_, chkDefault_);
    setTabOrder(chkDefault_, cmdSave);
    setTabOrder(cmdSave, cmdCancel);
    txtNumber_->setFocus();
}

bool MeasureUnitDialog::eventFilter(QObject* watched, QEvent* event) {
    if (isEnter(event)) {
        if (watched == chkDefault_)
            accept();
        else
            focusNextChild();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

MeasureUnit MeasureUnitDialog::unit() const {
    MeasureUnit u = unit_;
    u.number = txtNumber_->text().trimmed();
    u.name = txtName_->text().trimmed();
    u.factor = MeasureUnitStore::parseFactor(txtFactor_->text());
    u.isDefault = chkDefault_->isChecked();
    return u;
}

// ---- the list -----------------------------------------------------------------------------

MeasureUnitWindow::MeasureUnitWindow(const DbSource& source, int mode, QWidget* parent)
    : QDialog(parent), source_(source), mode_(mode) {
    setObjectName(QStringLiteral("frmMeasureUnit"));
    setWindowTitle(mode == 0 ? QStringLiteral("计量单位") : QStringLiteral("选择计量单位"));
    openOverOpener(this);
    resize(560, 400);
    grid_ = listTable(this, "gridUnit",
                      {QStringLiteral("代码"), QStringLiteral("名称"), QStringLiteral("换算系数"),
                       QStringLiteral("默认单位")});
    grid_->installEventFilter(this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    if (mode == 0) {
        addMaintenanceButtons(this, buttons, grid_, &MeasureUnitWindow::onAdd, &MeasureUnitWindow::onEdit,
                              &MeasureUnitWindow::onDelete);
    } else {
        addPickButtons(this, buttons, [this] { onPick(); });
        connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { onPick(); });
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);
}

void MeasureUnitWindow::reload() {
    {
        DbSource::Lease lease = source_.lease();
        rows_ = MeasureUnitStore(lease.db()).list();
    }
    load(0);
}

void MeasureUnitWindow::load(int selectId) {
    grid_->setRowCount(int(rows_.size()));
    int select = rows_.isEmpty() ? -1 : 0;
    for (int i = 0; i < rows_.size(); ++i) {
        const MeasureUnit& u = rows_[i];
        grid_->setItem(i, 0, new QTableWidgetItem(u.number));
        grid_->setItem(i, 1, new QTableWidgetItem(u.name));
        auto* factor = new QTableWidgetItem(u.factor.toString());
        factor->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid_->setItem(i, 2, factor);
        grid_->setItem(i, 3, new QTableWidgetItem(u.isDefault ? QStringLiteral("是") : QString()));
        if (u.id == selectId) select = i;
    }
    grid_->resizeColumnsToContents();
    for (int c = 0; c < grid_->columnCount() - 1; ++c)
        grid_->setColumnWidth(c, std::max(grid_->columnWidth(c), 120));
    if (select >= 0) grid_->selectRow(select);
    // the keyboard starts on the list
    grid_->setFocus();
}

bool MeasureUnitWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (isEnter(event)) {
            mode_ == 0 ? onEdit() : onPick();
            return true;
        }
        if (mode_ == 0 && key == Qt::Key_Insert) {
            onAdd();
            return true;
        }
        if (mode_ == 0 && key == Qt::Key_Delete) {
            onDelete();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool MeasureUnitWindow::edit(const QString& title, MeasureUnit unit) {
    MeasureUnitDialog dlg(title, unit, this);
    // a refused save leaves the dialog open with what was typed
    while (dlg.exec() == QDialog::Accepted) {
        int saved = 0;
        if (guarded<MeasureUnitStore>(source_, [&](MeasureUnitStore& s) {
                const MeasureUnit typed = dlg.unit();
                if (typed.id == 0) {
                    saved = s.add(typed);
                } else {
                    s.change(typed);
                    saved = typed.id;
                }
                rows_ = s.list();
            })) {
            load(saved);
            return true;
        }
    }
    return false;
}

void MeasureUnitWindow::onAdd() { edit(QStringLiteral("新增计量单位"), MeasureUnit{}); }

void MeasureUnitWindow::onEdit() {
    const int row = grid_->currentRow();
    if (row < 0 || row >= rows_.size()) {
        msgBox(QStringLiteral("请选择计量单位！"), QMessageBox::Warning);
        return;
    }
    edit(QStringLiteral("修改计量单位"), rows_[row]);
}

void MeasureUnitWindow::onDelete() {
    const int row = grid_->currentRow();
    if (row < 0 || row >= rows_.size()) {
        msgBox(QStringLiteral("请选择要删除的计量单位！"), QMessageBox::Warning);
        return;
    }
    const MeasureUnit u = rows_[row];
    if (!confirmDelete(u.number + u' ' + u.name)) return;
    if (guarded<MeasureUnitStore>(source_, [&](MeasureUnitStore& s) {
            s.remove(u.id);
            rows_ = s.list();
        }))
        load(0);
}

void MeasureUnitWindow::onPick() {
    const int row = grid_->currentRow();
    if (row < 0 || row >= rows_.size()) {
        msgBox(QStringLiteral("请选择计量单位！"), QMessageBox::Warning);
        return;
    }
    picked_ = rows_[row];
    accept();
}

// ---- the look-up of a form ----------------------------------------------------------------

MeasureUnitBox::MeasureUnitBox(const DbSource& source, QWidget* parent) : QWidget(parent), source_(source) {
    combo_ = new QComboBox(this);
    combo_->setObjectName(QStringLiteral("cboUnit"));
    combo_->setToolTip(QStringLiteral("F7 选择计量单位"));
    combo_->installEventFilter(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(combo_, 1);
    setFocusProxy(combo_);
    combo_->addItem(QString(), QString());
    guarded<MeasureUnitStore>(source_, [&](MeasureUnitStore& s) {
        for (const MeasureUnit& u : s.list()) combo_->addItem(u.name, u.number);
    });
}

QString MeasureUnitBox::code() const { return combo_->currentData().toString(); }

void MeasureUnitBox::setCode(const QString& code) {
    int index = combo_->findData(code);
    if (index < 0 && !code.isEmpty()) {
        // a unit added since the list was read
        combo_->addItem(code, code);
        index = combo_->count() - 1;
    }
    combo_->setCurrentIndex(std::max(0, index));
}

bool MeasureUnitBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == combo_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F7) {
        pick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MeasureUnitBox::pick() {
    MeasureUnitWindow window(source_, 1, this);
    try {
        window.reload();
    } catch (const DbError& e) {
        msgBox(e.text(), QMessageBox::Critical);
        return;
    }
    if (window.exec() != QDialog::Accepted) return;
    const MeasureUnit u = window.picked();
    int index = combo_->findData(u.number);
    if (index < 0) {
        combo_->addItem(u.name, u.number);
        index = combo_->count() - 1;
    }
    combo_->setCurrentIndex(index);
}

// ---- entry class --------------------------------------------------------------------------

void MeasureUnitPicker::showUnits(const QString& connectionString, const QString& accessCode) {
    if (accessCode != QLatin1String(kMeasureUnitCode)) return;
    if (!connectionString.isEmpty()) ConnectionString = connectionString;
    // units belong to the items: the items' right
    showMaintenance<MeasureUnitWindow>(DbSource(db_, ConnectionString), QStringLiteral("Y320"));
}

bool MeasureUnitPicker::pickUnit(const QString& connectionString, const QString& accessCode) {
    if (accessCode != QLatin1String(kMeasureUnitCode)) return false;
    if (!connectionString.isEmpty()) ConnectionString = connectionString;
    PickedKey.clear();
    PickedText.clear();
    PickedName.clear();
    MeasureUnitWindow window(DbSource(db_, ConnectionString), 1);
    window.reload();
    if (window.exec() != QDialog::Accepted) return false;
    PickedKey = QString::number(window.picked().id);
    PickedText = window.picked().number;
    PickedName = window.picked().name;
    return true;
}

}  // namespace kv::basedata
