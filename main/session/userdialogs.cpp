/*
 * Edits a user or a user group in a dialog built around a pair of lists: the entries that belong
 * and those that do not. Each entry carries its database id, so membership is edited by moving
 * entries between the lists, and saving reads the ids of the left one. The constructor builds the
 * widgets and fills them through UserStore; save() copies them into a UserEdit or GroupEdit, lets
 * UserStore check and write it, and shows the outcome. After a successful save the dialog stays
 * open with id 0, ready for another new record.
 */
#include "main/session/userdialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "common/msgbox.h"
#include "common/programwindow.h"
#include "main/session/dbaction.h"
#include "main/session/widgets.h"

namespace vusk {

namespace {

// The id travels in Qt::UserRole, where idsOf and the guards on removal read it back; the shown
// name plays no part in saving. The item has no owner until a list takes it.
QListWidgetItem* entry(const QString& name, int id) {
    auto* it = new QListWidgetItem(name);
    it->setData(Qt::UserRole, id);
    return it;
}

// Does nothing for a null item, as when a button is pressed with no current entry, or for an item
// of another list. takeItem must come first: it releases the item from its list, and addItem then
// hands ownership to the other one, at the end.
void moveEntry(QListWidget* from, QListWidget* to, QListWidgetItem* item) {
    if (!item || item->listWidget() != from) return;
    to->addItem(from->takeItem(from->row(item)));
}

QList<int> idsOf(const QListWidget* list) {
    QList<int> out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->data(Qt::UserRole).toInt();
    return out;
}

// Puts the members on the left, the others on the right and the two buttons between them. The
// caller creates the lists and buttons and keeps the pointers; adding them to this layout makes w
// their parent.
QWidget* listPair(QWidget* parent, const QString& left, const QString& right, QListWidget* members,
                  QListWidget* others, QPushButton* add, QPushButton* remove) {
    auto* w = new QWidget(parent);
    auto* g = new QGridLayout(w);
    g->addWidget(new QLabel(left, w), 0, 0);
    g->addWidget(new QLabel(right, w), 0, 2);
    g->addWidget(members, 1, 0);
    auto* mid = new QVBoxLayout;
    mid->addStretch();
    mid->addWidget(add);
    mid->addWidget(remove);
    mid->addStretch();
    g->addLayout(mid, 1, 1);
    g->addWidget(others, 1, 2);
    return w;
}

}  // namespace

UserDialog::UserDialog(int userId, QWidget* parent) : QDialog(parent), userId_(userId) {
    setObjectName(QStringLiteral("frmInsertUser"));
    kv::makeFixedDialog(*this);
    auto* tabs = new QTabWidget(this);
    auto* userTab = new QWidget(tabs);
    auto* form = new QFormLayout(userTab);
    name_ = new QLineEdit(userTab);
    name_->setObjectName(QStringLiteral("txtName"));
    // Same limit as the name check in UserStore::saveUser.
    name_->setMaxLength(50);
    pw_ = new QLineEdit(userTab);
    pw_->setObjectName(QStringLiteral("txtPassword"));
    pw_->setEchoMode(QLineEdit::Password);
    pw_->setPlaceholderText(userId_ ? QStringLiteral("不修改请留空") : QString());
    confirm_ = new QLineEdit(userTab);
    confirm_->setObjectName(QStringLiteral("txtConfirm"));
    confirm_->setEchoMode(QLineEdit::Password);
    memo_ = new QPlainTextEdit(userTab);
    memo_->setObjectName(QStringLiteral("txtMemo"));
    // Without this, Tab would be typed into the memo instead of moving on to the next field.
    memo_->setTabChangesFocus(true);
    form->addRow(QStringLiteral("用户名称："), name_);
    form->addRow(QStringLiteral("密  码："), pw_);
    form->addRow(QStringLiteral("确认密码："), confirm_);
    form->addRow(QStringLiteral("说  明："), memo_);
    // The position of a text gives its stored value: save writes i + 1 for the bill options (1 to
    // 3) and i for the item options (0 to 2), so the order must not change.
    const char* billTexts[] = {"全部用户", "组用户", "本人"};
    const char* itemTexts[] = {"全部", "产成品", "原材料"};
    auto* billRow = new QHBoxLayout;
    auto* itemRow = new QHBoxLayout;
    // All six radio buttons share one parent, where Qt would let only one of them be checked. A
    // button group for each row makes the two choices independent.
    auto* billGroup = new QButtonGroup(this);
    auto* itemGroup = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        bill_[i] = new QRadioButton(QString::fromUtf8(billTexts[i]), userTab);
        item_[i] = new QRadioButton(QString::fromUtf8(itemTexts[i]), userTab);
        billGroup->addButton(bill_[i]);
        itemGroup->addButton(item_[i]);
        billRow->addWidget(bill_[i]);
        itemRow->addWidget(item_[i]);
    }
    form->addRow(QStringLiteral("单据查看权限："), billRow);
    form->addRow(QStringLiteral("物料查看权限："), itemRow);
    enterMovesFocus({name_, pw_, confirm_});
    tabs->addTab(userTab, QStringLiteral("用户"));

    members_ = new QListWidget(this);
    members_->setObjectName(QStringLiteral("lstMember"));
    others_ = new QListWidget(this);
    others_->setObjectName(QStringLiteral("lstOther"));
    auto* add = plainButton(QStringLiteral("<< 添加(&A)"), QStringLiteral("cmdAdd"), this);
    auto* remove = plainButton(QStringLiteral("删除(&D) >>"), QStringLiteral("cmdRemove"), this);
    tabs->addTab(listPair(tabs, QStringLiteral("隶属于："), QStringLiteral("不隶属于："), members_, others_,
                          add, remove),
                 QStringLiteral("用户组"));
    // The buttons act on the current entry, which may be null. One click on an entry moves it too,
    // while GroupDialog asks for a double click.
    connect(add, &QPushButton::clicked, this, [this] { addGroup(others_->currentItem()); });
    connect(remove, &QPushButton::clicked, this, [this] { removeGroup(members_->currentItem()); });
    connect(others_, &QListWidget::itemClicked, this, &UserDialog::addGroup);
    connect(members_, &QListWidget::itemClicked, this, &UserDialog::removeGroup);

    disabled_ = new QCheckBox(QStringLiteral("禁用该用户"), this);
    disabled_->setObjectName(QStringLiteral("chkDisabled"));
    auto* ok = plainButton(QStringLiteral("确定(&Q)"), QStringLiteral("cmdOK"), this);
    auto* close = plainButton(QStringLiteral("关闭(&E)"), QStringLiteral("cmdClose"), this);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(disabled_);
    bottom->addStretch();
    bottom->addWidget(ok);
    bottom->addWidget(close);
    auto* v = new QVBoxLayout(this);
    v->addWidget(tabs);
    v->addLayout(bottom);
    connect(ok, &QPushButton::clicked, this, &UserDialog::save);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    if (userId_ == 0)
        startNew();
    else
        load();
    // the tab strip comes first in the window: the keyboard starts in the name instead
    name_->setFocus();
}

// Sets the defaults of a new user: the first option in both rows, enabled, and a member of the
// Users group alone. The disabling box is hidden as well as cleared, so a save from this state
// sends false.
void UserDialog::startNew() {
    userId_ = 0;
    setWindowTitle(QStringLiteral("新建用户"));
    name_->clear();
    pw_->clear();
    confirm_->clear();
    pw_->setPlaceholderText(QString());
    memo_->clear();
    bill_[0]->setChecked(true);
    item_[0]->setChecked(true);
    disabled_->setChecked(false);
    disabled_->setVisible(false);
    members_->clear();
    others_->clear();
    withDB([this](kv::Database& db) {
        for (const GroupRow& g : UserStore(db).groups())
            (g.id == UserStore::kUsersGroup ? members_ : others_)->addItem(entry(g.name, g.id));
    });
}

// Fills the dialog from the stored user. The password is not read, so its boxes stay empty, and a
// save with them empty leaves it alone. If the user row is gone, the fields stay blank but the
// group lists are still filled.
void UserDialog::load() {
    setWindowTitle(QStringLiteral("用户属性"));
    withDB([this](kv::Database& db) {
        UserStore store(db);
        if (auto u = store.user(userId_)) {
            name_->setText(u->name);
            memo_->setPlainText(u->memo);
            disabled_->setChecked(u->deleted == 1);
            // billView counts from 1 and itemType from 0: a stored billView of 2 checks bill_[1],
            // an itemType of 2 checks item_[2]. A value outside the range checks nothing, which
            // keeps the array index in bounds.
            if (u->billView >= 1 && u->billView <= 3) bill_[u->billView - 1]->setChecked(true);
            if (u->itemType >= 0 && u->itemType <= 2) item_[u->itemType]->setChecked(true);
        }
        if (!bill_[0]->isChecked() && !bill_[1]->isChecked() && !bill_[2]->isChecked())
            bill_[0]->setChecked(true);
        if (!item_[0]->isChecked() && !item_[1]->isChecked() && !item_[2]->isChecked())
            item_[0]->setChecked(true);
        const QList<int> mine = store.groupsOfUser(userId_);
        for (const GroupRow& g : store.groups())
            (mine.contains(g.id) ? members_ : others_)->addItem(entry(g.name, g.id));
    });
    disabled_->setVisible(true);
}

void UserDialog::addGroup(QListWidgetItem* item) { moveEntry(others_, members_, item); }

// An entry of the Users group stays where it is, whether the removal came from the button or from
// a click. Null passes this guard and is dropped by moveEntry.
void UserDialog::removeGroup(QListWidgetItem* item) {
    if (item && item->data(Qt::UserRole).toInt() == UserStore::kUsersGroup) return;
    moveEntry(members_, others_, item);
}

// Returns true only when the record was stored. If the database action fails or UserStore refuses,
// the id and the fields stay as they are for another try.
bool UserDialog::save() {
    UserEdit e;
    e.id = userId_;
    e.name = name_->text();
    e.password = pw_->text();
    e.confirm = confirm_->text();
    e.memo = memo_->toPlainText();
    for (int i = 0; i < 3; ++i) {
        if (bill_[i]->isChecked()) e.billView = i + 1;
        if (item_[i]->isChecked()) e.itemType = i;
    }
    // a ticked box disables the user, new or edited: an unseen flag must not be dropped
    e.disabled = disabled_->isChecked();
    e.groups = idsOf(members_);
    AdminResult r;
    if (!withDB([&](kv::Database& db) { r = UserStore(db).saveUser(e); })) return false;
    if (!r.ok) {
        kv::msgBox(r.message, QMessageBox::Warning);
        (r.nameField ? name_ : pw_)->setFocus();
        return false;
    }
    kv::msgBox(QStringLiteral("数据保存成功！"), QMessageBox::Information);
    // Dropping the id makes the next save insert a user; with the old id it would overwrite the
    // one just edited.
    if (userId_ != 0) {
        // an edit done, the window goes on as a new-user window that keeps what it shows
        userId_ = 0;
        setWindowTitle(QStringLiteral("新增用户"));
        pw_->setPlaceholderText(QString());
    }
    name_->clear();
    pw_->clear();
    confirm_->clear();
    name_->setFocus();
    emit saved();
    return true;
}

GroupDialog::GroupDialog(int groupId, QWidget* parent) : QDialog(parent), groupId_(groupId) {
    setObjectName(QStringLiteral("frmUserGroup"));
    kv::makeFixedDialog(*this);
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("txtName"));
    name_->setMaxLength(200);
    memo_ = new QLineEdit(this);
    memo_->setObjectName(QStringLiteral("txtMemo"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("用户组名："), name_);
    form->addRow(QStringLiteral("说    明："), memo_);
    enterMovesFocus({name_, memo_});
    auto* ok = plainButton(QStringLiteral("确定(&Q)"), QStringLiteral("cmdOK"), this);
    auto* close = plainButton(QStringLiteral("关闭(&E)"), QStringLiteral("cmdClose"), this);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(close);
    auto* top = new QHBoxLayout;
    top->addLayout(form, 1);
    top->addLayout(buttons);
    members_ = new QListWidget(this);
    members_->setObjectName(QStringLiteral("lstMember"));
    others_ = new QListWidget(this);
    others_->setObjectName(QStringLiteral("lstOther"));
    auto* add = plainButton(QStringLiteral("<< 添加(&A)"), QStringLiteral("cmdAdd"), this);
    auto* remove = plainButton(QStringLiteral("删除(&D) >>"), QStringLiteral("cmdRemove"), this);
    auto* frame = new QGroupBox(QStringLiteral("用户成员"), this);
    auto* fl = new QVBoxLayout(frame);
    fl->addWidget(listPair(frame, QStringLiteral("隶属于该组："), QStringLiteral("不隶属于该组："), members_,
                           others_, add, remove));
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(frame);
    connect(add, &QPushButton::clicked, this, [this] { addUser(others_->currentItem()); });
    connect(remove, &QPushButton::clicked, this, [this] { removeUser(members_->currentItem()); });
    connect(others_, &QListWidget::itemDoubleClicked, this, &GroupDialog::addUser);
    connect(members_, &QListWidget::itemDoubleClicked, this, &GroupDialog::removeUser);
    connect(ok, &QPushButton::clicked, this, &GroupDialog::save);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    load();
}

// For a new group the members list starts empty and only enabled ordinary users are offered. For
// an existing group all users are split by membership, disabled ones included, so a save does not
// silently drop a disabled member.
void GroupDialog::load() {
    members_->clear();
    others_->clear();
    if (groupId_ == 0) {
        setWindowTitle(QStringLiteral("新增用户组"));
        withDB([this](kv::Database& db) {
            for (const UserRow& u : UserStore(db).usersForNewGroup()) others_->addItem(entry(u.name, u.id));
        });
        return;
    }
    setWindowTitle(QStringLiteral("用户组属性"));
    withDB([this](kv::Database& db) {
        UserStore store(db);
        if (auto g = store.group(groupId_)) {
            name_->setText(g->name);
            memo_->setText(g->memo);
        }
        const QList<int> in = store.usersOfGroup(groupId_);
        for (const UserRow& u : store.users())
            (in.contains(u.id) ? members_ : others_)->addItem(entry(u.name, u.id));
    });
}

void GroupDialog::addUser(QListWidgetItem* item) { moveEntry(others_, members_, item); }

// Once a save has set groupId_ to 0 the guard no longer applies, as the lists then describe a new
// group.
void GroupDialog::removeUser(QListWidgetItem* item) {
    // the built-in administrator stays in the administrators' group
    if (item && groupId_ == UserStore::kAdminGroup &&
        item->data(Qt::UserRole).toInt() == UserStore::kAdminUser)
        return;
    moveEntry(members_, others_, item);
}

// Works as UserDialog::save does, but a refusal puts the focus in the name whatever its reason.
// The memo and the members stay for the next group.
bool GroupDialog::save() {
    GroupEdit e;
    e.id = groupId_;
    e.name = name_->text();
    e.memo = memo_->text();
    e.users = idsOf(members_);
    AdminResult r;
    if (!withDB([&](kv::Database& db) { r = UserStore(db).saveGroup(e); })) return false;
    if (!r.ok) {
        kv::msgBox(r.message, QMessageBox::Warning);
        name_->setFocus();
        return false;
    }
    kv::msgBox(QStringLiteral("数据保存成功！"), QMessageBox::Information);
    name_->clear();
    name_->setFocus();
    if (groupId_ != 0) {
        groupId_ = 0;
        setWindowTitle(QStringLiteral("新增用户组"));
    }
    emit saved();
    return true;
}

}  // namespace vusk
