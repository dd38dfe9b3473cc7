#include "setup/fieldsetupwindow.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QIntValidator>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "basedata/dbsource.h"
#include "common/connection.h"
#include "common/msgbox.h"

namespace vusksetup {

namespace {

constexpr int kTwipsPerPixel = 15;

}  // namespace

QString setupFailureText(const kv::DbError& e) {
    switch (e.kind()) {
        case kv::DbErrorKind::Unreachable:
        case kv::DbErrorKind::DatabaseMissing:
        case kv::DbErrorKind::AuthFailed:
        case kv::DbErrorKind::UnknownUser:
            return kv::openFailureText(e, kv::OpenForm::MainProgram);
        default:
            return e.text();
    }
}

// The grid's editors: limited text, lists that set their hidden partner, and whole numbers in a
// range (a number outside it is not taken).
class SetupGridDelegate : public QStyledItemDelegate {
public:
    SetupGridDelegate(FieldSetupWindow* w) : QStyledItemDelegate(w), w_(w) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        const CellEditor* e = w_->editorOf(index.column());
        if (!e) return QStyledItemDelegate::createEditor(parent, option, index);
        if (e->kind == CellEditor::Choice) {
            auto* c = new QComboBox(parent);
            c->addItems(e->captions);
            connect(c, &QComboBox::activated, this, [this, c] {
                auto* self = const_cast<SetupGridDelegate*>(this);
                emit self->commitData(c);
                emit self->closeEditor(c);
            });
            return c;
        }
        auto* l = new QLineEdit(parent);
        if (e->kind == CellEditor::Number) l->setValidator(new QIntValidator(e->minimum, e->maximum, l));
        if (e->maxLength > 0) l->setMaxLength(e->maxLength);
        return l;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* c = qobject_cast<QComboBox*>(editor)) {
            const QString text = index.data().toString();
            int i = c->findText(text);
            if (i < 0 && !text.isEmpty()) {
                // a stored value the list does not offer stays as it is until another is picked
                c->addItem(text);
                i = c->count() - 1;
            }
            c->setCurrentIndex(i);
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        const CellEditor* e = w_->editorOf(index.column());
        if (auto* c = qobject_cast<QComboBox*>(editor)) {
            const int i = c->currentIndex();
            if (!e || i < 0 || i >= e->captions.size() || c->itemText(i) == index.data().toString()) return;
            w_->pickChoice(index.row(), index.column(), i);
            return;
        }
        if (e && e->kind == CellEditor::Number) {
            auto* l = static_cast<QLineEdit*>(editor);
            const QString text = l->text().trimmed();
            if (!text.isEmpty() && !l->hasAcceptableInput()) return;
            model->setData(index, text);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

    void commit(QWidget* editor) {
        emit commitData(editor);
        emit closeEditor(editor);
    }

private:
    FieldSetupWindow* w_;
};

FieldSetupWindow::FieldSetupWindow(const char* name, SetupVariant variant, int kind, kv::Database* db,
                                   QWidget* parent)
    : QDialog(parent), variant_(variant), kind_(kind), db_(db) {
    setObjectName(QLatin1String(name));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QMenuBar(this);
    lay->setMenuBar(bar);

    auto act = [this](const QString& text, const char* objectName, const char* key = nullptr) {
        auto* a = new QAction(text, this);
        a->setObjectName(QLatin1String(objectName));
        if (key) a->setShortcut(QKeySequence(QLatin1String(key)));
        addAction(a);
        return a;
    };
    actClose = act(QStringLiteral("关闭"), "MenuFileClose", "Ctrl+X");
    actAddField = act(QStringLiteral("添加字段"), "MenuInsertField");
    actMoveUp = act(QStringLiteral("前移"), "MenuMovePrevious", "Ctrl+F");
    actMoveDown = act(QStringLiteral("后移"), "MenuMoveLast", "Ctrl+L");
    actDelete = act(QStringLiteral("删除"), "MenuEditDel", "Ctrl+D");
    connect(actClose, &QAction::triggered, this, &QDialog::reject);
    connect(actAddField, &QAction::triggered, this, [this] { addField(); });
    connect(actMoveUp, &QAction::triggered, this, [this] { moveUp(); });
    connect(actMoveDown, &QAction::triggered, this, [this] { moveDown(); });
    connect(actDelete, &QAction::triggered, this, [this] { deleteRow(); });
    QMenu* file = addMenu(QStringLiteral("文件(&F)"));
    file->setObjectName(QStringLiteral("MenuFile"));
    file->addAction(actClose);

    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    actSave = new QAction(QStringLiteral("保存"), this);
    actSave->setObjectName(QStringLiteral("Save"));
    auto* exit = new QAction(QStringLiteral("关闭"), this);
    exit->setObjectName(QStringLiteral("Exit"));
    Toolbar1->addAction(actSave);
    Toolbar1->addSeparator();
    Toolbar1->addAction(exit);
    connect(actSave, &QAction::triggered, this, [this] { save(); });
    connect(exit, &QAction::triggered, this, &QDialog::reject);
    lay->addWidget(Toolbar1);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    tv1 = new QTreeWidget(split);
    tv1->setObjectName(QStringLiteral("tv1"));
    tv1->setHeaderHidden(true);
    tv1->setMinimumWidth(2000 / kTwipsPerPixel);
    fps1 = new QTableWidget(split);
    fps1->setObjectName(QStringLiteral("fps1"));
    fps1->setMinimumWidth(5000 / kTwipsPerPixel);
    fps1->setSelectionMode(QAbstractItemView::SingleSelection);
    fps1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                          QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    fps1->verticalHeader()->setVisible(false);
    fps1->verticalHeader()->setDefaultSectionSize(22);
    delegate_ = new SetupGridDelegate(this);
    fps1->setItemDelegate(delegate_);
    split->addWidget(tv1);
    split->addWidget(fps1);
    split->setStretchFactor(1, 1);
    split->setSizes({2600 / kTwipsPerPixel, 800});
    lay->addWidget(split, 1);
    connect(tv1, &QTreeWidget::itemDoubleClicked, this, [this] { addField(); });

    resize(1000, 650);
    setWindowState(windowState() | Qt::WindowMaximized);
}

QMenu* FieldSetupWindow::addMenu(const QString& title) {
    auto* bar = qobject_cast<QMenuBar*>(layout()->menuBar());
    return bar->addMenu(title);
}

void FieldSetupWindow::setColumns(const QStringList& headers) {
    fps1->setColumnCount(int(headers.size()));
    fps1->setHorizontalHeaderLabels(headers);
}

const CellEditor* FieldSetupWindow::editorOf(int column) const {
    auto it = editors_.constFind(column);
    return it == editors_.constEnd() ? nullptr : &it.value();
}

bool FieldSetupWindow::withDb(const std::function<void(kv::Database&)>& fn) {
    try {
        kv::basedata::DbSource::Lease lease = kv::basedata::DbSource(db_, QString()).lease();
        fn(lease.db());
        return true;
    } catch (const kv::DbError& e) {
        kv::msgBox(setupFailureText(e), QMessageBox::Critical);
        return false;
    }
}

void FieldSetupWindow::loadTree(kv::Database& db) {
    tv1->clear();
    auto* root = new QTreeWidgetItem(tv1, {QStringLiteral("字段名")});
    root->setData(0, Qt::UserRole + 1, QStringLiteral("D0"));
    const QIcon folder = style()->standardIcon(QStyle::SP_DirIcon);
    root->setIcon(0, folder);
    const QList<OfferedField> fields = offeredFields(db, kind_);
    descriptions_.clear();
    int n = 0;
    for (const OfferedField& f : fields) {
        descriptions_.insert(f.fieldName.toLower(), f.caption);
        auto* node = new QTreeWidgetItem(root, {f.caption});
        node->setData(0, Qt::UserRole, f.fieldName);
        node->setData(0, Qt::UserRole + 1, QStringLiteral("D%1").arg(++n));
        node->setIcon(0, folder);
    }
    root->setExpanded(true);
}

void FieldSetupWindow::collectNames() {
    names_.clear();
    for (int r = 0; r < fps1->rowCount(); ++r) names_.insert(fieldName(r).trimmed().toLower());
}

bool FieldSetupWindow::hasField(const QString& fieldName) const {
    return names_.contains(fieldName.trimmed().toLower());
}

void FieldSetupWindow::setReadOnly() {
    readOnly_ = true;
    for (QAction* a : {actAddField, actMoveUp, actMoveDown, actDelete, actSave}) a->setEnabled(false);
    fps1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int r = 0; r < fps1->rowCount(); ++r)
        for (int c = 0; c < fps1->columnCount(); ++c)
            if (QTableWidgetItem* it = fps1->item(r, c))
                it->setFlags(it->flags() & ~(Qt::ItemIsEditable | Qt::ItemIsUserCheckable));
}

QString FieldSetupWindow::fieldName(int row) const {
    const QTableWidgetItem* it = fps1->item(row, kFieldColumn);
    return it ? it->data(Qt::UserRole).toString() : QString();
}

QString FieldSetupWindow::cellText(int row, int column) const {
    const QTableWidgetItem* it = fps1->item(row, column);
    return it ? it->text() : QString();
}

bool FieldSetupWindow::isChecked(int row, int column) const {
    const QTableWidgetItem* it = fps1->item(row, column);
    return it && it->checkState() == Qt::Checked;
}

int FieldSetupWindow::appendRow() {
    const int row = fps1->rowCount();
    fps1->insertRow(row);
    return row;
}

void FieldSetupWindow::setText(int row, int column, const QString& text, bool editable) {
    auto* it = new QTableWidgetItem(text);
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (editable && !readOnly_) f |= Qt::ItemIsEditable;
    it->setFlags(f);
    fps1->setItem(row, column, it);
}

void FieldSetupWindow::setFieldCell(int row, const QString& fieldName) {
    const QString description = descriptions_.value(fieldName.trimmed().toLower());
    setText(row, kFieldColumn, description.isEmpty() ? fieldName : description, false);
    QTableWidgetItem* it = fps1->item(row, kFieldColumn);
    it->setData(Qt::UserRole, fieldName);
    it->setToolTip(fieldName);
}

void FieldSetupWindow::setCheck(int row, int column, bool checked, const QString& label) {
    auto* it = new QTableWidgetItem(label);
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (!readOnly_) f |= Qt::ItemIsUserCheckable;
    it->setFlags(f);
    it->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    fps1->setItem(row, column, it);
}

void FieldSetupWindow::pickChoice(int row, int column, int position) {
    const CellEditor* e = editorOf(column);
    if (readOnly_ || !e || e->kind != CellEditor::Choice || row < 0 || row >= fps1->rowCount()) return;
    if (position < 0 || position >= e->captions.size()) return;
    setText(row, column, e->captions[position]);
    if (e->partner >= 0) setText(row, e->partner, e->codes.value(position), false);
}

bool FieldSetupWindow::addField() {
    if (readOnly_) return false;
    const QList<QTreeWidgetItem*> selected = tv1->selectedItems();
    QTreeWidgetItem* node = selected.isEmpty() ? nullptr : selected.first();
    if (!node) {
        kv::msgBox(QStringLiteral("请从左边的列表中选择字段!"), QMessageBox::Warning);
        return false;
    }
    if (!node->parent()) return false;  // the root "字段名"
    const QString field = node->data(0, Qt::UserRole).toString();
    if (hasField(field)) return false;
    appendField(field, node->text(0).left(kCaptionLength));
    names_.insert(field.trimmed().toLower());
    return true;
}

bool FieldSetupWindow::deleteRow() {
    if (readOnly_) return false;
    const int row = fps1->currentRow();
    if (row < 0 || row >= fps1->rowCount()) return false;
    if (kv::msgBox(QStringLiteral("确定要删除吗？"), QMessageBox::Question,
                   QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return false;
    fps1->removeRow(row);
    collectNames();
    return true;
}

void FieldSetupWindow::swapRows(int a, int b) {
    for (int c = 0; c < fps1->columnCount(); ++c) {
        QTableWidgetItem* x = fps1->takeItem(a, c);
        QTableWidgetItem* y = fps1->takeItem(b, c);
        if (y) fps1->setItem(a, c, y);
        if (x) fps1->setItem(b, c, x);
    }
}

bool FieldSetupWindow::moveUp() {
    if (readOnly_) return false;
    commitEditor();
    const int row = fps1->currentRow(), col = fps1->currentColumn();
    if (row <= 0 || row >= fps1->rowCount()) return false;
    swapRows(row, row - 1);
    fps1->setCurrentCell(row - 1, col);
    return true;
}

bool FieldSetupWindow::moveDown() {
    if (readOnly_) return false;
    commitEditor();
    const int row = fps1->currentRow(), col = fps1->currentColumn();
    if (row < 0 || row >= fps1->rowCount() - 1) return false;
    swapRows(row, row + 1);
    fps1->setCurrentCell(row + 1, col);
    return true;
}

void FieldSetupWindow::commitEditor() {
    // a cell still being edited counts as entered
    if (QWidget* editor = fps1->indexWidget(fps1->currentIndex())) delegate_->commit(editor);
}

void FieldSetupWindow::refuse(const CaptionRefusal& r) {
    kv::msgBox(r.text, QMessageBox::Critical);
    fps1->setFocus();
    fps1->setCurrentCell(r.row, kCaptionColumn);
}

bool FieldSetupWindow::save() {
    if (readOnly_) return false;
    commitEditor();
    if (!saveInfo()) return false;
    kv::msgBox(QStringLiteral("数据保存成功！"), QMessageBox::Information);
    return true;
}

}  // namespace vusksetup
