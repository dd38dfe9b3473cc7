/*
 * Builds the dialog in which the rights of one user or one group are ticked and written. The tree
 * on the left picks a group of rights and showGroup reads that group into the grid; the toolbar
 * commands work on the rows the grid holds at that moment. Ticks live only in the grid until
 * savePrivillenge hands them to RightsStore, and showing a group again rebuilds the grid from the
 * database. Subject and subject id are fixed at construction, so one window edits one subject.
 */
#include "main/session/rightswindow.h"

#include <QHeaderView>
#include <QMenuBar>
#include <QSplitter>
#include <QStyle>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "main/session/dbaction.h"

namespace vusk {

RightsWindow::RightsWindow(GrantSubject subject, int subjectId, QWidget* parent)
    : QDialog(parent), subject_(subject), subjectId_(subjectId) {
    setObjectName(subject == GrantSubject::User ? QStringLiteral("frmPrivillenge")
                                                : QStringLiteral("frmGroupPrivillenge"));
    setWindowTitle(QStringLiteral("权限设置"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    auto* v = new QVBoxLayout(this);
    if (subject == GrantSubject::User) {
        auto* bar = new QMenuBar(this);
        QAction* close = bar->addMenu(QStringLiteral("文件(&F)"))->addAction(QStringLiteral("关闭"));
        close->setShortcut(QKeySequence(QStringLiteral("Ctrl+X")));
        connect(close, &QAction::triggered, this, &QDialog::reject);
        v->setMenuBar(bar);
    }
    auto* tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("Toolbar1"));
    // Captures by reference, which holds because it is called only inside the constructor. The
    // object name is the key the tests use to find a command.
    auto tool = [&](const QString& text, const QString& key) {
        QAction* a = tools->addAction(text);
        a->setObjectName(key);
        // the commands have no menu: Tab reaches them, Space presses them
        tools->widgetForAction(a)->setFocusPolicy(Qt::TabFocus);
        return a;
    };
    connect(tool(QStringLiteral("全选"), QStringLiteral("SelectAll")), &QAction::triggered, this,
            [this] { selectItem(true); });
    connect(tool(QStringLiteral("全撤"), QStringLiteral("UnSelectAll")), &QAction::triggered, this,
            [this] { selectItem(false); });
    connect(tool(QStringLiteral("授权"), QStringLiteral("Save")), &QAction::triggered, this, [this] {
        if (savePrivillenge()) kv::msgBox(QStringLiteral("权限保存成功！"), QMessageBox::Information);
    });
    connect(tool(QStringLiteral("关闭"), QStringLiteral("Exit")), &QAction::triggered, this,
            &QDialog::reject);

    auto* split = new QSplitter(this);
    tree_ = new QTreeWidget(split);
    tree_->setObjectName(QStringLiteral("tv1"));
    tree_->setHeaderHidden(true);
    grid_ = new QTableWidget(0, 3, split);
    grid_->setObjectName(QStringLiteral("fps1"));
    grid_->setHorizontalHeaderLabels(
        {QStringLiteral("权限内部ID"), QStringLiteral("是/否"), QStringLiteral("权限名称")});
    // The id column is hidden but must stay filled: savePrivillenge reads the right's id back from
    // it.
    grid_->setColumnHidden(0, true);
    // the arrows walk the rights, Space ticks one; Tab goes on to the commands
    grid_->setTabKeyNavigation(false);
    grid_->verticalHeader()->setVisible(false);
    grid_->horizontalHeader()->setStretchLastSection(true);
    split->addWidget(tree_);
    split->addWidget(grid_);
    // Index 1 is the grid, since the tree was put into the splitter first; extra width therefore
    // goes to the rights.
    split->setStretchFactor(1, 1);
    v->addWidget(tools);
    v->addWidget(split, 1);
    connect(tree_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* it) { showGroup(it->data(0, Qt::UserRole).toInt()); });
    // a node reached by the arrow keys shows its rights as a click does
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* it) {
        // Qt reports a null current item when the tree loses its current node, for example when it
        // is cleared.
        if (it) showGroup(it->data(0, Qt::UserRole).toInt());
    });
    // maximised: the groups and as many rights as the screen holds in sight at once
    setWindowState(windowState() | Qt::WindowMaximized);
    // The tree needs its root and groups before the keyboard can walk it; id 0 then fills the grid
    // with every right.
    getPrivillengeInfo();
    showGroup(0);
    // the commands come first in the window: the keyboard starts in the tree
    tree_->setFocus();
}

void RightsWindow::getPrivillengeInfo() {
    withDB([this](kv::Database& db) {
        tree_->clear();
        auto* root = new QTreeWidgetItem(tree_, {QStringLiteral("系统权限")});
        // The root carries id 0, which showGroup takes as no filter, so choosing it lists the
        // rights of all groups.
        root->setData(0, Qt::UserRole, 0);
        root->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
        for (const RightsGroup& g : RightsStore(db, subject_).groups()) {
            auto* it = new QTreeWidgetItem(root, {g.label()});
            it->setData(0, Qt::UserRole, g.id);
            it->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
        }
        root->setExpanded(true);
    });
}

void RightsWindow::showGroup(int groupId) {
    withDB([&](kv::Database& db) {
        const QList<RightRow> rows = RightsStore(db, subject_).rights(groupId, subjectId_);
        // Going through zero rows deletes the old items, so no tick of the previous group survives
        // in a reused row.
        grid_->setRowCount(0);
        grid_->setRowCount(rows.size());
        for (int i = 0; i < rows.size(); ++i) {
            grid_->setItem(i, 0, new QTableWidgetItem(QString::number(rows[i].id)));
            auto* check = new QTableWidgetItem;
            // Without the editable flag the cell can be ticked but not typed into.
            check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            check->setCheckState(rows[i].granted ? Qt::Checked : Qt::Unchecked);
            grid_->setItem(i, 1, check);
            auto* label = new QTableWidgetItem(rows[i].label());
            label->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            grid_->setItem(i, 2, label);
        }
    });
}

void RightsWindow::selectItem(bool value) {
    for (int i = 0; i < grid_->rowCount(); ++i)
        grid_->item(i, 1)->setCheckState(value ? Qt::Checked : Qt::Unchecked);
}

// Collects ticked and unticked rows alike, because an unticked row is what tells the store to
// withdraw a right. Rights outside the shown group are not in the list and keep their grants. Only
// id and granted are filled in.
bool RightsWindow::savePrivillenge() {
    QList<RightRow> shown;
    for (int i = 0; i < grid_->rowCount(); ++i) {
        RightRow r;
        r.id = grid_->item(i, 0)->text().toInt();
        r.granted = grid_->item(i, 1)->checkState() == Qt::Checked;
        shown << r;
    }
    // An empty grid reports false without touching the database, so the caller shows no success
    // message.
    if (shown.isEmpty()) return false;
    bool saved = false;
    withDB([&](kv::Database& db) { saved = RightsStore(db, subject_).save(subjectId_, shown); });
    return saved;
}

}  // namespace vusk
