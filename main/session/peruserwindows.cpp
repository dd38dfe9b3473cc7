#include "main/session/peruserwindows.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/programwindow.h"
#include "common/session.h"
#include "main/session/dbaction.h"
#include "main/session/widgets.h"
#include "ui/windowsize.h"

namespace vusk {

PerUserKindWindow::PerUserKindWindow(const QList<int>& kinds, QWidget* parent)
    : QDialog(parent), kinds_(kinds) {
    kv::makeFixedDialog(*this);
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("tv1"));
    tree_->setHeaderHidden(true);
    pc_ = new QComboBox(this);
    pc_->setObjectName(QStringLiteral("PC"));
    pc_->setMaxVisibleItems(8);
}

void PerUserKindWindow::build(QWidget* content) {
    auto* page = new QWidget(this);
    auto* right = new QVBoxLayout;
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("用户列表："), pc_);
    right->addLayout(form);
    right->addWidget(content, 1);
    auto* h = new QHBoxLayout(page);
    h->addWidget(tree_);
    h->addLayout(right, 1);
    auto* tabs = new QTabWidget(this);
    tabs->addTab(page, QStringLiteral("可视项设置"));
    auto* save = plainButton(QStringLiteral("保存"), QStringLiteral("cmdXPOK"), this);
    auto* close = plainButton(QStringLiteral("关闭"), QStringLiteral("cmdXPClose"), this);
    QHBoxLayout* buttons = buttonRow({save, close});
    auto* v = new QVBoxLayout(this);
    v->addWidget(tabs, 1);
    v->addLayout(buttons);
    connect(save, &QPushButton::clicked, this, &PerUserKindWindow::saveCurrent);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(tree_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* it) { chooseKind(it->data(0, Qt::UserRole).toInt()); });

    // getBillTypeAndUser
    withDB([this](kv::Database& db) {
        ColumnStore store(db);
        auto* root = new QTreeWidgetItem(tree_, {QStringLiteral("单据类型")});
        root->setData(0, Qt::UserRole, -1);
        root->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
        for (const BillKind& k : store.billKinds(kinds_)) {
            auto* it = new QTreeWidgetItem(root, {k.name});
            it->setData(0, Qt::UserRole, k.typeId);
            it->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
        }
        root->setExpanded(true);
        for (const UserChoice& u : store.ordinaryUsers()) pc_->addItem(u.name, u.id);
    });
    pc_->setCurrentIndex(pc_->count() > 0 ? 0 : -1);
    connect(pc_, &QComboBox::currentIndexChanged, this, &PerUserKindWindow::chooseUser);
    // every bill kind in sight, its name whole
    kvui::openShowingColumns(this, tree_, kvui::kEveryRow);
}

int PerUserKindWindow::currentUser() const {
    return pc_->currentIndex() < 0 ? 0 : pc_->currentData().toInt();
}

void PerUserKindWindow::chooseKind(int typeId) {
    kind_ = typeId;
    if (currentUser() != 0) showFor(kind_, currentUser());
}

void PerUserKindWindow::chooseUser(int index) {
    if (index >= 0 && pc_->currentIndex() != index) pc_->setCurrentIndex(index);
    if (currentUser() != 0) showFor(kind_, currentUser());
}

void PerUserKindWindow::saveCurrent() {
    if (kind_ < 0 || currentUser() == 0) return;
    if (!kv::session().isAdmin) {
        kv::msgBox(QStringLiteral("您无此权限！请与系统管理员联系"), QMessageBox::Warning);
        return;
    }
    if (saveFor(kind_, currentUser())) kv::msgBox(QStringLiteral("数据保存成功!"), QMessageBox::Information);
}

EntryVisibleWindow::EntryVisibleWindow(QWidget* parent) : PerUserKindWindow(entryVisibleKinds(), parent) {
    setObjectName(QStringLiteral("frmEntryVisible"));
    setWindowTitle(QStringLiteral("用户单据可视项设置"));
    grid_ = new QTableWidget(0, 4, this);
    grid_->setObjectName(QStringLiteral("fps1"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("权限内部ID"), QStringLiteral("不可见"),
                                      QStringLiteral("名称"), QStringLiteral("类别")});
    grid_->setColumnHidden(0, true);
    grid_->verticalHeader()->setVisible(false);
    grid_->horizontalHeader()->setStretchLastSection(true);
    build(grid_);
    kvui::openShowingColumns(this, grid_);
}

void EntryVisibleWindow::showFor(int typeId, int userId) {
    withDB([&](kv::Database& db) {
        const QList<ColumnRow> rows = ColumnStore(db).columns(typeId, userId);
        grid_->setRowCount(0);
        grid_->setRowCount(rows.size());
        for (int i = 0; i < rows.size(); ++i) {
            const ColumnRow& r = rows[i];
            grid_->setItem(i, 0, new QTableWidgetItem(r.fieldName));
            auto* check = new QTableWidgetItem(QStringLiteral("不可见"));
            check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            check->setCheckState(r.hidden ? Qt::Checked : Qt::Unchecked);
            grid_->setItem(i, 1, check);
            auto* caption = new QTableWidgetItem(r.caption);
            caption->setFlags(Qt::ItemIsEnabled);
            grid_->setItem(i, 2, caption);
            auto* list = new QTableWidgetItem(r.listText());
            list->setFlags(Qt::ItemIsEnabled);
            list->setData(Qt::UserRole, r.list);
            grid_->setItem(i, 3, list);
        }
    });
}

bool EntryVisibleWindow::saveFor(int typeId, int userId) {
    QList<ColumnRow> rows;
    for (int i = 0; i < grid_->rowCount(); ++i)
        rows << ColumnRow{grid_->item(i, 0)->text(), grid_->item(i, 2)->text(),
                          grid_->item(i, 3)->data(Qt::UserRole).toInt(),
                          grid_->item(i, 1)->checkState() == Qt::Checked};
    return withDB([&](kv::Database& db) { ColumnStore(db).saveColumns(typeId, userId, rows); });
}

FindSeekWindow::FindSeekWindow(QWidget* parent) : PerUserKindWindow(findSeekKinds(), parent) {
    setObjectName(QStringLiteral("frmEntryVisibleC"));
    setWindowTitle(QStringLiteral("单据查询条件设置"));
    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("fSQL"));
    text_->setPlaceholderText(QStringLiteral("例如：and fdate >= '2026-01-01'"));
    build(text_);
}

void FindSeekWindow::showFor(int typeId, int userId) {
    text_->clear();
    withDB([&](kv::Database& db) { text_->setPlainText(ColumnStore(db).condition(typeId, userId)); });
}

bool FindSeekWindow::saveFor(int typeId, int userId) {
    bool saved = false;
    QString message;
    if (!withDB([&](kv::Database& db) {
            saved = ColumnStore(db).saveCondition(typeId, userId, text_->toPlainText(), &message);
        }))
        return false;
    if (!saved) {
        kv::msgBox(message, QMessageBox::Warning);
        text_->setFocus();
    }
    return saved;
}

}  // namespace vusk
