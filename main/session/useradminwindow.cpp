/*
 * Shows the users and groups of an account set in two read-only grids and runs the menu commands
 * on the current row. getUserList() fills both grids from UserStore; a command then takes the id
 * from the row's first cell, turns away built-in entries where it must, and either calls the store
 * inside withDB() or opens a dialog through open(). A dialog's saved signal and a successful
 * deletion lead back to getUserList(). The grids are the window's sole copy of the data, so the
 * order of their columns is relied on throughout.
 */
#include "main/session/useradminwindow.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "common/session.h"
#include "main/session/dbaction.h"
#include "main/session/rightswindow.h"
#include "main/session/userdialogs.h"
#include "main/session/userstore.h"

namespace vusk {

namespace {

// Makes an empty grid owned by `parent`. Whole rows are selected, one at a time and without
// editing, so the current row is what a command acts on and the cell texts stay as they were
// loaded.
QTableWidget* grid(QWidget* parent, const QString& name, const QStringList& headers) {
    auto* t = new QTableWidget(0, headers.size(), parent);
    t->setObjectName(name);
    t->setHorizontalHeaderLabels(headers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->setVisible(false);
    t->horizontalHeader()->setStretchLastSection(true);
    // Makes the grid emit customContextMenuRequested, which the constructor connects to the menus.
    t->setContextMenuPolicy(Qt::CustomContextMenu);
    return t;
}

// Each column as wide as what it shows, the last one stretched over what is left: sizing that one
// to its contents too would hold it at that width until the window is next resized.
void fitColumns(QTableWidget* t) {
    // The user grid has seven columns, so 0 to 5 are fitted and 6 takes the rest.
    const int last = t->horizontalHeader()->count() - 1;
    for (int c = 0; c < last; ++c) t->resizeColumnToContents(c);
}

// The width `t`'s column `c` needs for its heading and cells.
int neededWidth(const QTableWidget* t, int c) {
    // asked of the view as a list of items: the table keeps the question to itself
    return std::max({t->columnWidth(c), static_cast<const QAbstractItemView*>(t)->sizeHintForColumn(c),
                     t->horizontalHeader()->sectionSizeHint(c)});
}

// The row must already exist, so callers set the row count first. The table takes ownership of the
// new items and deletes those they replace.
void setRow(QTableWidget* t, int row, const QStringList& cells) {
    for (int c = 0; c < cells.size(); ++c) t->setItem(row, c, new QTableWidgetItem(cells[c]));
}

// A value outside the known ones gives an empty cell, so a type of 2 shows nothing; the two
// functions below treat unknown values the same way.
QString typeText(int v) {
    return v == 0 ? QStringLiteral("普通用户") : v == 1 ? QStringLiteral("系统管理员") : QString();
}
QString statusText(int v) {
    return v == 0 ? QStringLiteral("正常") : v == 1 ? QStringLiteral("禁用") : QString();
}
QString itemTypeText(int v) {
    return v == 0   ? QStringLiteral("全部")
           : v == 1 ? QStringLiteral("产成品")
           : v == 2 ? QStringLiteral("原材料")
                    : QString();
}

}  // namespace

// Builds menus, grids and layout, then loads the lists, and sizes the window last because its
// width depends on the loaded cells.
UserAdminWindow::UserAdminWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmUser"));
    setWindowTitle(QStringLiteral("用户及权限管理"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    // exec() returns when the dialog is closed, which open() counts on.
    showDialog = [](QDialog* d) { d->exec(); };

    auto* bar = new QMenuBar(this);
    QMenu* file = bar->addMenu(QStringLiteral("文件(&F)"));
    // The slot's type is left open so that both this class's methods and QDialog::reject can be
    // passed. The slots take no argument, so the checked flag of triggered is dropped.
    auto act = [this](QMenu* m, const QString& text, const QString& name, auto slot,
                      const QKeySequence& key = QKeySequence()) {
        QAction* a = m->addAction(text);
        a->setObjectName(name);
        a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    act(file, QStringLiteral("清除当前用户密码"), QStringLiteral("MenuResetPassword"),
        &UserAdminWindow::clearPassword);
    act(file, QStringLiteral("退出"), QStringLiteral("MenuExit"), &QDialog::reject,
        QKeySequence(QStringLiteral("Ctrl+X")));
    QMenu* userMenu = bar->addMenu(QStringLiteral("用户及权限管理(&R)"));
    userMenu->setObjectName(QStringLiteral("MenuPrivillenge"));
    act(userMenu, QStringLiteral("分配权限"), QStringLiteral("MenuFP"), &UserAdminWindow::assignRights,
        QKeySequence(QStringLiteral("Ctrl+R")));
    act(userMenu, QStringLiteral("新增用户"), QStringLiteral("MenuInsertUser"), &UserAdminWindow::newUser);
    act(userMenu, QStringLiteral("用户属性"), QStringLiteral("MenuUserProperty"),
        &UserAdminWindow::userProperty);
    act(userMenu, QStringLiteral("删除用户"), QStringLiteral("MenuDeleteUser"), &UserAdminWindow::deleteUser);
    QMenu* groupMenu = bar->addMenu(QStringLiteral("用户组管理(&G)"));
    groupMenu->setObjectName(QStringLiteral("MenuUserGroup"));
    act(groupMenu, QStringLiteral("用户组权限"), QStringLiteral("MenuUserGroupPri"),
        &UserAdminWindow::assignGroupRights);
    act(groupMenu, QStringLiteral("新增用户组"), QStringLiteral("MenuUserGroupNew"),
        &UserAdminWindow::newGroup);
    act(groupMenu, QStringLiteral("删除用户组"), QStringLiteral("MenuUserGroupDel"),
        &UserAdminWindow::deleteGroup);
    act(groupMenu, QStringLiteral("用户组属性"), QStringLiteral("MenuUserGroupProperty"),
        &UserAdminWindow::groupProperty);

    auto* tools = new QToolBar(this);
    QAction* exit = tools->addAction(QStringLiteral("关闭"));
    exit->setObjectName(QStringLiteral("Exit"));
    connect(exit, &QAction::triggered, this, &QDialog::reject);

    auto* banner = new QLabel(QStringLiteral("用户及权限管理"), this);
    QFont f = banner->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    banner->setFont(f);

    auto* split = new QSplitter(Qt::Vertical, this);
    users_ = grid(split, QStringLiteral("fpsUser"),
                  {QString(), QStringLiteral("用户"), QStringLiteral("用户类型"), QString(),
                   QStringLiteral("说明"), QStringLiteral("状态"), QStringLiteral("查看物料类型")});
    groups_ = grid(split, QStringLiteral("fpsGroup"),
                   {QString(), QStringLiteral("用户组"), QStringLiteral("说明")});
    // Column 3 holds the type as a number. It is of no use to the reader, but assignRights() tests
    // it, so it is hidden and not left out.
    users_->setColumnHidden(3, true);
    users_->setMinimumHeight(200);
    groups_->setMinimumHeight(200);
    // Keeps the splitter handle from squeezing either grid down to nothing.
    split->setChildrenCollapsible(false);
    split->addWidget(users_);
    split->addWidget(groups_);
    // For an item view the signal's point is relative to the viewport; mapping it from the table
    // itself would shift the menu by the height of the header.
    connect(users_, &QWidget::customContextMenuRequested, this,
            [this, userMenu](const QPoint& p) { userMenu->exec(users_->viewport()->mapToGlobal(p)); });
    connect(groups_, &QWidget::customContextMenuRequested, this,
            [this, groupMenu](const QPoint& p) { groupMenu->exec(groups_->viewport()->mapToGlobal(p)); });
    // The first click of the double click has already made the row current, so assignRights()
    // needs neither the row nor the column the signal carries.
    connect(users_, &QTableWidget::cellDoubleClicked, this, &UserAdminWindow::assignRights);

    auto* v = new QVBoxLayout(this);
    v->setMenuBar(bar);
    v->addWidget(tools);
    v->addWidget(banner);
    v->addWidget(split, 1);
    // Has to come before the widths are added up, or just the headings would count.
    getUserList();
    // opens over the whole screen; where it is not maximized it is still wide enough for every column
    int wide = 2 * users_->frameWidth() + users_->verticalScrollBar()->sizeHint().width();
    // Hidden columns are left out, as they take no room on screen.
    for (int c = 0; c < users_->columnCount(); ++c)
        if (!users_->isColumnHidden(c)) wide += neededWidth(users_, c);
    const QMargins m = v->contentsMargins();
    // Never narrower than 640: columns needing 700 with margins of 11 on both sides give 722,
    // while 500 gives 522 and is raised to 640.
    QSize size(std::max(wide + m.left() + m.right(), 640), 560);
    // Falls back to the primary screen, and keeps the size within the area the desktop leaves
    // free. With no screen at all the size stays as computed.
    if (const QScreen* sc = screen() ? screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(sc->availableGeometry().size());
    resize(size);
    // The size set just before is the one the window returns to when it is no longer maximized.
    setWindowState(windowState() | Qt::WindowMaximized);
}

// Reloads both grids and returns what withDB() reports. It also serves as the slot for the
// dialogs' saved signals, where the result is ignored.
bool UserAdminWindow::getUserList() {
    // Noted before the grids are emptied, because removing the rows also loses the current one.
    const int userRow = users_->currentRow();
    const int groupRow = groups_->currentRow();
    return withDB([&](kv::Database& db) {
        // Emptied before the queries, so if reading the users throws, no outdated rows stay in
        // view.
        users_->setRowCount(0);
        groups_->setRowCount(0);
        UserStore store(db);
        const QList<UserRow> users = store.users();
        users_->setRowCount(users.size());
        for (int i = 0; i < users.size(); ++i) {
            const UserRow& u = users[i];
            // The order must match the headings given in the constructor. Other methods read
            // column 0 as the id and column 3 as the type number.
            setRow(users_, i,
                   {QString::number(u.id), u.name, typeText(u.userType), QString::number(u.userType), u.memo,
                    statusText(u.deleted), itemTypeText(u.itemType)});
        }
        const QList<GroupRow> groups = store.groups();
        groups_->setRowCount(groups.size());
        for (int i = 0; i < groups.size(); ++i)
            setRow(groups_, i, {QString::number(groups[i].id), groups[i].name, groups[i].memo});
        fitColumns(users_);
        fitColumns(groups_);
        // The selection is restored by position, not by id. After row 2 of five is deleted, the
        // user who moved up into row 2 is current; after the last row, 4, is deleted, 4 < 4 fails
        // and this line selects nothing.
        if (userRow >= 0 && userRow < users_->rowCount()) users_->setCurrentCell(userRow, 1);
        if (groupRow >= 0 && groupRow < groups_->rowCount()) groups_->setCurrentCell(groupRow, 1);
    });
}

int UserAdminWindow::currentUserRow() const { return users_->currentRow(); }
int UserAdminWindow::currentGroupRow() const { return groups_->currentRow(); }
// Gives 0 for no row, a missing cell or text that is not a number. Callers take 0 to mean that
// nothing is selected.
int UserAdminWindow::idAt(QTableWidget* grid, int row) const {
    return row < 0 || !grid->item(row, 0) ? 0 : grid->item(row, 0)->text().toInt();
}

// Takes ownership of the dialog. Whatever is put into showDialog must be finished with it on
// return, because it is deleted at once; otherwise closed dialogs would pile up as children until
// this window goes.
void UserAdminWindow::open(QDialog* d) {
    showDialog(d);
    delete d;
}

void UserAdminWindow::clearPassword() {
    if (kv::msgBox(QStringLiteral("确定要清除吗?"), QMessageBox::Question,
                   QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    const int row = currentUserRow();
    if (row < 0) {
        kv::msgBox(QStringLiteral("请选择用户！"), QMessageBox::Warning);
        return;
    }
    const int id = idAt(users_, row);
    // Success is announced just when withDB() returns true.
    if (withDB([id](kv::Database& db) { UserStore(db).clearPassword(id); }))
        kv::msgBox(QStringLiteral("密码清除成功!"), QMessageBox::Information);
}

void UserAdminWindow::assignRights() {
    const int row = currentUserRow();
    if (row < 0) {
        kv::msgBox(QStringLiteral("请选择用户！"), QMessageBox::Warning);
        return;
    }
    // Compares the number in the hidden column, not the displayed type text, so the wording can
    // change freely.
    if (users_->item(row, 3)->text() == QLatin1String("1")) {
        kv::msgBox(QStringLiteral("系统管理员无需分配权限！"), QMessageBox::Warning);
        return;
    }
    // No reload follows, since the grids show nothing of the rights.
    open(new RightsWindow(GrantSubject::User, idAt(users_, row), this));
}

void UserAdminWindow::assignGroupRights() {
    const int row = currentGroupRow();
    if (row < 0) {
        kv::msgBox(QStringLiteral("请选择用户组！"), QMessageBox::Warning);
        return;
    }
    const int id = idAt(groups_, row);
    // Ids up to and including kAdminGroup count as system groups, the same limit deleteGroup()
    // uses.
    if (id <= UserStore::kAdminGroup) {
        kv::msgBox(QStringLiteral("系统用户组无需分配权限！"), QMessageBox::Warning);
        return;
    }
    open(new RightsWindow(GrantSubject::Group, id, this));
}

// Id 0 opens the dialog for a new user, where userProperty() passes an existing id. The signal is
// connected before open(), which by default does not return until the dialog is closed.
void UserAdminWindow::newUser() {
    auto* d = new UserDialog(0, this);
    connect(d, &UserDialog::saved, this, &UserAdminWindow::getUserList);
    open(d);
}

void UserAdminWindow::userProperty() {
    // With no current row idAt() gets -1 and returns 0, so the command ends without a message.
    const int id = idAt(users_, currentUserRow());
    if (id == 0 || id == UserStore::kAdminUser) return;  // the built-in administrator is not edited
    auto* d = new UserDialog(id, this);
    connect(d, &UserDialog::saved, this, &UserAdminWindow::getUserList);
    open(d);
}

// The refusals come before the question, so nobody is asked to confirm a deletion that will not be
// tried.
void UserAdminWindow::deleteUser() {
    const int row = currentUserRow();
    const int id = idAt(users_, row);
    if (id == 0) return;
    if (id == UserStore::kAdminUser) {
        kv::msgBox(QStringLiteral("系统管理员不能删除！"), QMessageBox::Warning);
        return;
    }
    // Removing the user of the running session would leave it signed in as someone who no longer
    // exists.
    if (id == kv::session().userId) {
        kv::msgBox(QStringLiteral("当前登陆的用户不能删除！"), QMessageBox::Warning);
        return;
    }
    if (kv::msgBox(QStringLiteral("确定要删除吗？"), QMessageBox::Question,
                   QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    AdminResult r;
    // Two kinds of failure are kept apart: when withDB() returns false the command just ends, and
    // when the store declines, its own message is shown below. The signed-in user's id goes along
    // to the store as well.
    if (!withDB([&](kv::Database& db) { r = UserStore(db).deleteUser(id, kv::session().userId); })) return;
    if (!r.ok) {
        kv::msgBox(r.message, QMessageBox::Warning);
        return;
    }
    kv::msgBox(QStringLiteral("删除用户成功！"), QMessageBox::Information);
    getUserList();
}

void UserAdminWindow::newGroup() {
    auto* d = new GroupDialog(0, this);
    connect(d, &GroupDialog::saved, this, &UserAdminWindow::getUserList);
    open(d);
}

// Nothing but a missing row stops this; system groups can be opened here, though deleteGroup()
// turns them away.
void UserAdminWindow::groupProperty() {
    const int id = idAt(groups_, currentGroupRow());
    if (id == 0) return;
    auto* d = new GroupDialog(id, this);
    connect(d, &GroupDialog::saved, this, &UserAdminWindow::getUserList);
    open(d);
}

void UserAdminWindow::deleteGroup() {
    const int id = idAt(groups_, currentGroupRow());
    if (id <= UserStore::kAdminGroup) return;
    if (kv::msgBox(QStringLiteral("确定要删除吗？"), QMessageBox::Question,
                   QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    AdminResult r;
    // The lambda writes its result into r, which is looked at once withDB() has reported success.
    if (!withDB([&](kv::Database& db) { r = UserStore(db).deleteGroup(id); })) return;
    if (!r.ok) {
        kv::msgBox(r.message, QMessageBox::Warning);
        return;
    }
    kv::msgBox(QStringLiteral("删除用户组成功！"), QMessageBox::Information);
    // Takes the deleted group out of the grid; the user grid is read again along with it.
    getUserList();
}

}  // namespace vusk
